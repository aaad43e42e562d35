#include "platform/filewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString kindOf(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("um dispositivo");
    if (S_ISFIFO(mode)) return QStringLiteral("um canal de comunicação (FIFO)");
    if (S_ISSOCK(mode)) return QStringLiteral("um soquete");
    return QStringLiteral("um arquivo especial");
}

// The regular file a path stands for (a link followed to its file), or why
// it cannot be written.
struct Target {
    QString path;
    QString error;
};

Target resolve(const QString& given) {
    const auto refuse = [&](const QString& why) { return Target{QString(), why}; };
    if (given.trimmed().isEmpty()) return refuse(QStringLiteral("Falta o nome do arquivo a gravar. Informe um nome de arquivo."));
    if (given.endsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("Não é possível gravar \"%1\": é o nome de uma pasta, não de um arquivo. "
                                     "Informe o nome de um arquivo dentro dela.").arg(given));
    const QString path = QFileInfo(given).absoluteFilePath();
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        const QString folder = QFileInfo(path).absolutePath();
        struct stat dir {};
        if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
            return refuse(QStringLiteral("Não é possível gravar \"%1\": a pasta \"%2\" não existe. "
                                         "Crie a pasta ou escolha outra.").arg(given, folder));
        if (!S_ISDIR(dir.st_mode))
            return refuse(QStringLiteral("Não é possível gravar \"%1\": \"%2\" não é uma pasta. "
                                         "Escolha um arquivo numa pasta.").arg(given, folder));
        return {path, QString()};
    }
    QString file = path;
    if (S_ISLNK(st.st_mode)) {
        if (::stat(native.constData(), &st) != 0)
            return refuse(QStringLiteral("Não é possível gravar \"%1\": é um atalho para um arquivo que não existe. "
                                         "Escolha outro nome.").arg(given));
        file = QFileInfo(path).canonicalFilePath();
    }
    if (S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("Não é possível gravar \"%1\": é uma pasta, não um arquivo. "
                                     "Informe o nome de um arquivo dentro dela.").arg(given));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("Não é possível gravar \"%1\": não é um arquivo comum, é %2. "
                                     "O Pravolin só grava arquivos comuns; escolha outro nome.").arg(given, kindOf(st.st_mode)));
    return {file, QString()};
}

QString systemError(int code) { return QString::fromLocal8Bit(strerror(code)); }

}  // namespace

QString refuseTarget(const QString& path) { return resolve(path).error; }

FileWriter::~FileWriter() { discard(); }

QFile* FileWriter::open(const QString& given) {
    const Target target = resolve(given);
    if (!target.error.isEmpty()) {
        error_ = target.error;
        return nullptr;
    }
    const QFileInfo info(target.path);
    // Hidden and beside the target, so that the rename stays on one file system.
    auto file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                                 QStringLiteral(".XXXXXX"));
    file->setAutoRemove(false);
    if (!file->open()) {
        error_ = QStringLiteral("Não foi possível gravar \"%1\": %2. Verifique se a pasta permite gravar.")
                     .arg(given, file->errorString());
        return nullptr;
    }
    entries_.push_back({target.path, std::move(file)});
    return entries_.back().file.get();
}

bool FileWriter::commit() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (Entry& e : entries_) {
        QTemporaryFile& f = *e.file;
        // A write that failed on the way (a full disk) leaves its error on the file.
        bool ok = f.error() == QFileDevice::NoError;
        if (ok && f.isOpen()) {
            ok = f.flush();
            f.close();
            ok = ok && f.error() == QFileDevice::NoError;
        }
        int code = 0;
        if (ok) {
            const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY | O_CLOEXEC);
            ok = fd >= 0 && ::fsync(fd) == 0;
            code = errno;
            if (fd >= 0) ::close(fd);
        }
        if (!ok) {
            const QString why = f.error() != QFileDevice::NoError ? f.errorString() : systemError(code);
            error_ = QStringLiteral("Não foi possível gravar \"%1\": %2. Verifique o espaço livre no disco.").arg(e.target, why);
            discard();
            return false;
        }
        // The file keeps the permissions and owner of the one it replaces; a
        // new file gets the ones the user's mask gives.
        const QByteArray temp = QFile::encodeName(f.fileName());
        struct stat old {};
        if (::stat(QFile::encodeName(e.target).constData(), &old) == 0) {
            ::chmod(temp.constData(), old.st_mode & 07777);
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
                if (::chown(temp.constData(), old.st_uid, old.st_gid) != 0) {}  // only root may give a file away
        } else {
            ::chmod(temp.constData(), 0666 & ~mask);
        }
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (::rename(QFile::encodeName(e.file->fileName()).constData(), QFile::encodeName(e.target).constData()) != 0) {
            error_ = QStringLiteral("Não foi possível gravar \"%1\": %2.").arg(e.target, systemError(errno));
            entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(i));  // those are in place
            discard();
            return false;
        }
    }
    entries_.clear();
    return true;
}

void FileWriter::discard() {
    for (Entry& e : entries_) {
        e.file->close();
        QFile::remove(e.file->fileName());
    }
    entries_.clear();
}

bool writeFile(const QString& target, const QByteArray& bytes, QString* error) {
    FileWriter writer;
    if (QFile* file = writer.open(target)) {
        file->write(bytes);  // a failed write leaves its error on the file, for commit
        if (writer.commit()) return true;
    }
    if (error) *error = writer.errorString();
    return false;
}

bool copyFile(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(source, in.errorString());
        return false;
    }
    FileWriter writer;
    QFile* out = writer.open(target);
    if (!out) {
        if (error) *error = writer.errorString();
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty())
        if (out->write(block) != block.size()) break;  // the file keeps its error, for commit
    if (in.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(source, in.errorString());
        return false;  // the writer removes its temporary file
    }
    if (writer.commit()) return true;
    if (error) *error = writer.errorString();
    return false;
}

}  // namespace platform
