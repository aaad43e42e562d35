// PDF and JPEG exports, page lists, and prepared pages saved and opened again.
#include "exports.h"
#include "mesmaspaginas.h"
#include "preparedfile.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace reporting;

namespace {

// Every label font in the sample report comes from here: one fixed family at a pixel size, bold or
// not, with hinting turned off. Family, pixel size, weight and hinting are the font fields that
// the prepared-file round trip compares one by one.
QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Where each page's big label sits, in engine pixels.
const QRectF kLabelRect(100, 100, 400, 80);
// This is the label's text origin, 4 px right of kLabelRect's left edge and 60 px below its top,
// so the strokes land inside the 80 px-high box that jpegPagesAtResolution scans for dark pixels.
const QPointF kLabelOrigin(104, 160);

// Three pages, every kind of item: two A4 pages and an A5 one. Each page
// carries its own label "Página N" so that exports can be told apart.
PreparedReport sampleReport()
{
    // The picture is half-transparent red with one opaque blue pixel at (1,1). After both sides
    // are converted to ARGB32, comparing it pixel by pixel shows whether alpha or that single
    // pixel changed on the way through a saved file.
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 40, 128));
    picture.setPixelColor(1, 1, QColor(0, 0, 255));
    PreparedReport r;
    for (int n = 1; n <= 3; ++n) {
        PreparedPage page;
        // Only the third page is resized, to 148 x 210 mm. Pages 1 and 2 keep PreparedPage's
        // default size, which pdfinfo later reports as A4.
        if (n == 3)
            page.widthMm = 148, page.heightMm = 210;
        // The black fill covers 100..160 x 300..340 engine pixels. The JPEG test probes its
        // middle, (130, 320), for black.
        DrawItem fill;
        fill.kind = DrawItem::Kind::Fill;
        fill.rect = QRectF(100, 300, 60, 40);
        fill.color = QColor(0, 0, 0);
        fill.viewName = QStringLiteral("Fundo");
        DrawItem label;
        label.kind = DrawItem::Kind::Text;
        label.rect = kLabelRect;
        label.origin = kLabelOrigin;
        label.text = QStringLiteral("Página %1").arg(n);
        label.font = font(60, true);
        label.color = Qt::black;
        label.viewName = QStringLiteral("Titulo");
        DrawItem line;
        line.kind = DrawItem::Kind::Line;
        // The half-pixel y and the custom dash style are values a saved file must carry exactly.
        // comparePages checks from, to, penWidth and penStyle field by field.
        line.from = QPointF(20, 400.5);
        line.to = QPointF(500, 400.5);
        line.color = QColor(10, 20, 30);
        line.penWidth = 2;
        line.penStyle = Qt::CustomDashLine;
        DrawItem frame;
        frame.kind = DrawItem::Kind::Rect;
        frame.rect = QRectF(20, 20, 520.25, 420);
        frame.color = QColor(0, 128, 0, 200);
        frame.penStyle = Qt::DashLine;
        DrawItem image;
        image.kind = DrawItem::Kind::Picture;
        image.rect = QRectF(300, 300, 80, 60);
        image.image = picture;
        image.viewName = QStringLiteral("Logo");
        // comparePages matches items by index, so a reopened page must keep this order: fill,
        // label, line, frame, picture.
        page.items = {fill, label, line, frame, image};
        r.pages << page;
    }
    return r;
}

// The result of one external program run. exitCode stays -1 unless the program ended normally.
struct Run {
    int exitCode = -1;
    QString out, err;
};

// Starts the program and waits up to 60 s. A crash or a run still going after the wait is reported
// as exit code -1, so a test comparing exitCode with 0 fails then too. Output is decoded as UTF-8.
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QImage rendered(const PreparedPage& page)
{
    // Converts millimetres to pixels at 96 per inch. A4 gives 210/25.4*96 = 793.7 → 794 by
    // 297/25.4*96 = 1122.5 → 1123, the same sizes the 96 dpi JPEG row expects.
    QImage image(qRound(page.widthMm / 25.4 * 96), qRound(page.heightMm / 25.4 * 96), QImage::Format_RGB32);
    // An RGB32 image starts uninitialized. The white fill gives two renders the same background,
    // so QCOMPARE of two rendered() images depends only on what renderPage drew.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page);
    return image;
}

