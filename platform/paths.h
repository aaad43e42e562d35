#pragma once
#include <QString>

namespace platform {

// The program's own folder, ~/Pravolin (the database, backups, the manual).
QString pravolinFolder();
// Where settings files named without a folder are looked up:
// $XDG_CONFIG_HOME/pravolin, else ~/.config/pravolin.
QString systemFolder();
// The default database, ~/Pravolin/CONTROLE.FDB.
QString defaultDatabasePath();

}  // namespace platform
