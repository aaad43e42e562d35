#pragma once
// A database file that is not there, and what the program left beside it:
// the database as it was before a restore, a restore cut short before its
// last step, backups. A start that finds no database says which file holds
// the data and how to put it back, and never offers to create an empty
// database in its place: the program's first start, pravolin-cli's commands
// and the error of an attach all say it through here.
#include <QString>

namespace db {

// For the database file `caminho` that is not there: a Portuguese message
// naming the program's database files and backups in its folder and in that
// folder's BACKUP (the safety copies "NOME-antes-da-restauracao-AAAAMMDD-
// HHMMSS.FDB", the files "NOME.restauracao-XXXXXXXX.FDB" a restore left,
// other databases, backups), which of them holds the newest data, and how to
// put it back. Empty when there are none.
QString bancoAusente(const QString& caminho);

}  // namespace db