// A file that cannot be opened reads as an empty array. Every content check here then sees a
// mismatch instead of failing some other way.
QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything in a folder, hidden names included, with the kind of each.
QStringList listing(const QString& folder)
{
    QStringList out;
    // Hidden and system entries are listed too, so a leftover temporary such as ".saida.pdf.xyz"
    // or a new FIFO changes the listing.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // lstat describes a link itself rather than its target, so a link replaced by a regular
        // file shows up as a different kind. If lstat fails, st stays zeroed and the kind is
        // written as 0.
        struct stat st {};
        ::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st);
        // The kind is the file-type bits in octal. Per POSIX, a regular file gives "100000", a
        // folder "40000", a symbolic link "120000" and a FIFO "10000".
        out << QStringLiteral("%1 %2").arg(name).arg(st.st_mode & S_IFMT, 0, 8);
    }
    return out;
}

// One export by kind: "pdf", "jpeg" (one file per page) or "prp" (prepared pages).
bool exportAs(const QString& kind, const PreparedReport& report, const QList<int>& pages, const QString& fileName,
              QString* error, const ExportProgress& progress = {})
{
    // Any kind other than "pdf" or "jpeg" saves prepared pages. savePreparedReport takes no
    // progress callback, so for "prp" the progress argument goes unused.
    if (kind == QLatin1String("pdf"))
        return exportPdf(report, pages, fileName, PdfExportFilter(), error, progress);
    if (kind == QLatin1String("jpeg"))
        return exportJpeg(report, pages, fileName, JpegExportFilter(), error, progress);
    return savePreparedReport(report, fileName, error);
}

}  // namespace

// One temporary folder and one sample report serve every test slot in this object. Slots that need
// a folder of their own, empty at the start, make a local QTemporaryDir.
class TstExportacao : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Built once by sampleReport; the slots only read it.
    PreparedReport report = sampleReport();

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Each _data slot fills the table that its namesake reads with QFETCH, and QtTest runs the
    // namesake once per row.
    void pageList_data();
    void pageList();
    void pdfDocumentInfoAndPaper_data();
    void pdfDocumentInfoAndPaper();
    void cancelOrUnwritableLeavesNoFile_data();
    void cancelOrUnwritableLeavesNoFile();
    void targetsThatAreNotFilesAreRefused_data();
    void targetsThatAreNotFilesAreRefused();
    void existingFileKeptUntilComplete_data();
    void existingFileKeptUntilComplete();
    void jpegPagesAppearTogether();
    void linkWrittenThrough();
    void plantedLinkReplacedNotWrittenThrough();
    void jpegFileNames_data();
    void jpegFileNames();
    void jpegPagesAtResolution_data();
    void jpegPagesAtResolution();
    void preparedFileRoundTrip();
    void preparedFileRefusals_data();
    void preparedFileRefusals();
};

// Users type 1-based page numbers, and parsePageList returns 0-based indices. For example,
// "1,3,5-12" with 12 pages becomes 0,2,4..11.
void TstExportacao::pageList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QString>("error");  // empty when the list is accepted

    const QString hint = QStringLiteral(" não é válida. Informe páginas e intervalos separados por vírgula, como 1,3,5-12.");
    // A list that is blank after trimming means every page, in order.
    QTest::newRow("vazia: todas") << QStringLiteral("  ") << 3 << QList<int>{0, 1, 2} << QString();
    QTest::newRow("lista e intervalo") << QStringLiteral("1,3,5-12") << 12 << QList<int>{0, 2, 4, 5, 6, 7, 8, 9, 10, 11}
                                       << QString();
    // Spaces are allowed around numbers and dashes, and the order given is kept: " 4 - 5 , 1 "
    // gives indices 3, 4, 0.
    QTest::newRow("espaços, ordem dada") << QStringLiteral(" 4 - 5 , 1 ") << 5 << QList<int>{3, 4, 0} << QString();
    // A repeated page keeps only its first place. "2" puts index 1 first, "1-3" adds 0 and 2 but
    // skips 1, and the final "2" adds nothing.
    QTest::newRow("repetida uma vez") << QStringLiteral("2,1-3,2") << 3 << QList<int>{1, 0, 2} << QString();
    QTest::newRow("intervalo de uma") << QStringLiteral("3-3") << 3 << QList<int>{2} << QString();
    QTest::newRow("zero") << QStringLiteral("0") << 12 << QList<int>()
                          << QStringLiteral("Página 0 não existe: o relatório tem 12 páginas.");
    // One page out of range rejects the whole list, even though page 1 is valid.
    QTest::newRow("além do fim") << QStringLiteral("1,14") << 12 << QList<int>()
                                 << QStringLiteral("Página 14 não existe: o relatório tem 12 páginas.");
    // With a single page the message uses the singular "página".
    QTest::newRow("intervalo além do fim") << QStringLiteral("2-5") << 1 << QList<int>()
                                           << QStringLiteral("Página 2 não existe: o relatório tem 1 página.");
    // A number too large for an int is still quoted exactly as typed.
    QTest::newRow("número enorme") << QStringLiteral("99999999999") << 12 << QList<int>()
                                   << QStringLiteral("Página 99999999999 não existe: o relatório tem 12 páginas.");
    QTest::newRow("invertido") << QStringLiteral("3-1") << 12 << QList<int>()
                               << QStringLiteral("O intervalo 3-1 está invertido: a primeira página vem antes da última.");
    // Every malformed form shares one message, which quotes the text verbatim and adds the hint:
    // empty items, a dangling dash, a decimal, a chained range and a trailing comma.
    for (const char* garbage : {"abc", "1,,2", "1-", "-2", "1.5", "1-2-3", "2,"})
        QTest::newRow(garbage) << QString::fromLatin1(garbage) << 12 << QList<int>()
                               << QStringLiteral("A lista de páginas \"%1\"").arg(QLatin1String(garbage)) + hint;
}

