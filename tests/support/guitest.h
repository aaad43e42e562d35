#pragma once
// What the GUI tests share: a main that builds the application object as the
// program does, a scripted answerer for modal windows, a recorder for the two
// ways the program ends, and typing that also handles accented letters.
#include "app/startup.h"
#include "dialogs/mensagens.h"
#include "widgets/buttons.h"
#include "platform/encerrar.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <functional>

// The test program's main: the program's own application object (errors of a
// step go to the default error box) with its fonts, locale and translations.
#define PRAVOLIN_GUI_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return testenv::runTestProgram<app::Application, TestClass>(argc, argv,                         \
                                                                     [] { app::prepareApplication(); }); \
    }

namespace testenv {

// The texts of the labels of a window (by object name) as they were painted,
// in order, a text repeated at once counted once; only the labels of that
// object name when one is given.
class PaintedLabels : public QObject {
public:
    explicit PaintedLabels(QString window, QString label = {}) : window_(std::move(window)), label_(std::move(label)) {
        qApp->installEventFilter(this);
    }
    ~PaintedLabels() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !o->parent() || o->parent()->objectName() != window_) return false;
        if (!label_.isEmpty() && o->objectName() != label_) return false;
        if (auto* l = qobject_cast<QLabel*>(o); l && !l->text().isEmpty() && texts.value(texts.size() - 1) != l->text())
            texts << l->text();
        return false;
    }

private:
    QString window_, label_;
};

// Answers every modal window that opens while it lives, once per showing,
// from the event loop (the answer runs after the window's own show steps).
// The application's error boxes are left to ErrorBoxCatcher.
class ModalScript {
public:
    using Answer = std::function<void(QWidget* modal)>;

    explicit ModalScript(Answer answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ~ModalScript() { timer_.stop(); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Object names of the modal windows answered, in the order they showed.
    QStringList seen() const { return seen_; }

private:
    void poll() {
        answered_.removeIf([](const Showing& s) { return s.window.isNull() || !s.window->isVisible(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->objectName() == QLatin1String("errorBox")) return;
        for (const Showing& s : answered_) {
            if (s.window != modal) continue;
            // Answered and still waiting: the answer did not close it. Close
            // it so that the test goes on to report it instead of hanging.
            if (s.since.elapsed() > kPatienceMs) {
                seen_ << modal->objectName() + QStringLiteral(" (left open)");
                modal->close();
            }
            return;
        }
        answered_.append({QPointer<QWidget>(modal), {}});
        answered_.last().since.start();
        seen_ << modal->objectName();
        // The answer may itself open a modal window; it runs outside this
        // timer so that the script keeps answering meanwhile.
        QPointer<QWidget> target(modal);
        // The timer is the context, so an answer still queued when the script
        // ends is dropped instead of running on a script that no longer exists.
        QTimer::singleShot(0, &timer_, [this, target] {
            if (target) answer_(target);
        });
    }

    static constexpr qint64 kPatienceMs = 10000;
    Answer answer_;
    QTimer timer_;
    struct Showing {
        QPointer<QWidget> window;
        QElapsedTimer since;
    };
    QList<Showing> answered_;
    QStringList seen_;
};

// Replaces the two ways the program ends with counters while it lives, so
// that closing the main window or the login window leaves the test running.
class EndRecorder {
public:
    EndRecorder() : saved_(platform::endHooks()) {
        platform::endHooks().encerrarProcessos = [this] { ++encerrar; };
        platform::endHooks().terminarAplicacao = [this] { ++terminar; };
    }
    ~EndRecorder() { platform::endHooks() = saved_; }
    EndRecorder(const EndRecorder&) = delete;
    EndRecorder& operator=(const EndRecorder&) = delete;

    int encerrar = 0;  // closing the main window: every copy of the program ends
    int terminar = 0;  // closing the login window: the application ends

private:
    platform::EndHooks saved_;
};

// Shows a window again and makes it the active one, as a window manager
// would (Qt's offscreen platform keeps a hidden window as its focus window,
// so showing it again would not activate it).
inline bool showActive(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window) && QApplication::activeWindow() == window;
}

// Types text into the focused widget as key events, one character each
// (QTest::keyClicks refuses letters outside ASCII).
inline void typeText(const QString& text) {
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "no widget has the keyboard focus");
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// A key pressed and released on whatever has the focus, as the user does.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the keyboard focus");
    QTest::keyClick(target, key, modifiers);
}

// Clicks a button the user can see (a hidden one fails the test).
inline void clickShown(widgets::ClickableArea* button) {
    QVERIFY2(button->isVisible(), qPrintable(button->objectName() + QStringLiteral(" is hidden")));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Opens a drop-down list with a click and clicks one of its lines, as the
// user does with the mouse.
inline void chooseWithMouse(QComboBox* list, const QString& line) {
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    QTRY_VERIFY2(view->isVisible(), "the list did not open");
    const QModelIndex item = view->model()->index(list->findText(line), 0);
    QVERIFY2(item.isValid(), qPrintable(line + QStringLiteral(" is not in the list")));
    // The open list ignores a release that comes sooner than a double click would.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint at = view->visualRect(item).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY2(!view->isVisible(), "the list did not close");
}

// Clicks the button of that caption of a message box (a warning, a
// question) and answers the box's text; closes any other window and answers
// its object name.
inline QString clickMessageButton(QWidget* modal, const char* caption) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        modal->close();
        return modal->objectName();
    }
    const QString text = box->text();
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(caption)) {
            b->click();
            return text;
        }
    box->close();
    return text + QStringLiteral(" (no button ") + QString::fromUtf8(caption) + QLatin1Char(')');
}

// Answers a notice with "OK" and a delete question with "Sim"; closes any other window.
inline void answerYes(QWidget* modal) {
    if (auto* m = qobject_cast<TMensagem*>(modal)) QTest::mouseClick(m->FlatButton1, Qt::LeftButton);
    else modal->close();
}

}  // namespace testenv
