// The templates the program ships: they load, their views sit where the
// printed receipts and period reports need them, a period report prepares
// over an empty row list, and a database query feeds a report row by row.
#include "builtintemplates.h"
#include "queryrowsource.h"
#include "reportengine.h"
#include "support/testenv.h"

#include "data/settings.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/testmain.h"

#include <QtTest>
#include <cmath>

using namespace reporting;

// Registers ViewKind with Qt's meta-type system so a QVariant can hold it. The view table below
// still carries each kind as a string made by kindName, which prints readably when a comparison
// fails.
Q_DECLARE_METATYPE(reporting::ViewKind)

namespace {

// Maps each ViewKind to the lower-case name used in the kind column of views_data. A value the
// switch does not list falls through to a null QString, which no row's kind equals, so such a view
// fails its row.
QString kindName(ViewKind k)
{
    switch (k) {
    case ViewKind::Memo: return QStringLiteral("memo");
    case ViewKind::SysMemo: return QStringLiteral("sysMemo");
    case ViewKind::Picture: return QStringLiteral("picture");
    case ViewKind::Line: return QStringLiteral("line");
    case ViewKind::Shape: return QStringLiteral("shape");
    }
    return QString();
}

// Converts a pixel coordinate to millimetres with pxToMm and accepts it within a thousandth of a
// millimetre. Template positions written to one decimal, such as 15.7 mm, then match without
// needing exact floating-point equality after the conversion.
bool nearMm(double px, double mm) { return std::abs(pxToMm(px) - mm) < 0.001; }

}  // namespace

