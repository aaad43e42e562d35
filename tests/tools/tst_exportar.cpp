// pravolin-cli recibo and relatorio: the files they write, read back as a
// reader of the PDF sees them (pdftotext -bbox, pdfinfo) and as pictures.
#include "support/guitest.h"
#include "support/testenv.h"

#include "db/query.h"
#include "rules/extens.h"
#include "receipts/linhadecomando.h"
#include "reporting/reporttemplate.h"
#include "widgets/fonts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

using linhadecomando::executar;

namespace {

// One word as pdftotext places it; pages count from 1.
struct Palavra {
    int pagina;
    QString texto;
    double xMin, yMin, xMax, yMax;  // mm from the page's top-left corner
};

// Runs pdftotext -bbox to stdout and reads the result with one regex. The regex matches either a
// page opening tag, which moves the page counter, or a word with its box.
QList<Palavra> palavras(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Palavra> out;
    int pagina = 0;
    // Coordinates come in points (1/72 inch). Multiplying by 25.4/72 gives mm, so a page width of
    // 595.276 pt becomes 210 mm.
    const double mm = 25.4 / 72;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        QString texto = m.captured(5);
        // Only &amp; is unescaped; any other entity stays as text.
        texto.replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.append({pagina, texto, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                    m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return out;
}

// Whole-word exact matches, all of them, in document order.
QList<Palavra> achar(const QList<Palavra>& todas, const QString& texto) {
    QList<Palavra> out;
    for (const Palavra& p : todas)
        if (p.texto == texto) out << p;
    return out;
}

// pdfinfo's text output, searched by the callers for page count, size and title.
QString pdfinfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where the first line of a memo starts vertically: one pixel of inner margin
// at the top, or centred in the view's height.
double topoDaLinha(double topMm, double heightMm, int pixels, bool bold, bool middle) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Hinting is off so the measured height is the font's unhinted line height.
    f.setHintingPreference(QFont::PreferNoHinting);
    const double line = QFontMetricsF(f).height();
    // Top-aligned text sits one pixel below the view's top. Centred text sits half the spare
    // height down: the view's height in pixels minus one line height, divided by 2.
    return topMm + reporting::pxToMm(middle ? (reporting::mmToPx(heightMm) - line) / 2 : 1);
}

// The two-pixel inner margin, in mm, added at a view's left edge or taken from its right edge.
const double kMargem = reporting::pxToMm(2);  // inner margin at the left and right

}  // namespace

// All slots share one sandbox database, filled once in initTestCase with two issuers and two
// receipts. Slots that need receipts 90 and 91 add them only if absent, so every data row can
// insert without colliding. Output files go to saida.
class TestExportar : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Holds every PDF and JPEG the slots write.
    QTemporaryDir saida;
    QString db() const { return sandbox->databasePath(); }
    QString arquivo(const QString& nome) const { return saida.filePath(nome); }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // Only this issuer has a logo: a plain 200×100 picture in a red the JPEG slot looks for.
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("PADARIA BOM PÃO")},
                            {"CPFCNPJ", QStringLiteral("12.345.678/0001-95")}, {"CIDADE", QStringLiteral("SÃO PAULO")},
                            {"FOTO_MARC", testenv::pngBytes(QSize(200, 100), QColor(200, 30, 30))}});
        testenv::execute(db(), QStringLiteral(
            "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES "
            "(2, 'OFICINA DO ZÉ', '111.222.333-44', 'CAMPINAS')"));
        // The generator starts at 0 in a new database, so these two receipts get numbers 1 and 2.
        // CLIENTE is the column that gets matched against the issuer records: receipt 1 names the
        // second issuer and receipt 2 the first.
        const QString insert = QStringLiteral(
            "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CPFCNPJEMITENTE, VALOR, VALOREXTENSO, REFERENTE, OBS, "
            "DATARECIBO, DATA, CLIENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), '%1', '%2', '%3', %4, '%5', '%6', '%7', "
            "'05 de março de 2026', '2026-03-05', '%8')");
        testenv::execute(db(), insert.arg("RECEBIMENTO", "JOÃO DA SILVA", "123.456.789-09", "1250",
                                          "Um Mil, Duzentos e Cinquenta Reais.", "ALUGUEL", "SALA 2", "OFICINA DO ZÉ"));
        // The amount is written as an SQL numeric, 80.5; the receipt prints it as 80,50.
        testenv::execute(db(), insert.arg("PAGAMENTO", "MARIA FORNECEDORA", "98.765.432/0001-10", "80.5",
                                          "Oitenta Reais e Cinquenta Centavos.", "FARINHA", "", "PADARIA BOM PÃO"));
        QVERIFY(saida.isValid());
    }

    // One receipt per sheet: every text where the layout puts it.
    void oneReceiptPerSheet() {
        const QString pdf = arquivo("recibo1.pdf");
        const auto r = executar({"recibo", "1", "--folha", "1", "--pdf", pdf});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QString info = pdfinfo(pdf);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // 595.276 × 841.89 points is an A4 page, 210 × 297 mm.
        QVERIFY2(info.contains(QStringLiteral("595.276 x 841.89")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Recibo\\n"))), qPrintable(info));
        const QList<Palavra> w = palavras(pdf);

        // top and height describe the view in mm, and pixels is its font size. middle selects
        // vertical centring; bold changes the measured line height.
        struct Caso {
            QString palavra;
            char borda;      // 'l' left edge, 'r' right edge, 'c' centre of the words from here to `ate`
            double x;        // mm
            double top, height;
            int pixels;
            bool bold, middle;
            QString ate;
        };
        // Expected x is the view's left plus kMargem for left-aligned text, or its right minus
        // kMargem for right-aligned text. For example, the value view starts at 165.5 mm and is 36
        // mm wide, so its text must end at 201.5 mm minus the margin.
        const QList<Caso> casos = {
            {"nº", 'l', 153 + kMargem, 19, 7, 24, true, false, {}},
            {"1", 'l', 166 + kMargem, 19, 7, 24, true, false, {}},
            {"R$", 'l', 153 + kMargem, 31, 7, 24, true, false, {}},
            {"1.250,00", 'r', 165.5 + 36 - kMargem, 31, 7, 24, true, false, {}},
            {"RECIBO", 'c', 105, 59, 9, 32, true, false, {}},
            {"Recebi(emos)", 'l', 8 + kMargem, 87, 5, 13, false, true, {}},
            {"JOÃO", 'l', 39 + kMargem, 86.7, 5, 13, false, true, {}},
            {"CPF/CNPJ", 'l', 8 + kMargem, 95, 5, 13, false, true, {}},
            {"123.456.789-09", 'l', 32 + kMargem, 95, 5, 13, false, true, {}},
            {"Um", 'l', 32 + kMargem, 109, 5, 13, false, true, {}},
            {"referente", 'l', 8 + kMargem, 127, 5, 13, false, true, {}},
            {"ALUGUEL", 'l', 32 + kMargem, 127, 5, 13, false, true, {}},
            {"SALA", 'l', 32 + kMargem, 135, 5, 13, false, true, {}},
            {"CAMPINAS", 'r', 64 + 75 - kMargem, 171, 5, 13, false, false, {}},  // ends against the comma
            {",", 'l', 140 + kMargem, 171, 5, 13, false, false, {}},
            {"05", 'l', 143 + kMargem, 171, 5, 13, false, false, {}},
            {"OFICINA", 'c', 105, 219.7, 5, 13, true, true, "ZÉ"},  // the issuer signs, centred
            {"111.222.333-44", 'c', 105, 228, 5, 13, false, true, {}},
        };
        for (const Caso& c : casos) {
            const QList<Palavra> achadas = achar(w, c.palavra);
            // Each word must appear exactly once, so a missing or doubled text fails before any
            // position is compared.
            QVERIFY2(achadas.size() == 1, qPrintable(c.palavra));
            const Palavra& p = achadas.first();
            double x = p.xMin;
            if (c.borda == 'r') x = p.xMax;
            // For 'c', the centre runs from this word's left to the right edge of the first
            // occurrence of `ate`; with no `ate` it is the word's own centre.
            if (c.borda == 'c') x = (p.xMin + (c.ate.isEmpty() ? p : achar(w, c.ate).value(0)).xMax) / 2;
            // A tolerance of 0.5 mm on every axis.
            QVERIFY2(qAbs(x - c.x) <= 0.5, qPrintable(QStringLiteral("%1: x %2 mm, expected %3").arg(c.palavra).arg(x).arg(c.x)));
            const double y = topoDaLinha(c.top, c.height, c.pixels, c.bold, c.middle);
            QVERIFY2(qAbs(p.yMin - y) <= 0.5, qPrintable(QStringLiteral("%1: top %2 mm, expected %3").arg(c.palavra).arg(p.yMin).arg(y)));
        }
        // The issuer's own record: its city and CPF, not the first issuer's.
        QVERIFY(achar(w, "PAULO").isEmpty());
    }

    // PAGAMENTO: the issuer is the payer, the supplier signs.
    void paymentSwapsPayerAndPayee() {
        const QString pdf = arquivo("recibo2.pdf");
        const auto r = executar({"recibo", "2", "--folha", "1", "--pdf", pdf});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QList<Palavra> w = palavras(pdf);
        // value(0) returns an empty Palavra at zero when the word is absent, so the range checks
        // fail instead of crashing.
        const Palavra pagador = achar(w, "PADARIA").value(0);
        QVERIFY(qAbs(pagador.xMin - (39 + kMargem)) <= 0.5);
        QVERIFY(pagador.yMin > 86 && pagador.yMax < 93);
        const Palavra recebedor = achar(w, "MARIA").value(0);
        QVERIFY(recebedor.yMin > 219 && recebedor.yMax < 226);
        // The supplier's document number sits below the signature line.
        QVERIFY(achar(w, "98.765.432/0001-10").value(0).yMin > 227);
        QVERIFY(qAbs(achar(w, "12.345.678/0001-95").value(0).xMin - (32 + kMargem)) <= 0.5);
        QCOMPARE(achar(w, "80,50").size(), 1);
    }

    // Two per sheet: both copies on one A4 page.
    void twoPerSheet() {
        const QString pdf = arquivo("duas.pdf");
        const auto r = executar({"recibo", "1", "--folha", "2", "--pdf", pdf});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QVERIFY(pdfinfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QList<Palavra> w = palavras(pdf);
        const QList<Palavra> valores = achar(w, "1.250,00");
        QCOMPARE(valores.size(), 2);
        // The two copies' value views end at different x: 163.5 + 38 and 162.5 + 38 mm, each less
        // the margin. The second copy lies below 140 mm.
        QVERIFY(qAbs(valores[0].xMax - (163.5 + 38 - kMargem)) <= 0.5);
        QVERIFY(qAbs(valores[1].xMax - (162.5 + 38 - kMargem)) <= 0.5);
        QVERIFY(valores[1].yMin > 140);
        // Each text appears once per copy, so exactly twice.
        for (const char* palavra : {"JOÃO", "ALUGUEL", "SALA", "CAMPINAS", "OFICINA", "111.222.333-44", "Recibo"})
            QVERIFY2(achar(w, palavra).size() == 2, palavra);
    }

    // The JPEG: one A4 page at 96 dpi with the issuer's logo in its place.
    void jpegWithLogo() {
        const QString jpg = arquivo("recibo.jpg");
        const auto r = executar({"recibo", "2", "--folha", "1", "--jpeg", jpg});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QImage image(jpg);
        // A4 at 96 dpi: 210 × 96 / 25.4 ≈ 793.7 rounds to 794, and 297 mm gives 1122.5, which
        // rounds to 1123.
        QCOMPARE(image.size(), QSize(794, 1123));
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 96);  // JPEG keeps whole dots per inch
        // A point inside where the logo is drawn must show the red of the 200,30,30 picture. A
        // point low on the page must be plain white background.
        const QColor logo = image.pixelColor(qRound(reporting::mmToPx(20)), qRound(reporting::mmToPx(25)));
        QVERIFY2(logo.red() > 150 && logo.green() < 80, qPrintable(logo.name()));
        QCOMPARE(image.pixelColor(qRound(reporting::mmToPx(100)), qRound(reporting::mmToPx(280))), QColor(Qt::white));
    }

    // A receipt whose issuer is in no issuer record prints its stored name
    // without any issuer's CPF/CNPJ, city and logo, with a warning.
    void unknownIssuerPrintsWithoutAnotherIssuersData() {
        // Inserted only once, so reruns of the slot do not clash on the key.
        if (testenv::queryValue(db(), "SELECT COUNT(*) FROM RECIBOS WHERE ID_RECIBO = 91") == "0")
            testenv::execute(db(), QStringLiteral(
                "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, VALOREXTENSO, DATARECIBO, DATA, CLIENTE) VALUES "
                "(91, 'RECEBIMENTO', 'JOÃO DA SILVA', 10, 'Dez Reais.', '31 de dezembro de 2025', '2025-12-31', "
                "'EMITENTE ANTIGO')"));
        const QString pdf = arquivo("sem-emitente.pdf"), jpg = arquivo("sem-emitente.jpg");
        const auto r = executar({"recibo", "91", "--folha", "1", "--pdf", pdf});
        QCOMPARE(r.codigo, 0);
        QVERIFY2(r.err.startsWith(QStringLiteral("pravolin-cli: aviso: O emitente \"EMITENTE ANTIGO\" do recibo nº 91 "
                                                 "não está no cadastro de emitentes")),
                 qPrintable(r.err));
        const QList<Palavra> w = palavras(pdf);
        QCOMPARE(achar(w, "ANTIGO").size(), 1);
        // Neither issuer's document number, nor either city, may appear.
        for (const char* other : {"12.345.678/0001-95", "111.222.333-44", "PAULO", "CAMPINAS"})
            QVERIFY2(achar(w, other).isEmpty(), other);
        QCOMPARE(executar({"recibo", "91", "--folha", "1", "--jpeg", jpg}).codigo, 0);
        const QImage image(jpg);
        // The logo spot stays white, so the first issuer's logo is not borrowed.
        QCOMPARE(image.pixelColor(qRound(reporting::mmToPx(20)), qRound(reporting::mmToPx(25))), QColor(Qt::white));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        // File and data problems exit 1, and wrong command lines exit 2. Relative names such as
        // x.pdf would land in the current folder, which refusals() lists before and after.
        QTest::newRow("no such receipt") << QStringList{"recibo", "99", "--folha", "1", "--pdf", "x.pdf"} << 1 << "não existe";
        QTest::newRow("sheet 3") << QStringList{"recibo", "1", "--folha", "3", "--pdf", "x.pdf"} << 2 << "uso:";
        QTest::newRow("both files") << QStringList{"recibo", "1", "--folha", "1", "--pdf", "a", "--jpeg", "b"} << 2 << "uso:";
        QTest::newRow("no number") << QStringList{"recibo", "um", "--folha", "1", "--pdf", "x.pdf"} << 2 << "uso:";
        QTest::newRow("bad kind") << QStringList{"relatorio", "--tipo", "outros", "--de", "01/03/2026", "--ate", "31/03/2026", "--pdf", "x.pdf"} << 2 << "uso:";
        QTest::newRow("bad date") << QStringList{"relatorio", "--tipo", "todos", "--de", "31/02/2026", "--ate", "31/03/2026", "--pdf", "x.pdf"} << 2 << "uso:";
        QTest::newRow("unwritable") << QStringList{"recibo", "1", "--folha", "1", "--pdf", "/nao/existe/x.pdf"} << 1 << "/nao/existe/x.pdf";
        // A number is never cut to fit its column: 2^32 + 1 is not receipt nº 1.
        QTest::newRow("number past 32 bits") << QStringList{"recibo", "4294967297", "--folha", "1", "--pdf", "x.pdf"} << 1
                                             << "O valor 4294967297 está fora do intervalo";
        // Targets that are not files are refused before anything is drawn.
        QTest::newRow("standard output") << QStringList{"recibo", "1", "--folha", "1", "--pdf", "/dev/stdout"} << 1
                                         << "\"/dev/stdout\": não é um arquivo comum";
        QTest::newRow("full device, PDF") << QStringList{"recibo", "1", "--folha", "1", "--pdf", "/dev/full"} << 1
                                          << "\"/dev/full\": não é um arquivo comum, é um dispositivo";
        QTest::newRow("full device, JPEG") << QStringList{"recibo", "1", "--folha", "1", "--jpeg", "/dev/full"} << 1
                                           << "\"/dev/full\": não é um arquivo comum, é um dispositivo";
        QTest::newRow("empty JPEG name") << QStringList{"recibo", "1", "--folha", "1", "--jpeg", ""} << 1 << "Falta o nome do arquivo";
        QTest::newRow("a folder") << QStringList{"relatorio", "--tipo", "todos", "--de", "01/03/2026", "--ate", "31/03/2026", "--pdf", "/tmp"}
                                  << 1 << "\"/tmp\": é uma pasta";
        // An empty report is not what was asked for.
        QTest::newRow("period the wrong way round")
            << QStringList{"relatorio", "--tipo", "todos", "--de", "31/03/2026", "--ate", "01/03/2026", "--pdf", "x.pdf"} << 2
            << "--de 31/03/2026 é depois de --ate 01/03/2026";
        // One file would overwrite the other.
        QTest::newRow("PDF and CSV to one file")
            << QStringList{"relatorio", "--tipo", "todos", "--de", "01/03/2026", "--ate", "31/03/2026", "--pdf", "x", "--csv", "x"} << 2
            << "nomeiam o mesmo arquivo";
        QTest::newRow("PDF and CSV to one file by two names")
            << QStringList{"relatorio", "--tipo", "todos", "--de", "01/03/2026", "--ate", "31/03/2026", "--pdf", "x.pdf", "--csv", "./x.pdf"}
            << 2 << "nomeiam o mesmo arquivo";
    }
    void refusals() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        // The listing includes hidden entries, so a temporary file left behind would also be
        // caught.
        const QStringList antes = QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const auto r = executar(argumentos);
        QCOMPARE(r.codigo, codigo);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        // Nothing written beside a device or in the current folder.
        QVERIFY(!QFile::exists(QStringLiteral("/dev/full.jpg")));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), antes);
    }

    // A command line that is wrong ends before the database is opened: here
    // the database's name is a FIFO, whose opening would never return.
    void usageErrorsDoNotOpenTheDatabase_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("recibo without a sheet") << QStringList{"recibo", "1", "--pdf", "x.pdf"};
        QTest::newRow("recibo without a number") << QStringList{"recibo", "--folha", "1", "--pdf", "x.pdf"};
        QTest::newRow("relatorio with a bad kind")
            << QStringList{"relatorio", "--tipo", "outros", "--de", "01/03/2026", "--ate", "31/03/2026", "--pdf", "x.pdf"};
        QTest::newRow("relatorio the wrong way round")
            << QStringList{"relatorio", "--tipo", "todos", "--de", "31/03/2026", "--ate", "01/03/2026", "--pdf", "x.pdf"};
        QTest::newRow("backup with an unknown option") << QStringList{"backup", "--pasta", "x"};
    }
    void usageErrorsDoNotOpenTheDatabase() {
        QFETCH(QStringList, argumentos);
        // Opening a FIFO blocks until a writer appears. A process that is still running after 15 s
        // must therefore have tried to open the database.
        const QString fifo = arquivo(QStringLiteral("banco-fifo.FDB"));
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        sandbox->writeIni({"CaminhoBD=" + fifo});
        // Puts the ini back and removes the FIFO even when a QVERIFY leaves the slot early.
        const auto restore = qScopeGuard([&] {
            sandbox->writeIni({});
            QFile::remove(fifo);
        });
        QProcess p;
        p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
        const bool ended = p.waitForFinished(15000);
        // A hung child is killed so it does not outlive the test.
        if (!ended) p.kill();
        QVERIFY2(ended, "pravolin-cli waited for the database");
        QCOMPARE(p.exitCode(), 2);
    }

    // A name whose bytes are not UTF-8 would be written under another name:
    // it is refused, and nothing is written.
    void nameNotInUtf8IsRefused() {
        QProcess p;
        p.setWorkingDirectory(saida.path());
        // The shell passes the binary path as $0, and printf's octal escape puts a single
        // non-ASCII byte into the name. That byte followed by '.' is not valid UTF-8.
        p.start(QStringLiteral("/bin/sh"), {"-c", "exec \"$0\" relatorio --tipo todos --de 01/03/2026 --ate 31/03/2026 "
                                                  "--pdf \"$(printf 'rel\\351.pdf')\"",
                                            QStringLiteral(PRAVOLIN_CLI)});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(err.contains(QStringLiteral("não é um texto UTF-8 válido")), qPrintable(err));
        // Any file whose name contains "rel", under whatever decoding, would show here.
        QCOMPARE(QDir(saida.path()).entryList(QDir::Files).filter(QStringLiteral("rel")), QStringList());
    }

    // The longest amount in words (454.454,54, 112 characters) prints whole on
    // both layouts: every word inside its view, in a font smaller than the
    // view's 13 px; a short amount keeps the 13 px.
    void longestAmountInWordsPrintsWhole_data() {
        QTest::addColumn<QString>("folha");
        // Each rectangle is left, top, width, height, in mm.
        QTest::addColumn<QList<QRectF>>("vistas");  // the Extenso views, mm
        QTest::newRow("um por folha") << "1" << QList<QRectF>{{32, 109, 170, 5}};
        QTest::newRow("dois por folha") << "2" << QList<QRectF>{{31, 47, 171, 5}, {29, 179, 171, 5}};
    }
    void longestAmountInWordsPrintsWhole() {
        QFETCH(QString, folha);
        QFETCH(QList<QRectF>, vistas);
        const QString extenso = Extens::escrever(454454.54).texto;
        // Confirms the text is the 112-character case the slot is about.
        QCOMPARE(extenso.size(), 112);
        if (testenv::queryValue(db(), "SELECT COUNT(*) FROM RECIBOS WHERE ID_RECIBO = 90") == "0")
            testenv::execute(db(), QStringLiteral(
                "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, VALOREXTENSO, DATARECIBO, DATA, CLIENTE) VALUES "
                "(90, 'RECEBIMENTO', 'JOÃO DA SILVA', 454454.54, '%1', '31 de dezembro de 2025', '2025-12-31', 'OFICINA DO ZÉ')")
                .arg(extenso));
        const QString pdf = arquivo("extenso" + folha + ".pdf");
        const auto r = executar({"recibo", "90", "--folha", folha, "--pdf", pdf});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QList<Palavra> w = palavras(pdf);
        // The caption's box height is the reference for the view's 13 px font.
        const double label = achar(w, "quantia").value(0).yMax - achar(w, "quantia").value(0).yMin;
        for (const QRectF& vista : vistas) {
            QStringList lidas;
            // Collects the words whose boxes fall inside the view, allowing 0.5 mm. Joined with
            // spaces they must equal the whole text, so no word is clipped, moved out of the view
            // or lost.
            for (const Palavra& p : w)
                if (p.yMin >= vista.top() - 0.5 && p.yMax <= vista.bottom() + 0.5 && p.xMin >= vista.left() - 0.5 &&
                    p.xMax <= vista.right() + 0.5)
                    lidas << p.texto;
            QCOMPARE(lidas.join(' '), extenso);
            // The i-th occurrence belongs to the i-th view, since both follow page order.
            const Palavra primeira = achar(w, "Quatrocentos").value(vistas.indexOf(vista));
            QVERIFY2(primeira.yMax - primeira.yMin < label - 0.1,
                     qPrintable(QStringLiteral("%1 mm against %2 mm").arg(primeira.yMax - primeira.yMin).arg(label)));
        }
        // The receipt of 1.250,00 keeps the view's font.
        const QString curto = arquivo("curto" + folha + ".pdf");
        QCOMPARE(executar({"recibo", "1", "--folha", folha, "--pdf", curto}).codigo, 0);
        const QList<Palavra> c = palavras(curto);
        const Palavra um = achar(c, "Um").value(0);
        // For the short amount the word's height matches the caption's within 0.1 mm, so its font
        // is unchanged.
        QVERIFY(qAbs((um.yMax - um.yMin) - (achar(c, "quantia").value(0).yMax - achar(c, "quantia").value(0).yMin)) < 0.1);
    }

    // A disk that fills up during an export: the command fails saying so,
    // the file that was there stays as it was and no temporary file is left.
    // The disk is a small memory file system in a mount namespace of the test's own.
    void fullDiskKeepsTheOldFile() {
        if (QProcess::execute(QStringLiteral("unshare"), {"-Urm", "true"}) != 0)
            QSKIP("this machine gives no mount namespace for a small file system");
        QTemporaryDir pasta;
        // A writable lock folder for the engine, in the test's own output folder.
        QDir().mkpath(saida.filePath("lock"));
        // On a 16 KB memory disk, the script writes an old file, exports over it, and prints the
        // exit code, the file's content and the folder listing.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=16k tmpfs \"$PASTA\" || exit 77\n"
            "printf 'antigo' > \"$PASTA/recibo.pdf\"\n"
            "\"$CLI\" recibo 1 --folha 1 --pdf \"$PASTA/recibo.pdf\"; echo \"codigo=$?\"\n"
            "echo \"conteudo=$(cat \"$PASTA/recibo.pdf\")\"; ls -A \"$PASTA\"\n");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PASTA", pasta.path());
        env.insert("FIREBIRD_LOCK", saida.filePath("lock"));
        env.insert("CLI", QStringLiteral(PRAVOLIN_CLI));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("unshare"), {"-Urm", "bash", "-c", script});
        QVERIFY(p.waitForFinished(120000));
        if (p.exitCode() == 77) QSKIP("no memory file system could be mounted here");
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The content is still the old text, and the listing ends with that one file, so no
        // temporary file remains.
        QVERIFY2(out.contains("codigo=1\nconteudo=antigo\nrecibo.pdf\n") && out.endsWith("recibo.pdf\n"), qPrintable(out + err));
        QVERIFY2(err.contains(QStringLiteral("Verifique o espaço livre no disco")), qPrintable(err));
    }

    // The period report: the rows of the range and kind, and the total.
    void periodReport_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        QTest::addColumn<QString>("total");
        // 1.250,00 plus 80,50 gives 1.330,50. Starting the range the day after the receipts gives
        // 0,00.
        QTest::newRow("todos") << "todos" << "05/03/2026" << QStringList{"Todos", "JOÃO", "MARIA", "Classificação"} << QStringList{} << "1.330,50";
        QTest::newRow("recebimento") << "recebimento" << "05/03/2026" << QStringList{"Recebimento", "JOÃO"} << QStringList{"MARIA"} << "1.250,00";
        QTest::newRow("pagamento") << "pagamento" << "05/03/2026" << QStringList{"Pagamento", "MARIA"} << QStringList{"JOÃO"} << "80,50";
        QTest::newRow("empty range") << "todos" << "06/03/2026" << QStringList{"Todos", "Classificação"} << QStringList{"JOÃO", "MARIA"} << "0,00";
    }
    void periodReport() {
        QFETCH(QString, tipo);
        QFETCH(QString, de);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        QFETCH(QString, total);
        const QString pdf = arquivo(tipo + ".pdf");
        const auto r = executar({"relatorio", "--tipo", tipo, "--de", de, "--ate", "31/03/2026", "--pdf", pdf});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QList<Palavra> w = palavras(pdf);
        for (const QString& p : presentes) QVERIFY2(!achar(w, p).isEmpty(), qPrintable(p));
        for (const QString& p : ausentes) QVERIFY2(achar(w, p).isEmpty(), qPrintable(p));
        const QList<Palavra> t = achar(w, total);
        QVERIFY2(!t.isEmpty(), qPrintable(total));
        // The total sits right-aligned in its summary box, after the "Valor Total R$" caption.
        QVERIFY(t.last().yMin > achar(w, "Total").value(0).yMin - 1);
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestExportar)
#include "tst_exportar.moc"
