#pragma once
// The one way the program writes a file: into a temporary file in the target
// folder, renamed over the target only once everything is written. A failed
// or abandoned write removes its own temporary files and nothing else. The
// exports, the prepared pages, printing to a file and the command line go
// through here.
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace platform {

// Why the program cannot write `path`, as a Portuguese sentence naming it, or
// an empty text when it can: the path must name a regular file (or a link to
// one) or a new name in an existing folder. Devices, FIFOs, sockets, folders,
// an empty name and a missing folder are refused.
QString refuseTarget(const QString& path);

class FileWriter {
public:
    FileWriter() = default;
    // Removes the temporary files of a write not committed.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Checks the target and opens a temporary file beside it for reading and
    // writing; nullptr when it cannot (errorString() says why). The file may
    // be closed by the caller once written; the writer keeps it.
    QFile* open(const QString& target);
    // Flushes every file to the disk, then renames each over its target, in
    // the order they were opened. False (errorString()) when a file could not
    // be completed; the targets are then left as they were.
    bool commit();
    // Removes the temporary files; no target is touched.
    void discard();
    QString errorString() const { return error_; }

private:
    struct Entry {
        QString target;  // the regular file the temporary file replaces (links resolved)
        std::unique_ptr<QTemporaryFile> file;
    };
    std::vector<Entry> entries_;
    QString error_;
};

// Writes the bytes to `target` through a FileWriter.
bool writeFile(const QString& target, const QByteArray& bytes, QString* error = nullptr);
// Copies the file `source` to `target` through a FileWriter, a block at a
// time; `error` says which side failed and why.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr);

}  // namespace platform
