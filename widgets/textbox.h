#pragma once
#include <QLineEdit>

class QKeyEvent;

#include <functional>

namespace widgets {

enum class CharCase { Normal, Upper, Lower };

// Whether the focus leaving a box counts as leaving it: moving to another
// control of the same window does; the window losing its activation does
// not, nor does the box being disabled under the focus (a window going back
// to browse mode), which is the window's doing, not the user's.
bool isExit(const QWidget* box, Qt::FocusReason reason);

// Whether a key typed text forward: a printable character without Ctrl, Alt
// or Meta. A completing box completes only after such a key; after a
// deletion, a cut, a selection or a move it leaves the text as the user made
// it, or a name that begins another could never be typed.
bool typesText(const QKeyEvent* key);

// A plain text box: converts typed letters to upper or lower case and runs
// its exit step when the focus moves to another control.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    void setCharCase(CharCase c) { charCase_ = c; }
    CharCase charCase() const { return charCase_; }
    void setBorderless(bool on);
    // Each character shown as this one (a password box).
    void setPasswordChar(QChar c);
    std::function<void()> onExit;
    // Every key released in the box, whatever the key.
    std::function<void(QKeyEvent*)> onKeyUp;

protected:
    // Turns the text to the box's case, keeping the cursor where it was.
    void applyCharCase();
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CharCase charCase_ = CharCase::Normal;
};

}  // namespace widgets
