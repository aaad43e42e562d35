// Monthly receipts, each figure beside its floor measured in the same run on
// the same connection:
//  - the issue of a month of 1,000 monthly receipts in one mensais::emitir
//    call (what "Emitir" and `pravolin-cli mensais` do), with the list read
//    first by mensais::devidos: its time and how much the process's peak
//    memory grows, against the engine writing the same 2,000 rows (1,000
//    receipts and their months' records) in one EXECUTE BLOCK and committing,
//    and the list against a bare walk of the table's rows. Issue and floor
//    alternate, a month each, so that a drift of the machine touches both.
//  - the login's notice, mensais::aEmitirHoje, with 100,000 monthly receipts
//    (a third issued this month, a tenth paused), against a bare COUNT(*) of
//    the table, which reads every row as the notice must.
// Goals: the issue of 1,000 in under 2 s and 50 MB more at its peak (embedded),
// the notice under 200 ms at 100,000 and within 3x its floor.
//
//   bench_mensais              on the embedded engine
//   bench_mensais --servidor   through the Firebird server of PRAVOLIN_TEST_SERVER_DB
//                              ("host:/path"; a database of its own beside it, dropped
//                              at the end), with PRAVOLIN_TEST_SERVER_USER and _PASSWORD
#include "benchsupport.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "db/firebird.h"
#include "db/query.h"
#include "platform/userlocale.h"
#include "receipts/mensais.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

constexpr int kEmissao = 1000;
constexpr int kAviso = 100000;
constexpr int kMeses = 7;     // issues measured, and as many floors
constexpr int kContagens = 21;

// The one issuer, then the monthly receipts.
void fillMensais(db::Connection* base, int n, bool comoNoAviso) {
    base->execute(QStringLiteral("INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES "
                                 "(GEN_ID(GEN_EMITENTE_ID, 1), 'PADARIA', '12.345.678/0001-95', 'SÃO PAULO')"));
    bench::fillMonthly(base, n, comoNoAviso);
}

// Drops the configured database, then makes and fills it anew.
bool novoBanco(const std::function<void(db::Connection*)>& fill) {
    const db::fb::AttachParams alvo = data::attachParams(data::readSettings());
    if (alvo.embedded()) {
        QFile::remove(alvo.database);
    } else {
        try {
            Firebird::IAttachment* att = db::fb::attach(alvo);
            db::fb::Status st;
            att->dropDatabase(&st);
        } catch (...) {
        }
    }
    return bench::makeDatabase(fill);
}

// The process's peak resident memory starts again from what it holds now
// (Linux 4.0 and later); false where the kernel does not allow it.
bool zerarPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

struct Medida {
    double ms = 0;
    double picoMb = 0;  // peak growth over what the process held before
};

// Runs `trabalho`, answering its time and how far it raised the peak.
template <typename F>
Medida medir(F trabalho) {
    const bool zerado = zerarPico();
    const long antes = zerado ? bench::rssKb() : bench::peakKb();
    QElapsedTimer relogio;
    relogio.start();
    trabalho();
    Medida m;
    m.ms = relogio.nsecsElapsed() / 1e6;
    m.picoMb = std::max(0L, bench::peakKb() - antes) / 1024.0;
    return m;
}

void linha(const char* oque, const std::vector<double>& v, const char* unidade, const char* piso, const std::vector<double>& p) {
    const double a = bench::median(v), b = bench::median(p);
    std::printf("%-46s median %8.1f %s (%.1f-%.1f) | floor, %s: %8.1f %s (%.1f-%.1f) | ratio %5.2f\n", oque, a, unidade,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), piso, b, unidade,
                *std::min_element(p.begin(), p.end()), *std::max_element(p.begin(), p.end()), b > 0 ? a / b : 0.0);
    std::fflush(stdout);
}

