#include "platform/bancoaberto.h"

#include "platform/filewriter.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The first line of every mark: a file without it is not one of ours.
constexpr char kCabecalho[] = "Pravolin: banco de dados aberto\n";
constexpr char kPrefixo[] = ".banco-aberto-";

// This process's mark: its name, prepared for desmarcarBancoAberto, and the
// open file whose lock tells other processes that this one lives.
char nomeDaMarca[PATH_MAX];
volatile sig_atomic_t fdDaMarca = -1;

// A mark of another run: a regular file of this user (never a link), its
// lock free, its first line ours. Answers the database it names, or nothing.
std::optional<QString> marcaSemDono(const QString& caminho) {
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool nossa = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_size < 65536;
    // A live run holds its mark's lock: the shared lock is refused.
    const bool livre = nossa && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    QByteArray conteudo;
    if (livre) {
        conteudo.resize(qsizetype(st.st_size));
        const ssize_t lidos = ::read(fd, conteudo.data(), size_t(conteudo.size()));
        conteudo.truncate(lidos < 0 ? 0 : qsizetype(lidos));
    }
    ::close(fd);
    if (!livre || !conteudo.startsWith(kCabecalho)) return std::nullopt;
    return QString::fromUtf8(conteudo.mid(qsizetype(sizeof kCabecalho - 1))).section(QLatin1Char('\n'), 0, 0);
}

QFileInfoList marcasNaPasta() {
    static const QRegularExpression nome(QStringLiteral("^\\.banco-aberto-\\d+$"));
    QFileInfoList marcas;
    for (const QFileInfo& f : QDir(pravolinFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed))
        if (nome.match(f.fileName()).hasMatch()) marcas << f;
    return marcas;
}

}  // namespace

bool marcarBancoAberto(const QString& banco) {
    static bool feito = false;
    if (feito) return fdDaMarca >= 0;
    feito = true;
    const QString pasta = pravolinFolder();
    if (!QDir().mkpath(pasta)) return false;
    const QString caminho = pasta + QLatin1Char('/') + QLatin1String(kPrefixo) + QString::number(::getpid());
    const QByteArray nome = QFile::encodeName(caminho);
    if (nome.size() >= qsizetype(sizeof nomeDaMarca)) return false;
    FileWriter escrita;
    QFile* arquivo = escrita.open(caminho);
    if (!arquivo) return false;
    // Locked before it takes its name, so that no start ever sees it unlocked
    // while this process lives. The copy of the descriptor keeps the lock once
    // the writer has closed its own, and is closed on exec: a program this one
    // starts does not hold the mark.
    const int fd = ::fcntl(arquivo->handle(), F_DUPFD_CLOEXEC, 3);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    arquivo->write(kCabecalho);
    arquivo->write(banco.toUtf8() + '\n');
    if (!escrita.commit()) {
        ::close(fd);
        return false;
    }
    std::memcpy(nomeDaMarca, nome.constData(), size_t(nome.size()) + 1);
    fdDaMarca = fd;
    return true;
}

void desmarcarBancoAberto() {
    const int fd = fdDaMarca;
    if (fd < 0) return;
    fdDaMarca = -1;
    ::unlink(nomeDaMarca);
    ::close(fd);
}

QStringList marcasDeQuedas(const QString& banco) {
    QStringList achadas;
    for (const QFileInfo& f : marcasNaPasta())
        if (const std::optional<QString> deQual = marcaSemDono(f.filePath()); deQual && *deQual == banco) achadas << f.filePath();
    return achadas;
}

void apagarMarcas(const QStringList& marcas) {
    for (const QString& m : marcas)
        if (marcaSemDono(m)) QFile::remove(m);
}

}  // namespace platform