void TstExportacao::pageList()
{
    QFETCH(QString, text);
    QFETCH(int, pageCount);
    QFETCH(QList<int>, pages);
    QFETCH(QString, error);
    QString message;
    const auto parsed = parsePageList(text, pageCount, &message);
    // The message is compared even on success, so an accepted list must leave the message empty.
    QCOMPARE(message, error);
    // A value is returned exactly when the row expects no error.
    QCOMPARE(parsed.has_value(), error.isEmpty());
    if (parsed)
        QCOMPARE(*parsed, pages);
}

void TstExportacao::pdfDocumentInfoAndPaper_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("title");
    const PdfExportFilter defaults;
    // The first row feeds the filter's own defaults back in with an empty title. An absent Title
    // field then reads as the empty string.
    QTest::newRow("valores do filtro") << defaults.author << defaults.subject << defaults.creator << QString();
    // Accents, parentheses and a backslash must come back unchanged through pdfinfo. Parentheses
    // and backslashes are special in PDF literal strings, and accents need the UTF-8 output asked
    // for below.
    QTest::newRow("acentos e sinais") << QStringLiteral("José Conceição") << QStringLiteral("Recibos (março) \\ 2024")
                                      << QStringLiteral("Pravolin Recibos") << QStringLiteral("Relatório de março");
}

void TstExportacao::pdfDocumentInfoAndPaper()
{
    QFETCH(QString, author);
    QFETCH(QString, subject);
    QFETCH(QString, creator);
    QFETCH(QString, title);
    PdfExportFilter settings;
    settings.author = author;
    settings.subject = subject;
    settings.creator = creator;
    const QString pdf = path(QStringLiteral("paginas.pdf"));
    QList<std::pair<int, int>> calls;
    QString error;
    // Pages {2, 0} put the A5 page first. Progress is called once per page with done counting 1..2
    // and total 2.
    QVERIFY2(exportPdf(report, {2, 0}, pdf, settings, &error,
                       [&](int done, int total) {
                           calls.append({done, total});
                           return true;
                       },
                       title),
             qPrintable(error));
    QCOMPARE(calls, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));

    // "-enc UTF-8" lets accented fields compare as QString. Giving "-f 1 -l 2" makes pdfinfo print
    // a size line for each page.
    const Run info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), pdf});
    QCOMPARE(info.exitCode, 0);
    QCOMPARE(info.err, QString());  // poppler complains of any fault in the cross-references
    auto field = [&](const QString& name) {
        // The regex is anchored at line start in multiline mode and matches one "Name: value"
        // line. The capture is trimmed, and a missing field yields an empty string.
        const QRegularExpression re(QStringLiteral("^%1:[ \\t]*(.*)$").arg(name), QRegularExpression::MultilineOption);
        return re.match(info.out).captured(1).trimmed();
    };
    QCOMPARE(field(QStringLiteral("Author")), author);
    QCOMPARE(field(QStringLiteral("Subject")), subject);
    QCOMPARE(field(QStringLiteral("Creator")), creator);
    QCOMPARE(field(QStringLiteral("Title")), title);
    // The Producer field is written by Qt's PDF engine, not taken from the filter.
    QVERIFY(field(QStringLiteral("Producer")).startsWith(QStringLiteral("Qt ")));
    QVERIFY(!field(QStringLiteral("CreationDate")).isEmpty());
    QCOMPARE(field(QStringLiteral("Pages")), QStringLiteral("2"));
    // Pages in the order asked: the A5 page first, then A4, each its exact size.
    QCOMPARE(field(QStringLiteral("Page    1 size")), QStringLiteral("419.528 x 595.276 pts"));
    // The expected sizes are millimetres at 72 points per inch. 210 mm is 210/25.4*72 = 595.276
    // pts, and 148 mm is 419.528 pts.
    QCOMPARE(field(QStringLiteral("Page    2 size")), QStringLiteral("595.276 x 841.89 pts (A4)"));

    // "-meta" prints the XMP packet, which is XML. That is why author and subject are looked for
    // in HTML-escaped form.
    const Run xmp = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    QVERIFY2(xmp.out.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li>").arg(author.toHtmlEscaped())),
             qPrintable(xmp.out));
    QVERIFY(xmp.out.contains(QStringLiteral("x-default\">%1</rdf:li>").arg(subject.toHtmlEscaped())));

    // pdftotext separates pages with form feeds, so page 0 of the split is the first page
    // exported.
    const Run text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QCOMPARE(text.exitCode, 0);
    const QStringList pages = text.out.split(QLatin1Char('\f'));
    QVERIFY2(pages.value(0).contains(QStringLiteral("Página 3")), qPrintable(text.out));
    QVERIFY(pages.value(1).contains(QStringLiteral("Página 1")));
    // Page 2 was not asked for, so its label appears nowhere.
    QVERIFY(!text.out.contains(QStringLiteral("Página 2")));
}

