// The "todos" period report at 100,000 and 1,000,000 receipts, each figure
// beside its floor from the same run:
//   - preparing the pages: the first run in a fresh process and the median of
//     later runs, against the query walked alone (goal: both under 0.8 s at 100,000);
//   - the compact pages: bytes per receipt;
//   - the PDF export against a bare QPdfWriter program drawing the same texts,
//     lines and fills with the same fonts (goal: at most 1.25x);
//   - peak memory of preparing, exporting and previewing (goal: under 300 MB)
//     and of `pravolin-cli relatorio --pdf`, whole process (goal: under 150 MB).
// Every measurement runs in a process of its own, so that each peak and each
// first run are its own. Then the one-receipt PDF of pravolin-cli.
#include "benchsupport.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "db/query.h"
#include "reporting/exports.h"
#include "reporting/preview.h"
#include "reports/periodo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QDate kFrom(2000, 1, 1), kTo(2030, 12, 31);

struct Opened {
    TDatamodule1* dm;
    std::unique_ptr<periodo::Relatorio> todos;
};

Opened openTodos() {
    auto* dm = new TDatamodule1;
    Datamodule1 = dm;
    dm->DataModuleCreate();
    // Connected, as after the login: the first preparation does not pay for the attach.
    dm->Base->open();
    return {dm, std::make_unique<periodo::Relatorio>(periodo::Tipo::Todos, dm->Base, dm->Tra, dm)};
}

// ------------------------------------------------------------------ children

// Preparing four times in this fresh process: the first run, then the others;
// then the query walked alone.
int prepareRuns() {
    Opened o = openTodos();
    QElapsedTimer clock;
    QList<double> runs;
    qint64 bytes = 0;
    int pages = 0;
    QList<double> opens;
    for (int run = 0; run < 4; ++run) {
        clock.restart();
        o.todos->abrir(kFrom, kTo);
        opens << clock.nsecsElapsed() / 1e6;
        const reporting::PreparedReport& r = o.todos->rptEvento.prepare();
        runs << clock.nsecsElapsed() / 1e6;
        bytes = r.pages.encodedBytes();
        pages = int(r.pages.size());
    }
    // The floor: the same query opened and walked alone, after the runs.
    clock.restart();
    o.todos->abrir(kFrom, kTo);
    int rows = 0;
    reporting::RowSource& source = o.todos->fdsEvento;
    QList<int> fields;
    for (const char* name : {"TIPO", "ID_RECIBO", "DATA", "EMITENTE", "VALOR"})
        fields << source.fieldIndex(QString::fromLatin1(name));
    for (source.first(); !source.eof(); source.next()) {
        for (int f : fields) source.fieldAt(f);
        ++rows;
    }
    const double walk = clock.nsecsElapsed() / 1e6;
    std::printf("RESULT open=%.0f walk=%.0f first=%.0f later=%.0f pages=%d bytes=%lld rows=%d peak=%.1f\n", opens.first(), walk, runs.first(),
                bench::median(runs.mid(1)), pages, qlonglong(bytes), rows, bench::peakKb() / 1024.0);
    return 0;
}

