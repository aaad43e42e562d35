/*
 * Exercises the report pipeline from JSON template to printed page. loadTemplate turns JSON into a
 * Template, ReportEngine binds named datasets to row sources, and prepare lays the bands out into
 * PreparedPage draw items. PageList keeps those pages in memory or moves them to a temporary file,
 * and the renderers turn them into images and PDF. Loader tests feed damaged copies of a small
 * receipt template, made by string replacement, and check the Portuguese error text; layout tests
 * measure DrawItem rects and origins against mmToPx values and QFontMetricsF widths. Some tests
 * change process-wide state, the PageList memory budget and TMPDIR, and restore it with guards;
 * the PDF tests call the external pdftotext and pdfinfo tools.
 */
#include "displaylist.h"
#include "exports.h"
#include "mesmaspaginas.h"
#include "reportengine.h"
#include "templateloader.h"
#include "tst_reporting.h"
#include "support/testmain.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace reporting;

namespace {

// A period report: title, page header, one row per record, summary.
QByteArray periodTemplate(double rowHeightMm = 5)
{
    // This is the layout the page-break arithmetic relies on: margins of 5, 5, 10 and 15 mm, a 20
    // mm title, an 8 mm page header and a 10 mm summary around a master-data band whose height is
    // the argument. QString::arg replaces only the lowest-numbered marker %1, so the "%2.2n"
    // formats stay as written.
    return QStringLiteral(R"({
  "report": "rptEvento", "units": "mm",
  "datasets": [ { "name": "fdsEvento", "userName": "qryEvento" } ],
  "pages": [ { "name": "Page1", "paperWidth": 210, "paperHeight": 297,
    "margins": { "left": 5, "right": 5, "top": 10, "bottom": 15 },
    "bands": [
      { "name": "rtPadrao", "kind": "reportTitle", "height": 20, "views": [
        { "name": "Titulo", "kind": "memo", "left": 10, "top": 2, "width": 120, "height": 8,
          "text": "Relatório de Recibos", "font": { "family": "Arial", "height": 21, "bold": true } } ] },
      { "name": "phPadrao", "kind": "pageHeader", "height": 8, "views": [
        { "name": "CabValor", "kind": "memo", "left": 0, "top": 0, "width": 40, "height": 6, "text": "Valor" } ] },
      { "name": "MasterData1", "kind": "masterData", "height": %1, "dataset": "qryEvento", "views": [
        { "name": "Nome", "kind": "memo", "left": 0, "top": 0, "width": 60, "height": 4.5,
          "text": "[qryEvento.\"NOME\"]" },
        { "name": "Valor", "kind": "memo", "left": 100, "top": 0, "width": 40, "height": 4.5,
          "hAlign": "right", "text": "[qryEvento.\"VALOR\"]",
          "format": { "kind": "numeric", "text": "%2.2n", "decimalSeparator": "," } },
        { "name": "Data", "kind": "memo", "left": 150, "top": 0, "width": 30, "height": 4.5,
          "text": "[qryEvento.\"DATA\"]" } ] },
      { "name": "ReportSummary1", "kind": "reportSummary", "height": 10, "views": [
        { "name": "Total", "kind": "sysMemo", "left": 100, "top": 1, "width": 40, "height": 5,
          "text": "Total: [SUM(<qryEvento.\"VALOR\">,MasterData1)]",
          "format": { "kind": "numeric", "text": "%2.2n", "decimalSeparator": "," } },
        { "name": "Linha", "kind": "line", "left": 0, "top": 0, "width": 200 } ] } ] } ] })")
        .arg(rowHeightMm)
        .toUtf8();
}

// A template that fails to load aborts the whole test run through qFatal, so load is only for JSON
// that must be valid; the loaded Template is moved out of the result.
Template load(const QByteArray& json)
{
    LoadResult r = loadTemplate(json);
    if (!r.report)
        qFatal("%s", qPrintable(r.error));
    return std::move(*r.report);
}

// The last item a view drew on the page, or nothing. A copy: pages are
// decoded when asked for, so the page given is often a temporary.
std::optional<DrawItem> itemOf(const PreparedPage& page, const QString& view)
{
    // Keeps overwriting found, so when a view drew several items, such as wrapped lines, the last
    // one is returned.
    std::optional<DrawItem> found;
    for (const DrawItem& d : page.items)
        if (d.viewName == view)
            found = d;
    return found;
}

// Each row holds "Cliente n" counted from 1, the given amount and one fixed date, in the order of
// the three column names. rows(40) thus sums 40 × 1.5 = 60, the "Total: 60,00" the page-break
// table expects.
ListRowSource rows(int count, double value = 1.5)
{
    QList<QVariantList> list;
    for (int i = 0; i < count; ++i)
        list << QVariantList{QStringLiteral("Cliente %1").arg(i + 1), value, QDate(2024, 3, 5)};
    return ListRowSource({QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DATA")}, list);
}

// One page with no margins and a title band as tall as the page, holding a picture, a memo with
// text "[x]", an empty word-wrapped memo and a shape. Tests make variants with QByteArray::replace
// on exact substrings of this text. A replace that matches nothing leaves the JSON unchanged, so
// changing spacing or key order here changes what those tests check.
QByteArray receiptTemplate()
{
    return R"({
  "report": "rptReport", "units": "mm",
  "pages": [ { "name": "Page1", "paperWidth": 210, "paperHeight": 297,
    "bands": [ { "name": "ReportTitle1", "kind": "reportTitle", "height": 297, "views": [
      { "name": "Picture1", "kind": "picture", "left": 10, "top": 10, "width": 30, "height": 20 },
      { "name": "Recebi", "kind": "memo", "left": 20, "top": 40, "width": 50, "height": 5, "text": "[x]" },
      { "name": "Local2", "kind": "memo", "left": 20, "top": 50, "width": 40, "height": 5,
        "wordWrap": true, "text": "" },
      { "name": "Moldura", "kind": "shape", "left": 5, "top": 5, "width": 200, "height": 100 } ] } ] } ] })";
}

}  // namespace



// Letter case is folded for ASCII only: the capitalised non-ASCII name must not find "área" while
// the exact one does. A prefix never matches a longer name, and a name absent from the template
// gives null.
void TstReporting::findObjectIgnoresAsciiCaseOnly_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");
    QTest::newRow("picture1") << "picture1" << "Picture1";
    QTest::newRow("local2") << "local2" << "Local2";
    QTest::newRow("RECEBI") << "RECEBI" << "Recebi";
    QTest::newRow("exact") << "Moldura" << "Moldura";
    QTest::newRow("missing") << "emitente" << "";
    QTest::newRow("prefix is not enough") << "Local" << "";
    QTest::newRow("non-ASCII case differs") << QStringLiteral("ÁREA") << "";
    QTest::newRow("non-ASCII same case") << QStringLiteral("área") << QStringLiteral("área");
}