void TstExportacao::cancelOrUnwritableLeavesNoFile_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<int>("cancelAfter");  // 0: never cancelled, the path cannot be written
    QTest::newRow("PDF cancelado") << true << 2;
    QTest::newRow("JPEG cancelado") << false << 2;
    QTest::newRow("PDF em pasta inexistente") << true << 0;
    QTest::newRow("JPEG em pasta inexistente") << false << 0;
}

// The report has three pages. The callback refuses when done reaches cancelAfter with total 3, and
// `calls` counts how often the exporter asked.
void TstExportacao::cancelOrUnwritableLeavesNoFile()
{
    QFETCH(bool, pdf);
    QFETCH(int, cancelAfter);
    QTemporaryDir out;
    // A cancelAfter of 0 aims at a folder that was never created, so the export must fail before
    // it draws anything.
    const QString folder = cancelAfter ? out.path() : out.filePath(QStringLiteral("nao-existe"));
    const QString fileName = folder + (pdf ? QStringLiteral("/saida.pdf") : QStringLiteral("/saida.jpg"));
    int calls = 0;
    const ExportProgress progress = [&](int done, int total) {
        ++calls;
        return !(done == cancelAfter && total == 3);
    };
    // The error starts non-empty, so the checks below show the exporter cleared it on cancel or
    // replaced it with its own message.
    QString error = QStringLiteral("antes");
    const bool ok = pdf ? exportPdf(report, allPages(report), fileName, PdfExportFilter(), &error, progress)
                        : exportJpeg(report, allPages(report), fileName, JpegExportFilter(), &error, progress);
    QVERIFY(!ok);
    // Not even a temporary file stays behind.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // After a cancel the callback is not called again, and cancelling leaves an empty error rather
    // than a message.
    if (cancelAfter) {
        QCOMPARE(calls, cancelAfter);
        QCOMPARE(error, QString());
    } else {
        QCOMPARE(calls, 0);  // refused before any page was drawn
        // A failure names the target file in double quotes.
        QVERIFY2(error.contains(QLatin1Char('"') + fileName + QLatin1Char('"')), qPrintable(error));
    }
}

