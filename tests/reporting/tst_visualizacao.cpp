// The preview window as the user drives it: opened from showPreview, answered
// from the event loop while it is modal.
#include "support/dialogs.h"
#include "support/guitest.h"

#include "reporting/exportdialogs.h"
#include "reporting/exportfilters.h"
#include "reporting/preparedfile.h"
#include "reporting/preview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include <sys/stat.h>

using namespace reporting;

namespace {

// A report of `count` A4 pages, each with a title "Página n" and one line of its own.
PreparedReport pagesByHand(int count)
{
    // Every page has exactly two text items, so tests can count on pages[n].texts() starting with
    // the title and on each page holding words no other page holds.
    PreparedReport report;
    for (int i = 0; i < count; ++i) {
        PreparedPage page;
        DrawItem title;
        title.kind = DrawItem::Kind::Text;
        title.font.setFamily(QStringLiteral("DejaVu Sans"));
        title.font.setPixelSize(20);
        title.color = Qt::black;
        // The origin lies inside the item's rect (56..456 across, 76..108 down); editText clicks
        // inside that rect at y 90 to hit this title.
        title.origin = QPointF(60, 100);
        title.rect = QRectF(56, 76, 400, 32);
        title.text = QStringLiteral("Página %1").arg(i + 1);
        page.items << title;
        // Copying the title keeps its kind, font family and colour, so only size, position and
        // text need setting for the second line.
        DrawItem line = title;
        line.font.setPixelSize(14);
        line.origin = QPointF(60, 300);
        line.rect = QRectF(56, 280, 500, 26);
        // "cliente" plus the page number gives each page one word of its own: the find test looks
        // for "CLIENTE3" in capitals and expects page 3, while "importância" is on every page.
        line.text = QStringLiteral("Recebemos de cliente%1 a importância").arg(i + 1);
        page.items << line;
        report.pages << page;
    }
    return report;
}

// Runs `body` on the preview once it is up, then closes it; other modal windows
// that open meanwhile go to `others`.
void withPreview(PreparedReport& report, const std::function<void(QDialog*)>& body,
                 const std::function<void(QWidget*)>& others = {})
{
    // showPreview does not return while the preview is modal, so all checks run from this callback
    // as each modal window appears. Closing the preview after `body` is what lets showPreview
    // return, and every value a test wants must be copied out inside `body`.
    testenv::ModalScript script([&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("preview")) {
            body(static_cast<QDialog*>(modal));
            modal->close();
        } else if (others) {
            others(modal);
        }
    });
    showPreview(&report, QStringLiteral("Recibos"), nullptr);
    // The script records the object names of the modal windows it saw; if the preview never
    // opened, the test fails here instead of comparing values that were never captured.
    QVERIFY(script.seen().contains(QStringLiteral("preview")));
}

// The spin box value is the 1-based number of the page the preview counts as current.
int shownPage(QDialog* preview) { return preview->findChild<QSpinBox*>(QStringLiteral("pagina"))->value(); }

QAbstractScrollArea* pagesView(QDialog* preview) { return preview->findChild<QAbstractScrollArea*>(QStringLiteral("rolagem")); }

// At 100 %, A4 pages stand one page height plus a gap of 16 pixels apart.
constexpr int kA4Pitch = 1123 + 16;

// Returns nullptr when no tool button has that object name; toolbarButtons depends on this to keep
// its "(no button)" placeholder.
QToolButton* button(QWidget* preview, const QString& name) { return preview->findChild<QToolButton*>(name); }