void TstReporting::findObjectIgnoresAsciiCaseOnly()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);
    QByteArray json = receiptTemplate();
    // Appends a shape named "área" after Moldura; "height": 100 } occurs only in Moldura's entry,
    // so exactly one view is added.
    json.replace(R"("height": 100 })", R"("height": 100 }, { "name": "área", "kind": "shape", "left": 0, "top": 0, "width": 1, "height": 1 })");
    Template t = load(json);
    View* v = t.findObject(asked);
    if (found.isEmpty()) {
        QVERIFY(v == nullptr);
    } else {
        QVERIFY(v != nullptr);
        QCOMPARE(v->name, found);
    }
}

// Each row damages one thing in the receipt template. mentions is a piece the error must contain:
// the JSON line for a parse error, the offending value, or the view or band it belongs to.
void TstReporting::loaderRefusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mentions");
    const QByteArray good = receiptTemplate();
    // Copies good before replacing, since QByteArray::replace works in place and every row must
    // start from the intact template.
    auto bad = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    QTest::newRow("not JSON") << QByteArray("{ \"pages\": [ ") << "linha 1";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "objeto JSON";
    QTest::newRow("no pages") << QByteArray(R"({"report": "x"})") << "\"pages\"";
    QTest::newRow("unknown view kind") << bad(R"("kind": "shape")", R"("kind": "ellipse")")
                                       << "\"ellipse\"";
    // Removing Recebi's name leaves the second view unnamed; the error counts views from one,
    // hence "objeto nº 2".
    QTest::newRow("view without name") << bad(R"("name": "Recebi", )", "") << "objeto nº 2";
    QTest::newRow("negative width") << bad(R"("width": 50)", R"("width": -50)") << "\"Recebi\"";
    // The exact substring "height": 297 matches only the band's height, since the paper's key is
    // spelled paperHeight with a capital H.
    QTest::newRow("negative band height") << bad(R"("height": 297)", R"("height": -1)") << "ReportTitle1";
    QTest::newRow("unknown band kind") << bad(R"("kind": "reportTitle")", R"("kind": "pageFooter")")
                                       << "\"pageFooter\"";
    QTest::newRow("width not a number") << bad(R"("width": 50)", R"("width": "50")") << "número";
    // Renaming Local2 to "recebi" clashes with "Recebi" only when case is ignored, so duplicate
    // names are checked the same way findObject compares them.
    QTest::newRow("duplicate name") << bad(R"("name": "Local2")", R"("name": "recebi")") << "já foi usado";
    QTest::newRow("bad colour") << bad(R"("text": "[x]")", R"("text": "[x]", "background": "verde-musgo")")
                                << "verde-musgo";
    QTest::newRow("unknown units") << bad(R"("units": "mm")", R"("units": "pt")") << "\"pt\"";
    // Top and bottom margins of 200 + 100 = 300 mm exceed the 297 mm paper height, leaving no
    // body.
    QTest::newRow("margins eat the page")
        << bad(R"("paperHeight": 297,)", R"("paperHeight": 297, "margins": {"top": 200, "bottom": 100},)")
        << "margens";
    // Turns the title band into master data over a dataset the receipt template never declares;
    // the template declares no datasets at all.
    QTest::newRow("master data over unknown dataset")
        << bad(R"("kind": "reportTitle")", R"("kind": "masterData", "dataset": "qryNada")") << "qryNada";
}

void TstReporting::loaderRefusesDamagedFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mentions);
    // The intact template must load first, so any refusal below comes from the row's change.
    QVERIFY(loadTemplate(receiptTemplate()).report.has_value());
    const LoadResult r = loadTemplate(json);
    QVERIFY(!r.report.has_value());
    QVERIFY2(r.error.startsWith(QStringLiteral("Modelo de relatório inválido")), qPrintable(r.error));
    QVERIFY2(r.error.contains(mentions), qPrintable(r.error));
}

// Numbers a template cannot mean: infinite, absurdly large or below what a
// page holds. Each is refused naming the field and what it may be.
void TstReporting::loaderRefusesNumbersOutOfRange_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mentions");
    const QByteArray good = receiptTemplate();
    auto bad = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    // These are the limits the messages spell out: paper sizes from 1 to 2000 mm, view positions
    // from -10000 to 10000 mm, and shrinkToFit from 0 up to 13 px, the memo's font size in this
    // template. 1e308 is finite but past every limit.
    QTest::newRow("paper 0 mm") << bad(R"("paperWidth": 210)", R"("paperWidth": 0)") << "\"paperWidth\" deve estar entre 1 e 2000 mm";
    QTest::newRow("paper 2001 mm") << bad(R"("paperWidth": 210)", R"("paperWidth": 2001)") << "\"paperWidth\"";
    QTest::newRow("paper 1e308 mm") << bad(R"("paperHeight": 297)", R"("paperHeight": 1e308)") << "\"paperHeight\"";
    QTest::newRow("view 10 km away") << bad(R"("left": 20, "top": 40)", R"("left": 1e7, "top": 40)")
                                     << "\"left\" deve estar entre -10000 e 10000 mm";
    QTest::newRow("view 1e308 wide") << bad(R"("width": 50)", R"("width": 1e308)") << "\"width\"";
    QTest::newRow("band 1e12 high") << bad(R"("height": 297)", R"("height": 1e12)") << "\"height\"";
    // shrinkToFit is added next to Recebi's text, so the limit checked is that memo's own.
    QTest::newRow("shrink below 1 px") << bad(R"("text": "[x]")", R"("text": "[x]", "shrinkToFit": -1)") << "\"shrinkToFit\"";
    QTest::newRow("shrink above the font") << bad(R"("text": "[x]")", R"("text": "[x]", "shrinkToFit": 20)")
                                           << "\"shrinkToFit\" deve estar entre 0 e 13 px";
}

void TstReporting::loaderRefusesNumbersOutOfRange()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mentions);
    const LoadResult r = loadTemplate(json);
    QVERIFY(!r.report.has_value());
    QVERIFY2(r.error.startsWith(QStringLiteral("Modelo de relatório inválido")), qPrintable(r.error));
    QVERIFY2(r.error.contains(mentions), qPrintable(r.error));
}

// formatNumber with "%2.2n", '.' for groups and ',' for decimals gives two decimals, groups of
// three digits and the sign in front. 0.125 is exact in binary, so the rounding row pins the
// halfway case at "0,13".
void TstReporting::numericFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("grouping") << 1234.5 << "1.234,50";
    QTest::newRow("millions") << 1234567.891 << "1.234.567,89";
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("small") << 7.0 << "7,00";
    QTest::newRow("negative") << -1500.25 << "-1.500,25";
    QTest::newRow("rounding") << 0.125 << "0,13";
}