// A target that is not a regular file or a new name in an existing folder is
// refused before anything is drawn, with its name in the message; nothing is
// written anywhere, and the thing named stays what it was.
void TstExportacao::targetsThatAreNotFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");  // made in a fresh folder; "%1" stands for it
    QTest::addColumn<QString>("message");
    // Each of the eight targets is tried with all three kinds of export, giving 24 rows named like
    // "pdf, pasta".
    const struct {
        const char* name;
        const char* target;
        const char* message;
    } targets[] = {
        {"dispositivo", "%1/dispositivo", "não é um arquivo comum, é um dispositivo"},
        {"dispositivo sem extensão", "%1/full", "não é um arquivo comum, é um dispositivo"},
        {"FIFO", "%1/canal", "não é um arquivo comum, é um canal de comunicação (FIFO)"},
        {"pasta", "%1/pasta", "é uma pasta"},
        {"pasta terminada em barra", "%1/pasta/", "é o nome de uma pasta"},
        {"nome vazio", "", "Falta o nome do arquivo"},
        {"pasta inexistente", "%1/nao-existe/saida", "a pasta \"%1/nao-existe\" não existe"},
        {"atalho para nada", "%1/atalho", "é um atalho para um arquivo que não existe"},
    };
    for (const char* kind : {"pdf", "jpeg", "prp"})
        for (const auto& t : targets)
            QTest::addRow("%s, %s", kind, t.name) << QString::fromLatin1(kind) << QString::fromUtf8(t.target)
                                                  << QString::fromUtf8(t.message);
}

// Sets up every kind of target in a fresh folder, snapshots the folder, runs one export, then
// checks the message, the number of pages drawn and the unchanged listing.
void TstExportacao::targetsThatAreNotFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir out;
    // These are the folder, the FIFO and a link to "sumiu", a name that is never created, which
    // the rows aim at.
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("pasta")));
    // mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(out.filePath(QStringLiteral("canal"))).constData(), 0600), 0);
    QVERIFY(QFile::link(out.filePath(QStringLiteral("sumiu")), out.filePath(QStringLiteral("atalho"))));
    // Device nodes of our own (a copy of /dev/null, one of /dev/full) where
    // the machine allows making them; elsewhere the real ones, which a normal
    // user cannot remove or replace.
    const bool root = ::geteuid() == 0;
    const QString device = out.filePath(QStringLiteral("dispositivo")), full = out.filePath(QStringLiteral("full"));
    if (root) {
        QCOMPARE(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        QCOMPARE(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    } else {
        // Without root, the targets are links to the real devices. The exporter must look through
        // such a link and still refuse the target as a device.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), device));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    }
    // The placeholder is replaced with the fresh folder's path. The "nome vazio" row has none and
    // stays empty.
    target.replace(QLatin1String("%1"), out.path());
    message.replace(QLatin1String("%1"), out.path());
    // The snapshot records each entry's kind, so after a refused export the links must still be
    // links and the FIFO still a FIFO.
    const QStringList before = listing(out.path());

    int drawn = 0;
    QString error;
    // The comma expression counts one drawn page and still answers true, so a zero count shows
    // nothing was drawn.
    QVERIFY(!exportAs(kind, report, {0}, target, &error, [&](int, int) { return ++drawn, true; }));
    QVERIFY2(error.contains(message), qPrintable(error));
    // An empty name has nothing to quote, so only non-empty targets are looked for in quotes.
    if (!target.isEmpty())
        QVERIFY2(error.contains(QLatin1Char('"') + target + QLatin1Char('"')), qPrintable(error));
    QCOMPARE(drawn, 0);
    QCOMPARE(listing(out.path()), before);
    // The "pasta/" row must not create anything inside that folder either.
    QCOMPARE(listing(out.filePath(QStringLiteral("pasta"))), QStringList());
}

// Replacing a file: until the export is complete the old file stays as it
// was; when it is complete the new one takes its place with the old one's permissions.
void TstExportacao::existingFileKeptUntilComplete_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");       // the file that exists before
    QTest::addColumn<QByteArray>("magic");   // how the new one begins
    QTest::newRow("PDF") << QStringLiteral("pdf") << QStringLiteral("saida.pdf") << QByteArray("%PDF-");
    // A JPEG export of three pages to "saida.jpg" writes saida_1.jpg and onward, so the file made
    // beforehand is the first page's. FF D8 FF is how a JPEG file begins.
    QTest::newRow("JPEG, primeira de três páginas") << QStringLiteral("jpeg") << QStringLiteral("saida_1.jpg")
                                                     << QByteArray("\xFF\xD8\xFF");
}

// A first export is cancelled at the second page while the old file is watched. A second export
// runs to completion and must replace the file while keeping its permissions.
void TstExportacao::existingFileKeptUntilComplete()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QTemporaryDir out;
    const QString existing = out.filePath(name);
    const QString given = out.filePath(kind == QLatin1String("pdf") ? QStringLiteral("saida.pdf") : QStringLiteral("saida.jpg"));
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("conteúdo antigo");
    }
    // Owner read/write plus group read is mode 0640. That exact mode is checked on the new file
    // afterwards.
    QVERIFY(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    QString error;
    QByteArray duringExport;
    // The callback reads the existing file at every progress call and stops the export when done
    // reaches 2. duringExport keeps what was read at the last call.
    const auto cancelAtTwo = [&](int done, int) {
        duringExport = readAll(existing);
        return done < 2;
    };
    QVERIFY(!exportAs(kind, report, allPages(report), given, &error, cancelAtTwo));
    QCOMPARE(duringExport, QByteArray("conteúdo antigo"));
    QCOMPARE(readAll(existing), QByteArray("conteúdo antigo"));

    QVERIFY2(exportAs(kind, report, allPages(report), given, &error), qPrintable(error));
    QVERIFY(readAll(existing).startsWith(magic));
    // The mode bits 0640 were copied from the replaced file.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(existing).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0640));
    // No temporary file is left beside the results.
    for (const QString& entry : listing(out.path()))
        QVERIFY2(!entry.startsWith(QLatin1Char('.')), qPrintable(entry));
}

