// Every caption of every window shows whole: each window the program creates
// at start is shown as it is at work, and each of its labels and buttons,
// hidden panels included, must hold its caption (without trailing blanks)
// in the font it is drawn with, inside its own contents and inside the
// panels around it. The windows are found as the program made them, not
// from a list, so a window added or rebuilt is checked too.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "widgets/buttons.h"
#include "widgets/form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QtTest>

#include <memory>

namespace {

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

// The path of a control inside its window, for the messages.
QString pathOf(const QWidget* w) {
    QStringList names;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        names.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return w->window()->objectName() + QLatin1Char('/') + names.join(QLatin1Char('/'));
}

// What is wrong with how a control shows its caption, or nothing: the
// caption drawn in `font`, aligned in `room` (the control's contents), must
// fit that room and lie inside every panel around the control.
QStringList problems(const QWidget* control, const QString& caption, const QFont& font, const QRect& room,
                     Qt::Alignment alignment) {
    QStringList out;
    const QFontMetricsF fm(font);
    double width = 0;
    const QStringList lines = caption.split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(withoutTrailingBlanks(line)));
    if (width > room.width() + 0.01)
        out << QStringLiteral("%1: \"%2\" is %3 px wide in %4 %5 px, its room %6 px")
                   .arg(pathOf(control), caption)
                   .arg(width, 0, 'f', 1)
                   .arg(font.family())
                   .arg(QFontInfo(font).pixelSize())
                   .arg(room.width());
    const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(int(std::ceil(width)), room.height()), room);
    for (const QWidget* p = control; p->parentWidget() && !p->parentWidget()->isWindow(); p = p->parentWidget()) {
        const QWidget* panel = p->parentWidget();
        const QRect inPanel(control->mapTo(panel, drawn.topLeft()), drawn.size());
        if (inPanel.left() < 0 || inPanel.right() > panel->width() - 1)
            out << QStringLiteral("%1: \"%2\" reaches outside %3 (from %4 to %5 of %6 px)")
                       .arg(pathOf(control), caption, pathOf(panel))
                       .arg(inPanel.left())
                       .arg(inPanel.right())
                       .arg(panel->width());
    }
    return out;
}

// The controls of the window itself: a dialog it owns (a file dialog not
// shown yet, unlaid) is a window of its own.
template <typename Control>
QList<const Control*> controlsOf(const QWidget* window) {
    QList<const Control*> out;
    for (const Control* c : window->findChildren<Control*>())
        if (c->window() == window) out << c;
    return out;
}

QStringList problemsOf(const QWidget* window) {
    QStringList out;
    for (const QLabel* label : controlsOf<QLabel>(window)) {
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull()) continue;
        const int m = label->margin();
        out << problems(label, label->text(), label->font(), label->contentsRect().adjusted(m, m, -m, -m),
                        label->alignment());
    }
    for (const widgets::ClickableArea* button : controlsOf<widgets::ClickableArea>(window))
        if (!button->caption().isEmpty())
            out << problems(button, button->caption(), button->captionFont(), button->contentsRect(), Qt::AlignCenter);
    // Standard buttons hold their caption when they are as wide as the style asks.
    for (const QAbstractButton* button : controlsOf<QAbstractButton>(window))
        if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
            out << QStringLiteral("%1: \"%2\" needs %3 px, the button has %4")
                       .arg(pathOf(button), button->text())
                       .arg(button->sizeHint().width())
                       .arg(button->width());
    return out;
}

}  // namespace

class TestLegendas : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;

    static QList<widgets::Form*> windows() {
        QList<widgets::Form*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<widgets::Form*>(w)) out << form;
        return out;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        ends = std::make_unique<testenv::EndRecorder>();
        program = std::make_unique<testenv::Program>();
        QVERIFY(windows().size() >= 20);
    }

    void cleanupTestCase() {
        program.reset();
        ends.reset();
    }

    void legendasInteiras_data() {
        QTest::addColumn<QString>("janela");
        for (widgets::Form* w : windows()) QTest::newRow(qPrintable(w->objectName())) << w->objectName();
    }

    void legendasInteiras() {
        QFETCH(QString, janela);
        widgets::Form* window = nullptr;
        for (widgets::Form* w : windows())
            if (w->objectName() == janela) window = w;
        QVERIFY(window);
        // Shown as at work (its show step lays some controls out), answering
        // whatever it opens on its own.
        testenv::ErrorBoxCatcher errors;
        testenv::ModalScript others([](QWidget* modal) { modal->close(); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList found = problemsOf(window);
        // The main window's captions after each menu button, which changes their fonts.
        if (window == FRprincipal)
            for (auto* menu : {FRprincipal->MenuCadastro, FRprincipal->MenuConfiguracoes, FRprincipal->MenuRelatorios,
                               FRprincipal->MenuLivrocaixa}) {
                QTest::mouseClick(menu, Qt::LeftButton);
                found << problemsOf(window);
            }
        window->hide();
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestLegendas)
#include "tst_legendas.moc"
