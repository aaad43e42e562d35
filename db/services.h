#pragma once
// The server's own backup, restore and validation, asked of its service
// manager and followed line by line to their end. backup/ builds the
// program's backup and restore on these, pravolin-cli verificar its check;
// nothing here knows the program's tables.
#include <QString>

#include <functional>

namespace db {

// Where a database named as the program names it lives: the server of
// "host:/path" (empty for a plain path, which this process's embedded engine
// opens) and the path as that engine sees it.
struct DatabaseLocation {
    QString server;  // "host" or "host/port"; empty: the embedded engine
    QString path;
    bool embedded() const { return server.isEmpty(); }
    // The name to attach with: "server:path", or the path alone.
    QString name() const;
    // Another file of the same server.
    DatabaseLocation withPath(const QString& otherPath) const { return {server, otherPath}; }
};
// Throws db::Error for a name the service manager cannot be reached by
// ("inet://host/path" and the like: only "host:/path" is understood).
DatabaseLocation locate(const QString& databaseName);

// The service manager of one server (or of the embedded engine). Each job
// attaches, starts, reads the job's output to its end and detaches, so a job
// that failed leaves nothing attached and the next one starts afresh.
class ServiceManager {
public:
    // Receives each line the job writes, as it comes: the caller's thread
    // waits for the server between lines (the program repaints here).
    using LineHandler = std::function<void(const QString& line)>;
    enum class RestoreMode { Create, Replace };

    ServiceManager(const QString& server, const QString& user, const QString& password);

    // Paths are as the server sees them. Both return once the server has
    // finished, and throw db::Error with the server's text when it failed.
    // Output is verbose: a line per object and per 10,000 rows.
    void backup(const QString& database, const QString& backupFile, const LineHandler& onLine) const;
    // Page size 4096. Create refuses a database file that exists; Replace
    // overwrites it (the server refuses while it is in use).
    void restore(const QString& backupFile, const QString& database, RestoreMode mode, const LineHandler& onLine) const;
    // Reads every page and every record of the database, the system's tables
    // included, and mends nothing (the server's validation with its "check
    // only" flag, as gfix -v -full -n). Returns when the database is sound;
    // throws db::Error when it is not, its text listing what the server found
    // ("Number of data page errors: 2"), or when it cannot be read at all.
    // Where other connections have a server's database open, the server
    // checks the program's tables and indexes beside them instead; answers
    // whether the whole database was read.
    bool validate(const QString& database, const LineHandler& onLine) const;

private:
    enum class Action { Backup, Restore, Validate, ValidateOnline };
    void run(Action action, const QString& database, const QString& backupFile, RestoreMode mode,
             const LineHandler& onLine) const;

    QString server_;
    QString user_;
    QString password_;
};

}  // namespace db
