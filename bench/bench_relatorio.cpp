// The "todos" period report over 100,000 receipts: preparing its pages (the
// query walked from first to last row) and exporting them to PDF; then the
// one-receipt PDF of pravolin-cli, start-up included. Goals: preparing under
// 1 s, the PDF under 10 s, memory under 300 MB, the one-receipt PDF under 0.3 s.
#include "benchsupport.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/settings.h"
#include "db/query.h"
#include "reporting/exports.h"
#include "reports/periodo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 100000;

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::useHome(home);
    app::Application application(argc, argv);
    app::prepareApplication();

    QElapsedTimer clock;
    clock.start();
    if (!bench::makeDatabase([](db::Connection* base) { bench::fillReceipts(base, kRows); })) return 1;
    std::printf("filled %d receipts in %.1f s\n", kRows, clock.elapsed() / 1000.0);

    {
        auto* dm = new TDatamodule1;
        Datamodule1 = dm;
        dm->DataModuleCreate();
        periodo::Relatorio todos(periodo::Tipo::Todos, dm->Base, dm->Tra, dm);
        // The query alone, walked as the engine walks it.
        clock.restart();
        todos.abrir(QDate(2000, 1, 1), QDate(2030, 12, 31));
        int rows = 0;
        for (todos.fdsEvento.first(); !todos.fdsEvento.eof(); todos.fdsEvento.next()) {
            bool found = false;
            todos.fdsEvento.field(QStringLiteral("VALOR"), &found);
            ++rows;
        }
        std::printf("query opened and walked alone: %d rows in %.0f ms, peak memory %.1f MB\n", rows,
                    clock.nsecsElapsed() / 1e6, bench::peakKb() / 1024.0);

        QList<double> prepare;
        int pages = 0;
        for (int run = 0; run < 3; ++run) {
            clock.restart();
            todos.abrir(QDate(2000, 1, 1), QDate(2030, 12, 31));
            pages = int(todos.rptEvento.prepare().pages.size());
            prepare << clock.nsecsElapsed() / 1e6;
        }
        std::printf("prepare \"todos\" over %d receipts (query opened and walked): %d pages, median %.0f ms (runs:",
                    kRows, pages, median(prepare));
        for (double ms : prepare) std::printf(" %.0f", ms);
        std::printf(")\n");
        std::printf("peak memory after preparing %.1f MB\n", bench::peakKb() / 1024.0);

        const QString pdf = home.filePath(QStringLiteral("todos.pdf"));
        clock.restart();
        QString error;
        const reporting::PreparedReport& r = todos.rptEvento.prepared();
        if (!reporting::exportPdf(r, reporting::allPages(r), pdf, reporting::sharedPdfFilter(), &error)) {
            std::printf("PDF export failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("PDF export of %d pages: %.2f s, %.1f MB file\n", pages, clock.elapsed() / 1000.0,
                    QFile(pdf).size() / 1048576.0);
        std::printf("peak memory %.1f MB\n", bench::peakKb() / 1024.0);
        dm->Base->close();  // the command line opens the database next
        delete dm;
        Datamodule1 = nullptr;
    }

    // The command line, start-up included: one receipt to PDF.
    QList<double> cli;
    for (int run = 0; run < 7; ++run) {
        QProcess p;
        clock.restart();
        p.start(QStringLiteral(PRAVOLIN_CLI),
                {QStringLiteral("recibo"), QStringLiteral("1"), QStringLiteral("--folha"), QStringLiteral("1"),
                 QStringLiteral("--pdf"), home.filePath(QStringLiteral("recibo.pdf"))});
        p.waitForFinished(60000);
        cli << clock.nsecsElapsed() / 1e6;
        if (p.exitCode() != 0) {
            std::printf("pravolin-cli failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("pravolin-cli recibo 1 --folha 1 --pdf: median %.0f ms (runs:", median(cli));
    for (double ms : cli) std::printf(" %.0f", ms);
    std::printf(")\n");
    return 0;
}