void TstReporting::numericFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(value, QStringLiteral("%2.2n"), u'.', u','), text);
}

// One row per data-set size: the row count, the pages expected and the summary's text. Every row's
// amount is 1.5, so the total is count × 1.5 in Brazilian form.
void TstReporting::pageBreaksRepeatHeaderAndSummaryOnce_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("total");
    // Body: 297 - 10 - 15 mm = 272 mm; first page 20 + 8 mm above the rows,
    // later pages 8 mm: 244/5 = 48 rows on the first page, 264/5 = 52 on later ones.
    QTest::newRow("no rows") << 0 << 1 << "Total: 0,00";
    QTest::newRow("one page") << 40 << 1 << "Total: 60,00";
    // 48 rows fill the first page's 244 mm exactly, leaving no room for the 10 mm summary, which
    // then starts the second page alone.
    QTest::newRow("exactly the first page") << 48 << 2 << "Total: 72,00";  // the summary moves on
    QTest::newRow("two pages") << 60 << 2 << "Total: 90,00";
    // 101 rows: 48 on the first page and 52 on the second make 100, so the last row and the
    // summary share the third page.
    QTest::newRow("three pages") << 101 << 3 << "Total: 151,50";
    // 1000 rows: 48 + 18 × 52 = 984, and the 16 rows left fit with the summary on page 20.
    QTest::newRow("thousands") << 1000 << 20 << "Total: 1.500,00";
}

// Checks every page: the title only on the first, and the header exactly once and ahead of the
// rows. Rows must run on without gaps across pages, and the total must appear once, last on the
// last page. No text item may reach below the bottom margin at 297 − 15 = 282 mm.
void TstReporting::pageBreaksRepeatHeaderAndSummaryOnce()
{
    QFETCH(int, rowCount);
    QFETCH(int, pageCount);
    QFETCH(QString, total);
    Template t = load(periodTemplate());
    ListRowSource src = rows(rowCount);
    ReportEngine engine(&t);
    engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    engine.setDataset(QStringLiteral("qryEvento"), &src);
    const PreparedReport& r = engine.prepare();
    QCOMPARE(r.pages.size(), pageCount);

    int rowsSeen = 0, totals = 0;
    for (int p = 0; p < r.pages.size(); ++p) {
        const QStringList texts = r.pages.at(p).texts();
        QCOMPARE(texts.count(QStringLiteral("Relatório de Recibos")), p == 0 ? 1 : 0);
        QCOMPARE(texts.count(QStringLiteral("Valor")), 1);
        // value returns an empty string past the list's end, so a page with too few texts fails
        // the comparison instead of asserting.
        QCOMPARE(texts.value(p == 0 ? 1 : 0), QStringLiteral("Valor"));  // header first on the page
        for (const QString& s : texts)
            if (s.startsWith(QStringLiteral("Cliente ")))
                QCOMPARE(s, QStringLiteral("Cliente %1").arg(++rowsSeen));
        totals += texts.count(total);
        if (p == r.pages.size() - 1)
            QCOMPARE(texts.last(), total);
        // Nothing is drawn below the bottom margin.
        for (const DrawItem& d : r.pages.at(p).items)
            if (d.kind == DrawItem::Kind::Text)
                QVERIFY(d.rect.bottom() <= mmToPx(297 - 15) + 1e-6);
    }
    QCOMPARE(rowsSeen, rowCount);
    QCOMPARE(totals, 1);
    if (rowCount > 0) {
        // The first page must show the row amount in the numeric format and the date in the
        // locale's short form.
        QVERIFY(r.pages.first().texts().contains(QStringLiteral("1,50")));
        QVERIFY(r.pages.first().texts().contains(QStringLiteral("05/03/2024")));
    }
}

// Local2 is a word-wrapped memo of 40 by 5 mm holding text far longer than fits. Each drawn line
// must carry the unchanged view rect as its clip, start 2 px in and be no wider than the view less
// 4 px. Only lines whose top starts above the view's bottom are drawn.
void TstReporting::textIsCutAtTheBottomEdge()
{
    Template t = load(receiptTemplate());
    // The view is asked for in lower case, while the drawn items carry the stored name Local2.
    View* memo = t.findObject(QStringLiteral("local2"));
    QVERIFY(memo);
    const QString longText = QStringLiteral("Rua das Laranjeiras, número mil duzentos e trinta e quatro, "
                                            "bairro Jardim Botânico, Rio de Janeiro, estado do Rio de Janeiro");
    memo->setText(longText);
    ReportEngine engine(&t);
    const PreparedReport& r = engine.prepare();
    QCOMPARE(r.pages.size(), 1);
    const QRectF view(mmToPx(20), mmToPx(50), mmToPx(40), mmToPx(5));
    QStringList shown;
    for (const DrawItem& d : r.pages.first().items) {
        if (d.kind != DrawItem::Kind::Text || d.viewName != QLatin1String("Local2"))
            continue;
        shown << d.text;
        QCOMPARE(d.rect, view);                        // clipped to the view, which did not grow
        QVERIFY(d.origin.x() >= view.left() + 2 - 1e-6);
        // The second line's top lies inside the view even though its lower part crosses the bottom
        // edge, where the clip cuts it.
        QVERIFY(d.origin.y() - QFontMetricsF(d.font).ascent() < view.bottom());
        QVERIFY(QFontMetricsF(d.font).horizontalAdvance(d.text) <= view.width() - 4 + 1e-6);
    }
    // 5 mm holds the first line and part of the second; the rest is cut off.
    QCOMPARE(shown.size(), 2);
    // The lines joined with single spaces must be a prefix of the text, since breaks fall at
    // spaces; the shorter length shows some text was dropped.
    QVERIFY(longText.startsWith(shown.join(u' ')));
    QVERIFY(shown.join(u' ').size() < longText.size());
}

// A view that shrinks its font to fit: the whole text shows, a pixel smaller
// at a time down to the view's smallest height, inside the view that keeps
// its size; a text that fits keeps the font; one that cannot fit even at the
// smallest height is drawn at that height and cut at the bottom edge.
void TstReporting::shrinkToFitKeepsTheWholeText_data()
{
    // There are three texts: one that fits at the memo's 13 px, a long amount in words that fits
    // only once shrunk, and three copies of that amount, which cannot fit even at 9 px.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");       // every word drawn
    QTest::addColumn<bool>("smaller");     // below 13 px
    const QString longest = QStringLiteral("Quatrocentos e Cinqüenta e Quatro Mil, e Quatrocentos e Cinqüenta e Quatro "
                                           "Reais, e Cinqüenta e Quatro Centavos.");
    QTest::newRow("fits as it is") << QStringLiteral("Cem Reais.") << true << false;
    QTest::newRow("longest amount in words") << longest << true << true;
    QTest::newRow("cannot fit at 9 px") << (longest + QLatin1Char(' ') + longest + QLatin1Char(' ') + longest) << false << true;
}

