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
// An information dialog: an information icon, the text, "OK".
void showInformation(const QString& text);
// A warning: a warning icon, the text, "OK".
void showWarning(const QString& text);
// A confirmation dialog with "Sim" and "Não"; true only for "Sim".
bool askYesNo(const QString& text);
// The same question with buttons that say what each answer does; true only
// for `yes`. "Não"'s place, the default and Esc, is `no`'s.
bool ask(const QString& text, const QString& yes, const QString& no);
void beep();

}  // namespace platform
