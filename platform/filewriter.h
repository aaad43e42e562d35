#pragma once
// The one way the program writes a file: into a temporary file in the target
// folder, created exclusively and never through a symbolic link, renamed over
// the target only once everything is written. A target that is a symbolic
// link someone else may have planted (one the user does not own, or in a
// folder others may write in, such as /tmp) is replaced itself, never written
// through; the user's own link in a folder of their own stands for its file,
// as a shortcut does. A failed or abandoned write removes its own temporary
// files and nothing else. The exports, the prepared pages, printing to a file, the
// backups' copies and the command line go through here.
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

// Why the program cannot write `path`, as a Portuguese sentence naming it, or
// an empty text when it can: the path must name a regular file, a symbolic
// link (see above) or a new name in an existing folder. Devices, FIFOs,
// sockets, folders, the user's own links to them or to nothing, an empty name
// and a missing folder are refused.
QString refuseTarget(const QString& path);

// What a path names when it is not a regular file, as a Portuguese noun
// phrase ("uma pasta", "um dispositivo"…); empty for a regular file (or a
// link to one) and for a path that does not exist.
QString whatIsThere(const QString& path);

class FileWriter {
public:
    FileWriter() = default;
    // Removes the temporary files of a write not committed.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Checks the target and opens a temporary file beside it for reading and
    // writing; nullptr when it cannot (errorString() says why). The file may
    // be closed by the caller once written; the writer keeps it. With a
    // mode (permission bits), the file gets exactly that mode; without one it
    // keeps the mode and owner of the regular file it replaces, and a new file
    // gets what the user's mask gives.
    QFile* open(const QString& target, int mode = -1);
    // The temporary name of a file this writer opened, for a writer of its
    // own that only takes names (printing to a file); empty for another file.
    QString temporaryName(const QFile* file) const;
    // Flushes every file to the disk, then renames each over its target, in
    // the order they were opened. False (errorString()) when a file could not
    // be completed; the targets are then left as they were.
    bool commit();
    // Removes the temporary files; no target is touched.
    void discard();
    QString errorString() const { return error_; }

private:
    struct Entry {
        QString target;  // absolute; the name the temporary file takes
        QString temporary;
        std::unique_ptr<QFile> file;  // opened on its descriptor: it knows no name
        int mode;  // -1: as the file replaced, or the user's mask
    };
    std::vector<Entry> entries_;
    QString error_;
};

// Writes the bytes to `target` through a FileWriter.
bool writeFile(const QString& target, const QByteArray& bytes, QString* error = nullptr, int mode = -1);
// Copies the file `source` to `target` through a FileWriter, a block at a
// time; `error` says which side failed and why.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr, int mode = -1);

}  // namespace platform