void TstReporting::shrinkToFitKeepsTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(bool, smaller);
    QByteArray json = receiptTemplate();
    // Widens Recebi to 170 mm, centres its lines vertically and lets the font shrink to 9 px. The
    // search string must match receiptTemplate's text exactly, or the view keeps its old entry and
    // the shrinkToFit == 9 check fails.
    json.replace(R"("name": "Recebi", "kind": "memo", "left": 20, "top": 40, "width": 50, "height": 5,)",
                 R"("name": "Recebi", "kind": "memo", "left": 20, "top": 40, "width": 170, "height": 5,
                    "vAlign": "center", "shrinkToFit": 9,)");
    Template t = load(json);
    View* memo = t.findObject(QStringLiteral("Recebi"));
    QVERIFY(memo && memo->shrinkToFit == 9);
    memo->setText(text);
    ReportEngine engine(&t);
    const PreparedPage& page = engine.prepare().pages.first();
    const QRectF view(mmToPx(20), mmToPx(40), mmToPx(170), mmToPx(5));
    QStringList shown;
    int pixels = 0;
    bool inside = true;  // every line drawn within the view's top and bottom
    for (const DrawItem& d : page.items) {
        if (d.kind != DrawItem::Kind::Text || d.viewName != QLatin1String("Recebi"))
            continue;
        shown << d.text;
        // The last item's pixel size is the one checked below, so a text whose lines used
        // different sizes is judged by its last line.
        pixels = d.font.pixelSize();
        QCOMPARE(d.rect, view);
        const QFontMetricsF fm(d.font);
        QVERIFY(fm.horizontalAdvance(d.text) <= view.width() - 4 + 1e-6);
        // A line counts as inside when its ascent top and descent bottom both stay within the
        // view's top and bottom edges.
        inside = inside && d.origin.y() - fm.ascent() >= view.top() - 1e-6 && d.origin.y() + fm.descent() <= view.bottom() + 1e-6;
    }
    // whole holds only if every word was drawn and every line stayed inside. For the triple text
    // it is false even at 9 px, where the text is cut at the bottom.
    QCOMPARE(inside && shown.join(u' ') == text, whole);
    QVERIFY(text.startsWith(shown.join(u' ')));
    // 13 px is the memo's own size, kept when the text fits; 9 px is the floor set above.
    QVERIFY(pixels >= 9 && pixels <= 13);
    QCOMPARE(pixels < 13, smaller);
    if (!whole)
        QCOMPARE(pixels, 9);
}

// Wrapping takes time in proportion to the text (a memo of 100,000
// characters prepares at once): every line fits, no word is broken unless it
// is wider than the view, and the lines put back together are the text.
void TstReporting::longTextsWrapIntoLinesThatFit_data()
{
    // Appends a numbered sentence until the text reaches 100,000 characters, then cuts it there
    // and trims, so the end may be part of a word but is never a trailing space.
    QTest::addColumn<QString>("text");
    QString words;
    while (words.size() < 100000)
        words += QStringLiteral("Cinqüenta centavos, referente ao aluguel da sala número %1. ").arg(words.size());
    QTest::newRow("100,000 characters of words") << words.left(100000).trimmed();
    // A single word wider than the view has to be broken between characters.
    QTest::newRow("one word of 100,000 characters") << QString(100000, u'W');
    // 2000 x's, two characters outside the Basic Multilingual Plane (each stored as a surrogate
    // pair), then 3000 y's, all one word: a break between characters must not split a pair.
    QTest::newRow("letters outside the first plane") << QString(2000, u'x') + QString::fromUcs4(U"\U0001D11E\U0001D11E") +
                                                           QString(3000, u'y');
}

void TstReporting::longTextsWrapIntoLinesThatFit()
{
    QFETCH(QString, text);
    // The font is fixed, with no kerning or hinting, so the widths measured here match those the
    // wrap was computed against. The width is the 170 mm view less 2 px of margin on each side.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font);
    const double width = mmToPx(170) - 4;
    const QStringList lines = wrapLine(text, fm, width);
    QVERIFY(lines.size() > 1);
    QString joined;
    for (const QString& l : lines) {
        // A line may exceed the width only when it is a single UTF-16 unit too wide to share a
        // line.
        QVERIFY2(fm.horizontalAdvance(l) <= width + 1e-6 || l.size() == 1, qPrintable(l.left(40)));
        QVERIFY(!l.isEmpty());
        // No line starts with a low surrogate, so no surrogate pair was split across lines.
        QVERIFY(!l.front().isLowSurrogate());
        // Rebuilds the text: with no spaces in it the lines are simply concatenated, otherwise
        // they are joined by one space each. wrapLine must therefore drop exactly the one space at
        // each break.
        if (!joined.isEmpty() && !text.contains(u' '))
            joined += l;
        else
            joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + l;
    }
    QCOMPARE(joined, text);
}

// A picture view draws the image it was given, and an unset or null image draws nothing.
void TstReporting::pictureViewKeepsItsCopyAndEmptyPrintsNothing()
{
    Template t = load(receiptTemplate());
    View* pic = t.findObject(QStringLiteral("picture1"));
    QVERIFY(pic);
    auto pictures = [&]() {
        ReportEngine engine(&t);
        QList<DrawItem> out;
        for (const DrawItem& d : engine.prepare().pages.first().items)
            if (d.viewName == QLatin1String("Picture1"))
                out << d;
        return out;
    };
    QVERIFY(pictures().isEmpty());  // never set

    QImage source(300, 100, QImage::Format_RGB32);
    source.fill(Qt::red);
    pic->setPicture(source);
    // The view must keep the red image it was given, so the later blue fill of the source must not
    // show.
    source.fill(Qt::blue);  // later changes of the source never reach the view
    QList<DrawItem> drawn = pictures();
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.first().image.pixelColor(0, 0), QColor(Qt::red));
    // Scaled to fit, aspect kept, at the view's top-left.
    QCOMPARE(drawn.first().rect.topLeft(), QPointF(mmToPx(10), mmToPx(10)));
    QVERIFY(qAbs(drawn.first().rect.width() - mmToPx(30)) < 1e-6);
    QVERIFY(qAbs(drawn.first().rect.height() - mmToPx(10)) < 1e-6);

    pic->setPicture(QImage());
    QVERIFY(pictures().isEmpty());
}

