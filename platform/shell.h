#pragma once
#include <QString>

namespace platform {

// Asks the desktop to open a folder in the file manager, or a file in the
// program it keeps for its kind (a web page in the browser): xdg-open. The
// result is not checked; nothing is shown when it fails.
void openInDesktop(const QString& path);

// A recipient the mail program may be given: a plain address ("nome@dominio.com.br"),
// nothing that could be read as an option or holds blanks.
bool isPlainEmailAddress(const QString& address);

// Opens the user's mail program on a new message with the file attached, the
// subject, and the recipient when it is a plain address (xdg-email). False,
// with *error saying why in Portuguese, when no mail program could be started.
bool composeEmail(const QString& attachment, const QString& subject, const QString& recipient, QString* error = nullptr);

}  // namespace platform
