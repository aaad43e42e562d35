/*
 * Implements the text box: after each user edit the text is turned to the chosen case, and the
 * exit and key-up callbacks run through runStep so their errors reach the error box. The two free
 * functions sort focus changes and keys.
 */
#include "widgets/textbox.h"

#include "widgets/step.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace widgets {

bool isExit(const QWidget* box, Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && box->isEnabled();
}

bool typesText(const QKeyEvent* key) {
    // Ctrl, Alt or Meta makes the key a command; Shift alone still types.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TextBox::applyCharCase);
}

void TextBox::applyCharCase() {
    if (charCase_ == CharCase::Normal) return;
    const QString converted = charCase_ == CharCase::Upper ? text().toUpper() : text().toLower();
    // Stops when nothing changed. setText moves the cursor to the end, so the old position is put
    // back. setText does not emit textEdited, so this does not re-enter.
    if (converted == text()) return;
    const int pos = cursorPosition();
    setText(converted);
    setCursorPosition(pos);
}

void TextBox::setBorderless(bool on) { setFrame(!on); }

void TextBox::setPasswordChar(QChar c) {
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(c.unicode()));
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    // The base handler runs first, so the focus has already left when onExit runs.
    QLineEdit::focusOutEvent(event);
    if (onExit && isExit(this, event->reason())) runStep(onExit);
}

void TextBox::keyPressEvent(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

void TextBox::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // The event pointer is only used during the synchronous call, while Qt still owns the event.
    if (onKeyUp) runStep([this, event] { onKeyUp(event); });
}

}  // namespace widgets
