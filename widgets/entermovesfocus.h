#pragma once
class QWidget;

namespace widgets {

// In the given window the Enter key moves the focus to the next control in
// tab order that takes the focus (after the last, the first again), as Tab
// does, and goes no further. Used by every data-entry window.
void enableEnterMovesFocus(QWidget* window);
// The next control after from in the window's tab order that takes the focus.
QWidget* nextInTabOrder(QWidget* window, QWidget* from);
// Puts the focus in a box as Enter and Tab do: its text selected, so that
// what the user types replaces it.
void focusBox(QWidget* box);

}  // namespace widgets
