#pragma once
// What the benchmarks share: a throw-away HOME, the peak memory, and a
// database made and filled by a child process, so that the figures are those
// of a program that opens a full database.
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace bench {

// Points HOME and XDG_CONFIG_HOME at `home`; call before the application object.
inline void useHome(const QTemporaryDir& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
}

// Peak resident memory of this process, in KB.
inline long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Creates the configured database and fills it in a child process.
inline bool makeDatabase(const std::function<void(db::Connection*)>& fill) {
    const pid_t child = fork();
    if (child == 0) {
        const data::Settings settings = data::readSettings();
        schema::createDatabase(data::attachParams(settings), settings.usuarioLogin, settings.senhaLogin);
        TDatamodule1 dm;
        fill(dm.Base);
        dm.Base->close();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