// The action of a toolbar button's menu, by its text.
QAction* menuAction(QWidget* preview, const QString& buttonName, const QString& text)
{
    // Yields nullptr when the button is missing, has no menu, or has no action whose text matches
    // exactly; callers trigger the action only when one is found, so a missing entry shows up as
    // an empty capture in a later comparison.
    QToolButton* b = button(preview, buttonName);
    if (!b || !b->menu())
        return nullptr;
    for (QAction* a : b->menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The "Página n" titles of a PDF's pages, in page order, as pdftotext reads them.
QList<int> titlesInPdf(const QString& fileName)
{
    QProcess pdftotext;
    // The "-" argument makes pdftotext write the text to standard output instead of a file.
    pdftotext.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    // After 20 seconds without an exit, {-1} is returned: no expected title list holds -1, so the
    // comparison fails.
    if (!pdftotext.waitForFinished(20000))
        return {-1};
    QList<int> out;
    // pdftotext ends each page with a form feed, so three pages read "p1\fp2\fp3\f" and split into
    // four parts, the last one empty; that trailing part is dropped below, leaving three.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    if (pages.size() > 1 && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression title(QStringLiteral("Página (\\d+)"));
    for (const QString& page : pages)
        out << title.match(page).captured(1).toInt();
    return out;
}

void clickRow(QListWidget* list, int row)
{
    // The click lands on the centre of the row's rect in viewport coordinates, so the row is
    // chosen through the list's own mouse handling, as a user choosing it.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// Drives the print preview window through its toolbar, keys, panels and the modal dialogs it
// opens, and checks printing, exporting and the prepared-file round trip against files written to
// temporary folders. Slots with a _data partner run once per table row; the moc include at the end
// is needed because this Q_OBJECT class is defined in the .cpp.
class TstVisualizacao : public QObject {
    Q_OBJECT
private slots:
    void opensModalMaximizedAt100();
    void toolbarButtons_data();
    void toolbarButtons();
    void navigation_data();
    void navigation();
    void zoom_data();
    void zoom();
    void lastPageOfAVeryLongReport();
    void find_data();
    void find();
    void panelsGoToPage_data();
    void panelsGoToPage();
    void printDialogDefaults();
    void printToPdf_data();
    void printToPdf();
    void exportDialogStartsFromFilter_data();
    void exportDialogStartsFromFilter();
    void pageListRefused_data();
    void pageListRefused();
    void exportWritesFiles_data();
    void exportWritesFiles();
    void savePreparedFile();
    void openPreparedFile_data();
    void openPreparedFile();
    void pageSetup_data();
    void pageSetup();
    void editText();
    void escapeCloses();
    void printErrorIsTold();
    void exportErrorIsTold();
    void printToFileKeepsWhatIsThere();
    void exportOffersAFolderThatExists_data();
    void exportOffersAFolderThatExists();
    void copyPageText();
};

void TstVisualizacao::opensModalMaximizedAt100()
{
    // The flags start false and the strings empty, so a preview that never shows leaves every
    // later check failing.
    PreparedReport report = pagesByHand(3);
    bool modal = false, maximized = false;
    QString zoom, pages, title;
    bool panelsHidden = false;
    withPreview(report, [&](QDialog* preview) {
        // The structure list, the thumbnail list and the find bar all start hidden; each is opened
        // only on demand.
        panelsHidden = preview->findChild<QListWidget*>(QStringLiteral("listaEstrutura"))->isHidden() &&
                       preview->findChild<QListWidget*>(QStringLiteral("listaMiniaturas"))->isHidden() &&
                       preview->findChild<QWidget*>(QStringLiteral("barraLocalizar"))->isHidden();
        modal = preview->isModal();
        maximized = preview->isMaximized();
        title = preview->windowTitle();
        zoom = preview->findChild<QLabel*>(QStringLiteral("zoom"))->text();
        // The spin box's text, unlike its value, holds the whole "n de total" label, so this
        // checks the page count shown beside the current page.
        pages = preview->findChild<QSpinBox*>(QStringLiteral("pagina"))->text();
    });
    QVERIFY(modal);
    QVERIFY(maximized);
    QVERIFY(panelsHidden);
    QVERIFY(title.startsWith(QStringLiteral("Visualização de impressão")));
    QCOMPARE(zoom, QStringLiteral("100 %"));
    QCOMPARE(pages, QStringLiteral("1 de 3"));
}

void TstVisualizacao::navigation_data()
{
    // A fourth form, "scroll:<n>", sets the scroll bar to the top of page n.
    QTest::addColumn<QStringList>("steps");  // button names, "key:<name>" or "type:<number>"
    QTest::addColumn<int>("page");
    QTest::newRow("próxima") << QStringList{"proxima"} << 2;
    QTest::newRow("última") << QStringList{"ultima"} << 5;
    QTest::newRow("última e anterior") << QStringList{"ultima", "anterior"} << 4;
    QTest::newRow("primeira") << QStringList{"ultima", "primeira"} << 1;
    QTest::newRow("anterior na primeira") << QStringList{"anterior"} << 1;
    // Moving past either end leaves the page where it is: "anterior" on page 1 stays on 1,
    // "proxima" on page 5 stays on 5.
    QTest::newRow("próxima na última") << QStringList{"ultima", "proxima"} << 5;
    QTest::newRow("número digitado") << QStringList{"type:4"} << 4;
    // The report has five pages, so typing 9 is not taken and the current page stays 1.
    QTest::newRow("número além do fim recusado") << QStringList{"type:9"} << 1;
    QTest::newRow("PgDn duas vezes") << QStringList{"key:pgdn", "key:pgdn"} << 3;
    // PgUp and PgDn move one page at a time, not one screen: End reaches page 5 and PgUp returns
    // to 4.
    QTest::newRow("PgUp") << QStringList{"key:end", "key:pgup"} << 4;
    QTest::newRow("End") << QStringList{"key:end"} << 5;
    QTest::newRow("Home") << QStringList{"key:end", "key:home"} << 1;
    QTest::newRow("rolagem até a página 3") << QStringList{"scroll:3"} << 3;
}

void TstVisualizacao::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    PreparedReport report = pagesByHand(5);
    // The sentinels differ from each other and from every real value, so if the callback never
    // runs the two comparisons below fail.
    int shown = 0, scrolledTo = -1, expectedTop = -2;
    withPreview(report, [&](QDialog* preview) {
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("key:"))) {
                static const QHash<QString, Qt::Key> keys{{"pgdn", Qt::Key_PageDown}, {"pgup", Qt::Key_PageUp},
                                                          {"home", Qt::Key_Home}, {"end", Qt::Key_End}};
                // QHash::value gives Qt::Key(0) for a name missing from the table, so a misspelt
                // step sends a key that does nothing instead of stopping the test.
                testenv::pressKey(keys.value(step.mid(4)));
            } else if (step.startsWith(QLatin1String("scroll:"))) {
                // As the user drags the scroll bar: the page at the top becomes the current one.
                pagesView(preview)->verticalScrollBar()->setValue((step.mid(7).toInt() - 1) * kA4Pitch);
            } else if (step.startsWith(QLatin1String("type:"))) {
                // Selecting the whole field first makes the typed digits replace the current
                // number instead of being added to it; Return then commits the number.
                auto* box = preview->findChild<QSpinBox*>(QStringLiteral("pagina"));
                box->setFocus();
                box->selectAll();
                testenv::typeText(step.mid(5));
                testenv::pressKey(Qt::Key_Return);
            } else {
                // Any other step is a toolbar button's object name; QVERIFY2 prints the name that
                // was not found.
                auto* button = preview->findChild<QToolButton*>(step);
                QVERIFY2(button, qPrintable(step));
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        shown = shownPage(preview);
        QScrollBar* bar = pagesView(preview)->verticalScrollBar();
        // For page 3 the expected top is (3 - 1) * 1139 = 2278 pixels; for the last page the view
        // may reach its end sooner, so the expected value is capped at the bar's maximum.
        scrolledTo = bar->value();
        // The page shown starts at the top of the view unless the view is at its end.
        expectedTop = qMin(bar->maximum(), (page - 1) * kA4Pitch);
    });
    QCOMPARE(shown, page);
    QCOMPARE(scrolledTo, expectedTop);
}

void TstVisualizacao::toolbarButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    // Each pair is a button's object name and the tooltip it must carry; the name also serves as
    // the row name.
    const QList<std::pair<const char*, const char*>> buttons{
        {"imprimir", "Imprimir"},
        {"abrir", "Abrir relatório preparado"},
        {"salvar", "Salvar relatório preparado"},
        {"exportar", "Exportar"},
        {"exportarPdf", "Exportar para PDF"},
        {"zoomMais", "Aumentar zoom"},
        {"zoomMenos", "Diminuir zoom"},
        {"paginaInteira", "Página inteira"},
        {"localizar", "Localizar texto"},
        {"mostrarEstrutura", "Mostrar ou ocultar a estrutura"},
        {"mostrarMiniaturas", "Mostrar ou ocultar as miniaturas"},
        {"configurarPagina", "Configurar página"},
        {"ferramentas", "Ferramentas"},
        {"editar", "Editar texto: clique num texto da página para alterá-lo"},
        {"primeira", "Primeira página"},
        {"anterior", "Página anterior"},
        {"proxima", "Próxima página"},
        {"ultima", "Última página"},
        {"fechar", "Fechar"},
    };
    for (const auto& [name, hint] : buttons)
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(hint);
}

