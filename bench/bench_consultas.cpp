// Per keystroke, on a database of 100,000 clients and 100,000 receipts: the
// name completion of the receipt editor, and each lookup's re-query with its
// grid showing the first screen of rows. Prints median and 90th percentile
// in milliseconds and the peak memory. Goal: median under 30 ms, memory
// under 200 MB.
#include "benchsupport.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/settings.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "registers/consultacli.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/lookupform.h"
#include "widgets/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRows = 100000;

void fill(db::Connection* base) {
    // Names of two words from small lists, so that prefixes match thousands of rows.
    base->execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE nome VARCHAR(50); BEGIN "
        "WHILE (i < %1) DO BEGIN "
        "nome = DECODE(MOD(i, 8), 0, 'JOAO', 1, 'JOSE', 2, 'MARIA', 3, 'ANA', 4, 'PEDRO', 5, 'PAULO', 6, 'CARLA', 'LUCIA') "
        "|| ' ' || DECODE(MOD(i / 8, 6), 0, 'SILVA', 1, 'SOUZA', 2, 'OLIVEIRA', 3, 'SANTOS', 4, 'PEREIRA', 'COSTA') || ' ' || i; "
        "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF, CLASSIFICACAO) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), :nome, '12345678909', 'FÍSICA'); "
        "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO, REFERENTE) VALUES "
        "(GEN_ID(GEN_RECIBOS_ID, 1), :nome, 'PADARIA', MOD(:i, 100000) + 0.5, DATEADD(-MOD(:i, 3650) DAY TO DATE '2026-12-12'), "
        "IIF(MOD(:i, 2) = 0, 'RECEBIMENTO', 'PAGAMENTO'), 'SERVIÇOS'); "
        "i = i + 1; END END").arg(kRows));
    base->defaultTransaction()->commitRetaining();
}

struct Figures {
    QList<double> ms;
    void add(double v) { ms << v; }
    double at(double q) const {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(std::min<qsizetype>(s.size() - 1, qsizetype(q * s.size())));
    }
};

void typeKey(QWidget* w, QChar c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void report(const char* what, const Figures& f) {
    std::printf("%-44s keystrokes %3lld  median %7.2f ms  p90 %7.2f ms  max %7.2f ms\n", what, (long long)f.ms.size(), f.at(0.5),
                f.at(0.9), f.at(1.0));
}

const QStringList kWords = {"JOAO SILVA", "MARIA OLIVEIRA", "PEDRO SANTOS", "LUCIA COSTA", "ANA SOUZA", "CARLA PEREIRA"};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::useHome(home);
    app::Application application(argc, argv);
    app::prepareApplication();

    QElapsedTimer clock;
    clock.start();
    if (!bench::makeDatabase(fill)) return 1;
    std::printf("filled %d clients and %d receipts in %.1f s\n", kRows, kRows, clock.elapsed() / 1000.0);
    app::createInstances();

    // Name completion: the editor on a saved receipt, typing names letter by letter.
    FRrecibo->show();
    QApplication::processEvents();
    std::printf("peak memory with the editor shown %.1f MB\n", bench::peakKb() / 1024.0);
    FRrecibo->BTalterarClick();
    Figures completion;
    for (const QString& word : kWords) {
        FRrecibo->DBemitente->setFocus();
        FRrecibo->DBemitente->clear();
        for (QChar c : word) {
            clock.restart();
            typeKey(FRrecibo->DBemitente, c);
            completion.add(clock.nsecsElapsed() / 1e6);
            if (FRrecibo->DBemitente->text().size() <= 3 && FRrecibo->DBemitente->selectedText().isEmpty())
                std::printf("no completion for \"%s\"\n", qPrintable(FRrecibo->DBemitente->text()));
            // The next letter replaces the selected completion, as when the user goes on typing.
        }
    }
    std::printf("last completion \"%s\"\n", qPrintable(FRrecibo->DBemitente->text()));
    FRrecibo->hide();
    report("name completion (receipt editor)", completion);

    // The lookups: every keystroke re-runs the query; the grid then paints
    // its first screen of rows.
    auto lookup = [&](widgets::LookupForm* window, const char* what) {
        window->show();
        QApplication::processEvents();
        Figures keys;
        for (const QString& word : kWords) {
            window->EDlocalizar->setFocus();
            window->EDlocalizar->clear();
            for (QChar c : word) {
                clock.restart();
                typeKey(window->EDlocalizar, c.toLower());
                window->DBGrid1->grab();
                keys.add(clock.nsecsElapsed() / 1e6);
            }
        }
        std::printf("%s: \"%s\" shows %d rows read of its result\n", what, qPrintable(window->EDlocalizar->text()),
                    window->DBGrid1->model()->rowCount());
        window->hide();
        report(what, keys);
    };
    lookup(FRconsultarec, "receipt lookup (re-query + first screen)");
    lookup(FRconsultacli, "client lookup (re-query + first screen)");

    std::printf("peak memory %.1f MB\n", bench::peakKb() / 1024.0);
    app::destroyInstances();
    return 0;
}
