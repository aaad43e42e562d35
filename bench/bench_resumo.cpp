// RESUMO DO ANO on 1,000,000 receipts of ten years (some 100,000 a year),
// each figure beside its floor from the same run on the same connection:
//  - the year's totals (resumo::calcular: one query of a row per month, each
//    month a range of the date index summed by kind, over the year and the
//    one before), against the engine reading the same rows through the same
//    index and summing them without grouping (COUNT and SUM over the two
//    years' range), and beside the plain GROUP BY of the same sums by year,
//    month and kind, which sorts the rows first;
//  - the window's first paint: from show() to its chart painted, the query,
//    the chart and the table included; the first in this process, then the
//    median of later showings (the window opens on the current year: in
//    another year than 2026 the time includes going to 2026);
//  - an arrow's change of year, to the chart painted again, to 2026 against
//    a year without receipts (the window and the chart alone).
// Goal: both under 200 ms for a year.
//
//   bench_resumo
#include "benchsupport.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "db/error.h"
#include "db/query.h"
#include "reports/janelaresumo.h"
#include "reports/resumo.h"

#include <QChartView>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRecibos = 1000000;
constexpr int kAno = 2026;        // the filled receipts run back ten years from December 2026
constexpr int kAnoVazio = 1990;   // before any of them
constexpr int kVezes = 9;

// Notes that the view's viewport got its paint event; the event is handled
// by the time the processEvents that delivered it returns.
class Pintura : public QObject {
public:
    bool pintou = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) pintou = true;
        return false;
    }
};