void TstVisualizacao::toolbarButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, hint);
    PreparedReport report = pagesByHand(2);
    // The placeholder tip makes a missing button fail the tooltip comparison with a readable value
    // instead of an empty one.
    QString tip = QStringLiteral("(no button)"), text;
    bool iconOnly = false, hasIcon = false;
    withPreview(report, [&](QDialog* preview) {
        if (QToolButton* b = button(preview, name)) {
            tip = b->toolTip();
            text = b->text();
            iconOnly = b->toolButtonStyle() == Qt::ToolButtonIconOnly;
            hasIcon = !b->icon().isNull();
        }
    });
    QCOMPARE(tip, hint);
    // The buttons show only an icon: no text, icon-only style and a non-null icon, with the
    // tooltip as their only label.
    QVERIFY(text.isEmpty());
    QVERIFY(iconOnly);
    QVERIFY(hasIcon);
}

// More pages than a widget can be tall at 100 % (Qt stops widgets at
// 16,777,215 pixels, about 14,700 A4 pages): the last one is still reached,
// by its number and by End, and drawn where the view shows it.
void TstVisualizacao::lastPageOfAVeryLongReport()
{
    // 16000 pages at 1139 pixels each come to 18,224,000 pixels, above the 16,777,215 limit, so
    // the last pages lie beyond what a single widget of that height could hold.
    constexpr int kPages = 16000;
    PreparedReport report = pagesByHand(kPages);
    int byNumber = 0, byEnd = 0, top = -1, expectedTop = -2;
    QColor inPage, besidePage;  // pixels of the view in the page and in the gap above it
    withPreview(report, [&](QDialog* preview) {
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        auto* box = preview->findChild<QSpinBox*>(QStringLiteral("pagina"));
        box->setFocus();
        box->selectAll();
        // Typing 15999 goes to the page before the last, which leaves room for End to move once
        // more.
        testenv::typeText(QString::number(kPages - 1));
        testenv::pressKey(Qt::Key_Return);
        byNumber = shownPage(preview);
        QAbstractScrollArea* view = pagesView(preview);
        top = view->verticalScrollBar()->value();
        // Page 15999 starts at 15998 * 1139 = 18,221,722 pixels, so the scroll bar has to hold a
        // value larger than any widget height.
        expectedTop = (kPages - 2) * kA4Pitch;
        // Focus moves from the spin box to the view first; in the spin box End would only move the
        // text cursor.
        view->setFocus();
        testenv::pressKey(Qt::Key_End);
        byEnd = shownPage(preview);
        // The view shows the last page from its top: the grey gap above it,
        // the white page below.
        const QImage shot = view->viewport()->grab().toImage();
        // The centre of the viewport must fall on the white page.
        inPage = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        // Row 4 lies in the 16-pixel gap above the last page, which the preview paints grey (128,
        // 128, 128) when the page is shown from its top.
        besidePage = shot.pixelColor(shot.width() / 2, 4);
    });
    QCOMPARE(byNumber, kPages - 1);
    QCOMPARE(top, expectedTop);
    QCOMPARE(byEnd, kPages);
    QCOMPARE(inPage, QColor(Qt::white));
    QCOMPARE(besidePage, QColor(128, 128, 128));
}

void TstVisualizacao::zoom_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("zoom");  // empty: the whole page fits the view
    // One press of "zoomMais" goes from 100 % to 125 %.
    QTest::newRow("aumentar") << QStringList{"zoomMais"} << QStringLiteral("125 %");
    // Two presses of "zoomMenos" go from 100 % to 50 %.
    QTest::newRow("diminuir duas vezes") << QStringList{"zoomMenos", "zoomMenos"} << QStringLiteral("50 %");
    // Seven presses must end at 400 %, and this row expects that value to hold as the top of the
    // range.
    QTest::newRow("até o máximo") << QStringList(7, QStringLiteral("zoomMais")) << QStringLiteral("400 %");
    // "Página inteira" after a zoom-in expects no fixed value; the check below is that the whole
    // page fits the view.
    QTest::newRow("página inteira") << QStringList{"zoomMais", "paginaInteira"} << QString();
}

void TstVisualizacao::zoom()
{
    QFETCH(QStringList, buttons);
    QFETCH(QString, zoom);
    PreparedReport report = pagesByHand(1);
    QString shown;
    bool fits = false;
    withPreview(report, [&](QDialog* preview) {
        for (const QString& name : buttons)
            QTest::mouseClick(button(preview, name), Qt::LeftButton);
        shown = preview->findChild<QLabel*>(QStringLiteral("zoom"))->text();
        QAbstractScrollArea* view = pagesView(preview);
        // The page fits when neither scroll bar has anything to scroll, both maximums being 0.
        fits = view->verticalScrollBar()->maximum() == 0 && view->horizontalScrollBar()->maximum() == 0;
    });
    if (zoom.isEmpty()) {
        QVERIFY2(fits, qPrintable(shown));
        // Fitting the whole page must change the label away from 100 %, so the fit is not just the
        // page as first shown.
        QVERIFY(shown != QStringLiteral("100 %"));
    } else {
        QCOMPARE(shown, zoom);
    }
}

