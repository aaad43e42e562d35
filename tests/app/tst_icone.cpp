// The program's icon: the application object carries it at every size drawn
// for it, the small ones as drawn on their own pixel grid (not the large
// picture scaled down), and every window of the program shows it.
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"

#include <QIcon>
#include <QImage>
#include <QWindow>

class TestIcone : public QObject {
    Q_OBJECT

private slots:
    void theApplicationHasEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 128, 256}) QTest::addRow("%d px", size) << size;
    }

    void theApplicationHasEverySize() {
        QFETCH(int, size);
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QStringLiteral("sizes: %1").arg(
                                                                        QDebug::toString(icon.availableSizes()))));
        // The picture at that size is the one drawn for it, pixel for pixel.
        const QImage drawn(QStringLiteral(PRAVOLIN_DESKTOP "/icon-%1.png").arg(size));
        QCOMPARE(drawn.size(), QSize(size, size));
        const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.size(), QSize(size, size));
        QVERIFY(shown == drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // The login window and the main window as they are shown, and every other
    // window and dialog the program creates, hidden or not.
    void everyWindowShowsIt() {
        testenv::Sandbox sandbox;
        sandbox.createDatabase();
        testenv::EndRecorder ends;
        testenv::Program program;
        for (QWidget* shown : {static_cast<QWidget*>(FRusuario), static_cast<QWidget*>(FRprincipal)}) {
            QVERIFY(testenv::showActive(shown));
            QVERIFY2(shown->windowHandle(), qPrintable(shown->objectName()));
            // What the window system is given for the title bar.
            const QIcon icon = shown->windowHandle()->icon();
            QVERIFY2(!icon.isNull(), qPrintable(shown->objectName()));
            QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
            shown->hide();
        }
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName().isEmpty()) continue;  // Qt's own helpers (tooltips, menus)
            ++windows;
            QVERIFY2(!w->windowIcon().isNull(), qPrintable(w->objectName()));
        }
        QVERIFY2(windows > 20, qPrintable(QString::number(windows)));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestIcone)
#include "tst_icone.moc"