// Text set by the application prints as written: its brackets are not evaluated as a field, and
// the newline splits it into two lines when setText runs.
void TstReporting::applicationTextPrintsLiterally()
{
    Template t = load(periodTemplate());
    ListRowSource src = rows(1);
    View* title = t.findObject(QStringLiteral("titulo"));
    QVERIFY(title);
    title->setText(QStringLiteral("Recibos [qryEvento.\"NOME\"]\nsegunda linha"));
    QCOMPARE(title->lines.size(), 2);
    ReportEngine engine(&t);
    engine.setDataset(QStringLiteral("qryEvento"), &src);
    const QStringList texts = engine.prepare().pages.first().texts();
    QVERIFY(texts.contains(QStringLiteral("Recibos [qryEvento.\"NOME\"]")));
    QVERIFY(texts.contains(QStringLiteral("segunda linha")));
    // The row's name still comes from the master-data memo's expression, so template texts are
    // evaluated as usual.
    QVERIFY(texts.contains(QStringLiteral("Cliente 1")));  // template texts are still evaluated
}

// Prepares twice with the same engine. 120 rows make 48 + 52 + 20, three pages. Rebinding the
// dataset to 3 rows of 10 gives one page totalling 30, with no page or row left over from the
// first run.
void TstReporting::secondRunShowsOnlyItsOwnPages()
{
    Template t = load(periodTemplate());
    ListRowSource many = rows(120, 2);
    ListRowSource few = rows(3, 10);
    ReportEngine engine(&t);
    engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    engine.setDataset(QStringLiteral("qryEvento"), &many);
    QCOMPARE(engine.prepare().pages.size(), 3);
    engine.setDataset(QStringLiteral("qryEvento"), &few);
    const PreparedReport& second = engine.prepare();
    QCOMPARE(second.pages.size(), 1);
    const QStringList texts = second.pages.first().texts();
    QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^Cliente "))).size(), 3);
    QVERIFY(texts.contains(QStringLiteral("Total: 30,00")));
}

// autoWidth sizes the rect to the text's advance plus 2 px on each side. bandAlign "center"
// centres that rect on the band's 210 mm width, and the baseline origin starts 2 px in.
void TstReporting::autoWidthAndBandCentring()
{
    QByteArray json = receiptTemplate();
    json.replace(R"("text": "[x]")", R"("text": "Recebi de", "autoWidth": true, "bandAlign": "center")");
    Template t = load(json);
    ReportEngine engine(&t);
    const PreparedReport& r = engine.prepare();
    const std::optional<DrawItem> item = itemOf(r.pages.first(), QStringLiteral("Recebi"));
    QVERIFY(item);
    const double textWidth = QFontMetricsF(item->font).horizontalAdvance(QStringLiteral("Recebi de"));
    QVERIFY(qAbs(item->rect.width() - (textWidth + 4)) < 1e-6);
    QVERIFY(qAbs(item->rect.left() - (mmToPx(210) - item->rect.width()) / 2) < 1e-6);
    QVERIFY(qAbs(item->origin.x() - (item->rect.left() + 2)) < 1e-6);
}

// Mixes digits with separators, a date-like string, a minus sign and letters with accented
// capitals, each right-aligned or centred.
void TstReporting::alignedTextsEndWhereTheirWidthSays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("align");
    QTest::newRow("amount") << "1.234.567,89" << "right";
    QTest::newRow("date") << "05/03/2026" << "center";
    QTest::newRow("negative") << "-12,30" << "right";
    QTest::newRow("kind") << "RECEBIMENTO" << "center";
    QTest::newRow("accents") << "SÃO PAULO" << "right";
}

// Right-aligned texts end at the inner margin and centred ones sit in the
// middle, by the width the font really gives them (numbers are measured by
// their characters, other texts shaped whole).
void TstReporting::alignedTextsEndWhereTheirWidthSays()
{
    QFETCH(QString, text);
    QFETCH(QString, align);
    QByteArray json = receiptTemplate();
    // The row's text and alignment go in as %1 and %2, replacing Recebi's text.
    json.replace(R"("text": "[x]")", QStringLiteral(R"("text": "%1", "hAlign": "%2")").arg(text, align).toUtf8());
    Template t = load(json);
    ReportEngine engine(&t);
    const PreparedReport& r = engine.prepare();
    const std::optional<DrawItem> item = itemOf(r.pages.first(), QStringLiteral("Recebi"));
    QVERIFY(item);
    QCOMPARE(item->text, text);
    const double width = QFontMetricsF(item->font).horizontalAdvance(text);
    // Right-aligned text must end 2 px inside the rect's right edge, and centred text must have
    // its midpoint at the rect's centre, both within 1e-6 px.
    if (align == QLatin1String("right"))
        QVERIFY2(qAbs(item->origin.x() + width - (item->rect.right() - 2)) < 1e-6,
                 qPrintable(QString::number(item->origin.x() + width - (item->rect.right() - 2))));
    else
        QVERIFY(qAbs(item->origin.x() + width / 2 - item->rect.center().x()) < 1e-6);
}

// Prepares two pages (70 rows: 48 on the first, 22 on the second), writes them to PDF, then reads
// it back with pdftotext -bbox, which lists each page's size and each word's box in points.
void TstReporting::pdfPlacesTextWhereThePageSays()
{
    Template t = load(periodTemplate());
    ListRowSource src = rows(70);
    ReportEngine engine(&t);
    engine.setDataset(QStringLiteral("qryEvento"), &src);
    const PreparedReport& r = engine.prepare();
    QCOMPARE(r.pages.size(), 2);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    QString error;
    QVERIFY2(exportPdf(r, allPages(r), pdf, sharedPdfFilter(), &error), qPrintable(error));

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // waitForFinished fails when pdftotext is absent or runs over 60 seconds, and the exit code
    // must then be zero.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());

    // Every page exactly A4.
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    auto pages = pageRe.globalMatch(html);
    int pageCount = 0;
    while (pages.hasNext()) {
        const auto m = pages.next();
        ++pageCount;
        // A4 in points is 210 mm × 72 / 25.4 = 595.276 wide and 841.89 tall for 297 mm, each
        // allowed half a point.
        QVERIFY2(qAbs(m.captured(1).toDouble() - 595.276) < 0.5, qPrintable(m.captured(0)));
        QVERIFY(qAbs(m.captured(2).toDouble() - 841.89) < 0.5);
    }
    QCOMPARE(pageCount, 2);

    // The title's first word: left at margin 5 mm + view 10 mm + inner margin 2 px;
    // its baseline at margin 10 mm + view 2 mm + inner margin 1 px + ascent.
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Relatório</word>"));
    const auto m = wordRe.match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html.left(2000)));
    // A point is 1/72 inch, that is 25.4/72 mm; this turns pdftotext's boxes into mm.
    const double ptToMm = 25.4 / 72;
    const double xMm = m.captured(1).toDouble() * ptToMm;
    const double yMinMm = m.captured(2).toDouble() * ptToMm;
    const double yMaxMm = m.captured(4).toDouble() * ptToMm;
    const std::optional<DrawItem> title = itemOf(r.pages.first(), QStringLiteral("Titulo"));
    QVERIFY(title);
    const double expectedX = 5 + 10 + pxToMm(2);
    const double baselineMm = pxToMm(title->origin.y());
    QVERIFY2(qAbs(xMm - expectedX) <= 0.5, qPrintable(QStringLiteral("x %1 mm, expected %2").arg(xMm).arg(expectedX)));
    // The word box's top is expected at the baseline less the font's ascent, with both coordinates
    // allowed half a millimetre.
    const double expectedTop = baselineMm - pxToMm(QFontMetricsF(title->font).ascent());
    QVERIFY2(qAbs(yMinMm - expectedTop) <= 0.5,
             qPrintable(QStringLiteral("top %1 mm, expected %2").arg(yMinMm).arg(expectedTop)));
    QVERIFY(yMaxMm > baselineMm);
    QCOMPARE(html.count(QStringLiteral(">Valor</word>")), 2);  // the page header on both pages
}

