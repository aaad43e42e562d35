#pragma once
// The mark a run of the program keeps while it has its database open: one
// file per process in ~/Pravolin, locked while the process lives, removed on
// every orderly end (the login window's "X", the end after a backup or a
// restore, the main window's "Fechar", another copy ending this one). A mark
// that is there with no process holding it was left by a run that ended
// abnormally with the database open (the program or the engine crashed, the
// process was killed, the power went), and the next start has the database
// checked (app/aposqueda.h).
//
// ~/Pravolin rather than $XDG_RUNTIME_DIR: the runtime folder is emptied at
// logout and at every boot, which would forget the very end most likely to
// damage a database, the power cut. The mark lives with the user's other
// state of the program (the database, its backups, the manual); a lock, not
// a process number, tells a live run from an ended one, so a number used
// again by another process after a reboot misleads nothing.
#include <QString>
#include <QStringList>

namespace platform {

// Writes this process's mark for the database `banco` (as Firebird names
// it), through a temporary name, locked before it takes its name; once per
// process, later calls do nothing. False when it could not be written.
bool marcarBancoAberto(const QString& banco);
// Removes this process's mark, if it wrote one. Only unlinks a name prepared
// beforehand and closes a file: safe in a signal handler and before _exit.
void desmarcarBancoAberto();
// The marks of runs that ended abnormally with `banco` open, oldest first.
// Marks held by live processes (this one included) and marks of other
// databases are left out, and left alone.
QStringList marcasDeQuedas(const QString& banco);
// Removes marks marcasDeQuedas answered, once the check they asked for is
// done; a mark some process holds again, or a file that is not a mark, stays.
void apagarMarcas(const QStringList& marcas);

}  // namespace platform