// Prepared, exported to PDF, then shown in the preview from the first page to
// the last with the thumbnails open: the peak of it all.
int exportRun(const QString& pdf) {
    Opened o = openTodos();
    QElapsedTimer clock;
    clock.start();
    o.todos->abrir(kFrom, kTo);
    o.todos->rptEvento.prepare();
    const double prepare = clock.nsecsElapsed() / 1e6;
    const reporting::PreparedReport& r = o.todos->rptEvento.prepared();
    clock.restart();
    QString error;
    if (!reporting::exportPdf(r, reporting::allPages(r), pdf, reporting::sharedPdfFilter(), &error)) {
        std::printf("PDF export failed: %s\n", qPrintable(error));
        return 1;
    }
    const double exported = clock.nsecsElapsed() / 1e6;
    const double peakExport = bench::peakKb() / 1024.0;
    // The preview: to the last page and back, the thumbnails shown.
    QTimer::singleShot(0, [] {
        QWidget* preview = QApplication::activeModalWidget();
        if (!preview) return;
        for (int key : {Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(preview, &press);
            preview->repaint();
            QApplication::processEvents();
        }
        if (auto* thumbs = preview->findChild<QWidget*>(QStringLiteral("mostrarMiniaturas")))
            QMetaObject::invokeMethod(thumbs, "click");
        for (int i = 0; i < 50; ++i) QApplication::processEvents();
        preview->close();
    });
    reporting::PreparedReport shown = r;
    reporting::showPreview(&shown, QStringLiteral("Todos os Recibos"));
    std::printf("RESULT prepare=%.0f export=%.0f size=%lld pages=%d peakExport=%.1f peak=%.1f\n", prepare, exported,
                qlonglong(QFile(pdf).size()), int(r.pages.size()), peakExport, bench::peakKb() / 1024.0);
    return 0;
}

// The floor: a bare QPdfWriter program drawing the same page as the report
// from the same rows: title, rule, grey captions, five texts a row, the
// summary with its dotted rule; fonts and pens set when they change, no clip.
int floorRun(const QString& pdf, bool fromMemory) {
    Opened o = openTodos();
    QElapsedTimer clock;
    clock.start();
    o.todos->abrir(kFrom, kTo);
    reporting::RowSource& rows = o.todos->fdsEvento;
    const int iTipo = rows.fieldIndex(QStringLiteral("TIPO")), iId = rows.fieldIndex(QStringLiteral("ID_RECIBO"));
    const int iData = rows.fieldIndex(QStringLiteral("DATA")), iNome = rows.fieldIndex(QStringLiteral("EMITENTE"));
    const int iValor = rows.fieldIndex(QStringLiteral("VALOR"));
    const QLocale locale;
    auto money = [&](double v) {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        return l.toString(v, 'f', 2);
    };
    const double mm = 96 / 25.4;
    auto font = [](const char* family, int px, bool bold) {
        QFont f(QString::fromLatin1(family));
        f.setPixelSize(px);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        return f;
    };
    const QFont cell = font("Tahoma", 11, false);
    const QFontMetricsF cellMetrics(cell);
    // A row: its five texts and where each starts, in engine pixels from the
    // page's left edge (centred, centred, centred, left, right).
    struct Row {
        QString texts[5];
        double x[5];
        double value;
    };
    auto readRow = [&]() {
        const double v = rows.fieldAt(iValor).toDouble();
        Row r{{rows.fieldAt(iTipo).toString(), rows.fieldAt(iId).toString(),
               locale.toString(rows.fieldAt(iData).toDate(), QLocale::ShortFormat), rows.fieldAt(iNome).toString(), money(v)},
              {},
              v};
        const double lefts[] = {1, 27, 46, 66, 169}, widths[] = {25, 18, 19, 103, 27};
        for (int i = 0; i < 5; ++i) {
            const double left = (5 + lefts[i]) * mm, width = widths[i] * mm;
            const double w = i == 3 ? 0 : cellMetrics.horizontalAdvance(r.texts[i]);
            r.x[i] = i == 3 ? left + 2 : i == 4 ? left + width - 2 - w : left + (width - w) / 2;
        }
        return r;
    };
    // For the export line the rows are read and laid out first, as the
    // prepared pages are.
    QList<Row> kept;
    if (fromMemory) {
        for (rows.first(); !rows.eof(); rows.next()) kept << readRow();
        clock.restart();
    }

    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p(&writer);
    p.scale(1200 / 96.0, 1200 / 96.0);
    const QFont title = font("Arial", 21, true), caption = font("Arial", 13, true);
    const QFont foot = font("Segoe UI", 11, false), total = font("Arial", 11, false);
    const QFontMetricsF captionMetrics(caption), titleMetrics(title), totalMetrics(total), footMetrics(foot);
    std::optional<QFont> current;
    std::optional<QColor> pen;
    auto text = [&](const QFont& f, const QFontMetricsF& fm, const QColor& c, double xMm, double yPx, double wMm,
                    const QString& s, int align) {
        if (current != f) p.setFont(f), current = f;
        if (pen != c) p.setPen(c), pen = c;
        const double left = (5 + xMm) * mm, width = wMm * mm;
        double x = left + 2;
        if (align != 0) {
            const double w = fm.horizontalAdvance(s);
            x = align > 0 ? left + width - 2 - w : left + (width - w) / 2;
        }
        p.drawText(QPointF(x, yPx + 1 + fm.ascent()), s);
    };
    const QColor black(Qt::black), white(Qt::white), grey(128, 128, 128);
    double y = 10 * mm;
    auto header = [&]() {
        const std::pair<double, double> cols[] = {{1, 26}, {27, 19}, {46, 20}, {66, 103}, {169, 27}};
        const char* names[] = {"Classificação", "Nº Recibo", "Emissão", "Nome ou Razão Social", "Valor R$"};
        for (int i = 0; i < 5; ++i) {
            p.fillRect(QRectF((5 + cols[i].first) * mm, y + 1 * mm, cols[i].second * mm, 5 * mm), grey);
            text(caption, captionMetrics, white, cols[i].first, y + 1 * mm, cols[i].second, QString::fromUtf8(names[i]), 0);
        }
        y += 6 * mm;
    };
    // The title: centred in both directions, then its rule.
    if (current != title) p.setFont(title), current = title;
    p.setPen(black), pen = black;
    const QString titleText = QStringLiteral("Todos os Recibos");
    p.drawText(QPointF(5 * mm + (199 * mm - titleMetrics.horizontalAdvance(titleText)) / 2,
                       y + (8 * mm - titleMetrics.height()) / 2 + titleMetrics.ascent()), titleText);
    p.drawLine(QPointF(5 * mm, y + 9 * mm), QPointF(205 * mm, y + 9 * mm));
    y += 11 * mm;
    header();
    const double bottom = 282 * mm;
    qint64 cents = 0;
    int pages = 1, count = 0;
    auto row = [&](const Row& r) {
        if (y + 4 * mm > bottom + 1e-6) {
            writer.newPage();
            ++pages;
            y = 10 * mm;
            header();
        }
        if (current != cell) p.setFont(cell), current = cell;
        if (pen != black) p.setPen(black), pen = black;
        for (int i = 0; i < 5; ++i)
            if (!r.texts[i].isEmpty()) p.drawText(QPointF(r.x[i], y + 1 + cellMetrics.ascent()), r.texts[i]);
        cents += qRound64(r.value * 100);
        ++count;
        y += 4 * mm;
    };
    if (fromMemory)
        for (const Row& r : kept) row(r);
    else
        for (rows.first(); !rows.eof(); rows.next()) row(readRow());
    if (y + 6 * mm > bottom + 1e-6) {
        writer.newPage();
        ++pages;
        y = 10 * mm;
        header();
    }
    text(foot, footMetrics, black, 0, y + 1.7 * mm + (4 * mm - footMetrics.height()) / 2 - 1, 45,
         QStringLiteral("Pravolin - Sistema de Recibos"), 0);
    p.fillRect(QRectF((5 + 137) * mm, y + 1 * mm, 32 * mm, 5 * mm), grey);
    text(caption, captionMetrics, white, 137, y + 1 * mm, 32, QStringLiteral("Valor Total R$"), 0);
    text(total, totalMetrics, black, 169.8, y + 1.2 * mm, 26, money(cents / 100.0), 1);
    QPen dots(black);
    dots.setWidthF(2);
    dots.setDashPattern({1.0, 1.0});
    dots.setCapStyle(Qt::FlatCap);
    p.setPen(dots);
    p.drawLine(QPointF((5 + 169.8) * mm, y + 1.2 * mm), QPointF((5 + 195.8) * mm, y + 1.2 * mm));
    p.end();
    std::printf("RESULT floor=%.0f size=%lld pages=%d rows=%d peak=%.1f\n", clock.nsecsElapsed() / 1e6,
                qlonglong(QFile(pdf).size()), pages, count, bench::peakKb() / 1024.0);
    return 0;
}

// ------------------------------------------------------------------ parent

// Runs a command as a process of its own: its wall time, peak memory and the
// RESULT line it printed (the empty line when it failed).
struct Child {
    double ms = 0, peakMb = 0;
    QHash<QString, double> values;
    bool ok = false;
};

Child run(const QStringList& command) {
    Child c;
    int out[2];
    if (pipe(out) != 0) return c;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::vector<QByteArray> args;
        for (const QString& a : command) args.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    c.ms = clock.nsecsElapsed() / 1e6;
    c.peakMb = usage.ru_maxrss / 1024.0;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("RESULT ")) {
            if (!line.isEmpty()) std::printf("  %s\n", line.constData());
            continue;
        }
        for (const QByteArray& pair : line.mid(7).split(' ')) {
            const QList<QByteArray> kv = pair.split('=');
            if (kv.size() == 2) c.values.insert(QString::fromLatin1(kv[0]), kv[1].toDouble());
        }
    }
    return c;
}