void TstVisualizacao::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("searches");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("found");
    // The search ignores case: "CLIENTE3" finds "cliente3" on page 3.
    QTest::newRow("texto da página 3") << QStringLiteral("CLIENTE3") << 1 << 3 << true;
    // The second Return moves on from page 1's "Página 1" to the next match, page 2.
    QTest::newRow("próxima ocorrência") << QStringLiteral("Página") << 2 << 2 << true;
    // "importância" is on all five pages, so the sixth search wraps round to page 1.
    QTest::newRow("volta ao início") << QStringLiteral("importância") << 6 << 1 << true;
    // A word on no page leaves page 1 shown and puts a message in the result label.
    QTest::newRow("inexistente") << QStringLiteral("Tijolo") << 1 << 1 << false;
}

void TstVisualizacao::find()
{
    QFETCH(QString, text);
    QFETCH(int, searches);
    QFETCH(int, page);
    QFETCH(bool, found);
    PreparedReport report = pagesByHand(5);
    int shown = 0;
    QString result;
    withPreview(report, [&](QDialog* preview) {
        // Ctrl+F must open the find bar and put focus on its text field, since the typing and the
        // Returns that follow go to whatever widget has focus.
        testenv::pressKey(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("textoLocalizar"));
        testenv::typeText(text);
        for (int i = 0; i < searches; ++i)
            testenv::pressKey(Qt::Key_Return);
        shown = shownPage(preview);
        result = preview->findChild<QLabel*>(QStringLiteral("resultadoLocalizar"))->text();
    });
    QCOMPARE(shown, page);
    // The result label stays empty when the text is found and holds a message when it is not.
    QCOMPARE(result.isEmpty(), found);
}

void TstVisualizacao::panelsGoToPage_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("list");
    QTest::newRow("estrutura") << QStringLiteral("mostrarEstrutura") << QStringLiteral("listaEstrutura");
    QTest::newRow("miniaturas") << QStringLiteral("mostrarMiniaturas") << QStringLiteral("listaMiniaturas");
}

void TstVisualizacao::panelsGoToPage()
{
    QFETCH(QString, toggle);
    QFETCH(QString, list);
    PreparedReport report = pagesByHand(5);
    int shown = 0, rows = 0;
    QString firstRow;
    bool hiddenAgain = false;
    bool lastDrawn = false;
    withPreview(report, [&](QDialog* preview) {
        auto* panel = preview->findChild<QListWidget*>(list);
        QTest::mouseClick(button(preview, toggle), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        rows = panel->count();
        // Thumbnails are drawn a few at a time: the last one gets its page's ink.
        const auto inked = [&] {
            // The last thumbnail's icon is rendered at 110 x 156 and scanned, leaving out a
            // 2-pixel border, for any pixel darker than grey 160, which counts as ink drawn from
            // the page.
            const QImage icon = panel->item(panel->count() - 1)->icon().pixmap(QSize(110, 156)).toImage();
            for (int y = 2; y < icon.height() - 2; ++y)
                for (int x = 2; x < icon.width() - 2; ++x)
                    if (qGray(icon.pixel(x, y)) < 160)
                        return true;
            return false;
        };
        // The structure list has no thumbnails to wait for; only the thumbnail panel is polled,
        // for up to 5 seconds.
        lastDrawn = list == QLatin1String("listaEstrutura") || QTest::qWaitFor(inked, 5000);
        firstRow = panel->item(0)->text();
        // Row 3 is the fourth row, so clicking it must show page 4.
        clickRow(panel, 3);
        shown = shownPage(preview);
        // A second click on the same toggle must hide the panel again.
        QTest::mouseClick(button(preview, toggle), Qt::LeftButton);
        hiddenAgain = panel->isHidden();
    });
    QCOMPARE(rows, 5);
    QVERIFY(lastDrawn);
    // Structure rows are named after each page's title, thumbnail rows by page number only.
    QCOMPARE(firstRow, list == QLatin1String("listaEstrutura") ? QStringLiteral("Página 1") : QStringLiteral("1"));
    QCOMPARE(shown, 4);
    QVERIFY(hiddenAgain);
}

void TstVisualizacao::printDialogDefaults()
{
    PreparedReport report = pagesByHand(5);
    QString printerName = QStringLiteral("(no dialog)");
    int copies = 0, minPage = 0, maxPage = 0;
    bool collate = false, allPages = false, rangeOffered = false;
    // The print button opens the print dialog as a further modal window, which the second callback
    // reads and then rejects, so nothing is printed.
    withPreview(
        report, [&](QDialog* preview) { QTest::mouseClick(button(preview, QStringLiteral("imprimir")), Qt::LeftButton); },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog)
                return;
            printerName = dialog->printer()->printerName();
            copies = dialog->printer()->copyCount();
            collate = dialog->printer()->collateCopies();
            allPages = dialog->printer()->printRange() == QPrinter::AllPages;
            rangeOffered = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            minPage = dialog->minPage();
            maxPage = dialog->maxPage();
            dialog->reject();
        });
    // The dialog must start on the system's default printer, one collated copy, all pages, and a
    // page range limited to 1..5.
    QCOMPARE(printerName, QPrinterInfo::defaultPrinterName());
    QCOMPARE(copies, 1);
    QVERIFY(collate);
    QVERIFY(allPages);
    QVERIFY(rangeOffered);
    QCOMPARE(minPage, 1);
    QCOMPARE(maxPage, 5);
}