// The pages of a JPEG export are written under temporary names and appear
// together once the last one is written.
void TstExportacao::jpegPagesAppearTogether()
{
    QTemporaryDir out;
    const QString given = out.filePath(QStringLiteral("paginas.jpg"));
    // With three pages the names are paginas_1.jpg, paginas_2.jpg and paginas_3.jpg.
    const QStringList names = reporting::jpegFileNames(given, allPages(report));
    QStringList seenDuring;
    // At every progress call, including the last, none of the final names may exist yet. Progress
    // is therefore reported before any page is moved into place.
    const auto look = [&](int, int) {
        for (const QString& n : names)
            if (QFile::exists(n))
                seenDuring << n;
        return true;
    };
    QString error;
    QVERIFY2(exportJpeg(report, allPages(report), given, JpegExportFilter(), &error, look), qPrintable(error));
    QCOMPARE(seenDuring, QStringList());
    for (const QString& n : names)
        QVERIFY2(QImage(n).width() > 0, qPrintable(n));
    // Afterwards the folder holds exactly the page files, with no temporaries.
    QCOMPARE(listing(out.path()).size(), names.size());
}

// A link to a file: the file it points to receives the export; the link stays a link.
void TstExportacao::linkWrittenThrough()
{
    QTemporaryDir out;
    const QString real = out.filePath(QStringLiteral("real.pdf")), link = out.filePath(QStringLiteral("atalho.pdf"));
    {
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // QFile::link takes the target first and the new link second.
    QVERIFY(QFile::link(real, link));
    QString error;
    QVERIFY2(exportPdf(report, {0}, link, PdfExportFilter(), &error), qPrintable(error));
    // The link is still a link, and the file it points to now holds the PDF.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(readAll(real).startsWith("%PDF-"));
}

// A link someone else may have planted: in a folder every user may write
// in, or (where the test may give it away) owned by another user. The export
// replaces the link; the file it points to is not written.
void TstExportacao::plantedLinkReplacedNotWrittenThrough()
{
    QTemporaryDir home, shared;
    const QString real = home.filePath(QStringLiteral("meu.txt"));
    // Rewrites "meu.txt" with known bytes and links to it from the given folder. On any failure it
    // returns an empty name, which the QVERIFY in the loop below rejects.
    const auto plant = [&](const QString& folder, const QString& name) {
        QFile f(real);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
        f.write("do usuário");
        f.close();
        const QString link = QDir(folder).filePath(name);
        return QFile::link(real, link) ? link : QString();
    };
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));  // rwx for all, no sticky bit
    QStringList links{plant(shared.path(), QStringLiteral("relatorio.pdf"))};
    // Only root can give the second link to another user. lchown changes the owner of the link
    // itself, not of the file it points to.
    if (::geteuid() == 0) {
        links << plant(home.path(), QStringLiteral("de-outro.pdf"));
        QCOMPARE(::lchown(QFile::encodeName(links.last()).constData(), 65534, 65534), 0);
    }
    // For each planted link, the export succeeds, the link is replaced by a regular file holding
    // the PDF, and "meu.txt" keeps its bytes.
    for (const QString& link : links) {
        QVERIFY(!link.isEmpty());
        QString error;
        QVERIFY2(exportPdf(report, {0}, link, PdfExportFilter(), &error), qPrintable(error));
        QVERIFY2(!QFileInfo(link).isSymLink(), qPrintable(link));
        QVERIFY(readAll(link).startsWith("%PDF-"));
        QCOMPARE(readAll(real), QByteArray("do usuário"));
    }
}

