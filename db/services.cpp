#include "db/services.h"

#include "db/error.h"
#include "db/firebird.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using namespace Firebird;

namespace db {

QString DatabaseLocation::name() const { return embedded() ? path : server + QLatin1Char(':') + path; }

DatabaseLocation locate(const QString& databaseName) {
    fb::AttachParams params;
    params.database = databaseName;
    if (params.embedded()) return {QString(), databaseName};
    const int colon = databaseName.indexOf(QLatin1Char(':'));
    if (databaseName.contains(QLatin1String("://")) || colon <= 0)
        throw Error(QStringLiteral("O banco de dados \"%1\" não está na forma servidor:/caminho, a única que o backup entende.")
                        .arg(databaseName));
    return {databaseName.left(colon), databaseName.mid(colon + 1)};
}

namespace {

// The embedded engine runs a job inside this process, and a restore that
// reaches the end of a cut-short backup file asks for "the next volume" on
// the process's own terminal and waits there for an answer. While a job runs,
// standard input and output are /dev/null: nothing is printed, the question
// is answered at once with the end of input, and the job ends. (It then ends
// without an error of its own; the restored database is left shut down, which
// the caller's check of the result finds.)
class QuietConsole {
public:
    QuietConsole() {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) return;
        savedIn_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
        active_ = true;
    }
    ~QuietConsole() {
        if (!active_) return;
        std::fflush(stdout);
        restore(savedIn_, STDIN_FILENO);
        restore(savedOut_, STDOUT_FILENO);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    static void restore(int saved, int fd) {
        if (saved < 0) {
            ::close(fd);
            return;
        }
        ::dup2(saved, fd);
        ::close(saved);
    }
    int savedIn_ = -1;
    int savedOut_ = -1;
    bool active_ = false;
};

// Paths travel to the service manager as the attach step sends them: the
// local file name encoding for the embedded engine, UTF-8 to a server.
QByteArray pathArgument(const QString& path, bool embedded) {
    return embedded ? QFile::encodeName(path) : path.toUtf8();
}

// The length of an info item: two bytes, least significant first.
unsigned shortAt(const unsigned char* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

// A restore that meets the end of a cut-short backup file closes that file's
// descriptor, asks for "the next volume" (no one answers in a service), and
// closes the same descriptor number again on its way out, a few milliseconds
// after its error has reached the caller. Whatever the engine opened in
// between under that number (seen: the socket of this program's next
// connection, then the live database's file, "Bad file descriptor") is cut
// off. The caller's next connection waits until that worker has surely gone.
void letTheFailedRestoreEnd() { QThread::msleep(500); }

}  // namespace

ServiceManager::ServiceManager(const QString& server, const QString& user, const QString& password)
    : server_(server), user_(user), password_(password) {}

void ServiceManager::backup(const QString& database, const QString& backupFile, const LineHandler& onLine) const {
    run(Action::Backup, database, backupFile, RestoreMode::Create, onLine);
}

void ServiceManager::restore(const QString& backupFile, const QString& database, RestoreMode mode,
                             const LineHandler& onLine) const {
    run(Action::Restore, database, backupFile, mode, onLine);
}

bool ServiceManager::validate(const QString& database, const LineHandler& onLine) const {
    try {
        run(Action::Validate, database, QString(), RestoreMode::Create, onLine);
        return true;
    } catch (const Error& e) {
        if (!e.codes().contains(isc_cant_validate)) throw;
    }
    // Other connections to a server's database: the server validates it
    // online instead, table by table beside them (the program's tables and
    // their indexes; not the system's), and writes what it finds as lines.
    static const QRegularExpression erro(QStringLiteral("\\bError:|\\bERRORS found"));
    QStringList achados;
    run(Action::ValidateOnline, database, QString(), RestoreMode::Create, [&](const QString& line) {
        if (erro.match(line).hasMatch()) achados << line;
        if (onLine) onLine(line);
    });
    if (!achados.isEmpty())
        throw Error(QStringLiteral("Summary of validation errors\n") + achados.join(QLatin1Char('\n')), kValidationErrors);
    return false;
}

void ServiceManager::run(Action action, const QString& database, const QString& backupFile, RestoreMode mode,
                         const LineHandler& onLine) const {
    const bool embedded = server_.isEmpty();
    std::optional<QuietConsole> quiet;
    if (embedded) quiet.emplace();
    fb::Status st;
    IProvider* provider = fb::master()->getDispatcher();
    IXpbBuilder* spb = nullptr;
    IService* service = nullptr;
    // Whatever ends the job early, nothing stays attached.
    const auto release = [&] {
        if (spb) spb->dispose();
        spb = nullptr;
        if (service) {
            // Detaching a job that failed; its own failure adds nothing.
            fb::Status quietStatus;
            try {
                service->detach(&quietStatus);
            } catch (const FbException&) {
                service->release();
            }
        }
        service = nullptr;
        if (provider) provider->release();
        provider = nullptr;
        fb::keepEngineLoaded();
    };
    try {
        spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        spb->insertString(&st, isc_spb_user_name, user_.toUtf8().constData());
        if (!password_.isEmpty()) spb->insertString(&st, isc_spb_password, password_.toUtf8().constData());
        // As for attachments: the embedded engine itself, never a server it might fall back to.
        if (embedded) spb->insertString(&st, isc_spb_config, "Providers=Engine12");
        const QByteArray managerName =
            embedded ? QByteArrayLiteral("service_mgr") : (server_ + QStringLiteral(":service_mgr")).toUtf8();
        service = provider->attachServiceManager(&st, managerName.constData(), spb->getBufferLength(&st), spb->getBuffer(&st));
        fb::keepEngineLoaded();
        spb->dispose();
        spb = nullptr;

        spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
        if (action == Action::Validate) {
            spb->insertTag(&st, isc_action_svc_repair);
            spb->insertString(&st, isc_spb_dbname, pathArgument(database, embedded).constData());
            // Without isc_spb_rpr_mend_db nothing is written: what is found is only reported.
            spb->insertInt(&st, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_check_db | isc_spb_rpr_full);
        } else if (action == Action::ValidateOnline) {
            spb->insertTag(&st, isc_action_svc_validate);
            spb->insertString(&st, isc_spb_dbname, pathArgument(database, embedded).constData());
        } else {
            spb->insertTag(&st, action == Action::Backup ? isc_action_svc_backup : isc_action_svc_restore);
            spb->insertString(&st, isc_spb_dbname, pathArgument(database, embedded).constData());
            spb->insertString(&st, isc_spb_bkp_file, pathArgument(backupFile, embedded).constData());
            spb->insertTag(&st, isc_spb_verbose);
        }
        if (action == Action::Restore) {
            spb->insertInt(&st, isc_spb_options, mode == RestoreMode::Replace ? isc_spb_res_replace : isc_spb_res_create);
            spb->insertInt(&st, isc_spb_res_page_size, 4096);
        }
        service->start(&st, spb->getBufferLength(&st), spb->getBuffer(&st));
        spb->dispose();
        spb = nullptr;

        // One line per query; an empty line is the end of the job. A job
        // whose output is not read to the end may stall in the server; its
        // errors arrive here, thrown by query.
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> buffer(16384);
        for (bool finished = false; !finished;) {
            service->query(&st, 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
            const unsigned char* p = buffer.data();
            const unsigned char* const end = p + buffer.size();
            if (*p == isc_info_end) break;  // nothing more to say: the job is over
            while (p < end && *p != isc_info_end) {
                const unsigned char tag = *p++;
                if (tag == isc_info_svc_line && p + 2 <= end && p + 2 + shortAt(p) <= end) {
                    const unsigned length = shortAt(p);
                    p += 2;
                    if (length == 0) finished = true;
                    else if (onLine) onLine(QString::fromUtf8(reinterpret_cast<const char*>(p), int(length)).trimmed());
                    p += length;
                } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready) {
                    break;
                } else {
                    throw Error(QStringLiteral("Resposta inesperada do gerenciador de serviços do Firebird (item %1).").arg(tag));
                }
            }
        }
        service->detach(&st);
        service = nullptr;
        release();
    } catch (const FbException& e) {
        release();
        if (action == Action::Restore) letTheFailedRestoreEnd();
        fb::raise(e);
    } catch (...) {
        release();
        throw;
    }
}

}  // namespace db