// Each slot ending in _data fills a table whose rows Qt Test runs through the slot of the same
// name without the suffix, once per row. The test slots read the columns by name with QFETCH, so a
// column's name and type must agree between the two.
class TestModelos : public QObject {
    Q_OBJECT

private slots:
    // Columns are the template's name in builtInTemplateNames, the report name stored inside it,
    // the page's left margin in mm, the page's band count and its title. The two receipts have no
    // margin and one band; the three period reports share the report name rptEvento, a 5 mm margin
    // and four bands.
    void everyTemplateLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("report");
        QTest::addColumn<double>("leftMargin");
        QTest::addColumn<int>("bands");
        QTest::addColumn<QString>("title");
        QTest::newRow("recibo1") << "recibo1" << "rptReport" << 0.0 << 1 << "Recibo";
        QTest::newRow("recibo2") << "recibo2" << "rptReport1" << 0.0 << 1 << "Recibo";
        QTest::newRow("recebimento") << "recebimento" << "rptEvento" << 5.0 << 4 << "Recibos de Recebimento";
        QTest::newRow("pagamento") << "pagamento" << "rptEvento" << 5.0 << 4 << "Recibos de Pagamento";
        QTest::newRow("todos") << "todos" << "rptEvento" << 5.0 << 4 << "Todos os Recibos";
    }
    void everyTemplateLoads()
    {
        QFETCH(QString, name);
        QFETCH(QString, report);
        QFETCH(double, leftMargin);
        QFETCH(int, bands);
        QFETCH(QString, title);
        // The name must be listed as well as load, so a template that loads but is not offered in
        // the list fails here.
        QVERIFY(builtInTemplateNames().contains(name));
        const LoadResult r = loadBuiltInTemplate(name);
        // On failure QVERIFY2 prints the loader's own message. On success the error must also be
        // empty, so a load that returns both a report and a message still fails.
        QVERIFY2(r.report.has_value(), qPrintable(r.error));
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.report->name, report);
        QCOMPARE(r.report->title, title);
        // Each of the five templates is a single A4 page, 210 by 297 mm; pages holds pointers, so
        // the first one is dereferenced before its sizes are read.
        QCOMPARE(r.report->pages.size(), size_t(1));
        const Page& p = *r.report->pages.front();
        QCOMPARE(p.paperWidthMm, 210.0);
        QCOMPARE(p.paperHeightMm, 297.0);
        QCOMPARE(p.leftMm, leftMargin);
        QCOMPARE(p.bands.size(), size_t(bands));
    }

    void unknownTemplateIsRefused()
    {
        // An unknown name yields no report, and the error must quote the name asked for, so the
        // message shows which template was missing.
        const LoadResult r = loadBuiltInTemplate(QStringLiteral("inexistente"));
        QVERIFY(!r.report.has_value());
        QVERIFY(r.error.contains(QStringLiteral("inexistente")));
    }

    // Each row fixes one view of one template: where it sits in mm, its kind and, for fixed
    // captions and field expressions, its text. On some rows the asked name differs from the
    // stored name only in letter case, so those rows also check that findObject ignores case.
    void views_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("asked");     // the name asked for, any letter case
        QTest::addColumn<QString>("name");      // the view's own name
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");     // -1: not checked (lines)
        QTest::addColumn<QString>("text");      // null: not checked
        // Builds one row from C strings. The text defaults to a null QString, which views() skips,
        // while passing "" supplies an empty but non-null string, so those views must load with no
        // text at all.
        auto row = [](const char* tag, const char* tpl, const char* asked, const char* name,
                      const char* kind, double l, double t, double w, double h,
                      const QString& text = QString()) {
            QTest::newRow(tag) << QString::fromUtf8(tpl) << QString::fromUtf8(asked)
                               << QString::fromUtf8(name) << QString::fromUtf8(kind)
                               << l << t << w << h << text;
        };
        // one receipt per sheet
        row("1 picture1", "recibo1", "picture1", "Picture1", "picture", 8.0, 15.7, 54.0, 27.0);
        row("1 numero", "recibo1", "numero", "Numero", "memo", 166.0, 19.0, 22.0, 7.0, "");
        row("1 valor", "recibo1", "Valor", "Valor", "memo", 165.5, 31.0, 36.0, 7.0, "");
        row("1 extenso", "recibo1", "extenso", "Extenso", "memo", 32.0, 109.0, 170.0, 5.0, "");
        row("1 referente2", "recibo1", "referente2", "Referente2", "memo", 32.0, 135.0, 170.0, 5.0, "");
        // Asked in capitals while the view is stored as "emitente" in lower case: the lookup must
        // match regardless of letter case and still report the stored name.
        row("1 emitente", "recibo1", "EMITENTE", "emitente", "memo", 39.0, 86.7, 163.0, 5.0, "");
        row("1 recebi", "recibo1", "recebi", "Recebi", "memo", 59.0, 219.7, 92.0, 5.0, "");
        row("1 local", "recibo1", "local", "local", "memo", 64.0, 171.0, 75.0, 5.0, "");
        row("1 data1", "recibo1", "data1", "data1", "memo", 143.0, 171.0, 59.0, 5.0, "");
        row("1 shape1", "recibo1", "Shape1", "Shape1", "shape", 164.0, 16.0, 39.0, 12.0);
        // A line has no height worth checking, so -1 turns the height comparison off in views().
        row("1 line4", "recibo1", "Line4", "Line4", "line", 64.1, 177.0, 138.0, -1);
        row("1 nº", "recibo1", "Memo9", "Memo9", "memo", 153.0, 19.0, 10.0, 7.0, QStringLiteral("nº"));
        row("1 R$", "recibo1", "Memo10", "Memo10", "memo", 153.0, 31.0, 10.0, 7.0, QStringLiteral("R$"));
        row("1 RECIBO", "recibo1", "Memo7", "Memo7", "memo", 88.0, 59.0, 34.0, 9.0, QStringLiteral("RECIBO"));
        row("1 recebi de", "recibo1", "Memo2", "Memo2", "memo", 8.0, 87.0, 29.0, 5.0,
            QStringLiteral("Recebi(emos) de:"));
        row("1 cpf", "recibo1", "Memo8", "Memo8", "memo", 8.0, 95.0, 23.0, 5.0, QStringLiteral("CPF/CNPJ"));
        row("1 quantia", "recibo1", "Memo3", "Memo3", "memo", 8.0, 109.0, 23.0, 5.0,
            QStringLiteral("a quantia de"));
        row("1 referente â", "recibo1", "Memo4", "Memo4", "memo", 8.0, 127.0, 19.0, 5.0,
            QStringLiteral("referente â"));
        row("1 vírgula", "recibo1", "Memo1", "Memo1", "memo", 140.0, 171.0, 2.0, 5.0, QStringLiteral(","));
        // two receipts per sheet
        row("2 picture1", "recibo2", "picture1", "Picture1", "picture", 7.0, 10.0, 49.0, 19.0);
        row("2 picture2", "recibo2", "picture2", "Picture2", "picture", 6.0, 140.0, 49.0, 19.0);
        row("2 numero", "recibo2", "numero", "Numero", "memo", 163.5, 10.0, 22.0, 7.0, "");
        row("2 numero2", "recibo2", "numero2", "Numero2", "memo", 162.5, 140.0, 22.0, 7.0, "");
        row("2 emitente", "recibo2", "emitente", "Emitente", "memo", 35.9, 31.5, 166.0, 5.0, "");
        row("2 emitente2", "recibo2", "emitente2", "Emitente2", "memo", 35.0, 162.5, 165.0, 5.0, "");
        row("2 observacoes", "recibo2", "observacoes", "observacoes", "memo", 31.0, 65.0, 171.0, 5.0, "");
        row("2 referente2", "recibo2", "referente2", "referente2", "memo", 29.0, 189.0, 171.0, 5.0, "");
        row("2 local2", "recibo2", "local2", "Local2", "memo", 77.0, 219.0, 60.0, 5.0, "");
        row("2 recebi", "recibo2", "recebi", "recebi", "memo", 65.0, 117.0, 80.0, 8.0, "");
        row("2 recebi2", "recibo2", "RECEBI2", "Recebi2", "memo", 65.0, 249.0, 80.0, 8.0, "");
        row("2 line13", "recibo2", "Line13", "Line13", "line", 6.0, 265.9, 194.0, -1);
        row("2 Recibo", "recibo2", "Memo9", "Memo9", "memo", 86.0, 18.0, 31.0, 7.0, QStringLiteral("Recibo"));
        row("2 Recibo de baixo", "recibo2", "Memo22", "Memo22", "memo", 86.0, 148.0, 31.0, 7.0,
            QStringLiteral("Recibo"));
        row("2 nº", "recibo2", "Memo17", "Memo17", "memo", 151.0, 140.0, 10.0, 7.0, QStringLiteral("nº"));
        row("2 recebi de", "recibo2", "Memo2", "Memo2", "memo", 8.0, 32.0, 28.0, 6.0,
            QStringLiteral("Recebi(emos) de"));
        row("2 referente", "recibo2", "Memo13", "Memo13", "memo", 6.0, 189.0, 22.0, 5.0,
            QStringLiteral("referente"));
        row("2 vírgula", "recibo2", "Memo7", "Memo7", "memo", 138.0, 219.0, 2.0, 5.0, QStringLiteral(","));
        // period reports
        row("R título", "recebimento", "Memo1", "Memo1", "memo", 0.0, 0.5, 200.0, 7.0,
            QStringLiteral("Recibos de Recebimento"));
        row("R Memo9", "recebimento", "memo9", "Memo9", "memo", 41.0, 1.0, 83.0, 5.0,
            QStringLiteral("Nome ou Razão Social"));
        row("R Nº Recibo", "recebimento", "Memo11", "Memo11", "memo", 0.0, 1.0, 20.0, 5.0,
            QStringLiteral("Nº Recibo"));
        // Data-bound memos keep their field expression as their loaded text; the template stores
        // it unevaluated, and only the engine replaces it with a row's value.
        row("R valor", "recebimento", "Memo4", "Memo4", "memo", 173.0, 0.0, 27.0, 4.0,
            QStringLiteral("[qryEvento.\"VALOR\"]"));
        row("R rodapé", "recebimento", "Memo10", "Memo10", "memo", 0.2, 1.7, 45.0, 4.0,
            QStringLiteral("Pravolin - Sistema de Recibos"));
        // The running sum is a sysMemo, not a plain memo, and its text is the SUM expression over
        // the MasterData1 band, the same in all three period templates.
        row("R soma", "recebimento", "SysMemo4", "SysMemo4", "sysMemo", 168.0, 1.2, 32.0, 5.0,
            QStringLiteral("[SUM(<qryEvento.\"VALOR\">,MasterData1)]"));
        row("P título", "pagamento", "Memo1", "Memo1", "memo", 0.0, 0.0, 200.0, 8.0,
            QStringLiteral("Recibos de Pagamento"));
        row("P Memo9", "pagamento", "Memo9", "Memo9", "memo", 41.0, 1.0, 83.0, 5.0,
            QStringLiteral("Nome ou Razão Social"));
        row("P soma", "pagamento", "SysMemo4", "SysMemo4", "sysMemo", 167.8, 1.2, 32.0, 5.0,
            QStringLiteral("[SUM(<qryEvento.\"VALOR\">,MasterData1)]"));
        row("T título", "todos", "Memo1", "Memo1", "memo", 0.0, 0.0, 199.0, 8.0,
            QStringLiteral("Todos os Recibos"));
        row("T classificação", "todos", "Memo12", "Memo12", "memo", 1.0, 1.0, 26.0, 5.0,
            QStringLiteral("Classificação"));
        row("T emissão", "todos", "Memo2", "Memo2", "memo", 46.0, 1.0, 20.0, 5.0, QStringLiteral("Emissão"));
        row("T Memo9", "todos", "Memo9", "Memo9", "memo", 66.0, 1.0, 103.0, 5.0,
            QStringLiteral("Nome ou Razão Social"));
        row("T tipo", "todos", "Memo13", "Memo13", "memo", 1.0, 0.0, 25.0, 4.0,
            QStringLiteral("[qryEvento.\"TIPO\"]"));
        row("T valor total", "todos", "Memo7", "Memo7", "memo", 137.0, 1.0, 32.0, 5.0,
            QStringLiteral("Valor Total R$"));
        row("T soma", "todos", "SysMemo4", "SysMemo4", "sysMemo", 169.8, 1.2, 26.0, 5.0,
            QStringLiteral("[SUM(<qryEvento.\"VALOR\">,MasterData1)]"));
    }
    // Loads the row's template and finds the view by the asked name. It then compares the stored
    // name, the kind, and left, top and width in mm. Height is checked only when the row gives one
    // not below zero, and text only when the row's text is not null.
    void views()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, asked);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, text);
        const LoadResult r = loadBuiltInTemplate(tpl);
        QVERIFY2(r.report.has_value(), qPrintable(r.error));
        // QVERIFY returns from the slot when it fails, so v is never dereferenced while null.
        const View* v = r.report->findObject(asked);
        QVERIFY(v);
        QCOMPARE(v->name, name);
        QCOMPARE(kindName(v->kind), kind);
        QVERIFY2(nearMm(v->left, left), qPrintable(QString::number(pxToMm(v->left))));
        QVERIFY2(nearMm(v->top, top), qPrintable(QString::number(pxToMm(v->top))));
        QVERIFY2(nearMm(v->width, width), qPrintable(QString::number(pxToMm(v->width))));
        if (height >= 0)
            QVERIFY2(nearMm(v->height, height), qPrintable(QString::number(pxToMm(v->height))));
        // A null text leaves the text unchecked; an empty but non-null one requires the view to
        // hold no text.
        if (!text.isNull())
            QCOMPARE(v->text(), text);
    }

    // Checks the look rather than the placement: font size, weight and family, alignment,
    // background, and the band-centred and auto-width flags on the receipt captions. For the
    // two-receipt sheet it checks the title band height and three line frame styles that must stay
    // distinct.
    void receiptLooks()
    {
        const LoadResult r1 = loadBuiltInTemplate(QStringLiteral("recibo1"));
        QVERIFY(r1.report);
        const Band* band = r1.report->findBand(QStringLiteral("ReportTitle1"));
        QVERIFY(band);
        // The first receipt's title band is 241 mm tall, compared in mm through nearMm; the second
        // receipt's, checked below, is 267 mm.
        QVERIFY(nearMm(band->height, 241));
        const View* valor = r1.report->findObject(QStringLiteral("Valor"));
        QCOMPARE(valor->font.height, 24);
        QVERIFY(valor->font.bold);
        QCOMPARE(valor->hAlign, HAlign::Right);
        QVERIFY(valor->background.isValid());
        const View* recibo = r1.report->findObject(QStringLiteral("Memo7"));
        QCOMPARE(recibo->font.height, 32);
        QVERIFY(recibo->bandCentered);
        QVERIFY(recibo->autoWidth);
        const View* recebi = r1.report->findObject(QStringLiteral("Recebi"));
        QVERIFY(recebi->font.bold);
        QCOMPARE(recebi->hAlign, HAlign::Center);
        QCOMPARE(recebi->vAlign, VAlign::Center);
        QVERIFY(recebi->bandCentered);
        QCOMPARE(r1.report->findObject(QStringLiteral("emitente"))->font.family, QStringLiteral("Arial"));

        const LoadResult r2 = loadBuiltInTemplate(QStringLiteral("recibo2"));
        QVERIFY(r2.report);
        QVERIFY(nearMm(r2.report->findBand(QStringLiteral("ReportTitle1"))->height, 267));
        QCOMPARE(r2.report->findObject(QStringLiteral("Line3"))->frame.style, FrameStyle::SquareDotted);
        QCOMPARE(r2.report->findObject(QStringLiteral("Line7"))->frame.style, FrameStyle::Solid);
        QCOMPARE(r2.report->findObject(QStringLiteral("Line14"))->frame.style, FrameStyle::Dotted);
    }

    void periodLooks()
    {
        const LoadResult r = loadBuiltInTemplate(QStringLiteral("recebimento"));
        QVERIFY(r.report);
        // The period report declares one dataset with an internal name and a user name. The
        // MasterData1 band refers to the user name qryEvento, which is also the name setDataset
        // binds and the name field expressions use.
        QCOMPARE(r.report->datasets.size(), size_t(1));
        QCOMPARE(r.report->datasets.front().name, QStringLiteral("fdsEvento"));
        QCOMPARE(r.report->datasets.front().userName, QStringLiteral("qryEvento"));
        const Band* md = r.report->findBand(QStringLiteral("MasterData1"));
        QVERIFY(md);
        QCOMPARE(md->kind, BandKind::MasterData);
        QCOMPARE(md->dataset, QStringLiteral("qryEvento"));
        const View* valor = r.report->findObject(QStringLiteral("Memo4"));
        QCOMPARE(valor->font.family, QStringLiteral("Tahoma"));
        QCOMPARE(valor->font.height, 11);
        QVERIFY(!valor->wordWrap);
        // The amount column uses the "%2.2n" numeric format, which numericFormat in the reporting
        // tests shows giving two decimals and groups of thousands.
        QCOMPARE(valor->format.kind, DisplayFormat::Kind::Numeric);
        QCOMPARE(valor->format.text, QStringLiteral("%2.2n"));
        const View* caption = r.report->findObject(QStringLiteral("Memo5"));
        QVERIFY(caption->font.bold);
        QCOMPARE(caption->font.color, QColor(Qt::white));
        QCOMPARE(caption->background, QColor(128, 128, 128));
        const View* sum = r.report->findObject(QStringLiteral("SysMemo4"));
        // frame.sides is a bit mask compared as an int; equality with FrameTop means only the top
        // side of the sum is framed.
        QCOMPARE(sum->frame.sides, int(FrameTop));
        QCOMPARE(sum->frame.style, FrameStyle::SquareDotted);
        QCOMPARE(sum->frame.width, 2.0);
    }

    // Prepares the received-receipts report over a row source that has the five columns but no
    // rows. Only the title, header, footer and summary bands print, and the sum over nothing is
    // zero.
    void periodReportWithoutRows()
    {
        const LoadResult r = loadBuiltInTemplate(QStringLiteral("recebimento"));
        QVERIFY(r.report);
        // Replaces Memo9's text before preparing, so the expected list holds "Emitente" twice, one
        // of them being this text.
        r.report->findObject(QStringLiteral("Memo9"))->setText(QStringLiteral("Emitente"));
        // The second argument is the empty list of rows; the column names alone let the field
        // expressions resolve.
        ListRowSource rows({QStringLiteral("ID_RECIBO"), QStringLiteral("DATA"), QStringLiteral("EMITENTE"),
                            QStringLiteral("CLIENTE"), QStringLiteral("VALOR")},
                           {});
        // The engine gets a pointer to the template inside the optional, so r must outlive engine;
        // here both live until the slot ends.
        ReportEngine engine(&*r.report);
        // The Brazilian Portuguese locale makes the empty sum print as "0,00", with a comma as the
        // decimal separator.
        engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        engine.setDataset(QStringLiteral("qryEvento"), &rows);
        // prepare returns a reference, read here while the engine that owns it is still alive.
        const PreparedReport& p = engine.prepare();
        QCOMPARE(p.pages.size(), 1);
        const QStringList texts = p.pages.first().texts();
        // The texts come in page order: the title first, then the header captions, the footer, the
        // summary caption, and the formatted zero sum last.
        QCOMPARE(texts, (QStringList{QStringLiteral("Recibos de Recebimento"), QStringLiteral("Nº Recibo"),
                                     QStringLiteral("Data"), QStringLiteral("Emitente"),
                                     QStringLiteral("Emitente"), QStringLiteral("Valor R$"),
                                     QStringLiteral("Pravolin - Sistema de Recibos"),
                                     QStringLiteral("Valor Total R$"), QStringLiteral("0,00")}));
    }

    // Runs a parameterised query on a sandbox database and feeds the open query to the report
    // through QueryRowSource. Of the four rows inserted, three fall in the first date range, and
    // two of those have the wanted type. The fourth, with a NULL client and amount, comes in only
    // once the range is widened.
    void queryFeedsReport()
    {
        testenv::Sandbox sandbox;
        sandbox.createDatabase();
        const QString path = sandbox.databasePath();
        testenv::execute(path, "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR, DATA) "
                               "VALUES (1, 'MARIA', 'PADARIA', 'RECEBIMENTO', 1250.50, '2024-03-01')");
        testenv::execute(path, "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR, DATA) "
                               "VALUES (2, 'JOSE', 'PADARIA', 'PAGAMENTO', 0.10, '2024-03-02')");
        testenv::execute(path, "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR, DATA) "
                               "VALUES (3, 'PEDRO', 'PADARIA', 'RECEBIMENTO', 0.20, '2024-03-03')");
        testenv::execute(path, "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR, DATA) "
                               "VALUES (4, 'ANA', NULL, 'RECEBIMENTO', NULL, '2024-04-01')");

        // Reads through a separate connection and transaction opened on the same database path, so
        // the inserted rows must be visible outside the calls that wrote them.
        testenv::SecondConnection other(path);
        db::Connection& c = other.connection;
        db::Transaction& t = other.transaction;
        {
            db::Query q;
            q.setDatabase(&c);
            q.setTransaction(&t);
            // The SQL is passed as fragments. The placeholders are written :pini, :pfim and :tip
            // while setParam below names them Pini, Pfim and Tip, so matching them must ignore
            // letter case.
            q.setSql({"select", "  * from", "RECIBOS", "where (Data>=:pini and Data<=:pfim)  and (Tipo=:tip)"});
            q.setParam("Pini", QDate(2024, 3, 1));
            q.setParam("Pfim", QDate(2024, 3, 31));
            q.setParam("Tip", "RECEBIMENTO");
            q.open();

            // Wraps the open query. first, eof and next walk its rows, and field looks a column up
            // by name ignoring case, setting found so a missing column can be told from a present
            // one.
            QueryRowSource rows(&q);
            QStringList ids, names;
            QList<double> amounts;
            for (rows.first(); !rows.eof(); rows.next()) {
                bool found = false;
                ids << rows.field("id_recibo", &found).toString();
                QVERIFY(found);
                names << rows.field("EMITENTE", &found).toString();
                QVERIFY(found);
                const QVariant v = rows.field("VALOR", &found);
                QVERIFY(found);
                amounts << v.toDouble();
                // The DATA column arrives as a QDate, not a string, which lets the report format
                // it by locale.
                QCOMPARE(rows.field("DATA", &found).typeId(), QMetaType::QDate);
                rows.field("NAO_EXISTE", &found);
                QVERIFY(!found);
            }
            // Only ids 1 and 3 pass: id 2 has the other type, and id 4 lies after the first
            // range's end.
            QCOMPARE(ids, (QStringList{"1", "3"}));
            QCOMPARE(names, (QStringList{"MARIA", "PEDRO"}));
            QCOMPARE(amounts, (QList<double>{1250.50, 0.20}));

            const LoadResult r = loadBuiltInTemplate(QStringLiteral("recebimento"));
            QVERIFY(r.report);
            ReportEngine engine(&*r.report);
            engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
            // The same source, already walked to its end by the loop above, is handed to the
            // engine. The row texts found below show the engine starts it again from the first
            // row.
            engine.setDataset(QStringLiteral("qryEvento"), &rows);
            const QStringList texts = engine.prepare().pages.value(0).texts();
            QVERIFY2(texts.contains(QStringLiteral("1.250,50")), qPrintable(texts.join(" | ")));
            QVERIFY(texts.contains(QStringLiteral("0,20")));
            QVERIFY(texts.contains(QStringLiteral("01/03/2024")));
            QVERIFY(texts.contains(QStringLiteral("MARIA")));
            // The summary's sum is the last text: 1250.50 + 0.20 = 1250.70, printed with dot
            // groups and a decimal comma as "1.250,70". The row of the other type never reaches
            // the report.
            QCOMPARE(texts.last(), QStringLiteral("1.250,70"));
            QVERIFY(!texts.contains(QStringLiteral("JOSE")));

            // A NULL amount gives no value; the row still comes.
            q.close();
            // The query is closed before its parameter changes and then opened again, so the new
            // upper bound takes effect; the wider range now admits id 4.
            q.setParam("Pfim", QDate(2024, 4, 30));
            q.open();
            int count = 0;
            for (rows.first(); !rows.eof(); rows.next()) {
                ++count;
                bool found = false;
                if (rows.field("ID_RECIBO", &found).toInt() == 4) {
                    // The NULL amount comes back as an invalid QVariant while found stays true, so
                    // a NULL value and a missing column are told apart.
                    QVERIFY(!rows.field("VALOR", &found).isValid());
                    QVERIFY(found);
                }
            }
            // The three rows are ids 1, 3 and 4; the last is still counted despite its NULL
            // amount.
            QCOMPARE(count, 3);
            q.close();
            // Once the query is closed the source reports end of data, so no row is read from a
            // closed query.
            QVERIFY(rows.eof());
        }
        // The query has already been destroyed with the block above before the transaction is
        // committed (if still active) and the connection closed.
        if (t.active())
            t.commit();
        c.close();
    }
};

PRAVOLIN_TEST_MAIN(TestModelos)
#include "tst_modelos.moc"