void TstVisualizacao::printToPdf_data()
{
    QTest::addColumn<int>("range");  // QPrinter::PrintRange
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("titles");
    QTest::newRow("todas") << int(QPrinter::AllPages) << 0 << 0 << 1 << true << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("de 2 a 4") << int(QPrinter::PageRange) << 2 << 4 << 1 << true << QList<int>{2, 3, 4};
    // printToPdf passes 2 as the current page, and "atual" prints only page 3, so that argument
    // counts pages from 0.
    QTest::newRow("atual") << int(QPrinter::CurrentPage) << 0 << 0 << 1 << true << QList<int>{3};
    // With collated copies each copy runs through the whole range: pages 1 and 2, then 1 and 2
    // again.
    QTest::newRow("2 cópias intercaladas") << int(QPrinter::PageRange) << 1 << 2 << 2 << true << QList<int>{1, 2, 1, 2};
    // Without collation each page is repeated before the next one: 1, 1, 2, 2.
    QTest::newRow("2 cópias agrupadas") << int(QPrinter::PageRange) << 1 << 2 << 2 << false << QList<int>{1, 1, 2, 2};
}

void TstVisualizacao::printToPdf()
{
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, titles);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("impressao.pdf"));
    PreparedReport report = pagesByHand(5);
    // The printer writes straight to a PDF, with no dialog, and the pages' titles are then read
    // back in output order.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PrintRange(range));
    printer.setFromTo(from, to);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    QString error;
    QVERIFY2(printPages(report, printer, 2, &error), qPrintable(error));
    QCOMPARE(titlesInPdf(file), titles);
}

void TstVisualizacao::exportDialogStartsFromFilter_data()
{
    QTest::addColumn<bool>("quick");
    QTest::newRow("menu Arquivo PDF") << false;
    QTest::newRow("botão Exportar para PDF") << true;
}

void TstVisualizacao::exportDialogStartsFromFilter()
{
    QFETCH(bool, quick);
    // The shared PDF filter outlives this test, so its author and flags are saved first and
    // restored below before any comparison, since a failing QCOMPARE returns at once and would
    // otherwise leave the filter changed for later tests.
    PdfExportFilter& shared = sharedPdfFilter();
    const QString savedAuthor = shared.author;
    const bool savedCompressed = shared.compressed, savedFonts = shared.embeddedFonts;
    // Values that differ from the dialog's other inputs let the test see that the dialog takes its
    // starting state from the shared filter.
    shared.author = QStringLiteral("Joaquim Emitente");
    shared.compressed = false;
    shared.embeddedFonts = true;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saida.pdf"));
    PreparedReport report = pagesByHand(2);
    QString author, subject;
    bool compressed = true, embedded = false, allChecked = false;
    withPreview(
        report,
        [&](QDialog* preview) {
            // Both ways into the PDF export, the toolbar button and the "Arquivo PDF" menu entry,
            // must open the same dialog filled in the same way.
            if (quick)
                QTest::mouseClick(button(preview, QStringLiteral("exportarPdf")), Qt::LeftButton);
            else if (QAction* a = menuAction(preview, QStringLiteral("exportar"), QStringLiteral("Arquivo PDF")))
                a->trigger();
        },
        [&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("exportacaoPdf"))
                return;
            author = modal->findChild<QLineEdit*>(QStringLiteral("autor"))->text();
            subject = modal->findChild<QLineEdit*>(QStringLiteral("assunto"))->text();
            compressed = modal->findChild<QCheckBox*>(QStringLiteral("compactado"))->isChecked();
            embedded = modal->findChild<QCheckBox*>(QStringLiteral("fontesEmbutidas"))->isChecked();
            allChecked = modal->findChild<QRadioButton*>(QStringLiteral("todas"))->isChecked();
            // A change made here serves this export only.
            modal->findChild<QLineEdit*>(QStringLiteral("autor"))->setText(QStringLiteral("Outro"));
            modal->findChild<QLineEdit*>(QStringLiteral("arquivo"))->setText(file);
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("exportar")), Qt::LeftButton);
        });
    // The author is read before the restore, to check that the "Outro" typed in the dialog did not
    // reach the shared filter.
    const QString authorAfter = shared.author;
    shared.author = savedAuthor;
    shared.compressed = savedCompressed;
    shared.embeddedFonts = savedFonts;
    QCOMPARE(author, QStringLiteral("Joaquim Emitente"));
    // The subject was not changed by the test, so the dialog must show the shared filter's own
    // subject.
    QCOMPARE(subject, shared.subject);
    QVERIFY(!compressed);
    QVERIFY(embedded);
    QVERIFY(allChecked);
    QCOMPARE(authorAfter, QStringLiteral("Joaquim Emitente"));
    QCOMPARE(titlesInPdf(file), (QList<int>{1, 2}));
}

void TstVisualizacao::pageListRefused_data()
{
    QTest::addColumn<QString>("list");
    // Page 9 of a five-page report, letters and a reversed range are each refused.
    QTest::newRow("além da última") << QStringLiteral("1,9");
    QTest::newRow("letras") << QStringLiteral("abc");
    QTest::newRow("intervalo invertido") << QStringLiteral("4-2");
}

void TstVisualizacao::pageListRefused()
{
    QFETCH(QString, list);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("recusado.pdf"));
    PreparedReport report = pagesByHand(5);
    QString message;
    bool dialogStillOpen = false;
    withPreview(
        report,
        [&](QDialog* preview) {
            if (QAction* a = menuAction(preview, QStringLiteral("exportar"), QStringLiteral("Arquivo PDF")))
                a->trigger();
        },
        [&](QWidget* modal) {
            // The refusal message opens while the export dialog is still modal; the same callback
            // receives it, keeps its text and closes it.
            if (modal->objectName() == QLatin1String("exportacaoRecusada")) {
                message = static_cast<QMessageBox*>(modal)->text();
                modal->close();
                return;
            }
            if (modal->objectName() != QLatin1String("exportacaoPdf"))
                return;
            modal->findChild<QLineEdit*>(QStringLiteral("arquivo"))->setText(file);
            modal->findChild<QLineEdit*>(QStringLiteral("listaPaginas"))->setFocus();
            testenv::typeText(list);
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("exportar")), Qt::LeftButton);
            // QTRY_VERIFY keeps processing events until the refusal message has been captured, or
            // until its timeout passes.
            QTRY_VERIFY(!message.isEmpty());
            // After a refusal the export dialog stays open so the page list can be corrected; the
            // test then rejects it itself.
            dialogStillOpen = modal->isVisible();
            static_cast<QDialog*>(modal)->reject();
        });
    QVERIFY(!message.isEmpty());
    QVERIFY(dialogStillOpen);
    // A refused page list writes no file.
    QVERIFY(!QFile::exists(file));
}