int emissao(db::Connection* base) {
    std::vector<double> lista, listaPiso, emitir, emitirPiso, pico, picoPiso;
    for (int k = 1; k <= kMeses; ++k) {
        const mensal::Mes mes{k, 2026};
        QList<mensais::Devido> devidos;
        QList<mensais::Emitido> feitos;
        double msLista = 0, msEmitir = 0;
        const Medida e = medir([&] {
            QElapsedTimer relogio;
            relogio.start();
            devidos = mensais::devidos(base, mes);
            msLista = relogio.nsecsElapsed() / 1e6;
            if (devidos.size() != kEmissao) return;
            relogio.restart();
            feitos = mensais::emitir(base, devidos);
            msEmitir = relogio.nsecsElapsed() / 1e6;
        });
        if (devidos.size() != kEmissao || feitos.size() != kEmissao) {
            std::printf("%s: %lld due, %lld issued, not %d\n", qPrintable(mes.texto()), (long long)devidos.size(), (long long)feitos.size(),
                        kEmissao);
            return 1;
        }
        devidos.clear();
        feitos.clear();

        // The floor: every row of the table walked, then the same rows
        // written by the engine alone, in months no list reads.
        const Medida lp = medir([&] {
            db::Transaction t;
            t.setConnection(base);
            t.setParams(db::Transaction::readOnlyParams());
            db::Query q;
            q.setDatabase(base);
            q.setTransaction(&t);
            q.setForwardOnly(true);
            q.setSql({QStringLiteral("SELECT * FROM RECIBOS_MENSAIS")});
            q.open();
            int n = 0;
            for (; !q.eof(); q.next()) ++n;
            if (n != kEmissao) std::printf("floor walked %d rows\n", n);
        });
        const Medida ep = medir([&] {
            base->execute(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE m INTEGER; DECLARE n INTEGER; BEGIN "
                "FOR SELECT ID_MENSAL FROM RECIBOS_MENSAIS INTO :m DO BEGIN n = GEN_ID(GEN_RECIBOS_ID, 1); "
                "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CPFCNPJEMITENTE, CLIENTE, VALOR, VALOREXTENSO, DATA, DATARECIBO, TIPO, LOCAL, "
                "REFERENTE, OBS) VALUES (:n, 'INQUILINO ' || :m, '529.982.247-25', 'PADARIA', 1250.5, "
                "'Um Mil, Duzentos e Cinquenta Reais e Cinquenta Centavos.', DATE '2026-01-10', '10 de janeiro de 2026', 'RECEBIMENTO', "
                "'SÃO PAULO', 'ALUGUEL DE JANEIRO/2026', 'RUA DAS FLORES, ' || :m); "
                "INSERT INTO RECIBOS_MENSAIS_EMITIDOS (ID_RECIBO, ID_MENSAL, MES) VALUES (:n, :m, %1); END END")
                              .arg(390000 + k));
            base->defaultTransaction()->commitRetaining();
        });
        lista.push_back(msLista);
        listaPiso.push_back(lp.ms);
        emitir.push_back(msEmitir);
        emitirPiso.push_back(ep.ms);
        pico.push_back(e.picoMb);
        picoPiso.push_back(ep.picoMb);
    }
    std::printf("== %d monthly receipts due, %d months issued in turn with their floors%s\n", kEmissao, kMeses,
                zerarPico() ? "" : " (peak memory: growth of the process's peak, which cannot be reset here)");
    linha("mensais::devidos (the list of 1,000)", lista, "ms", "the table's rows walked", listaPiso);
    linha("mensais::emitir (1,000 receipts, one commit)", emitir, "ms", "EXECUTE BLOCK, 2,000 rows", emitirPiso);
    linha("peak memory growth, list and issue", pico, "MB", "EXECUTE BLOCK", picoPiso);
    return 0;
}

int aviso(db::Connection* base) {
    const QDate hoje(2026, 1, 15);
    std::vector<double> conta, piso;
    int n = -1;
    for (int i = 0; i < kContagens + 1; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        n = mensais::aEmitirHoje(base, hoje);
        const double ms = relogio.nsecsElapsed() / 1e6;
        relogio.restart();
        {
            db::Transaction t;
            t.setConnection(base);
            t.setParams(db::Transaction::readOnlyParams());
            db::Query q;
            q.setDatabase(base);
            q.setTransaction(&t);
            q.setSql({QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS")});
            q.open();
            q.field(0).asInteger();
        }
        const double msPiso = relogio.nsecsElapsed() / 1e6;
        if (i == 0) continue;  // the first reads the pages into the cache
        conta.push_back(ms);
        piso.push_back(msPiso);
    }
    std::printf("== the login's notice with %d monthly receipts (%d due on %s)\n", kAviso, n, qPrintable(hoje.toString(Qt::ISODate)));
    linha("mensais::aEmitirHoje", conta, "ms", "bare COUNT(*) of the table", piso);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool servidor = argc > 1 && QByteArray(argv[1]) == "--servidor";
    QTemporaryDir home;
    bench::useHome(home);
    QApplication app(argc, argv);
    platform::applyUserLocale();
    if (servidor) {
        const QString target = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (!target.contains(QLatin1Char(':')) || qEnvironmentVariableIsEmpty("PRAVOLIN_TEST_SERVER_USER")) {
            std::printf("--servidor needs PRAVOLIN_TEST_SERVER_DB (host:/path), _USER and _PASSWORD\n");
            return 2;
        }
        QDir().mkpath(home.path() + QStringLiteral("/.config/pravolin"));
        QFile ini(home.path() + QStringLiteral("/.config/pravolin/Arquivo.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return 2;
        QTextStream(&ini) << "[Configuracoes]\nCaminhoBD=" << target.section(QLatin1Char('/'), 0, -2) << "/BENCHMENSAIS.FDB"
                          << "\nUsuarioBD=" << qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER")
                          << "\nSenhaBD=" << qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD") << "\n";
    }
    std::printf("%s\n", servidor ? "through the server" : "embedded");
    int status = 0;
    const auto parte = [&](const std::function<void(db::Connection*)>& fill, int (*medida)(db::Connection*)) {
        if (status != 0) return;
        if (!novoBanco(fill)) {
            std::printf("the database could not be made\n");
            status = 1;
            return;
        }
        TDatamodule1 dm;
        Datamodule1 = &dm;
        try {
            status = medida(dm.Base);
        } catch (const std::exception& e) {
            std::printf("%s\n", qPrintable(db::userMessage(e)));
            status = 1;
        }
        dm.Base->close();
        Datamodule1 = nullptr;
    };
    parte([](db::Connection* base) { fillMensais(base, kEmissao, false); }, emissao);
    parte([](db::Connection* base) { fillMensais(base, kAviso, true); }, aviso);
    if (servidor) {
        try {
            Firebird::IAttachment* att = db::fb::attach(data::attachParams(data::readSettings()));
            db::fb::Status st;
            att->dropDatabase(&st);
        } catch (...) {
            std::printf("the bench database was left on the server\n");
        }
    }
    return status;
}
