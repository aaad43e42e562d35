// The preview window as the user drives it: opened from showPreview, answered
// from the event loop while it is modal.
#include "support/guitest.h"

#include "reporting/preview.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

using namespace reporting;

namespace {

// A report of `count` A4 pages, each with a title "Página n" and one line of its own.
PreparedReport pagesByHand(int count)
{
    PreparedReport report;
    for (int i = 0; i < count; ++i) {
        PreparedPage page;
        DrawItem title;
        title.kind = DrawItem::Kind::Text;
        title.font.setFamily(QStringLiteral("DejaVu Sans"));
        title.font.setPixelSize(20);
        title.color = Qt::black;
        title.origin = QPointF(60, 100);
        title.rect = QRectF(56, 76, 400, 32);
        title.text = QStringLiteral("Página %1").arg(i + 1);
        page.items << title;
        DrawItem line = title;
        line.font.setPixelSize(14);
        line.origin = QPointF(60, 300);
        line.rect = QRectF(56, 280, 500, 26);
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
    testenv::ModalScript script([&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("preview")) {
            body(static_cast<QDialog*>(modal));
            modal->close();
        } else if (others) {
            others(modal);
        }
    });
    showPreview(&report, QStringLiteral("Recibos"), nullptr);
    QVERIFY(script.seen().contains(QStringLiteral("preview")));
}

int shownPage(QDialog* preview) { return preview->findChild<QSpinBox*>(QStringLiteral("pagina"))->value(); }

}  // namespace

class TstVisualizacao : public QObject {
    Q_OBJECT
private slots:
    void opensModalMaximizedAt100();
    void navigation_data();
    void navigation();
};

void TstVisualizacao::opensModalMaximizedAt100()
{
    PreparedReport report = pagesByHand(3);
    bool modal = false, maximized = false;
    QString zoom, pages, title;
    withPreview(report, [&](QDialog* preview) {
        modal = preview->isModal();
        maximized = preview->isMaximized();
        title = preview->windowTitle();
        zoom = preview->findChild<QLabel*>(QStringLiteral("zoom"))->text();
        pages = preview->findChild<QSpinBox*>(QStringLiteral("pagina"))->text();
    });
    QVERIFY(modal);
    QVERIFY(maximized);
    QVERIFY(title.startsWith(QStringLiteral("Visualização de impressão")));
    QCOMPARE(zoom, QStringLiteral("100 %"));
    QCOMPARE(pages, QStringLiteral("1 de 3"));
}

void TstVisualizacao::navigation_data()
{
    QTest::addColumn<QStringList>("steps");  // button names, "key:<name>" or "type:<number>"
    QTest::addColumn<int>("page");
    QTest::newRow("próxima") << QStringList{"proxima"} << 2;
    QTest::newRow("última") << QStringList{"ultima"} << 5;
    QTest::newRow("última e anterior") << QStringList{"ultima", "anterior"} << 4;
    QTest::newRow("primeira") << QStringList{"ultima", "primeira"} << 1;
    QTest::newRow("anterior na primeira") << QStringList{"anterior"} << 1;
    QTest::newRow("próxima na última") << QStringList{"ultima", "proxima"} << 5;
    QTest::newRow("número digitado") << QStringList{"type:4"} << 4;
    QTest::newRow("número além do fim recusado") << QStringList{"type:9"} << 1;
    QTest::newRow("PgDn duas vezes") << QStringList{"key:pgdn", "key:pgdn"} << 3;
    QTest::newRow("PgUp") << QStringList{"key:end", "key:pgup"} << 4;
    QTest::newRow("End") << QStringList{"key:end"} << 5;
    QTest::newRow("Home") << QStringList{"key:end", "key:home"} << 1;
}

void TstVisualizacao::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    PreparedReport report = pagesByHand(5);
    int shown = 0, scrolledTo = -1, expectedTop = -2;
    withPreview(report, [&](QDialog* preview) {
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("key:"))) {
                static const QHash<QString, Qt::Key> keys{{"pgdn", Qt::Key_PageDown}, {"pgup", Qt::Key_PageUp},
                                                          {"home", Qt::Key_Home}, {"end", Qt::Key_End}};
                testenv::pressKey(keys.value(step.mid(4)));
            } else if (step.startsWith(QLatin1String("type:"))) {
                auto* box = preview->findChild<QSpinBox*>(QStringLiteral("pagina"));
                box->setFocus();
                box->selectAll();
                testenv::typeText(step.mid(5));
                testenv::pressKey(Qt::Key_Return);
            } else {
                auto* button = preview->findChild<QToolButton*>(step);
                QVERIFY2(button, qPrintable(step));
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        shown = shownPage(preview);
        auto* scroll = preview->findChild<QScrollArea*>(QStringLiteral("rolagem"));
        scrolledTo = scroll->verticalScrollBar()->value();
        // Pages of one size stand one page height plus a gap apart; the page
        // shown starts at the top of the view unless the view is at its end.
        expectedTop = qMin(scroll->verticalScrollBar()->maximum(),
                           (page - 1) * (scroll->widget()->minimumHeight() - 16) / 5);
    });
    QCOMPARE(shown, page);
    QCOMPARE(scrolledTo, expectedTop);
}

PRAVOLIN_GUI_TEST_MAIN(TstVisualizacao)
#include "tst_visualizacao.moc"
