#include "app/primeirouso.h"

#include "data/schema.h"
#include "db/bancoausente.h"
#include "platform/filewriter.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace app {

namespace {

// Copies the installed manual into an empty or missing MANUAL folder; a
// folder the user already has is left as it is.
bool copiarManual(const QString& from, const QString& to) {
    if (from.isEmpty() || !QFileInfo(from).isDir()) return false;
    if (QFileInfo::exists(to) && !QDir(to).isEmpty()) return false;
    bool copied = false;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) continue;
        copied = platform::copyFile(source, target) || copied;
    }
    return copied;
}

}  // namespace

QString manualInstalado() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pravolin/manual"));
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