void TstVisualizacao::exportWritesFiles_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("dialog");
    // Each row names the menu entry and the object name of the dialog it opens, the pages typed
    // and the files expected in the folder.
    QTest::addColumn<QString>("pages");  // "" picks "Página atual" (page 2 is shown)
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("PDF de uma lista") << QStringLiteral("Arquivo PDF") << QStringLiteral("exportacaoPdf")
                                      << QStringLiteral("2-3,5") << QStringLiteral("lista.pdf")
                                      << QStringList{QStringLiteral("lista.pdf")};
    QTest::newRow("PDF da página atual") << QStringLiteral("Arquivo PDF") << QStringLiteral("exportacaoPdf")
                                         << QString() << QStringLiteral("atual.pdf")
                                         << QStringList{QStringLiteral("atual.pdf")};
    // Image export writes one file per page, adding "_n" before the extension: "pagina.jpg" with
    // pages 1 and 3 gives pagina_1.jpg and pagina_3.jpg.
    QTest::newRow("JPEG de duas páginas") << QStringLiteral("Imagem JPEG") << QStringLiteral("exportacaoJpeg")
                                          << QStringLiteral("1,3") << QStringLiteral("pagina.jpg")
                                          << QStringList{QStringLiteral("pagina_1.jpg"), QStringLiteral("pagina_3.jpg")};
}

void TstVisualizacao::exportWritesFiles()
{
    QFETCH(QString, menu);
    QFETCH(QString, dialog);
    QFETCH(QString, pages);
    QFETCH(QString, fileName);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    PreparedReport report = pagesByHand(5);
    int quality = 0;
    withPreview(
        report,
        [&](QDialog* preview) {
            // Moving to page 2 first is what the "Página atual" row relies on.
            QTest::mouseClick(button(preview, QStringLiteral("proxima")), Qt::LeftButton);
            if (QAction* a = menuAction(preview, QStringLiteral("exportar"), menu))
                a->trigger();
        },
        [&](QWidget* modal) {
            if (modal->objectName() != dialog)
                return;
            // Only the JPEG dialog has a quality box; for the PDF rows quality stays 0 and is not
            // checked.
            if (auto* q = modal->findChild<QSpinBox*>(QStringLiteral("qualidade")))
                quality = q->value();
            modal->findChild<QLineEdit*>(QStringLiteral("arquivo"))->setText(dir.filePath(fileName));
            if (pages.isEmpty()) {
                auto* current = modal->findChild<QRadioButton*>(QStringLiteral("paginaAtual"));
                // The click falls 8 pixels from the left at half height, on the radio button's
                // circle, as the comment says.
                QTest::mouseClick(current, Qt::LeftButton, {}, QPoint(8, current->height() / 2));  // on the circle
            } else {
                modal->findChild<QLineEdit*>(QStringLiteral("listaPaginas"))->setFocus();
                testenv::typeText(pages);
            }
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("exportar")), Qt::LeftButton);
        });
    // Files are listed sorted by name so they can be compared with the expected list in order.
    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, written);
    if (fileName.endsWith(QLatin1String(".pdf")))
        QCOMPARE(titlesInPdf(dir.filePath(fileName)), (pages.isEmpty() ? QList<int>{2} : QList<int>{2, 3, 5}));
    else
        QCOMPARE(quality, sharedJpegFilter().quality);
}

