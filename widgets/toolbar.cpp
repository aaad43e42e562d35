/*
 * Lays out a row of picture buttons right-aligned in a bar. Each add or visibility change re-runs
 * arrange, which places the visible buttons from the right edge in reverse order of addition, so
 * the first one added stands leftmost. A button's key becomes a window-wide shortcut that clicks
 * it.
 */
#include "widgets/toolbar.h"

#include "widgets/buttons.h"

#include <QShortcut>

namespace widgets {

QShortcut* windowKey(QWidget* owner, const QKeySequence& key) {
    // The shortcut belongs to the top-level window, so the key works wherever the focus is in that
    // window.
    auto* shortcut = new QShortcut(key, owner->window());
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

void flipVisible(const QList<QWidget*>& widgets) {
    // isHidden is the widget's own flag, so a button flips even while its parent is hidden.
    for (QWidget* w : widgets) w->setVisible(w->isHidden());
}

void flipEnabled(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets) w->setEnabled(!w->isEnabled());
}

Toolbar::Toolbar(QWidget* bar, QSize buttonSize, int step, int rightMargin, int top)
    : bar_(bar), buttonSize_(buttonSize), step_(step), rightMargin_(rightMargin), top_(top) {}

PictureButton* Toolbar::add(const char* name, const QString& picture, const QString& hint, const QKeySequence& key) {
    auto* b = new PictureButton(picture, hint, bar_);
    b->setHint(hint, key);
    b->setObjectName(QLatin1String(name));
    buttons_ << b;
    if (!key.isEmpty()) {
        QShortcut* shortcut = windowKey(bar_, key);
        QObject::connect(shortcut, &QShortcut::activated, b, &PictureButton::click);
        shortcuts_.insert(b, shortcut);
    }
    arrange();
    return b;
}

void Toolbar::showOnly(const QList<QWidget*>& shown) {
    for (QWidget* b : buttons_) b->setVisible(shown.contains(b));
    arrange();
}

void Toolbar::flip() {
    flipVisible(buttons_);
    arrange();
}

// With a bar 500 wide, margin 10, size 40 and step 44, the last visible button spans x 450 to 490
// and the one before it x 406 to 446. Hidden buttons leave no gap.
void Toolbar::arrange() {
    int right = bar_->width() - rightMargin_;
    for (auto it = buttons_.crbegin(); it != buttons_.crend(); ++it) {
        if ((*it)->isHidden()) continue;
        (*it)->setGeometry(QRect(QPoint(right - buttonSize_.width(), top_), buttonSize_));
        right -= step_;
    }
}

}  // namespace widgets
