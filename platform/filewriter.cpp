#include "platform/filewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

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

// The absolute name of the file a path stands for, or why it cannot be
// written.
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
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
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
        // A link someone else may have planted (not the user's, or in a folder
        // others may write in) is replaced itself, never written through. The
        // user's own link in a folder of their own stands for its file.
        struct stat dir {};
        const bool ownFolder = ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &dir) == 0 &&
                               dir.st_uid == ::geteuid() && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        if (st.st_uid != ::geteuid() || !ownFolder) return {path, QString()};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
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

// A new file beside the target under a hidden name no file has, created
// exclusively: an existing name, a symbolic link included, is never opened.
std::unique_ptr<QFile> createTemporary(const QString& target, QString* name, QString* why) {
    static const char letters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
        for (int i = 0; i < 6; ++i) *name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
        const int fd = ::open(QFile::encodeName(*name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *why = QString::fromLocal8Bit(strerror(errno));
            return nullptr;
        }
        auto file = std::make_unique<QFile>();
        if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(*name).constData());
            *why = file->errorString();
            return nullptr;
        }
        return file;
    }
    *why = QStringLiteral("não foi possível escolher um nome temporário livre");
    return nullptr;
}

QString systemError(int code) { return QString::fromLocal8Bit(strerror(code)); }

}  // namespace

QString refuseTarget(const QString& path) { return resolve(path).error; }

QString whatIsThere(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return S_ISDIR(st.st_mode) ? QStringLiteral("uma pasta") : kindOf(st.st_mode);
}

FileWriter::~FileWriter() { discard(); }

QFile* FileWriter::open(const QString& given, int mode) {
    const Target target = resolve(given);
    if (!target.error.isEmpty()) {
        error_ = target.error;
        return nullptr;
    }
    // Beside the target, so that the rename stays on one file system.
    QString temporary, why;
    std::unique_ptr<QFile> file = createTemporary(target.path, &temporary, &why);
    if (!file) {
        error_ = QStringLiteral("Não foi possível gravar \"%1\": %2. Verifique se a pasta permite gravar.").arg(given, why);
        return nullptr;
    }
    entries_.push_back({target.path, temporary, std::move(file), mode});
    return entries_.back().file.get();
}

QString FileWriter::temporaryName(const QFile* file) const {
    for (const Entry& e : entries_)
        if (e.file.get() == file) return e.temporary;
    return {};
}

bool FileWriter::commit() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (Entry& e : entries_) {
        QFile& f = *e.file;
        // A write that failed on the way (a full disk) leaves its error on the
        // file. A file the caller closed is opened again, without following
        // a link, to reach the disk through it.
        bool ok = f.error() == QFileDevice::NoError;
        int code = 0;
        const bool reopened = !f.isOpen();
        int fd = -1;
        if (ok) {
            ok = reopened || f.flush();
            fd = reopened ? ::open(QFile::encodeName(e.temporary).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : f.handle();
            ok = ok && fd >= 0 && ::fsync(fd) == 0;
            code = errno;
        }
        if (ok) {
            // A given mode; else the permissions and owner of the regular file
            // replaced; a new file (or one replacing a link) gets the user's mask.
            struct stat old {};
            if (e.mode >= 0) {
                ::fchmod(fd, mode_t(e.mode) & 07777);
            } else if (::lstat(QFile::encodeName(e.target).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
                ::fchmod(fd, old.st_mode & 07777);
                if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
                    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {}  // only root may give a file away
            } else {
                ::fchmod(fd, 0666 & ~mask);
            }
        }
        if (reopened && fd >= 0) ::close(fd);
        f.close();
        if (!ok) {
            const QString why = f.error() != QFileDevice::NoError ? f.errorString() : systemError(code);
            error_ = QStringLiteral("Não foi possível gravar \"%1\": %2. Verifique o espaço livre no disco.").arg(e.target, why);
            discard();
            return false;
        }
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (::rename(QFile::encodeName(e.temporary).constData(), QFile::encodeName(e.target).constData()) != 0) {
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
        QFile::remove(e.temporary);
    }
    entries_.clear();
}

bool writeFile(const QString& target, const QByteArray& bytes, QString* error, int mode) {
    FileWriter writer;
    if (QFile* file = writer.open(target, mode)) {
        file->write(bytes);  // a failed write leaves its error on the file, for commit
        if (writer.commit()) return true;
    }
    if (error) *error = writer.errorString();
    return false;
}

bool copyFile(const QString& source, const QString& target, QString* error, int mode) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(source, in.errorString());
        return false;
    }
    FileWriter writer;
    QFile* out = writer.open(target, mode);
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