void TstVisualizacao::savePreparedFile()
{
    QTemporaryDir dir;
    PreparedReport report = pagesByHand(3);
    QString suggested;
    withPreview(
        report, [&](QDialog* preview) { QTest::mouseClick(button(preview, QStringLiteral("salvar")), Qt::LeftButton); },
        [&](QWidget* modal) {
            // The file dialog's name field is read before the choice is made, to check the name it
            // suggests.
            if (auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                suggested = name->text();
            // The file is chosen as "copia" without an extension; the file opened below is
            // copia.prp.
            QVERIFY(testenv::chooseFile(modal, dir.filePath(QStringLiteral("copia"))));  // the extension is added
        });
    // The suggested name is the report's title given to showPreview, "Recibos", with the .prp
    // extension.
    QCOMPARE(suggested, QStringLiteral("Recibos.prp"));
    const std::optional<PreparedReport> saved = openPreparedReport(dir.filePath(QStringLiteral("copia.prp")));
    QVERIFY(saved);
    QCOMPARE(saved->pages.size(), 3);
    // Comparing the third page's texts checks that each page keeps its own contents, not only that
    // the page count is right.
    QCOMPARE(saved->pages[2].texts(), report.pages[2].texts());
}

void TstVisualizacao::openPreparedFile_data()
{
    QTest::addColumn<QByteArray>("content");  // of a file refused; the others hold two pages
    QTest::addColumn<bool>("refused");
    // The valid row's content is unused: its file is written by savePreparedReport with two pages.
    QTest::newRow("arquivo válido") << QByteArray() << false;
    QTest::newRow("arquivo estranho") << QByteArray("isto não é um relatório") << true;
    QTest::newRow("arquivo vazio") << QByteArray("") << true;
}

void TstVisualizacao::openPreparedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("paginas.prp"));
    // A file that must load is a real two-page prepared report; a file that must be refused holds
    // exactly the bytes of `content`.
    if (!refused) {
        QVERIFY(savePreparedReport(pagesByHand(2), file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    PreparedReport report = pagesByHand(5);
    QString message, pagesAfter;
    withPreview(
        report,
        [&](QDialog* preview) {
            QTest::mouseClick(button(preview, QStringLiteral("abrir")), Qt::LeftButton);
            // The page count is read after the file dialog and any refusal message have been
            // handled by the second callback, so it shows what opening the file left in the
            // preview.
            pagesAfter = preview->findChild<QSpinBox*>(QStringLiteral("pagina"))->text();
        },
        [&](QWidget* modal) {
            if (modal->objectName() == QLatin1String("arquivoRecusado")) {
                message = static_cast<QMessageBox*>(modal)->text();
                modal->close();
            } else {
                QVERIFY(testenv::chooseFile(modal, file));
            }
        });
    QVERIFY2(message.isEmpty() == !refused, qPrintable(message));
    QCOMPARE(pagesAfter, refused ? QStringLiteral("1 de 5") : QStringLiteral("1 de 2"));
    // Opening a file replaces the pages of the report passed to showPreview, so the caller's
    // report now holds 2 pages; a refused file leaves all 5.
    QCOMPARE(report.pages.size(), refused ? 5 : 2);
}

void TstVisualizacao::pageSetup_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("leftMm");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    // Landscape swaps the sheet's sides: A5, 148 x 210 mm, becomes 210 x 148.
    QTest::newRow("A5 em paisagem") << QStringLiteral("A5 (148 x 210 mm)") << true << 10.0 << 210.0 << 148.0;
    QTest::newRow("Ofício") << QStringLiteral("Ofício (216 x 330 mm)") << false << 0.0 << 216.0 << 330.0;
    // "Como preparado" keeps the A4 size, 210 x 297 mm, and only moves the contents by a 25.4 mm
    // left margin.
    QTest::newRow("como preparado, deslocado") << QStringLiteral("Como preparado") << false << 25.4 << 210.0 << 297.0;
}

void TstVisualizacao::pageSetup()
{
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(double, leftMm);
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    PreparedReport report = pagesByHand(3);
    // The title's x as prepared, 60 pixels, is the base that the margin shift is measured from.
    const double originalX = report.pages[0].items[0].origin.x();
    withPreview(
        report,
        [&](QDialog* preview) {
            // Twice: the second setup starts again from the pages as prepared.
            for (int i = 0; i < 2; ++i)
                QTest::mouseClick(button(preview, QStringLiteral("configurarPagina")), Qt::LeftButton);
        },
        [&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("configurarPagina"))
                return;
            auto* papers = modal->findChild<QComboBox*>(QStringLiteral("papel"));
            // findText needs the combo's exact text, size included, so a change in the wording of
            // an entry makes the index -1.
            papers->setCurrentIndex(papers->findText(paper));
            modal->findChild<QComboBox*>(QStringLiteral("orientacao"))->setCurrentIndex(landscape ? 1 : 0);
            modal->findChild<QDoubleSpinBox*>(QStringLiteral("margemEsquerda"))->setValue(leftMm);
            // Accepting applies the setup; the same choices are made on each of the two runs.
            static_cast<QDialog*>(modal)->accept();
        });
    for (const PreparedPage& page : report.pages) {
        // Every page, not only the one shown, takes the new paper size.
        QCOMPARE(page.widthMm, widthMm);
        QCOMPARE(page.heightMm, heightMm);
    }
    // The margin shift is mm * 96 / 25.4 pixels: 25.4 mm moves 60 to 156 and 10 mm adds about
    // 37.8. Because the second setup starts from the prepared pages, the shift appears once, not
    // twice.
    QCOMPARE(report.pages[2].items[0].origin.x(), originalX + leftMm * 96 / 25.4);
}

void TstVisualizacao::editText()
{
    PreparedReport report = pagesByHand(2);
    withPreview(
        report,
        [&](QDialog* preview) {
            // Edit mode must be on before a click on the page opens a text for editing.
            QTest::mouseClick(button(preview, QStringLiteral("editar")), Qt::LeftButton);
            auto* canvas = preview->findChild<QWidget*>(QStringLiteral("paginas"));
            // The first page's title, at 100 %: the page is centred, a gap above it.
            const int pageLeft = (canvas->width() - qRound(210 * 96 / 25.4)) / 2;
            // x = left edge + 100 and y = 16-pixel gap + 90 both fall inside the first title's
            // rect (56..456 across, 76..108 down).
            QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(pageLeft + 100, 16 + 90));
        },
        [&](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (!input)
                return;
            // The input dialog opens holding the clicked item's current text.
            QCOMPARE(input->textValue(), QStringLiteral("Página 1"));
            input->setTextValue(QStringLiteral("Página um"));
            input->accept();
        });
    QCOMPARE(report.pages[0].texts().first(), QStringLiteral("Página um"));
    // Only the clicked item changes; the second page's title keeps its text.
    QCOMPARE(report.pages[1].texts().first(), QStringLiteral("Página 2"));
}

void TstVisualizacao::escapeCloses()
{
    PreparedReport report = pagesByHand(2);
    bool closed = false;
    withPreview(report, [&](QDialog* preview) {
        testenv::pressKey(Qt::Key_Escape);
        // Escape must close the preview on its own, before withPreview's own close.
        closed = !preview->isVisible();
    });
    QVERIFY(closed);
}

void TstVisualizacao::printErrorIsTold()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // "falta/pasta" does not exist inside the temporary folder, so the PDF cannot be written
    // there.
    printer.setOutputFileName(dir.filePath(QStringLiteral("falta/pasta/impressao.pdf")));
    QString error;
    // Printing must fail and report an error that mentions printing, instead of failing silently.
    QVERIFY(!printPages(pagesByHand(2), printer, 0, &error));
    QVERIFY(error.contains(QStringLiteral("impressão")));
}

