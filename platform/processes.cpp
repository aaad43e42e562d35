#include "platform/processes.h"

#include "platform/bancoaberto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

namespace platform {

static QString asciiUpper(QString s) {
    for (QChar& c : s)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

static QString executableOf(qint64 pid) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QString exe = QFile::symLinkTarget(proc + QStringLiteral("/exe"));
    if (exe.isEmpty()) {
        // Not allowed to read the link (another user's process): its first argument.
        QFile cmd(proc + QStringLiteral("/cmdline"));
        if (cmd.open(QIODevice::ReadOnly)) exe = QString::fromLocal8Bit(cmd.readAll().split('\0').value(0));
    }
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    return exe.left(260);
}

// The real user of a process, from the "Uid:" line of its status; -1 when it
// cannot be read (the process has ended).
static qint64 userOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    return -1;
}

QList<ProcessEntry> processSnapshot() {
    QList<ProcessEntry> list;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& n : names) {
        bool ok = false;
        const qint64 pid = n.toLongLong(&ok);
        if (!ok) continue;
        ProcessEntry e{pid, executableOf(pid), userOf(pid)};
        if (!e.exeFile.isEmpty()) list.append(e);
    }
    return list;
}

bool matchesExecutable(const QString& exeFile, const QString& exeName) {
    const QString wanted = asciiUpper(exeName);
    const QString fileName = exeFile.mid(exeFile.lastIndexOf('/') + 1);
    return asciiUpper(fileName) == wanted || asciiUpper(exeFile) == wanted;
}

QString ownExecutableName() {
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe).fileName();
}

bool finalizarprocessos(const QString& exeName) {
    const qint64 self = getpid();
    bool result = false;
    bool foundSelf = false;
    const qint64 user = getuid();
    for (const ProcessEntry& p : processSnapshot()) {
        if (p.uid != user || !matchesExecutable(p.exeFile, exeName)) continue;
        if (p.pid == self) {
            foundSelf = true;
            continue;
        }
        // A copy of this program answers SIGTERM by ending at once with code 0.
        result = ::kill(pid_t(p.pid), SIGTERM) == 0;
    }
    // An orderly end, though an abrupt one: every change was committed as it was saved.
    if (foundSelf) {
        desmarcarBancoAberto();
        _exit(0);
    }
    return result;
}

}  // namespace platform
