#include "app/primeirouso.h"

#include "data/schema.h"
#include "db/bancoausente.h"
#include "platform/filewriter.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace app {

namespace {

// What the program wrote into ~/Pravolin/MANUAL: path inside the folder →
// SHA-256 of the file, in hexadecimal.
using Arquivos = QMap<QString, QByteArray>;

struct Registro {
    QByteArray versao;
    Arquivos arquivos;
};

constexpr char kCabecalho[] = "pravolin-manual 1";

QByteArray hashDe(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex();
}

// A path the record may name: inside the folder, in its plain form, on one line.
bool caminhoValido(const QString& rel) {
    return !rel.isEmpty() && !QDir::isAbsolutePath(rel) && QDir::cleanPath(rel) == rel && rel != QLatin1String("..") &&
           !rel.startsWith(QLatin1String("../")) && !rel.contains(QLatin1Char('\n')) && !rel.contains(QLatin1Char('\r')) &&
           rel != QLatin1String(kRegistroDoManual);
}

// The installed manual's files; its version is the hash of their list.
Arquivos arquivosDe(const QString& folder) {
    Arquivos files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (!caminhoValido(rel)) continue;
        const QByteArray hash = hashDe(path);
        if (!hash.isEmpty()) files.insert(rel, hash);
    }
    return files;
}

QByteArray versaoDe(const Arquivos& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto it = files.cbegin(); it != files.cend(); ++it) hash.addData(it.value() + ' ' + it.key().toUtf8() + '\n');
    return hash.result().toHex();
}

// The record beside the copy; none when it is missing or not one of ours.
std::optional<Registro> lerRegistro(const QString& path) {
    QFile f(path);
    if (QFileInfo(path).isSymLink() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != kCabecalho || !lines[1].startsWith("versao ")) return std::nullopt;
    Registro r;
    r.versao = lines[1].mid(7);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const QByteArray hash = line.left(64);
        const QString rel = QString::fromUtf8(line.mid(65));
        if (line.size() > 65 && line[64] == ' ' && hex.match(QString::fromLatin1(hash)).hasMatch() && caminhoValido(rel))
            r.arquivos.insert(rel, hash);
    }
    return r;
}

bool gravarRegistro(const QString& path, const Registro& r) {
    QByteArray text = QByteArray(kCabecalho) + '\n' + "versao " + r.versao + '\n';
    for (auto it = r.arquivos.cbegin(); it != r.arquivos.cend(); ++it) text += it.value() + ' ' + it.key().toUtf8() + '\n';
    return platform::writeFile(path, text);
}

// The copy's folder, as the file system names it; a file whose folder turns
// out elsewhere (through a link the user made) is not the program's to write
// or remove.
bool dentroDe(const QString& base, const QString& target) {
    const QString folder = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    return !base.isEmpty() && (folder == base || folder.startsWith(base + QLatin1Char('/')));
}

// A file of the user's that merely has the name: anything but a regular file
// (a link included), or not what the program wrote.
bool comoGravado(const QString& target, const QByteArray& hash) {
    const QFileInfo info(target);
    return !info.isSymLink() && info.isFile() && hashDe(target) == hash;
}