// From show() to the chart painted, in ms; the window is hidden again.
double primeiraPintura(TFRresumo* janela, int ano) {
    Pintura pintura;
    janela->Grafico->viewport()->installEventFilter(&pintura);
    QElapsedTimer relogio;
    relogio.start();
    janela->show();
    if (ano != QDate::currentDate().year()) janela->mostrarAno(ano);
    while (!pintura.pintou && relogio.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = relogio.nsecsElapsed() / 1e6;
    janela->Grafico->viewport()->removeEventFilter(&pintura);
    janela->hide();
    QCoreApplication::processEvents();
    return ms;
}

// From a change of year to the chart painted again, in ms; the window is shown.
double trocaDeAno(TFRresumo* janela, int ano) {
    Pintura pintura;
    janela->Grafico->viewport()->installEventFilter(&pintura);
    QElapsedTimer relogio;
    relogio.start();
    janela->mostrarAno(ano);
    while (!pintura.pintou && relogio.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = relogio.nsecsElapsed() / 1e6;
    janela->Grafico->viewport()->removeEventFilter(&pintura);
    return ms;
}

// The floor of the query: the two years' rows read through the index and
// summed, without grouping.
double piso(db::Connection* base, db::Transaction* tra, qint64* linhas) {
    db::Query q;
    q.setDatabase(base);
    q.setTransaction(tra);
    q.setSql({QStringLiteral("SELECT COUNT(*), SUM(VALOR) FROM RECIBOS WHERE DATA >= :INI AND DATA <= :FIM")});
    q.setParam(QStringLiteral("INI"), QDate(kAno - 1, 1, 1));
    q.setParam(QStringLiteral("FIM"), QDate(kAno, 12, 31));
    QElapsedTimer relogio;
    relogio.start();
    q.open();
    *linhas = q.field(0).asInteger();
    const double ms = relogio.nsecsElapsed() / 1e6;
    q.close();
    return ms;
}

// The same totals as one GROUP BY over the two years: every row goes
// through a sort before it is summed.
double agrupado(db::Connection* base, db::Transaction* tra) {
    db::Query q;
    q.setDatabase(base);
    q.setTransaction(tra);
    q.setSql({QStringLiteral("SELECT EXTRACT(YEAR FROM DATA), EXTRACT(MONTH FROM DATA), TIPO, SUM(VALOR) FROM RECIBOS"),
              QStringLiteral("WHERE DATA >= :INI AND DATA <= :FIM AND TIPO IN ('RECEBIMENTO', 'PAGAMENTO')"),
              QStringLiteral("GROUP BY EXTRACT(YEAR FROM DATA), EXTRACT(MONTH FROM DATA), TIPO")});
    q.setParam(QStringLiteral("INI"), QDate(kAno - 1, 1, 1));
    q.setParam(QStringLiteral("FIM"), QDate(kAno, 12, 31));
    QElapsedTimer relogio;
    relogio.start();
    q.open();
    for (q.first(); !q.eof(); q.next()) {
    }
    const double ms = relogio.nsecsElapsed() / 1e6;
    q.close();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::useHome(home);
    app::Application application(argc, argv);
    app::prepareApplication();
    if (!bench::makeCachedDatabase(QStringLiteral("recibos-%1-v1").arg(kRecibos),
                                   [](db::Connection* base) { bench::fillReceipts(base, kRecibos); })) {
        std::printf("the database of %d receipts could not be made\n", kRecibos);
        return 1;
    }
    TDatamodule1 dm;
    Datamodule1 = &dm;
    dm.DataModuleCreate();
    int status = 0;
    try {
        // Connected, as after the login: the window does not pay for the attach.
        dm.Base->open();
        qint64 linhas = 0;

        // The window first, in a fresh process: its first showing pays for
        // Qt Charts' first chart, as the user's first opening does.
        auto* janela = new TFRresumo;
        const double primeira = primeiraPintura(janela, kAno);
        std::vector<double> depois, troca, vazio;
        for (int i = 0; i < kVezes; ++i) depois.push_back(primeiraPintura(janela, kAno));
        janela->show();
        for (int i = 0; i < kVezes; ++i) {
            vazio.push_back(trocaDeAno(janela, kAnoVazio));
            troca.push_back(trocaDeAno(janela, kAno));
        }
        janela->hide();
        const resumo::Ano conferido = resumo::calcular(dm.Base, dm.Tra, kAno);
        delete janela;

        // The query, its floor and the GROUP BY, in turn.
        std::vector<double> consulta, chao, porGrupo;
        for (int i = 0; i < kVezes; ++i) {
            QElapsedTimer relogio;
            relogio.start();
            const resumo::Ano a = resumo::calcular(dm.Base, dm.Tra, kAno);
            consulta.push_back(relogio.nsecsElapsed() / 1e6);
            Q_UNUSED(a);
            chao.push_back(piso(dm.Base, dm.Tra, &linhas));
            porGrupo.push_back(agrupado(dm.Base, dm.Tra));
        }

        std::printf("%d receipts; %lld of them in %d and %d, summed by month and kind\n", kRecibos, static_cast<long long>(linhas),
                    kAno - 1, kAno);
        std::printf("year's total received %s, paid %s\n", qPrintable(db::emReais(conferido.total().recebido)),
                    qPrintable(db::emReais(conferido.total().pago)));
        std::printf("%-58s %8s %8s %6s\n", "", "median", "floor", "ratio");
        const double q = bench::median(consulta), qp = bench::median(chao);
        std::printf("%-58s %6.1f ms %6.1f ms %6.2f   (goal: under 200 ms)\n", "query: the two years, a range of the index per month", q,
                    qp, q / qp);
        const double g = bench::median(porGrupo);
        std::printf("%-58s %6.1f ms %6.1f ms %6.2f\n", "the same sums by GROUP BY year, month and kind (a sort)", g, qp, g / qp);
        const double d = bench::median(depois), t = bench::median(troca), v = bench::median(vazio);
        std::printf("%-58s %6.1f ms %8s %6s   (goal: under 200 ms)\n", "window, show to chart painted, first in the process", primeira,
                    "", "");
        std::printf("%-58s %6.1f ms\n", "window, show to chart painted, later showings", d);
        std::printf("%-58s %6.1f ms\n", "arrow to the year, to the chart painted again", t);
        std::printf("%-58s %6.1f ms   (the window's own part of the above)\n", "arrow to a year without receipts", v);
        std::printf("(floor of the query: the same rows counted and summed without grouping; %d has no receipts)\n", kAnoVazio);
        std::printf("peak memory: %.1f MB\n", bench::peakKb() / 1024.0);
        if (q >= 200 || primeira >= 200) status = 3;
    } catch (const std::exception& e) {
        std::printf("%s\n", qPrintable(db::userMessage(e)));
        status = 1;
    }
    dm.Base->close();
    Datamodule1 = nullptr;
    return status;
}
