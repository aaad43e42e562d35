/*
 * Reads, writes and compares the check file kept beside a backup. gravarConferencia stores a JSON
 * object with a format tag, the backup's size, its hex BLAKE2b sum and each table's row count and
 * sum. lerConferencia reads that object back and refuses the whole file if any field is
 * unreadable. The Falha it throws tells the user to use another backup or take the check file
 * away. The two diferenca functions then compare a backup file and a restored database against
 * what was recorded, answering in words or with an empty string.
 */
#include "backup/conferencia.h"

#include "backup/operacoes.h"
#include "platform/filewriter.h"
#include "platform/userlocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace backup {

namespace {

// Every check file is written with this tag, and any file whose "formato" differs is refused, so
// changing it makes every earlier check file unreadable.
const QString kFormato = QStringLiteral("pravolin-conferencia-1");
// A check file is a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaiorConferencia = 1 << 20;
// Sizes and row counts travel as JSON numbers, exact up to 2^53.
constexpr double kMaiorNumero = 9007199254740992.0;

QString nativo(const QString& caminho) { return QDir::toNativeSeparators(caminho); }

Falha naoEConferencia(const QString& nome, const QString& motivo) {
    return Falha(QStringLiteral("O arquivo de conferência %1 não pôde ser lido (%2), por isso o backup não pode ser conferido "
                                "e não foi restaurado. Use outro backup, ou, se confia neste, tire o arquivo de conferência "
                                "da pasta e restaure de novo.")
                     .arg(nativo(nome), motivo));
}

// Only whole, non-negative numbers up to 2^53 pass. Casting back rejects fractions: 12.5 becomes
// qint64 12, 12.0 differs from 12.5, so nullopt; -1, 1e17 or a string fail too.
std::optional<qint64> numero(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (d < 0 || d > kMaiorNumero || d != double(qint64(d))) return std::nullopt;
    return qint64(d);
}

// Only exactly twice crypto_generichash_BYTES lowercase hex digits pass; uppercase, a missing
// value (read as an empty string) or any other letter give nullopt before fromHex could skip bad
// characters.
std::optional<QByteArray> soma(const QJsonValue& v) {
    const QByteArray texto = v.toString().toLatin1();
    if (texto.size() != 2 * crypto_generichash_BYTES) return std::nullopt;
    for (char c : texto)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return QByteArray::fromHex(texto);
}

}  // namespace

QString nomeDaConferencia(const QString& backup) { return backup + QStringLiteral(".conferencia"); }

QByteArray somaDoArquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (sodium_init() < 0 || !f.open(QIODevice::ReadOnly))
        throw Falha(QStringLiteral("O arquivo %1 não pôde ser lido para conferência.").arg(nativo(arquivo)), f.errorString());
    crypto_generichash_state estado;
    crypto_generichash_init(&estado, nullptr, 0, crypto_generichash_BYTES);
    QByteArray bloco;
    // An empty block ends the loop both at the end of the file and on a read error, so the error
    // state checked next tells the two apart.
    while (!(bloco = f.read(1 << 20)).isEmpty())
        crypto_generichash_update(&estado, reinterpret_cast<const unsigned char*>(bloco.constData()), size_t(bloco.size()));
    if (f.error() != QFileDevice::NoError)
        throw Falha(QStringLiteral("O arquivo %1 não pôde ser lido até o fim para conferência.").arg(nativo(arquivo)), f.errorString());
    // The sum is as long as soma() demands when reading, so a file written by gravarConferencia
    // always reads back.
    QByteArray resultado(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&estado, reinterpret_cast<unsigned char*>(resultado.data()), size_t(resultado.size()));
    return resultado;
}

