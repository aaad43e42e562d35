#pragma once
#include <QString>

class QWidget;

namespace platform {

// The application's title in its message boxes.
inline const char* kApplicationTitle = "Pravolin";

// The application's default error box: the error's own text, an error icon, "OK".
void showErrorBox(const QString& text);
// The system's plain message box with "OK".
void showMessage(const QString& text);
void beep();

}  // namespace platform
