#pragma once
// The automatic backup as the program makes it: when the main window closes,
// with a small progress window and no question; and the reminder after the
// login when the newest verified backup is too old (or there is none), with
// the offer to make one at once.
#include <QDateTime>

class QWidget;

namespace app {

// At the close of the main window, before the program ends: the automatic
// backup when one is due. A failure is shown, with what to do; the program
// ends all the same. Answers whether a backup was made.
bool backupAoFechar(QWidget* dono, const QDateTime& agora);

// After the login: the reminder, when LembreteDias is not 0 and the newest
// verified backup is older than that or none exists; "Sim" makes one now
// (the program goes on). Answers whether the reminder was shown.
bool lembrarBackup(QWidget* dono, const QDateTime& agora);

}  // namespace app
