#include "backup/recentes.h"

#include "backup/automatico.h"
#include "backup/conferencia.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace backup {

namespace {

// The files of `pasta` whose names end in six digits and ".gbk" and which
// `nome(dia)` names for the day those digits are.
void procurar(const QString& pasta, const std::function<QString(const QDate&)>& nome, QList<BackupFeito>& achados) {
    static const QRegularExpression dataNoNome(QStringLiteral("(\\d\\d)(\\d\\d)(\\d\\d)\\.gbk$"));
    for (const QFileInfo& f : QDir(pasta).entryInfoList({QStringLiteral("*.gbk")}, QDir::Files)) {
        const QRegularExpressionMatch m = dataNoNome.match(f.fileName());
        if (!m.hasMatch()) continue;
        const std::optional<QDate> dia = lerData(m.captured(1) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(3), nullptr);
        if (!dia || QFileInfo(nome(*dia)).absoluteFilePath() != f.absoluteFilePath()) continue;
        achados << BackupFeito{f.absoluteFilePath(), *dia, f.lastModified(),
                               QFileInfo(nomeDaConferencia(f.absoluteFilePath())).isFile()};
    }
}

}  // namespace

QList<BackupFeito> backupsFeitos(const Banco& banco) {
    QList<BackupFeito> achados;
    if (!banco.nesteComputador) return achados;
    procurar(QFileInfo(banco.local.path).absolutePath(), [&](const QDate& dia) { return arquivoDoDia(banco, dia); }, achados);
    // A server reads only its own folders; the copies are in the user's.
    if (banco.local.embedded())
        procurar(pastaDeBackup(), [](const QDate& dia) { return nomeDaCopia(pastaDeBackup(), QStringLiteral("BKP"), dia); }, achados);
    // The automatic ones (in their folder, or beside a server's database).
    for (const automatico::Guardado& g : automatico::guardados(automatico::pasta(banco)))
        achados << BackupFeito{g.arquivo, g.momento.date(), g.momento, g.conferido};
    // The backups beside the database come first in the list and keep their
    // place before their copies of the same day: the copy is the same backup.
    std::stable_sort(achados.begin(), achados.end(), [](const BackupFeito& a, const BackupFeito& b) { return a.dia > b.dia; });
    return achados;
}

std::optional<BackupFeito> backupAOferecer(const Banco& banco) {
    const QList<BackupFeito> feitos = backupsFeitos(banco);
    const auto conferido = std::find_if(feitos.begin(), feitos.end(), [](const BackupFeito& b) { return b.conferido; });
    if (conferido != feitos.end()) return *conferido;
    if (!feitos.isEmpty()) return feitos.first();
    return std::nullopt;
}

}  // namespace backup