// Copies the installed manual into `to` or brings the copy there up to it;
// true when a file was written or removed.
bool copiarManual(const QString& from, const QString& to) {
    if (from.isEmpty() || !QFileInfo(from).isDir()) return false;
    const Arquivos novos = arquivosDe(from);
    if (novos.isEmpty()) return false;
    const QString registro = to + QLatin1Char('/') + QLatin1String(kRegistroDoManual);
    const std::optional<Registro> antigo = lerRegistro(registro);
    Registro atual{versaoDe(novos), {}};
    if (antigo && antigo->versao == atual.versao) return false;
    if (!QDir().mkpath(to)) return false;
    const QString base = QFileInfo(to).canonicalFilePath();
    bool mudou = false;
    for (auto it = novos.cbegin(); it != novos.cend(); ++it) {
        const QString target = to + QLatin1Char('/') + it.key();
        const QFileInfo info(target);
        const bool falta = !info.exists() && !info.isSymLink();
        // A file of the copy is replaced only while it is what the program
        // wrote; any other file by that name is the user's.
        const bool nosso = !falta && antigo && antigo->arquivos.contains(it.key()) &&
                           comoGravado(target, antigo->arquivos.value(it.key()));
        if (!falta && !nosso) continue;
        if (nosso && antigo->arquivos.value(it.key()) == it.value()) {
            atual.arquivos.insert(it.key(), it.value());
            continue;
        }
        if (!QDir().mkpath(info.absolutePath()) || !dentroDe(base, target)) continue;
        if (platform::copyFile(from + QLatin1Char('/') + it.key(), target)) {
            atual.arquivos.insert(it.key(), it.value());
            mudou = true;
        } else if (nosso) {
            atual.arquivos.insert(it.key(), antigo->arquivos.value(it.key()));  // still ours, as it was
        }
    }
    // The files the new manual no longer has go, if the user left them as written.
    if (antigo) {
        for (auto it = antigo->arquivos.cbegin(); it != antigo->arquivos.cend(); ++it) {
            if (novos.contains(it.key())) continue;
            const QString target = to + QLatin1Char('/') + it.key();
            if (!comoGravado(target, it.value()) || !dentroDe(base, target)) continue;
            if (QFile::remove(target)) mudou = true;
            else atual.arquivos.insert(it.key(), it.value());
        }
    }
    gravarRegistro(registro, atual);
    return mudou;
}

}  // namespace

QString manualInstalado() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pravolin/manual"));
}

QString paginaDoManual(const QString& installedManual, QString* mensagem) {
    const QString instalada = installedManual.isEmpty() ? QString() : installedManual + QStringLiteral("/index.html");
    if (!instalada.isEmpty() && QFileInfo(instalada).isFile()) return instalada;
    const QString copia = platform::pravolinFolder() + QStringLiteral("/MANUAL/index.html");
    if (QFileInfo(copia).isFile()) return copia;
    if (mensagem) {
        const QString onde = instalada.isEmpty() ? copia : QStringLiteral("%1 e em %2").arg(instalada, copia);
        *mensagem = QStringLiteral("O manual do sistema não foi encontrado: ele foi procurado em %1. "
                                   "Reinstale o Pravolin para que o manual volte.").arg(onde);
    }
    return {};
}

Preparo prepararPasta(const data::Settings& settings, const QString& installedManual) {
    Preparo p;
    const QString folder = platform::pravolinFolder();
    if (!settings.caminhoBD.isEmpty()) {
        p.banco = Preparo::Banco::Configurado;
    } else if (QFileInfo::exists(platform::defaultDatabasePath())) {
        p.banco = Preparo::Banco::Existe;
    } else if (const QString restos = db::bancoAusente(platform::defaultDatabasePath()); !restos.isEmpty()) {
        p.banco = Preparo::Banco::Falta;
        p.mensagem = restos + QStringLiteral(" Depois abra o programa de novo.");
    } else {
        try {
            schema::createDatabase(data::attachParams(settings), settings.usuarioLogin, settings.senhaLogin);
            p.banco = Preparo::Banco::Criado;
            p.mensagem = QStringLiteral("Banco de dados criado em %1").arg(platform::defaultDatabasePath());
        } catch (const std::exception& e) {
            p.banco = Preparo::Banco::Erro;
            p.mensagem = QStringLiteral("Não foi possível criar o banco de dados %1. %2")
                             .arg(platform::defaultDatabasePath(), QString::fromUtf8(e.what()));
        }
    }
    if (QFileInfo(folder).isDir()) p.manualCopiado = copiarManual(installedManual, folder + QStringLiteral("/MANUAL"));
    return p;
}

}  // namespace app