std::optional<Conferencia> lerConferencia(const QString& backup) {
    const QString nome = nomeDaConferencia(backup);
    QFile f(nome);
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) throw naoEConferencia(nome, f.errorString());
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (f.size() > kMaiorConferencia) throw naoEConferencia(nome, QStringLiteral("é grande demais"));
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    const QJsonObject o = doc.object();
    // On a parse error or a top-level array, doc.object() is empty, so "formato" is empty and the
    // same message is thrown.
    if (erro.error != QJsonParseError::NoError || o.value(QStringLiteral("formato")).toString() != kFormato)
        throw naoEConferencia(nome, QStringLiteral("não está no formato esperado"));
    Conferencia c;
    const std::optional<qint64> tamanho = numero(o.value(QStringLiteral("tamanho")));
    const std::optional<QByteArray> somaDoBackup = soma(o.value(QStringLiteral("blake2b")));
    if (!tamanho || !somaDoBackup) throw naoEConferencia(nome, QStringLiteral("o tamanho ou a soma do backup estão ilegíveis"));
    c.tamanho = *tamanho;
    c.soma = *somaDoBackup;
    const QJsonObject tabelas = o.value(QStringLiteral("tabelas")).toObject();
    for (auto it = tabelas.begin(); it != tabelas.end(); ++it) {
        const QJsonObject t = it.value().toObject();
        const std::optional<qint64> registros = numero(t.value(QStringLiteral("registros")));
        const std::optional<QByteArray> somaDaTabela = soma(t.value(QStringLiteral("blake2b")));
        // One unreadable table rejects the whole check file instead of leaving that table
        // unchecked.
        if (!registros || !somaDaTabela) throw naoEConferencia(nome, QStringLiteral("a tabela %1 está ilegível").arg(it.key()));
        c.conteudo.insert(it.key(), {*registros, *somaDaTabela});
    }
    // A missing "tabelas" reads as an empty object and is refused here too; with no tables
    // recorded, diferencaDoConteudo would report any table of the restored database as absent from
    // the backup.
    if (c.conteudo.isEmpty()) throw naoEConferencia(nome, QStringLiteral("não lista nenhuma tabela"));
    return c;
}

void gravarConferencia(const QString& backup, const Conferencia& conferencia, int modo) {
    QJsonObject tabelas;
    for (auto it = conferencia.conteudo.begin(); it != conferencia.conteudo.end(); ++it)
        tabelas.insert(it.key(), QJsonObject{{QStringLiteral("registros"), double(it.value().rows)},
                                             {QStringLiteral("blake2b"), QString::fromLatin1(it.value().hash.toHex())}});
    const QJsonObject o{{QStringLiteral("formato"), kFormato},
                        {QStringLiteral("tamanho"), double(conferencia.tamanho)},
                        {QStringLiteral("blake2b"), QString::fromLatin1(conferencia.soma.toHex())},
                        {QStringLiteral("tabelas"), tabelas}};
    QString motivo;
    if (!platform::writeFile(nomeDaConferencia(backup), QJsonDocument(o).toJson(), &motivo, modo))
        throw Falha(QStringLiteral("O arquivo de conferência do backup %1 não pôde ser gravado.").arg(nativo(backup)), motivo);
}

QString diferencaDoArquivo(const Conferencia& conferencia, const QString& arquivo) {
    const qint64 tamanho = QFileInfo(arquivo).size();
    const QLocale l = platform::userLocale();
    // Size is compared first, a cheap lookup that spares hashing the whole file: a 10 MB backup
    // recorded as 9 MB returns at once. The hashing below may throw Falha to the caller.
    if (tamanho != conferencia.tamanho)
        return QStringLiteral("o arquivo %1 tem %2 bytes, e tinha %3 quando o backup foi conferido")
            .arg(nativo(arquivo), l.toString(tamanho), l.toString(conferencia.tamanho));
    if (somaDoArquivo(arquivo) != conferencia.soma)
        return QStringLiteral("o conteúdo do arquivo %1 mudou desde que o backup foi conferido (a soma de verificação não confere)")
            .arg(nativo(arquivo));
    return {};
}

QString diferencaDoConteudo(const db::Fingerprint& registrado, const db::Fingerprint& restaurado) {
    const QLocale l = platform::userLocale();
    // Only the first difference is reported. This loop finds tables missing, recounted or altered
    // in the restore; the next one finds tables the restore has that the record lacks.
    for (auto it = registrado.begin(); it != registrado.end(); ++it) {
        if (!restaurado.contains(it.key())) return QStringLiteral("falta a tabela %1").arg(it.key());
        const db::TableFingerprint& r = restaurado.value(it.key());
        if (r.rows != it.value().rows)
            return QStringLiteral("a tabela %1 tem %2 registros, e tinha %3 quando o backup foi conferido")
                .arg(it.key(), l.toString(r.rows), l.toString(it.value().rows));
        if (r.hash != it.value().hash)
            return QStringLiteral("os dados da tabela %1 não são os que foram conferidos quando o backup foi feito").arg(it.key());
    }
    for (auto it = restaurado.begin(); it != restaurado.end(); ++it)
        if (!registrado.contains(it.key())) return QStringLiteral("a tabela %1 não estava no backup conferido").arg(it.key());
    return {};
}

}  // namespace backup
