/*
 * Makes Enter act as Tab in registered windows through one application-wide event filter, created
 * on first use. enableEnterMovesFocus adds a window to the filter's set and removes it when the
 * window is destroyed. The filter moves the focus with nextInTabOrder, which walks Qt's focus
 * chain and skips controls that cannot take Tab focus.
 */
#include "widgets/entermovesfocus.h"

#include "widgets/dblookupcombo.h"
#include "widgets/step.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace widgets {
namespace {

class EnterFilter : public QObject {
public:
    QSet<QWidget*> windows;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Only the focused widget reacts, so a key the application filter also sees on a parent is
        // handled once.
        if (!w || w != QApplication::focusWidget()) return false;
        QWidget* window = w->window();
        if (!windows.contains(window)) return false;
        // A lookup list sees its key pressed before Enter moves on.
        if (auto* list = qobject_cast<DBLookupCombo*>(w); list && list->onKeyDown) runStep([list, key] { list->onKeyDown(key); });
        if (QWidget* next = nextInTabOrder(window, w)) next->setFocus(Qt::TabFocusReason);
        // Returning true swallows Enter, so neither the focused control nor the window receives
        // it.
        return true;
    }
};

EnterFilter* filter() {
    // The QPointer goes null if the filter is destroyed with the application object, so the next
    // call creates it again.
    static QPointer<EnterFilter> f;
    if (!f) {
        f = new EnterFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
    }
    return f;
}

bool takesTabFocus(QWidget* w, QWidget* window) {
    // A widget with a focus proxy is skipped, since the focus would go to its proxy instead.
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() &&
           !w->focusProxy();
}

}  // namespace

void enableEnterMovesFocus(QWidget* window) {
    EnterFilter* f = filter();
    f->windows.insert(window);
    QObject::connect(window, &QObject::destroyed, f, [f, window] { f->windows.remove(window); });
}

QWidget* nextInTabOrder(QWidget* window, QWidget* from) {
    QWidget* w = from;
    // The guard bounds the walk in case the chain never leads back to from. Reaching from again
    // means no other control takes the focus.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == from) return nullptr;
        if (takesTabFocus(w, window)) return w;
    }
    return nullptr;
}

void focusBox(QWidget* box) { box->setFocus(Qt::TabFocusReason); }

}  // namespace widgets
