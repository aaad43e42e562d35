#pragma once
#include <QList>
#include <QString>

namespace platform {

struct ProcessEntry {
    qint64 pid = 0;
    QString exeFile;  // the executable's path, at most 260 characters
    qint64 uid = -1;  // the real user the process runs for
};

// Snapshot of the running processes of the whole system, from /proc.
QList<ProcessEntry> processSnapshot();
// Whether an executable entry names exeName: its file-name part, then the
// whole entry, compared with "a" to "z" upper-cased and other characters as they are.
bool matchesExecutable(const QString& exeFile, const QString& exeName);
// The file name of this program's executable ("pravolin").
QString ownExecutableName();

// Terminates every running process of this user whose executable has that
// name: the others first, in snapshot order, then this process itself, which
// then ends with exit code 0 and the call does not return. Copies run by
// other users of the machine are left alone, even when this process could
// end them (root). Answers the result of the last termination it attempted,
// or false when it found none.
bool finalizarprocessos(const QString& exeName);

}  // namespace platform