namespace {

// Names of every kind of character: plain, accented Latin-1, beyond Latin-1.
ListRowSource mixedRows(int count)
{
    // Names cycle through four: a plain one, a Latin-1 accented one, one beyond Latin-1 and an
    // empty one, each followed by the row number. Row 3 is "Ωmega € Ltda 3", and row 1500, falling
    // on the empty name, is " 1500". Amounts are 0.01 × (i mod 997) + i, and the dates step
    // through a 400-day cycle.
    const QStringList names{QStringLiteral("Cliente"), QStringLiteral("José Conceição"), QStringLiteral("Ωmega € Ltda"),
                            QString()};
    QList<QVariantList> list;
    for (int i = 0; i < count; ++i)
        list << QVariantList{QStringLiteral("%1 %2").arg(names.at(i % names.size())).arg(i + 1), 0.01 * (i % 997) + i,
                             QDate(2024, 1, 1).addDays(i % 400)};
    return ListRowSource({QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DATA")}, list);
}

// Puts the default memory budget back when the test ends, however it ends.
struct BudgetGuard {
    // Saves the budget when constructed; the destructor puts it back even when a QVERIFY returns
    // early.
    qint64 saved = PageList::defaultMemoryBudget();
    ~BudgetGuard() { PageList::setDefaultMemoryBudget(saved); }
};

}  // namespace

// A budget of 0 keeps no page in memory, so every page goes to a temporary file; the larger budget
// keeps a few pages first. When TMPDIR names a file or a missing folder, all pages are expected to
// stay in memory.
void TstReporting::pagesOnDiskAreThePagesInMemory_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<QString>("tmpdir");  // what TMPDIR names
    QTest::newRow("nothing in memory") << qint64(0) << "folder";
    QTest::newRow("a few pages in memory") << qint64(60000) << "folder";
    QTest::newRow("TMPDIR a file: all in memory") << qint64(0) << "file";
    QTest::newRow("TMPDIR missing: all in memory") << qint64(0) << "missing";
}

// A report larger than the memory budget goes to a file part of the way:
// the pages come back in their order, item for item, and the total is the
// same as when every page stays in memory.
void TstReporting::pagesOnDiskAreThePagesInMemory()
{
    QFETCH(qint64, budget);
    QFETCH(QString, tmpdir);
    // Only a TMPDIR naming a real folder is expected to send pages to disk.
    const bool noTemporaryFolder = tmpdir != QLatin1String("folder");
    const BudgetGuard guard;
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    // Restores TMPDIR when the slot returns, however it returns, so later tests see the original
    // value.
    const auto restoreTmpdir = qScopeGuard([&] { qputenv("TMPDIR", oldTmpdir); });
    Template t = load(periodTemplate(4));
    ListRowSource src = mixedRows(1500);
    ReportEngine engine(&t);
    engine.setDataset(QStringLiteral("qryEvento"), &src);
    // A copy rather than a reference, because the next prepare replaces what the engine holds. It
    // is made before the budget changes, with every page in memory.
    const PreparedReport inMemory = engine.prepare();
    QVERIFY(!inMemory.pages.onDisk());
    PageList::setDefaultMemoryBudget(budget);
    // Opened so the file exists; its path then becomes TMPDIR.
    QTemporaryFile notAFolder;
    if (tmpdir == QLatin1String("file")) {
        QVERIFY(notAFolder.open());
        qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    } else if (tmpdir == QLatin1String("missing")) {
        qputenv("TMPDIR", QFile::encodeName(QDir::tempPath() + QStringLiteral("/pasta-que-nao-existe")));
    }
    const PreparedReport onDisk = engine.prepare();
    QCOMPARE(onDisk.pages.onDisk(), !noTemporaryFolder);
    QCOMPARE(onDisk.pages.size(), inMemory.pages.size());
    QVERIFY(onDisk.pages.size() > 20);
    QStringList names;
    for (qsizetype p = 0; p < onDisk.pages.size(); ++p) {
        const PreparedPage page = onDisk.pages.at(p);
        // comparePages reports through Qt Test and does not stop this loop, so the check after it
        // stops at the first differing page and names it.
        comparePages(page, inMemory.pages.at(p));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("page %1").arg(p + 1)));
        for (const DrawItem& d : page.items)
            if (d.viewName == QLatin1String("Nome"))
                names << d.text;
    }
    QCOMPARE(names.size(), 1500);
    QCOMPARE(names.first(), QStringLiteral("Cliente 1"));
    QCOMPARE(names.at(2), QStringLiteral("Ωmega € Ltda 3"));
    // Row 1500 fell on the empty name, so only " 1500" remains, leading space included.
    QCOMPARE(names.last(), QStringLiteral(" 1500"));
    // The total is compared as text with the all-in-memory run, and it must appear exactly once.
    const QStringList total = onDisk.pages.last().texts().filter(QStringLiteral("Total"));
    QCOMPARE(total, inMemory.pages.last().texts().filter(QStringLiteral("Total")));
    QCOMPARE(total.size(), 1);
}

