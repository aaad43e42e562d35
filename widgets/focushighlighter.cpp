/*
 * Marks the focused line edit, combo box or spin box of a registered window with a background
 * colour and a ring around it. One application-wide filter, created on first use, watches every
 * FocusIn and FocusOut. highlightFocus registers a window with its colour, and the window's
 * destruction drops both the colour and the window's ring. Each window has one ring, which moves
 * to the box that gains focus and hides when focus leaves. The box's palette changes on focus in
 * and is restored from a property saved the first time.
 */
#include "widgets/focushighlighter.h"

#include "widgets/colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace widgets {
namespace {

// A ring two pixels wide around the focused box, a pixel clear of it; clicks
// pass through it.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("anelDoFoco"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    void around(QWidget* box) {
        // The ring is a sibling of the box, so the box's geometry in parent coordinates places it
        // directly. It is reparented when focus reaches a box under another parent.
        if (parentWidget() != box->parentWidget()) setParent(box->parentWidget());
        // The ring reaches three pixels out on each side. The two-pixel pen, drawn one pixel in,
        // covers the outer two of them and leaves one pixel clear around the box.
        setGeometry(box->geometry().adjusted(-3, -3, 3, 3));
        show();
        // raise keeps the ring above the box and its siblings, so they do not cover it.
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(kFocusRing, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

class Highlighter : public QObject {
public:
    QHash<QWidget*, QColor> windows;
    QHash<QWidget*, QPointer<FocusRing>> rings;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))) return false;
        // The focus event of an editable combo box arrives on its inner line edit, but the palette
        // and the ring go on the combo box itself.
        if (qobject_cast<QComboBox*>(w->parentWidget())) w = w->parentWidget();
        auto it = windows.find(w->window());
        if (it == windows.end()) return false;
        const bool in = event->type() == QEvent::FocusIn;
        // The colours of an enabled box only: a disabled one keeps the disabled look.
        QPalette p = w->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (in) {
                // The base colour is saved only the first time the box gains focus, so a later
                // focus in cannot save the highlight colour as the original.
                if (!w->property("pravolinBase").isValid()) w->setProperty("pravolinBase", p.color(QPalette::Active, QPalette::Base));
                p.setColor(group, QPalette::Base, *it);
                p.setColor(group, QPalette::Button, *it);
            } else if (w->property("pravolinBase").isValid()) {
                p.setColor(group, QPalette::Base, w->property("pravolinBase").value<QColor>());
                // Button comes back from the application palette, since only Base was saved.
                p.setColor(group, QPalette::Button, QApplication::palette().color(group, QPalette::Button));
            }
        }
        w->setPalette(p);
        // One ring per window, created under the parent of the first box focused there.
        QPointer<FocusRing>& ring = rings[w->window()];
        if (!ring) ring = new FocusRing(w->parentWidget());
        if (in) ring->around(w);
        else ring->hide();
        // Returning false lets the focus event reach the box as usual.
        return false;
    }
};

Highlighter* highlighter() {
    static QPointer<Highlighter> h;
    if (!h) {
        h = new Highlighter;
        h->setParent(qApp);
        qApp->installEventFilter(h);
    }
    return h;
}

}  // namespace

void applyDisabledBoxLook() {
    QPalette p = QApplication::palette();
    // Only the Disabled group changes, so enabled boxes keep the normal palette.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button}) p.setColor(QPalette::Disabled, role, kDisabledBox);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, kDisabledBoxText);
    QApplication::setPalette(p);
}

void highlightFocus(QWidget* window, const QColor& color) {
    Highlighter* h = highlighter();
    h->windows.insert(window, color);
    QObject::connect(window, &QObject::destroyed, h, [h, window] {
        h->windows.remove(window);
        h->rings.remove(window);
    });
}

}  // namespace widgets
