#include "db/firebird.h"

#include "db/error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <future>
#include <optional>
#include <langinfo.h>
#include <unistd.h>

using namespace Firebird;

// The leak checker of the sanitizer build, which the exit handlers would
// have run (endProcess skips them); absent from other builds.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace db::fb {

namespace {

// The client library is opened when the database is first needed rather
// than linked: a program that links it loads it and its dependencies before
// main, and the login window would wait for them. Only its two entry points
// are called by name; everything else goes through the master interface.
struct ClientLibrary {
    IMaster* (*masterInterface)() = nullptr;
    ISC_LONG (*sqlcode)(const ISC_STATUS*) = nullptr;
};

const ClientLibrary& clientLibrary() {
    // A throw leaves it unset: the next call tries again.
    static const ClientLibrary library = [] {
        constexpr const char* kName = "libfbclient.so.2";
        void* handle = dlopen(kName, RTLD_NOW | RTLD_GLOBAL);
        ClientLibrary found;
        if (handle) {
            found.masterInterface = reinterpret_cast<IMaster* (*)()>(dlsym(handle, "fb_get_master_interface"));
            found.sqlcode = reinterpret_cast<ISC_LONG (*)(const ISC_STATUS*)>(dlsym(handle, "isc_sqlcode"));
        }
        if (!found.masterInterface || !found.sqlcode)
            throw Error(QStringLiteral("A biblioteca de acesso ao banco de dados (%1) não pôde ser carregada. "
                                       "Instale o pacote libfbclient2 e abra o programa de novo.\n%2")
                            .arg(QString::fromLatin1(kName), QString::fromLocal8Bit(dlerror())));
        return found;
    }();
    return library;
}

}  // namespace

namespace {

// Set once the engine may have been started in this process.
std::atomic<bool> libraryInUse{false};
std::atomic<bool> enginePinned{false};

int pinIfEngine(dl_phdr_info* info, size_t, void*) {
    const QByteArray name(info->dlpi_name);
    if (!name.endsWith("/libEngine12.so")) return 0;
    if (dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) enginePinned = true;
    return 1;
}

}  // namespace

void keepEngineLoaded() {
    if (!enginePinned) dl_iterate_phdr(pinIfEngine, nullptr);
}

IMaster* master() {
    static IMaster* m = [] {
        prepareEnvironment();
        IMaster* loaded = clientLibrary().masterInterface();
        libraryInUse = true;
        return loaded;
    }();
    return m;
}

IUtil* util() { return master()->getUtilInterface(); }

void prepareEnvironment() {
    static bool done = false;
    if (done) return;
    done = true;
    // The engine keeps its lock files in /tmp/firebird, created 0770 by the
    // first user who attaches; every other user would then be refused. Each
    // user gets a lock folder of their own unless one is configured. Two
    // processes still cannot share a database file: the engine locks the file itself.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK")) {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isWritable()) {
            base = QDir::tempPath() + QStringLiteral("/pravolin-%1").arg(getuid());
            QDir().mkdir(base);
            QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            // A folder of that name made by someone else is not used.
            const QFileInfo info(base);
            if (info.isSymLink() || info.ownerId() != getuid())
                base = QDir::homePath() + QStringLiteral("/.cache/pravolin");
        }
        const QString lock = base + QStringLiteral("/firebird-lock");
        QDir().mkpath(lock);
        setenv("FIREBIRD_LOCK", lock.toLocal8Bit().constData(), 1);
    }
}

namespace {
Error errorOf(IStatus* status) {
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, status);
    QString text = QString::fromLocal8Bit(buf).trimmed();
    const intptr_t* v = status->getErrors();
    long gds = (v && v[0] == isc_arg_gds) ? long(v[1]) : 0;
    int sqlcode = 0;
    if (v) sqlcode = clientLibrary().sqlcode(v);
    QList<long> codes;
    int systemError = 0;
    // The status is pairs of a kind and a value, up to isc_arg_end;
    // isc_arg_cstring takes a length and a pointer.
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds) codes << long(p[1]);
        else if (p[0] == isc_arg_unix) systemError = int(p[1]);
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    Error error(text, gds, sqlcode);
    error.setDetails(codes, systemError);
    return error;
}
}  // namespace