// Pages made by hand keep every member through the list, in memory and on
// disk; a change to one page leaves the others and earlier copies alone; the
// decoded page draws what the page as made draws.
void TstReporting::pageListKeepsHandMadeItems()
{
    // Each built page sets members across five kinds of item: fractional coordinates, non-ASCII
    // text, a custom dash, a pen width and an image, so a member lost in storing shows up. The
    // budget 64 << 20 keeps all six pages in memory, while 0 puts them on disk.
    const BudgetGuard guard;
    QImage logo(7, 5, QImage::Format_RGB32);
    logo.fill(QColor(10, 200, 30));
    auto page = [&](int n) {
        PreparedPage p;
        p.widthMm = 148 + n;
        p.heightMm = 210;
        DrawItem fill;
        fill.kind = DrawItem::Kind::Fill;
        fill.rect = QRectF(10.25, 20 + n, 100, 18.9);
        fill.color = QColor(128, 128, 128);
        fill.viewName = QStringLiteral("Fundo");
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.rect = fill.rect;
        text.origin = QPointF(12.25, 34.125 + n);
        // Odd pages get non-ASCII text, bold and clipping, even pages plain text, so both forms
        // pass through the list.
        text.text = n % 2 ? QStringLiteral("Página %1 — ação ✓").arg(n) : QStringLiteral("Pagina %1").arg(n);
        text.font = QFont(QStringLiteral("Tahoma"));
        text.font.setPixelSize(11 + n % 3);
        text.font.setBold(n % 2);
        text.color = Qt::white;
        text.clip = n % 2;
        text.viewName = QStringLiteral("Texto");
        DrawItem line;
        line.kind = DrawItem::Kind::Line;
        line.from = QPointF(0, 1.0 / 3);
        line.to = QPointF(500, 1.0 / 3);
        line.penWidth = 2;
        line.penStyle = Qt::CustomDashLine;
        line.color = Qt::black;
        line.rect = QRectF(1, 2, 3, 4);  // a member lines do not use, set all the same
        DrawItem frame;
        frame.kind = DrawItem::Kind::Rect;
        frame.rect = QRectF(5, 5, 40, 30);
        frame.color = Qt::black;
        DrawItem picture;
        picture.kind = DrawItem::Kind::Picture;
        picture.rect = QRectF(50, 60, 70, 50);
        picture.image = logo;
        picture.viewName = QStringLiteral("Picture1");
        p.items = {fill, text, line, frame, picture};
        return p;
    };
    for (qint64 budget : {qint64(64) << 20, qint64(0)}) {
        PageList::setDefaultMemoryBudget(budget);
        PageList list;
        for (int n = 0; n < 6; ++n)
            list << page(n);
        QCOMPARE(list.onDisk(), budget == 0);
        QCOMPARE(list.size(), 6);
        for (int n = 0; n < 6; ++n) {
            comparePages(list.at(n), page(n));
            QCOMPARE(list.widthMmAt(n), 148.0 + n);
            // Rendered at 1.5 times, the stored page and the freshly built one must give identical
            // images.
            QCOMPARE(renderPageImage(list.at(n), 1.5), renderPageImage(page(n), 1.5));
        }
        // before is a copy taken ahead of replace; changing list must leave it, and list's other
        // five pages, as they were.
        const PageList before = list;
        PreparedPage changed = page(2);
        changed.items[1].text = QStringLiteral("Outro texto");
        list.replace(2, changed);
        comparePages(list.at(2), changed);
        comparePages(before.at(2), page(2));
        for (int n : {0, 1, 3, 4, 5})
            comparePages(list.at(n), page(n));
        // += appends before's six pages after list's six, so doubled.at(8) is before's third page,
        // the unchanged page(2).
        PageList doubled = list;
        doubled += before;
        QCOMPARE(doubled.size(), 12);
        comparePages(doubled.at(8), page(2));
        QCOMPARE(list.size(), 6);
    }
}

// Pages handed out one at a time as they are made are the pages a kept run
// makes, in the same order; a sink that answers false stops the run.
void TstReporting::streamedPagesAreThePreparedPages()
{
    // Streams the same 400 rows through a page sink. With a sink set, prepare hands over each page
    // as it is made and keeps none, while pagesMade still counts them.
    Template t = load(periodTemplate(4));
    ListRowSource src = mixedRows(400);
    ReportEngine engine(&t);
    engine.setDataset(QStringLiteral("qryEvento"), &src);
    const PreparedReport kept = engine.prepare();
    QList<PreparedPage> streamed;
    engine.setPageSink([&](const PreparedPage& page) {
        streamed << page;
        return true;
    });
    QVERIFY(engine.prepare().pages.isEmpty());
    QCOMPARE(engine.pagesMade(), int(kept.pages.size()));
    QCOMPARE(streamed.size(), kept.pages.size());
    for (qsizetype p = 0; p < streamed.size(); ++p)
        comparePages(streamed.at(p), kept.pages.at(p));

    int handed = 0;
    // The sink answers true for the first page and false for the second (2 < 2 is false), so the
    // run stops after handing over two pages.
    engine.setPageSink([&](const PreparedPage&) { return ++handed < 2; });
    engine.prepare();
    QCOMPARE(handed, 2);
    QCOMPARE(engine.pagesMade(), 2);
}

void TstReporting::onlyOverflowingTextsAreClipped_data()
{
    // Each row holds the text, the JSON added after it in Recebi's entry, and whether the drawn
    // items must carry clip.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("clipped");
    const QString noWrap = QStringLiteral(R"("wordWrap": false)");
    QTest::newRow("short name") << "JOÃO DA SILVA" << noWrap << false;
    QTest::newRow("name past the edge") << QString(40, u'W') << noWrap << true;
    QTest::newRow("amount at the right") << "1.234.567,89" << noWrap + R"(, "hAlign": "right")" << false;
    QTest::newRow("amount wider than the view") << "123.456.789.012.345.678.901.234,56" << noWrap + R"(, "hAlign": "right")" << true;
    QTest::newRow("centred, wider than the view") << QString(30, u'M') << noWrap + R"(, "hAlign": "center")" << true;
    QTest::newRow("font taller than the view") << "A" << noWrap + R"(, "font": { "family": "Arial", "height": 32 })" << true;
    QTest::newRow("wrapped lines") << "UMA DUAS TRES QUATRO" << QStringLiteral(R"("wordWrap": true)") << false;
}

