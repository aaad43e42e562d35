/*
 * Builds the Portuguese message shown when a database file is not found. It lists the database
 * (.fdb) and backup (.gbk) files in that file's folder and in its BACKUP subfolder, newest first,
 * describing each by its name pattern. It then advises how to get the data back: rename the most
 * recent database file, or restore the most recent usable backup. The answer is empty when no such
 * file is found.
 */
#include "db/bancoausente.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace db {

namespace {

struct Resto {
    QString nome;       // as the user finds it: relative to the database's folder
    QString descricao;  // what it is
    QDateTime alterado;
    bool banco = false;  // a database file, which takes the database's name back
    bool util = true;    // holds data that can be put back (not a backup cut short)
};

// Brazilian form: day/month/year, then "às" and hours:minutes.
QString quando(const QDateTime& t) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(t, QStringLiteral("dd/MM/yyyy 'às' HH:mm")); }

// What one file beside the database `base` (its name without ".FDB") is, or
// nothing when it is neither a database nor a backup.
std::optional<Resto> resto(const QFileInfo& f, const QString& base, const QDir& pasta) {
    const QString nome = f.fileName();
    // The base is escaped so that characters such as dots in the database's name match literally
    // in the patterns below.
    const QString b = QRegularExpression::escape(base);
    // Every pattern is anchored to the whole name and case-insensitive, so a name ending in .FDB
    // matches as well as one ending in .fdb.
    static const auto exp = [](const QString& texto) {
        return QRegularExpression(QStringLiteral("^") + texto + QStringLiteral("$"), QRegularExpression::CaseInsensitiveOption);
    };
    Resto r;
    r.nome = pasta.relativeFilePath(f.filePath());
    r.alterado = f.lastModified();
    const QString sufixo = f.suffix().toLower();
    if (sufixo == QLatin1String("fdb")) {
        r.banco = true;
        const QRegularExpressionMatch antes =
            exp(b + QStringLiteral("-antes-da-restauracao-(\\d{8}-\\d{6})(?:-\\d+)?\\.fdb")).match(nome);
        const QDateTime dia = antes.hasMatch() ? QDateTime::fromString(antes.captured(1), QStringLiteral("yyyyMMdd-HHmmss")) : QDateTime();
        if (dia.isValid())
            r.descricao = QStringLiteral("o banco de dados como estava antes da restauração de %1").arg(quando(dia));
        else if (exp(b + QStringLiteral("\\.restauracao-[a-z0-9]+\\.fdb")).match(nome).hasMatch())
            r.descricao = QStringLiteral("o banco que uma restauração interrompida estava pondo no lugar (pode estar "
                                         "incompleto: confira-o depois de renomeá-lo)");
        else if (exp(b + QStringLiteral("\\.conferencia-[a-z0-9]+\\.fdb")).match(nome).hasMatch())
            r.descricao = QStringLiteral("a conferência de um backup interrompida (pode estar incompleta)");
        else
            r.descricao = QStringLiteral("outro arquivo de banco de dados");
        return r;
    }
    if (sufixo == QLatin1String("gbk")) {
        // A ".parcial-" anywhere in the name marks an unfinished backup. It is listed but never
        // offered for restoring.
        if (nome.contains(QLatin1String(".parcial-"), Qt::CaseInsensitive)) {
            r.descricao = QStringLiteral("um backup que não chegou ao fim (não serve para restaurar)");
            r.util = false;
        } else {
            r.descricao = QStringLiteral("um backup");
        }
        return r;
    }
    // Files of any other kind are not mentioned in the message.
    return std::nullopt;
}

}  // namespace

QString bancoAusente(const QString& caminho) {
    const QFileInfo banco(caminho);
    const QDir pasta = banco.absoluteDir();
    // Only a ".fdb" ending, in any case, is removed: CONTROLE.FDB gives the base CONTROLE, and a
    // name without that ending is used whole.
    const QString base = banco.fileName().endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive) ? banco.fileName().chopped(4)
                                                                                                  : banco.fileName();
    QList<Resto> restos;
    // Names are taken relative to the database's folder, so a file in the subfolder shows as
    // BACKUP/<name>.
    for (const QString& onde : {pasta.path(), pasta.filePath(QStringLiteral("BACKUP"))}) {
        const QFileInfoList arquivos = QDir(onde).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& f : arquivos)
            if (std::optional<Resto> r = resto(f, base, pasta); r && f.absoluteFilePath() != banco.absoluteFilePath()) restos << *r;
    }
    if (restos.isEmpty()) return {};
    // Newest first. stable_sort keeps the listing's name order among files with the same time.
    std::stable_sort(restos.begin(), restos.end(), [](const Resto& a, const Resto& b) { return a.alterado > b.alterado; });

    QString texto = QStringLiteral("O banco de dados %1 não foi encontrado, mas a pasta %2 guarda arquivos de dados do Pravolin:")
                        .arg(QDir::toNativeSeparators(banco.absoluteFilePath()), QDir::toNativeSeparators(pasta.path()));
    // At most eight files are listed: eleven found gives eight lines and then "e mais 3 arquivos".
    constexpr int kListados = 8;
    for (int i = 0; i < restos.size() && i < kListados; ++i)
        texto += QStringLiteral("\n- %1: %2, alterado em %3;").arg(restos[i].nome, restos[i].descricao, quando(restos[i].alterado));
    if (restos.size() > kListados) texto += QStringLiteral("\n- e mais %1 arquivos;").arg(restos.size() - kListados);
    // Each listed line ends in ';', and the last one is turned into a period.
    texto.chop(1);
    texto += QLatin1Char('.');

    // The list is newest first, so these find the most recent database file and the most recent
    // backup that can be restored.
    const auto banco0 = std::find_if(restos.begin(), restos.end(), [](const Resto& r) { return r.banco; });
    const auto backup0 = std::find_if(restos.begin(), restos.end(), [](const Resto& r) { return !r.banco && r.util; });
    // Renaming the newest database file is advised first, with a usable backup as the alternative.
    // Without any database file the backup is offered instead, and failing both, the user is asked
    // to return the original file.
    if (banco0 != restos.end()) {
        texto += QStringLiteral("\nOs dados mais recentes estão em %1. Para voltar a usá-lo, feche o Pravolin, renomeie esse "
                                "arquivo para %2 na mesma pasta e confira-o com \"pravolin-cli verificar\"")
                     .arg(banco0->nome, banco.fileName());
        if (backup0 != restos.end())
            texto += QStringLiteral("; ou restaure um backup com \"pravolin-cli restaurar --arquivo %1\"")
                         .arg(QDir::toNativeSeparators(pasta.filePath(backup0->nome)));
        texto += QLatin1Char('.');
    } else if (backup0 != restos.end()) {
        texto += QStringLiteral("\nPara voltar a usar os dados, restaure o backup mais recente com \"pravolin-cli restaurar "
                                "--arquivo %1\", ou devolva o arquivo %2 à pasta %3.")
                     .arg(QDir::toNativeSeparators(pasta.filePath(backup0->nome)), banco.fileName(),
                          QDir::toNativeSeparators(pasta.path()));
    } else {
        texto += QStringLiteral("\nDevolva o arquivo %1 à pasta %2.").arg(banco.fileName(), QDir::toNativeSeparators(pasta.path()));
    }
    // Every message ends with the warning not to create a new database in the missing one's place.
    texto += QStringLiteral(" Não crie um banco novo: ele ficaria no lugar dos seus dados.");
    return texto;
}

}  // namespace db