void TstVisualizacao::exportErrorIsTold()
{
    QTemporaryDir dir;
    PreparedReport report = pagesByHand(2);
    QString message;
    bool previewOpen = false;
    withPreview(
        report,
        [&](QDialog* preview) {
            QTest::mouseClick(button(preview, QStringLiteral("exportarPdf")), Qt::LeftButton);
            // The preview is checked right after the export attempt, by then already refused with
            // an error, so a failed export leaves the preview open.
            previewOpen = preview->isVisible();
        },
        [&](QWidget* modal) {
            if (modal->objectName() == QLatin1String("erroExportacao")) {
                message = static_cast<QMessageBox*>(modal)->text();
                modal->close();
            } else if (modal->objectName() == QLatin1String("exportacaoPdf")) {
                modal->findChild<QLineEdit*>(QStringLiteral("arquivo"))
                    ->setText(dir.filePath(QStringLiteral("falta/pasta/saida.pdf")));
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("exportar")), Qt::LeftButton);
            }
        });
    QVERIFY(!message.isEmpty());
    QVERIFY(previewOpen);
}

// Printing to a file goes through a temporary file: a FIFO or a folder is
// refused and stays as it was, an existing file is replaced only by a
// complete print.
void TstVisualizacao::printToFileKeepsWhatIsThere()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("canal"));
    // mkfifo returns 0 on success; the named pipe is a target that is neither a regular file nor a
    // folder.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Both the FIFO and the temporary folder itself are tried as output files.
    for (const QString& target : {fifo, dir.path()}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        QString error;
        QVERIFY(!printPages(pagesByHand(2), printer, 0, &error));
        // The error must name the target in double quotes.
        QVERIFY2(error.contains(QLatin1Char('"') + target + QLatin1Char('"')), qPrintable(error));
        // The printer's output name is left as it was given, not replaced by the temporary file's
        // name.
        QCOMPARE(printer.outputFileName(), target);
    }
    // The FIFO must still be there and still not be a regular file.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    // The folder holds only the FIFO, so neither failed print left a temporary file behind, hidden
    // ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("canal")});

    const QString file = dir.filePath(QStringLiteral("impressao.pdf"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file holds "antigo", which is not a PDF; after a complete print pdftotext must
        // find the three new pages.
        old.write("antigo");
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QString error;
    QVERIFY2(printPages(pagesByHand(3), printer, 0, &error), qPrintable(error));
    QCOMPARE(titlesInPdf(file), (QList<int>{1, 2, 3}));
    QCOMPARE(printer.outputFileName(), file);
    // Only the finished PDF is left in the folder, hidden files included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("impressao.pdf")});
}

// The export dialogs offer the documents folder the desktop names, when it
// exists; on a fresh machine without one, ~/Pravolin/Exportados, made for
// the purpose, so that the first quick PDF export is written.
void TstVisualizacao::exportOffersAFolderThatExists_data()
{
    // An empty value means no documents folder is declared, the case of a fresh machine.
    QTest::addColumn<QString>("documents");  // the desktop's documents folder under HOME; empty: none
    QTest::addColumn<QString>("offered");    // the folder offered, under HOME
    QTest::newRow("máquina nova") << QString() << QStringLiteral("Pravolin/Exportados");
    QTest::newRow("pasta de documentos do desktop") << QStringLiteral("Meus Documentos") << QStringLiteral("Meus Documentos");
}

void TstVisualizacao::exportOffersAFolderThatExists()
{
    QFETCH(QString, documents);
    QFETCH(QString, offered);
    QTemporaryDir home;
    // HOME and XDG_CONFIG_HOME point into a temporary folder for this test; the scope guard puts
    // the saved values back even when a check fails and returns early.
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    // The config folder exists in both rows, so only the presence of user-dirs.dirs tells the rows
    // apart.
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
    if (!documents.isEmpty()) {
        QVERIFY(QDir(home.path()).mkpath(documents));
        QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The line uses the desktop's user-dirs format, XDG_DOCUMENTS_DIR="$HOME/<folder>", naming
        // the folder made just above.
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/%1\"\n").arg(documents).toUtf8());
    }
    PreparedReport report = pagesByHand(1);
    QString proposed;
    QStringList seen;
    // Its own script instead of withPreview, because every modal window's name is recorded and
    // must be exactly the preview followed by the export dialog.
    testenv::ModalScript script([&](QWidget* modal) {
        seen << modal->objectName();
        if (modal->objectName() == QLatin1String("preview")) {
            // The quick PDF button opens the export dialog at once; once it is done, the preview
            // is closed.
            QTest::mouseClick(button(modal, QStringLiteral("exportarPdf")), Qt::LeftButton);
            modal->close();
        } else if (modal->objectName() == QLatin1String("exportacaoPdf")) {
            proposed = modal->findChild<QLineEdit*>(QStringLiteral("arquivo"))->text();
            // The proposed path is kept and used as it is, so the export must be able to write
            // there.
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("exportar")), Qt::LeftButton);
        } else {
            // Any other window, such as an error message, is closed here but stays in `seen`,
            // which makes the comparison below fail.
            modal->close();
        }
    });
    showPreview(&report, QStringLiteral("Recibo"), nullptr);
    QCOMPARE(seen, (QStringList{QStringLiteral("preview"), QStringLiteral("exportacaoPdf")}));
    // The proposed file is named after the report's title, "Recibo", inside the folder offered.
    QCOMPARE(proposed, home.filePath(offered + QStringLiteral("/Recibo.pdf")));
    // The file was really written: its single page carries title 1.
    QCOMPARE(titlesInPdf(proposed), QList<int>{1});
}

void TstVisualizacao::copyPageText()
{
    PreparedReport report = pagesByHand(4);
    // Clearing the clipboard first means text left there earlier cannot match.
    QApplication::clipboard()->clear();
    withPreview(report, [&](QDialog* preview) {
        // The last of four pages is pages[3] in the comparison below.
        QTest::mouseClick(button(preview, QStringLiteral("ultima")), Qt::LeftButton);
        if (QAction* a = menuAction(preview, QStringLiteral("ferramentas"), QStringLiteral("Copiar texto da página")))
            a->trigger();
    });
    // The clipboard must hold the page's texts in item order, one per line.
    QCOMPARE(QApplication::clipboard()->text(), report.pages[3].texts().join(u'\n'));
}

PRAVOLIN_GUI_TEST_MAIN(TstVisualizacao)
#include "tst_visualizacao.moc"
