#pragma once
#include <QString>

namespace platform {

// Reads one key of an INI file the way the profile functions do: a name
// without a folder is looked up in the system folder; section and key names
// ignore letter case; the first occurrence wins; surrounding blanks and one
// pair of quotes are removed; a missing file, section or key gives def.
QString readProfileString(const QString& fileName, const QString& section, const QString& key,
                          const QString& def = QString());
// The path a file name given without a folder stands for.
QString profilePath(const QString& fileName);

}  // namespace platform
