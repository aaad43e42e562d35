#pragma once
// Access to the Firebird client library's OO interface, shared by the
// connection, the queries and the database creation of the tools.
#include <firebird/Interface.h>

#include <QString>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
// Prepares the process for embedded access before the library first starts
// its engine: a lock folder this user can write.
void prepareEnvironment();
// Throws db::Error with the library's own text for a status vector.
[[noreturn]] void raise(Firebird::IStatus* status);
[[noreturn]] void raise(const Firebird::FbException& e);

// A status that throws FbException on errors and releases itself.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
};

// The attach parameters of a connection: user, password, character set,
// dialect; for a plain file path the engine is asked for directly, so that a
// missing or locked file is reported instead of trying a server.
struct AttachParams {
    QString database;
    QString user;
    QString password;
    QString charset = QStringLiteral("WIN1252");
    bool embedded() const;
};
Firebird::IXpbBuilder* buildDpb(Firebird::ThrowStatusWrapper* st, const AttachParams& target, int pageSize = 0);
// Attaches to the database; a file path is first checked by checkDatabaseFile.
Firebird::IAttachment* attach(const AttachParams& target);
// Starts attaching to `target` in a thread of its own, so that the engine's
// first start in this process (its plugins and character sets, and the ICU
// libraries it looks for under some two thousand file names) runs beside the
// program's own start. The next attach() to the same database with the same
// account takes that attachment, waiting for it if need be; when the early
// attach failed, attach() tries again and reports its own error.
void attachAhead(const AttachParams& target);
// Whether an attachment started by attachAhead is waiting for attach() or
// dropAhead().
bool attachingAhead();
// Waits for an attachment started by attachAhead that no attach() took, and
// detaches it. A program that starts one calls this before it returns from
// main: at exit the engine shuts down before the program's statics go.
void dropAhead();
// The embedded engine (a plugin the client library loads at the first
// attach) leaves a thread running for a moment after some jobs, most often
// after a restore that failed, and neither the job's end, its detach nor the
// provider's shutdown waits for that thread. The client library unloads the
// engine at its shutdown and at the process's end; the thread then runs in
// unmapped code and the process crashes after its work is done (about one
// run in two of a restore of a file that is no backup; Firebird's own
// fbsvcmgr alike). Called after every attach: once loaded, the engine stays
// mapped whatever unloads it.
void keepEngineLoaded();
// Stops the engine: detaches whatever is still attached and ends the
// engine's threads (endProcess does it first). Nothing in the process may use
// the database afterwards. Does nothing when the library was never loaded; a
// second call does nothing.
void shutdown();
// The end of a program that may have used the database, given its exit
// code, as main's last step: the engine is shut down, and when it ran, the
// process ends at once (_exit) rather than through its exit handlers, after
// flushing standard output and error. A thread of the engine can outlive even
// its shutdown, and the engine's own exit handlers free the memory under it:
// the process crashed once its work was done (about one run in a hundred and
// fifty of a restore of a file that is no backup, with the engine kept
// loaded). Returns the code, to be returned from main, only when the engine
// never ran. Text streams of the program's own are flushed by the caller.
int endProcess(int code);
// Refuses (db::Error) a database file whose header page is not one this
// engine can open: not a header, an unknown structure version, an impossible
// page size, a size that is not whole pages, impossible header values. A
// missing or unreadable file is left to the engine to report.
void checkDatabaseFile(const QString& path);
// Creates the database file (page size 4096, character set WIN1252) and attaches to it.
Firebird::IAttachment* create(const AttachParams& target);

}  // namespace db::fb