// A single page keeps the name as given, whatever its page number. Several pages get "_N" before
// the extension, where N is the 1-based page number. With no extension the default is appended:
// the dot in "v1.2" is part of the folder, not the file, and a default given without a dot gains
// one.
void TstExportacao::jpegFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("uma página") << QStringLiteral("/tmp/relatorio.jpg") << QList<int>{4} << QStringLiteral(".jpg")
                                << QStringList{QStringLiteral("/tmp/relatorio.jpg")};
    QTest::newRow("várias, pelo número da página")
        << QStringLiteral("relatorio.jpg") << QList<int>{0, 2} << QStringLiteral(".jpg")
        << QStringList{QStringLiteral("relatorio_1.jpg"), QStringLiteral("relatorio_3.jpg")};
    QTest::newRow("sem extensão, ponto na pasta")
        << QStringLiteral("/tmp/v1.2/relatorio") << QList<int>{1, 2} << QStringLiteral(".jpeg")
        << QStringList{QStringLiteral("/tmp/v1.2/relatorio_2.jpeg"), QStringLiteral("/tmp/v1.2/relatorio_3.jpeg")};
    QTest::newRow("extensão sem ponto") << QStringLiteral("recibo") << QList<int>{0} << QStringLiteral("jpg")
                                        << QStringList{QStringLiteral("recibo.jpg")};
}

void TstExportacao::jpegFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QList<int>, pages);
    QFETCH(QString, defaultExt);
    QFETCH(QStringList, names);
    QCOMPARE(reporting::jpegFileNames(fileName, pages, defaultExt), names);
}

void TstExportacao::jpegPagesAtResolution_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QSize>("a4");
    QTest::addColumn<QSize>("a5");
    // The sizes are millimetres times resolution over 25.4, rounded. A4 at 150 dpi is 1240.2 →
    // 1240 by 1753.9 → 1754, and A5 at 96 dpi is 559.4 → 559.
    QTest::newRow("96 dpi") << 96 << QSize(794, 1123) << QSize(559, 794);
    QTest::newRow("150 dpi") << 150 << QSize(1240, 1754) << QSize(874, 1240);
}

void TstExportacao::jpegPagesAtResolution()
{
    QFETCH(int, resolution);
    QFETCH(QSize, a4);
    QFETCH(QSize, a5);
    JpegExportFilter settings;
    settings.resolution = resolution;
    QTemporaryDir out;
    QList<int> calls;
    QString error;
    QVERIFY2(exportJpeg(report, allPages(report), out.filePath(QStringLiteral("pagina.jpg")), settings, &error,
                        [&](int done, int) {
                            calls << done;
                            return true;
                        }),
             qPrintable(error));
    // Progress is reported once per page, counting 1, 2, 3.
    QCOMPARE(calls, (QList<int>{1, 2, 3}));
    // The scale maps engine pixels, 96 per inch, to image pixels. At 150 dpi it is 1.5625.
    const double scale = resolution / 96.0;
    for (int n = 1; n <= 3; ++n) {
        QImage image;
        QVERIFY(image.load(out.filePath(QStringLiteral("pagina_%1.jpg").arg(n)), "JPG"));
        QCOMPARE(image.size(), n == 3 ? a5 : a4);
        // JPEG keeps whole dots per inch: 96 dpi reads back as 3779 dots per metre, not 3780.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), resolution);
        QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), resolution);
        // The black fill comes out black where the page put it; the label's strokes are
        // dark inside its box and the space between the label and the fill stays white.
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        // (130, 320) is the middle of the black fill. At 150 dpi it maps to (203, 500), well
        // inside the scaled fill.
        QVERIFY(qGray(gray.pixel(qRound(130 * scale), qRound(320 * scale))) < 40);
        auto darkest = [&](const QRectF& r) {
            int least = 255;
            // toAlignedRect rounds outward, so the scan covers every pixel the scaled rectangle
            // touches.
            const QRect px = QRectF(r.topLeft() * scale, r.size() * scale).toAlignedRect();
            for (int y = px.top(); y <= px.bottom(); ++y)
                for (int x = px.left(); x <= px.right(); ++x)
                    least = std::min(least, qGray(gray.pixel(x, y)));
            return least;
        };
        QVERIFY(darkest(kLabelRect) < 60);
        // This band lies between the label's box, which ends at y 180, and the fill, which starts
        // at y 300, so nothing on the page is drawn there.
        QVERIFY(darkest(QRectF(100, 200, 400, 80)) > 235);
    }
}