double medianOf(const QList<Child>& runs, const QString& key) {
    QList<double> v;
    for (const Child& c : runs) v << c.values.value(key);
    return bench::median(v);
}

void measure(int rows, const QString& self, const QTemporaryDir& home) {
    const int repeats = rows >= 1000000 ? 1 : 3;
    std::printf("\n== %d receipts ==\n", rows);

    QList<Child> prep;
    for (int i = 0; i < repeats; ++i) prep << run({self, QStringLiteral("--preparar")});
    const double walk = medianOf(prep, QStringLiteral("walk"));
    const double first = medianOf(prep, QStringLiteral("first")), later = medianOf(prep, QStringLiteral("later"));
    std::printf("prepare, first run in a fresh process: %.0f ms; later runs (median): %.0f ms; floor, the query walked alone: "
                "%.0f ms; ratios %.2f and %.2f (goal: both under 800 ms at 100,000)\n",
                first, later, walk, first / walk, later / walk);
    const double bytes = medianOf(prep, QStringLiteral("bytes"));
    std::printf("prepared pages: %.0f pages, %.1f MB compact, %.0f bytes per receipt; peak of four preparations %.1f MB\n",
                medianOf(prep, QStringLiteral("pages")), bytes / 1048576.0, bytes / rows, medianOf(prep, QStringLiteral("peak")));

    QList<Child> exp, flo, floStream, cli;
    // Side by side: the floor and ours alternate, in turn first, so that both
    // see the same machine; at a million receipts twice each, floor, ours,
    // ours, floor, so that a machine speeding up or slowing down over the
    // minutes of the runs touches both alike.
    const int pairs = rows >= 1000000 ? 2 : 3;
    for (int i = 0; i < pairs; ++i) {
        const auto runFloor = [&] {
            flo << run({self, QStringLiteral("--piso"), home.filePath(QStringLiteral("piso.pdf")), QStringLiteral("memoria")});
        };
        const auto runOurs = [&] { exp << run({self, QStringLiteral("--exportar"), home.filePath(QStringLiteral("todos.pdf"))}); };
        if (i % 2 == 0) {
            runFloor();
            runOurs();
        } else {
            runOurs();
            runFloor();
        }
        floStream << run({self, QStringLiteral("--piso"), home.filePath(QStringLiteral("piso2.pdf")), QStringLiteral("consulta")});
        cli << run({QStringLiteral(PRAVOLIN_CLI), QStringLiteral("relatorio"), QStringLiteral("--tipo"), QStringLiteral("todos"),
                    QStringLiteral("--de"), QStringLiteral("01/01/2000"), QStringLiteral("--ate"), QStringLiteral("31/12/2030"),
                    QStringLiteral("--pdf"), home.filePath(QStringLiteral("cli.pdf"))});
    }
    const double ours = medianOf(exp, QStringLiteral("export")), floor = medianOf(flo, QStringLiteral("floor"));
    std::printf("PDF export of %.0f pages: %.2f s, %.1f MB; floor (bare QPdfWriter, same texts, rows in memory): %.2f s, "
                "%.1f MB; ratio %.2f (goal: at most 1.25)\n",
                medianOf(exp, QStringLiteral("pages")), ours / 1000, medianOf(exp, QStringLiteral("size")) / 1048576.0,
                floor / 1000, medianOf(flo, QStringLiteral("size")) / 1048576.0, ours / floor);
    const double whole = medianOf(exp, QStringLiteral("prepare")) + ours;
    const double floorWhole = medianOf(floStream, QStringLiteral("floor"));
    std::printf("prepare + export: %.2f s, peak %.1f MB (with the preview: %.1f MB); floor from the query: %.2f s, peak %.1f MB; "
                "ratios %.2f time, %.1f memory (goal: under 300 MB)\n",
                whole / 1000, medianOf(exp, QStringLiteral("peakExport")), medianOf(exp, QStringLiteral("peak")),
                floorWhole / 1000, medianOf(floStream, QStringLiteral("peak")), whole / floorWhole,
                medianOf(exp, QStringLiteral("peak")) / medianOf(floStream, QStringLiteral("peak")));
    QList<double> cliMs, cliPeak;
    bool cliOk = true;
    for (const Child& c : cli) cliMs << c.ms, cliPeak << c.peakMb, cliOk = cliOk && c.ok;
    std::printf("pravolin-cli relatorio --pdf, whole process: %.2f s, peak %.1f MB%s; floor from the query %.2f s, "
                "peak %.1f MB; ratios %.2f time, %.1f memory (goal: under 150 MB)\n",
                bench::median(cliMs) / 1000, bench::median(cliPeak), cliOk ? "" : " (FAILED)", floorWhole / 1000,
                medianOf(floStream, QStringLiteral("peak")), bench::median(cliMs) / floorWhole,
                bench::median(cliPeak) / medianOf(floStream, QStringLiteral("peak")));
}

}  // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!mode.isEmpty()) {
        // A child: HOME and the database are the parent's.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app::Application application(argc, argv);
        app::prepareApplication();
        if (mode == QLatin1String("--preparar")) return prepareRuns();
        if (mode == QLatin1String("--exportar") && argc > 2) return exportRun(QString::fromLocal8Bit(argv[2]));
        if (mode == QLatin1String("--piso") && argc > 3)
            return floorRun(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "memoria") == 0);
        return 2;
    }

    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known, also into a file
    QTemporaryDir home;
    bench::useHome(home);
    app::Application application(argc, argv);  // the settings and the schema need it
    const QString self = QString::fromLocal8Bit(argv[0]);
    const QList<int> sizes = qEnvironmentVariableIsSet("PRAVOLIN_BENCH_SIZES")
                                 ? [] {
                                       QList<int> out;
                                       for (const QString& s : qEnvironmentVariable("PRAVOLIN_BENCH_SIZES").split(u','))
                                           out << s.toInt();
                                       return out;
                                   }()
                                 : QList<int>{100000, 1000000};
    for (int rows : sizes) {
        QElapsedTimer clock;
        clock.start();
        if (!bench::makeCachedDatabase(QStringLiteral("relatorio-%1-v1").arg(rows),
                                       [rows](db::Connection* base) { bench::fillReceipts(base, rows); }))
            return 1;
        std::printf("database of %d receipts ready in %.1f s\n", rows, clock.elapsed() / 1000.0);
        measure(rows, self, home);
    }

    // The command line, start-up included: one receipt to PDF.
    QList<double> cli;
    for (int run = 0; run < 7; ++run) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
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
    std::printf("\npravolin-cli recibo 1 --folha 1 --pdf: median %.0f ms (runs:", bench::median(cli));
    for (double ms : cli) std::printf(" %.0f", ms);
    std::printf(")\n");
    return 0;
}
