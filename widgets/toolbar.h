#pragma once
// The toolbar of the editing windows (receipt editor, client and issuer
// registers) and their two modes. Browse and edit mode are kept in no
// variable: they are what the buttons and boxes show, and a window's
// `restaura` inverts them.
#include "widgets/buttons.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QSize>

class QShortcut;
class QWidget;

namespace widgets {

class PictureButton;

// A key of the window that holds `owner`, heard wherever the focus is in it.
QShortcut* windowKey(QWidget* owner, const QKeySequence& key);

// Inverts the visibility of each widget.
void flipVisible(const QList<QWidget*>& widgets);
// Inverts the enabled state of each widget.
void flipEnabled(const QList<QWidget*>& widgets);

// Picture buttons standing right-aligned in a window's bottom bar, in the
// order they were added; a hidden button leaves no gap, the visible ones
// close up towards the right edge.
class Toolbar {
public:
    Toolbar(QWidget* bar, QSize buttonSize, int step, int rightMargin, int top);

    // A button with its hint; with a key, the key clicks it anywhere in the
    // window while it is shown, and the hint names the key after the text.
    PictureButton* add(const char* name, const QString& picture, const QString& hint, const QKeySequence& key = {});
    QList<QWidget*> buttons() const { return buttons_; }
    // The key's shortcut of a button added with a key, else null.
    QShortcut* shortcut(const QWidget* button) const { return shortcuts_.value(button); }
    // Shows these buttons and hides the others.
    void showOnly(const QList<QWidget*>& shown);
    // Inverts the visibility of every button.
    void flip();
    // Places the visible buttons.
    void arrange();

private:
    QWidget* bar_;
    QSize buttonSize_;
    int step_;
    int rightMargin_;
    int top_;
    QList<QWidget*> buttons_;
    QHash<const QWidget*, QShortcut*> shortcuts_;
};

}  // namespace widgets