[[noreturn]] void raise(IStatus* status) { throw errorOf(status); }

[[noreturn]] void raise(const FbException& e) { raise(e.getStatus()); }

bool AttachParams::embedded() const {
    // "host:/path", "host/port:/path", "inet://host/path" and "xnet://" name a server.
    static const QRegularExpression remote(QStringLiteral("^([A-Za-z0-9_.\\-\\[\\]]+(/[0-9A-Za-z]+)?:(?!\\\\)|[a-z]+://)"));
    return !remote.match(database).hasMatch();
}

IXpbBuilder* buildDpb(ThrowStatusWrapper* st, const AttachParams& target, int pageSize) {
    IXpbBuilder* dpb = util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st, isc_dpb_user_name, target.user.toUtf8().constData());
    if (!target.password.isEmpty()) dpb->insertString(st, isc_dpb_password, target.password.toUtf8().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, target.charset.toLatin1().constData());
    dpb->insertInt(st, isc_dpb_sql_dialect, 3);
    if (target.embedded()) dpb->insertString(st, isc_dpb_config, "Providers=Engine12");
    if (pageSize > 0) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        // The database's own character set, whatever the connection's.
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1252");
    }
    return dpb;
}

// Database paths go to the library as UTF-8, but it reads them in the C
// library's character set, which stays ASCII when the user's locale is not
// installed: a folder such as "Área de Trabalho" is then refused ("Cannot
// transliterate character between character sets"). The library fixes that
// set at its first attach, so it is made UTF-8 before every attach.
static void utf8FileNames() {
    if (qstrcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

static QByteArray databaseArgument(const AttachParams& target) {
    utf8FileNames();
    return target.embedded() ? QFile::encodeName(target.database) : target.database.toUtf8();
}

namespace {

// The header page of a Firebird 3 database (on-disk structure 12), as far as
// the checks below read it; numbers are little-endian.
constexpr int kHeaderBytes = 132;
constexpr unsigned char kHeaderPageType = 1;
constexpr quint16 kOds12 = 0x800C;  // ODS 12 with the Firebird flag
constexpr quint32 kMostPageBuffers = 2'000'000;

quint16 word(const QByteArray& b, int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
quint32 dword(const QByteArray& b, int at) { return quint32(word(b, at)) | quint32(word(b, at + 2)) << 16; }

}  // namespace

// The engine trusts a database's header page: a damaged one has made it
// crash or hang while attaching. The header is checked first, so that such
// a file is refused with a message instead.
void checkDatabaseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;  // missing or unreadable: the engine says so itself
    const qint64 size = file.size();
    const QByteArray h = file.read(kHeaderBytes);
    const auto damaged = [&](const QString& what) {
        return Error(QStringLiteral("O arquivo %1 não é um banco de dados válido ou está danificado (%2). Verifique o "
                                    "caminho do banco ou restaure uma cópia de segurança.")
                         .arg(path, what));
    };
    if (h.size() < kHeaderBytes) throw damaged(QStringLiteral("tem só %1 bytes").arg(size));
    if (quint8(h[0]) != kHeaderPageType || dword(h, 12) != 0)
        throw damaged(QStringLiteral("a primeira página não é a página de cabeçalho"));
    const quint16 ods = word(h, 18), minor = word(h, 64);
    if (ods != kOds12 || minor != 0) {
        const int major = ods & 0x7FFF;
        if ((ods & 0x8000) && major >= 10 && major <= 13)
            throw Error(QStringLiteral("O banco de dados %1 foi gravado por outra versão do Firebird (estrutura %2.%3), "
                                       "que esta não abre. Restaure uma cópia de segurança feita nesta versão.")
                            .arg(path)
                            .arg(major)
                            .arg(minor));
        throw damaged(QStringLiteral("versão de estrutura desconhecida"));
    }
    const quint32 pageSize = word(h, 16);
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        throw damaged(QStringLiteral("tamanho de página %1").arg(pageSize));
    if (size < 2 * qint64(pageSize)) throw damaged(QStringLiteral("tem só %1 bytes").arg(size));
    if (size % pageSize != 0)
        throw damaged(QStringLiteral("o tamanho do arquivo, %1 bytes, não é um número inteiro de páginas de %2 bytes")
                          .arg(size)
                          .arg(pageSize));
    const quint16 end = word(h, 66);
    const quint32 firstPointerPage = dword(h, 20), buffers = dword(h, 68);
    if (end < kHeaderBytes || end >= pageSize || firstPointerPage == 0 || firstPointerPage >= size / pageSize ||
        buffers > kMostPageBuffers)
        throw damaged(QStringLiteral("cabeçalho com valores impossíveis"));
}

// Attaches to the database, or creates it first (page size 4096).
static IAttachment* openDatabase(const AttachParams& target, bool createIt) {
    if (!createIt && target.embedded()) checkDatabaseFile(target.database);
    Status st;
    IXpbBuilder* dpb = nullptr;
    IProvider* provider = master()->getDispatcher();
    try {
        dpb = buildDpb(&st, target, createIt ? 4096 : 0);
        const QByteArray name = databaseArgument(target);
        IAttachment* att = createIt
            ? provider->createDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
            : provider->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        provider->release();
        keepEngineLoaded();
        return att;
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        provider->release();
        keepEngineLoaded();
        Error error = errorOf(e.getStatus());
        if (target.embedded()) error.setDatabaseFile(target.database);
        throw error;
    }
}

namespace {

bool sameTarget(const AttachParams& a, const AttachParams& b) {
    return a.database == b.database && a.user == b.user && a.password == b.password && a.charset == b.charset;
}

// The attachment started by attachAhead, until attach() or dropAhead()
// takes it; touched by the thread that called attachAhead only.
struct Ahead {
    AttachParams target;
    std::future<IAttachment*> attachment;
};
std::optional<Ahead> ahead;

}  // namespace

void attachAhead(const AttachParams& target) {
    if (ahead) return;
    // The library and the C library's character set are set up here: setlocale
    // is not safe beside another thread.
    master();
    utf8FileNames();
    ahead.emplace(Ahead{target, std::async(std::launch::async, [target]() -> IAttachment* {
                      try {
                          return openDatabase(target, false);
                      } catch (...) {
                          return nullptr;
                      }
                  })});
}

bool attachingAhead() { return ahead.has_value(); }

void dropAhead() {
    if (!ahead) return;
    IAttachment* unused = ahead->attachment.get();
    ahead.reset();
    if (!unused) return;
    Status st;
    try {
        unused->detach(&st);
    } catch (const FbException&) {
        unused->release();
    }
}

IAttachment* attach(const AttachParams& target) {
    if (ahead && sameTarget(ahead->target, target)) {
        IAttachment* early = ahead->attachment.get();
        ahead.reset();
        if (early) return early;
    }
    return openDatabase(target, false);
}
IAttachment* create(const AttachParams& target) { return openDatabase(target, true); }

void shutdown() {
    static bool done = false;
    if (done || !libraryInUse) return;
    done = true;
    dropAhead();
    keepEngineLoaded();
    // No time limit: the engine ends its threads, which a limit could leave running.
    IProvider* provider = master()->getDispatcher();
    Status st;
    try {
        provider->shutdown(&st, 0, fb_shutrsn_app_stopped);
    } catch (const FbException&) {
        // Nothing is left to tell at the very end; the process ends all the same.
    }
    provider->release();
}

int endProcess(int code) {
    if (!libraryInUse) return code;
    shutdown();
    std::fflush(nullptr);
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    ::_exit(code);
}

}  // namespace db::fb