void TstExportacao::preparedFileRoundTrip()
{
    // The round trip uses the library's own extension for prepared pages.
    const QString file = path(QStringLiteral("ida-e-volta") + QLatin1String(kPreparedExtension));
    QString error;
    QVERIFY2(savePreparedReport(report, file, &error), qPrintable(error));
    const auto opened = openPreparedReport(file, &error);
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(opened->pages.size(), report.pages.size());
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const PreparedPage& a = report.pages.at(p);
        const PreparedPage& b = opened->pages.at(p);
        // A saved file does not keep every field, so pages are compared as saved. Comparing their
        // renders pixel for pixel then shows whether what was dropped changes the drawing.
        comparePages(b, a, Comparison::AsSaved);
        QCOMPARE(rendered(b), rendered(a));
    }
}

void TstExportacao::preparedFileRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");  // %1 stands for the file's name

    const QString notOurs = QStringLiteral("O arquivo \"%1\" não é um relatório preparado do Pravolin.");
    const QString damaged = QStringLiteral("O arquivo \"%1\" está danificado.");
    const QString newer = QStringLiteral("O arquivo \"%1\" foi gravado por uma versão mais nova do Pravolin.");

    // The saved file supplies the good bytes that the damaged rows are cut from. Its size above
    // 200 keeps every fixed cut point inside it.
    const QString saved = path(QStringLiteral("original.prp"));
    QVERIFY(savePreparedReport(report, saved));
    const QByteArray good = readAll(saved);
    QVERIFY(good.size() > 200);

    QByteArray random(4096, Qt::Uninitialized);
    // The fixed seed makes the random row the same bytes on every run.
    QRandomGenerator generator(20240305);
    for (char& c : random)
        c = char(generator.bounded(256));
    const QString pdf = path(QStringLiteral("relatorio.pdf"));
    QVERIFY(exportPdf(report, {0}, pdf, PdfExportFilter()));

    QTest::newRow("vazio") << QByteArray() << notOurs;
    QTest::newRow("bytes aleatórios") << random << notOurs;
    QTest::newRow("um PDF") << readAll(pdf) << notOurs;
    // Even a five-byte cut, inside the first 20 bytes that hold the signature and format version,
    // counts as damaged, while an empty file counts as not a prepared file at all.
    for (qsizetype cut : {qsizetype(5), qsizetype(16), qsizetype(22), qsizetype(40), qsizetype(60), good.size() / 2,
                          good.size() - 1})
        QTest::addRow("cortado em %d bytes", int(cut)) << good.left(cut) << damaged;
    QByteArray flipped = good;
    // Flipping one bit in the middle byte must be caught as damage.
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x10);
    QTest::newRow("um byte trocado") << flipped << damaged;
    // A single byte after the recorded payload is also damage.
    QTest::newRow("bytes a mais") << good + "x" << damaged;
    // A page count far beyond the bytes that follow, in a file whose hash is right:
    // the reader must stop at the end of the data, not go on making pages.
    QByteArray forged;
    {
        QByteArray payload;
        QDataStream(&payload, QIODevice::WriteOnly) << quint32(0xFFFFFFF0) << 210.0 << 297.0 << quint32(0);
        // QDataStream writes the qint64 length big-endian. It is the payload's byte count, so
        // length and hash both agree with the forged payload.
        QDataStream(&forged, QIODevice::WriteOnly) << qint64(payload.size());
        // The signature and format version of a real file, then length, hash and payload.
        forged = good.left(20) + forged + QCryptographicHash::hash(payload, QCryptographicHash::Sha256) + payload;
    }
    QTest::newRow("contagem absurda") << forged << damaged;
    QByteArray newerFile = good;
    // The version byte is raised by one, so the file names a format newer than this reader's.
    newerFile[19] = char(newerFile.at(19) + 1);  // the format version, big-endian after the signature
    QTest::newRow("versão mais nova") << newerFile << newer;
}

// Each row overwrites the same file with its bytes, truncating the previous row's content. Opening
// must fail with the row's exact message, including the file's path.
void TstExportacao::preparedFileRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = path(QStringLiteral("suspeito.prp"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A short write would leave different bytes than the row describes, so the whole content
        // must be written.
        QCOMPARE(f.write(content), content.size());
    }
    QString error;
    QVERIFY(!openPreparedReport(file, &error));
    QCOMPARE(error, message.arg(file));
}

PRAVOLIN_TEST_MAIN(TstExportacao)
#include "tst_exportacao.moc"
