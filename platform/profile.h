#pragma once
#include <QString>

namespace platform {

// Reads one key of an INI file the way the profile functions do: a name
// without a folder is looked up in the system folder; section and key names
// ignore letter case; the first occurrence wins; surrounding blanks and one
// pair of quotes are removed; a missing file, section or key gives def.
QString readProfileString(const QString& fileName, const QString& section, const QString& key,
                          const QString& def = QString());
// Sets one key of an INI file, keeping every other line as it was: the
// first occurrence of the key in the section takes the new value, else the
// key is added at the end of the section, else the section at the end of the
// file. Written through a temporary file (a new file is the user's alone).
// False, and `error` saying why, when the file could not be written.
bool writeProfileString(const QString& fileName, const QString& section, const QString& key, const QString& value,
                        QString* error = nullptr);
// The path a file name given without a folder stands for.
QString profilePath(const QString& fileName);

}  // namespace platform