// A text inside its view is drawn without a clip; one that crosses an edge
// is still cut there: nothing of it shows past the view.
void TstReporting::onlyOverflowingTextsAreClipped()
{
    QFETCH(QString, text);
    QFETCH(QString, layout);
    QFETCH(bool, clipped);
    QByteArray json = receiptTemplate();
    // The view "Recebi": 50 x 5 mm at 20, 40 mm (a 10 mm tall one for wrapped lines).
    json.replace(R"("text": "[x]")", QStringLiteral(R"("text": "%1", %2)").arg(text, layout).toUtf8());
    if (layout.contains(QLatin1String("true")))
        json.replace(R"("width": 50, "height": 5)", R"("width": 30, "height": 20)");
    Template t = load(json);
    ReportEngine engine(&t);
    const PreparedPage page = engine.prepare().pages.first();
    QList<DrawItem> texts;
    for (const DrawItem& d : page.items)
        if (d.viewName == QLatin1String("Recebi"))
            texts << d;
    QVERIFY(!texts.isEmpty());
    for (const DrawItem& d : texts)
        QCOMPARE(d.clip, clipped);

    // Drawn at 4x: no ink outside the view, some inside.
    const double scale = 4;
    const QImage image = renderPageImage(page, scale);
    const QRect view = QRectF(texts.first().rect.topLeft() * scale, texts.first().rect.size() * scale).toAlignedRect();
    int inside = 0, outside = 0;
    const QRect around = view.adjusted(-120, -60, 120, 60).intersected(image.rect());
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++(view.adjusted(1, 1, -1, -1).contains(x, y) ? inside : outside);
    QVERIFY(inside > 0);
    // The edge pixels themselves may be touched by anti-aliasing of the glyphs.
    QVERIFY2(outside <= 2 * (view.width() + view.height()), qPrintable(QString::number(outside)));
    // A clipped text may leave no ink at all outside the view rect itself.
    if (clipped) {
        int beyond = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (!view.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255))
                    ++beyond;
        QCOMPARE(beyond, 0);
    }
}

// The renderer keeps the pen and font it last set and sets them again only
// when they change; a page drawn so equals the page drawn one item at a
// time, each with everything set afresh.
void TstReporting::keptPenAndFontDrawAsFreshOnes()
{
    // 24 items cycle through a fill, three texts, a line and a frame, with font family, size,
    // weight, colour, clip, pen width and dash varying between neighbours. The reference image
    // draws them one at a time on one painter, first reset to a green pen and a 30-point Courier
    // font. Any pen or font renderPage takes from the painter instead of setting itself would
    // change the image.
    PreparedPage page;
    page.widthMm = 100;
    page.heightMm = 60;
    for (int i = 0; i < 24; ++i) {
        const double y = 10 + 8 * i;
        DrawItem d;
        d.viewName = QStringLiteral("V%1").arg(i);
        switch (i % 6) {
        case 0:
            d.kind = DrawItem::Kind::Fill;
            d.rect = QRectF(5, y - 6, 150, 8);
            d.color = QColor(128, 128, 128);
            break;
        case 1:
        case 2:
        case 4:
            d.kind = DrawItem::Kind::Text;
            // Texts are 60 px wide, or 20 px when i mod 4 is 0, and clip when i mod 4 is 1, so
            // some texts overflow with a clip and some without.
            d.rect = QRectF(5 + 30 * (i % 3), y - 9, i % 4 ? 60 : 20, 10);
            d.origin = QPointF(7 + 30 * (i % 3), y);
            d.text = QStringLiteral("Texto %1 WWWWWWWW").arg(i);
            d.font = QFont(i % 2 ? QStringLiteral("Arial") : QStringLiteral("Tahoma"));
            d.font.setPixelSize(9 + i % 5);
            d.font.setBold(i % 3 == 0);
            d.color = i % 5 ? QColor(Qt::black) : QColor(Qt::white);
            d.clip = i % 4 == 1;
            break;
        case 3:
            d.kind = DrawItem::Kind::Line;
            d.from = QPointF(5, y);
            d.to = QPointF(300, y);
            d.penWidth = 1 + i % 3;
            d.penStyle = i % 2 ? Qt::CustomDashLine : Qt::DotLine;
            d.color = i % 2 ? QColor(Qt::black) : QColor(Qt::red);
            break;
        case 5:
            d.kind = DrawItem::Kind::Rect;
            d.rect = QRectF(200, y - 6, 40, 6);
            d.color = Qt::blue;
            break;
        }
        page.items << d;
    }
    // Both images are drawn at scale 2 on white and must match pixel for pixel.
    const QImage kept = renderPageImage(page, 2);
    QImage fresh(kept.size(), QImage::Format_RGB32);
    fresh.fill(Qt::white);
    QPainter painter(&fresh);
    painter.scale(2, 2);
    for (const DrawItem& d : page.items) {
        PreparedPage one = page;
        one.items = {d};
        painter.setPen(Qt::green);  // whatever the item before left, each starts from a stranger
        painter.setFont(QFont(QStringLiteral("Courier"), 30));
        renderPage(painter, one);
    }
    painter.end();
    QCOMPARE(kept, fresh);
}

// The command line's PDF is written a page at a time while the pages are
// made; it holds the same words at the same places as the export of the
// kept pages.
void TstReporting::streamedPdfIsTheExportedPdf()
{
    // Writes the same 150 rows twice: once through exportPdf from the kept pages, and once through
    // PdfStream fed by the page sink as each page is made.
    Template t = load(periodTemplate(4));
    ListRowSource src = mixedRows(150);
    ReportEngine engine(&t);
    engine.setDataset(QStringLiteral("qryEvento"), &src);
    const PreparedReport kept = engine.prepare();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exported = dir.filePath(QStringLiteral("exportado.pdf"));
    const QString streamed = dir.filePath(QStringLiteral("continuo.pdf"));
    QString error;
    QVERIFY2(exportPdf(kept, allPages(kept), exported, sharedPdfFilter(), &error, {}, QStringLiteral("Título")),
             qPrintable(error));
    {
        PdfStream pdf(streamed, sharedPdfFilter(), QStringLiteral("Título"));
        // A false return from addPage ends the run, with the reason left in error.
        engine.setPageSink([&](const PreparedPage& page) { return pdf.addPage(page, &error); });
        engine.prepare();
        QCOMPARE(pdf.pageCount(), int(kept.pages.size()));
        // finish completes the file, and the block ends the stream before either file is read.
        QVERIFY2(pdf.finish(&error), qPrintable(error));
    }
    // Keeps only the word lines of the pdftotext -bbox output, each a word with its box, so equal
    // lists mean the same words in the same order at the same places.
    auto words = [](const QString& file) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n').filter(QStringLiteral("<word"));
    };
    const QStringList a = words(exported), b = words(streamed);
    // Requiring more than 300 words keeps the comparison from passing between two near-empty
    // files.
    QVERIFY(a.size() > 300);
    QCOMPARE(b, a);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {streamed});
    QVERIFY(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo's output must show the producer text and the title passed to both writers.
    QVERIFY2(out.contains(QStringLiteral("Pravolin PDF export")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Título")));
}

PRAVOLIN_TEST_MAIN(TstReporting)
