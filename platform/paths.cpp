/*
 * Builds the program's folders from the user's home, taken from HOME when it is set, else from
 * Qt's home path.
 */
#include "platform/paths.h"

#include <QDir>

namespace platform {

static QString home() {
    const QString h = qEnvironmentVariable("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

QString pravolinFolder() { return home() + QStringLiteral("/Pravolin"); }

QString systemFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as an empty one is.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = home() + QStringLiteral("/.config");
    return base + QStringLiteral("/pravolin");
}

QString defaultDatabasePath() { return pravolinFolder() + QStringLiteral("/CONTROLE.FDB"); }

}  // namespace platform
