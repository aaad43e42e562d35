/*
 * Decides whether an automatic backup is due and makes it, with the single row of ID 1 in the
 * table named by kTabela deciding which computer does it. fazer first brings the database up to
 * date, then reservar takes the row under a nowait transaction and judges it with avaliar. Only
 * when that answers Devido is the file written; concluir then records the outcome and lets go of
 * the row, and girar rotates the folder before the copy to the second folder. Each database step
 * opens its own Sessao, so its own connection and transaction, which is rolled back unless
 * committed. verificar reads without writing, and guardados and ultimoConferido list files and the
 * newest verified moment.
 */
#include "backup/automatico.h"

#include "backup/conferencia.h"
#include "backup/recentes.h"
#include "backup/rotacao.h"
#include "data/schema.h"
#include "db/census.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <firebird/Interface.h>
#include <memory>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace backup::automatico {

namespace {

const QString kTabela = QString::fromLatin1(schema::kChangeCounterExempt);
// Moments are stored as text in this one format, with no zone or milliseconds; texto and momento
// must agree on it so that concluir's comparison of RESERVA with texto(agora) matches exactly what
// reservar wrote.
const QString kMomento = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// A computer that took the row and never let it go (it was switched off
// midway) keeps it no longer than this.
constexpr qint64 kReservaSegundos = 3 * 3600;

// An invalid moment is written as an empty string, and an empty string reads back as an invalid
// moment, so "none" survives the round trip.
QString texto(const QDateTime& momento) { return momento.isValid() ? momento.toString(kMomento) : QString(); }
QDateTime momento(const QString& texto) { return QDateTime::fromString(texto, kMomento); }

// Joins with exactly one separator, accepting a backslash as well; for example "/mnt/usb" and
// "/mnt/usb/" both give "/mnt/usb/AUTO-…".
QString naPasta(const QString& pasta, const QString& nome) {
    return pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\')) ? pasta + nome : pasta + QLatin1Char('/') + nome;
}

// lstat does not follow symbolic links, so a link named like a backup is neither counted nor
// removed by the rotation.
bool arquivoComum(const QString& caminho) {
    struct stat st {};
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A connection of its own and a transaction on it, rolled back unless committed.
struct Sessao {
    explicit Sessao(const Banco& banco, const QStringList& parametros = {}) {
        configurarConexao(conexao, banco);
        conexao.open();
        t.setConnection(&conexao);
        if (!parametros.isEmpty()) t.setParams(parametros);
        t.start();
    }
    // db::Error is swallowed so the destructor never throws during unwinding; an uncommitted
    // transaction is rolled back here, which is how reservar gives up the row when nothing is due.
    ~Sessao() {
        try {
            if (t.active()) t.rollback();
            conexao.close();
        } catch (const db::Error&) {
        }
    }
    // Not copyable because t points at this object's own conexao member.
    Sessao(const Sessao&) = delete;
    Sessao& operator=(const Sessao&) = delete;

    // A database of an older version lacks the row's table: nothing was
    // ever backed up automatically there.
    bool temTabela() {
        db::Query q;
        q.setDatabase(&conexao);
        q.setTransaction(&t);
        // Looks the table up in the system table RDB$RELATIONS, by the name exactly as kTabela
        // spells it.
        q.setSql({QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(kTabela)});
        q.open();
        return q.field(0).asInteger() > 0;
    }

    // The row of BACKUP_AUTOMATICO, open for editing; empty when it is not there yet.
    std::unique_ptr<db::Query> linha() {
        // Static, built once, because each query keeps its address, so it must outlive every
        // query.
        static const db::UpdateSql escrita = schema::updateSql(schema::table(kTabela));
        auto q = std::make_unique<db::Query>();
        q->setDatabase(&conexao);
        q->setTransaction(&t);
        q->setSql({QStringLiteral("SELECT * FROM %1 WHERE ID = 1").arg(kTabela)});
        q->setUpdateSql(&escrita);
        // The column descriptions are set before open, so the fields read and written below are
        // typed by the schema.
        schema::describeColumns(q.get(), schema::table(kTabela));
        q->open();
        return q;
    }

    db::Connection conexao;
    db::Transaction t;
};

// Edits the row, or inserts it (its key is 1) where there is none yet.
void editar(db::Query& linha) {
    // Only an empty row gets an insert, so ID 1 is written just once; a second computer inserting
    // at the same time ends in a key violation, which eDeTrava treats as a lock.
    if (!linha.isEmpty()) {
        linha.edit();
        return;
    }
    linha.insert();
    linha.fieldByName(QStringLiteral("ID")).setAsInteger(1);
}

// Brings an older database up to the table and the change counter; the
// program's own start does the same, the command line may come first.
void prepararBanco(const Banco& banco) {
    db::Connection c;
    configurarConexao(c, banco);
    c.open();
    // Run before reservar so that the table the row lives in exists when it is locked; a db::Error
    // here reaches the callers, which turn it into a Falha.
    schema::createMissingTables(&c);
    schema::createMissingChangeCounter(&c);
    c.close();
}

bool eDeTrava(const db::Error& e) {
    const QList<long> codigos = e.codes();
    // Lock conflicts, deadlocks, update conflicts and duplicate keys all mean another computer
    // holds or just created the row, not that the database is unreadable.
    for (long c : {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout, isc_unique_key_violation, isc_no_dup})
        if (codigos.contains(c)) return true;
    return false;
}

Falha falhaDeLeitura(const Banco& banco, const db::Error& e) {
    return Falha(QStringLiteral("O banco de dados %1 não pôde ser lido para o backup automático. "
                                "Confira a conexão com o banco e faça um backup pela janela BACKUP.")
                     .arg(banco.conexao.database),
                 e.message());
}

Verificacao avaliar(db::Query& linha, const QString& impressao, const data::BackupSettings& ajustes, const QDateTime& agora,
                    bool mesmoSemMudanca) {
    // The checks run in order: an empty row is due (never backed up); a live reservation wins even
    // over mesmoSemMudanca; only then are the fingerprint and the interval looked at.
    Verificacao v;
    v.impressao = impressao;
    if (linha.isEmpty()) return v;
    v.ultimo = momento(linha.fieldByName(QStringLiteral("ULTIMO_AUTOMATICO")).asString());
    const QDateTime reserva = momento(linha.fieldByName(QStringLiteral("RESERVA")).asString());
    // The window is symmetric so that a clock ahead on another computer still counts; with RESERVA
    // at 10:00, agora 12:59 gives 10740 s < 10800 and is OutroComputador, while 13:00 gives 10800,
    // the reservation has expired and the checks go on.
    if (reserva.isValid() && reserva.secsTo(agora) < kReservaSegundos && reserva.secsTo(agora) > -kReservaSegundos) {
        v.situacao = Situacao::OutroComputador;
        v.reservadoPor = linha.fieldByName(QStringLiteral("RESERVADO_POR")).asString();
        return v;
    }
    if (mesmoSemMudanca) return v;
    // An empty fingerprint (no change counter) never matches: a backup too many, never one too few.
    if (!impressao.isEmpty() && linha.fieldByName(QStringLiteral("IMPRESSAO")).asString() == impressao) {
        v.situacao = Situacao::NadaMudou;
        return v;
    }
    // The interval counts calendar days: with one day, the first close of each day that finds a change.
    if (v.ultimo.isValid() && v.ultimo.date().daysTo(agora.date()) < ajustes.intervaloDias && v.ultimo <= agora)
        v.situacao = Situacao::NoIntervalo;
    return v;
}

// Takes the row for this computer in a transaction of its own: of two
// computers closing at once, the second finds the row changed or locked and
// makes no backup. Answers the verification made under the row's lock.
Verificacao reservar(const Banco& banco, const data::BackupSettings& ajustes, const QDateTime& agora, bool mesmoSemMudanca) {
    // Declared outside the try so the fallback below can still report the fingerprint it read.
    QString impressaoAgora;
    try {
        // nowait makes a row locked by another transaction fail at once instead of waiting;
        // read_committed with rec_version reads the latest committed row.
        Sessao s(banco, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        impressaoAgora = impressao(s.conexao);
        std::unique_ptr<db::Query> linha = s.linha();
        Verificacao v = avaliar(*linha, impressaoAgora, ajustes, agora, mesmoSemMudanca);
        // Nothing is written when not due; the Sessao destructor rolls back.
        if (v.situacao != Situacao::Devido) return v;
        editar(*linha);
        linha->fieldByName(QStringLiteral("RESERVA")).setAsString(texto(agora));
        linha->fieldByName(QStringLiteral("RESERVADO_POR")).setAsString(esteComputador());
        linha->post();
        // The commit releases the lock and makes the reservation visible to other computers.
        s.t.commit();
        return v;
    } catch (const db::RowChanged&) {
    } catch (const db::Error& e) {
        if (!eDeTrava(e)) throw falhaDeLeitura(banco, e);
    }
    // Every lock-like failure ends here as OutroComputador, with reservadoPor left empty; any
    // other db::Error was rethrown above as a Falha.
    Verificacao v;
    v.situacao = Situacao::OutroComputador;
    v.impressao = impressaoAgora;
    return v;
}

// Writes what happened into the row: the backup made (when `feito`), and the
// row let go in any case. A row another computer took meanwhile (this one's
// reservation had expired) is left as it is.
void concluir(const Banco& banco, const QDateTime& agora, const QString& impressaoFeita, const QString& arquivo, bool feito) {
    try {
        Sessao s(banco);
        std::unique_ptr<db::Query> linha = s.linha();
        // The row is only touched when RESERVA still holds this very agora and this computer's
        // name; an empty row has nothing to let go.
        if (linha->isEmpty() || linha->fieldByName(QStringLiteral("RESERVA")).asString() != texto(agora) ||
            linha->fieldByName(QStringLiteral("RESERVADO_POR")).asString() != esteComputador())
            return;
        linha->edit();
        if (feito) {
            linha->fieldByName(QStringLiteral("ULTIMO_AUTOMATICO")).setAsString(texto(agora));
            linha->fieldByName(QStringLiteral("ULTIMO_BACKUP")).setAsString(texto(agora));
            linha->fieldByName(QStringLiteral("IMPRESSAO")).setAsString(impressaoFeita);
            // Keeps the last 250 characters, so the file name at the end survives a long path.
            linha->fieldByName(QStringLiteral("ARQUIVO")).setAsString(arquivo.right(250));
        }
        // Cleared in both outcomes, so the row is free again at once rather than after
        // kReservaSegundos.
        linha->fieldByName(QStringLiteral("RESERVA")).clear();
        linha->fieldByName(QStringLiteral("RESERVADO_POR")).clear();
        linha->post();
        s.t.commit();
    } catch (const db::Error& e) {
        qWarning("O registro do backup automático no banco de dados %s não pôde ser gravado: %s", qPrintable(banco.conexao.database),
                 qPrintable(e.message()));
    }
}

struct Giro {
    // Only the last failure's sentence is kept in aviso, since each one overwrites it.
    QStringList mantidos, removidos;
    QString aviso;
};

// The rotation of one folder: only regular files whose names are exactly an
// automatic backup's are counted and removed, each with its check file.
Giro girar(const QString& pasta) {
    Giro g;
    QStringList nomes;
    for (const Guardado& a : guardados(pasta)) nomes << QFileInfo(a.arquivo).fileName();
    // The plan decides from the names alone which backups stay.
    const rotacao::Plano plano = rotacao::planejar(nomes);
    const QDir dir(pasta);
    for (const QString& n : plano.manter) g.mantidos << dir.filePath(n);
    for (const QString& n : plano.remover) {
        const QString arquivo = dir.filePath(n), conferencia = nomeDaConferencia(arquivo);
        // The check file goes first; when it cannot be removed its backup is kept too and listed
        // among those kept.
        if (arquivoComum(conferencia) && !QFile::remove(conferencia)) {
            g.aviso = QStringLiteral("O arquivo %1 não pôde ser removido; apague-o à mão se quiser o espaço de volta.")
                          .arg(QDir::toNativeSeparators(conferencia));
            g.mantidos << arquivo;
            continue;
        }
        if (QFile::remove(arquivo)) {
            g.removidos << arquivo;
        } else {
            g.aviso = QStringLiteral("O arquivo %1 não pôde ser removido; apague-o à mão se quiser o espaço de volta.")
                          .arg(QDir::toNativeSeparators(arquivo));
            g.mantidos << arquivo;
        }
    }
    return g;
}

void copiarParaSegunda(const QString& arquivo, const QString& segunda, Resultado& r) {
    const QString nativa = QDir::toNativeSeparators(segunda);
    // A missing folder (an unplugged drive) and a failed copy each leave a sentence in
    // semSegundaCopia and no rotation; after a copy, a rotation warning also lands in
    // semSegundaCopia while segundaCopia stays set.
    if (!QFileInfo(segunda).isDir()) {
        r.semSegundaCopia = QStringLiteral("A segunda cópia do backup automático não foi feita: a pasta %1 não foi encontrada "
                                           "(o pendrive ou o disco não está conectado?). O backup foi feito em %2. Conecte-o, ou "
                                           "escolha outra pasta na aba Automático da janela BACKUP.")
                                .arg(nativa, QDir::toNativeSeparators(arquivo));
        return;
    }
    const QString destino = naPasta(segunda, QFileInfo(arquivo).fileName());
    try {
        copiar(arquivo, destino);
    } catch (const Falha& f) {
        r.semSegundaCopia = QStringLiteral("A segunda cópia do backup automático não foi feita na pasta %1. O backup foi feito em "
                                           "%2. Confira se a pasta aceita gravação e se há espaço livre nela.\n\n%3")
                                .arg(nativa, QDir::toNativeSeparators(arquivo), f.texto());
        return;
    }
    r.segundaCopia = destino;
    const Giro g = girar(segunda);
    r.removidosNaSegunda = g.removidos;
    if (!g.aviso.isEmpty()) r.semSegundaCopia = g.aviso;
}

}  // namespace

QString pasta(const Banco& banco) {
    return banco.local.embedded() ? pastaDeBackup() + QStringLiteral("/automatico") : pastaDoBanco(banco);
}

QString esteComputador() {
    // Zeroed, and given one byte less than its size, so the name always ends in a NUL even when
    // cut.
    char nome[256] = {};
    ::gethostname(nome, sizeof nome - 1);
    const passwd* conta = ::getpwuid(::geteuid());
    // Falls back to the numeric user id when there is no account entry.
    const QString usuario = conta ? QString::fromLocal8Bit(conta->pw_name) : QString::number(::geteuid());
    // Cut to 60 characters the same way every time, so concluir compares with exactly what
    // reservar wrote.
    return (QString::fromLocal8Bit(nome) + QLatin1Char('/') + usuario).left(60);
}

QString impressao(db::Connection& conexao) {
    db::Transaction t;
    t.setConnection(&conexao);
    t.setParams(db::Transaction::readOnlyParams());
    // The read-only transaction is committed as soon as the values are read.
    const QMap<QString, qint64> geradores = db::generatorValues(conexao, t);
    t.commit();
    if (!geradores.contains(QLatin1String(schema::kChangeCounter))) return {};
    QByteArray lido;
    // The map is walked in key order, so the same values always make the same text, for example
    // "NAME=42\n" per generator, and the same hash.
    for (auto g = geradores.cbegin(); g != geradores.cend(); ++g) lido += g.key().toUtf8() + '=' + QByteArray::number(g.value()) + '\n';
    return QString::fromLatin1(QCryptographicHash::hash(lido, QCryptographicHash::Sha256).toHex());
}

Verificacao verificar(const Banco& banco, const data::BackupSettings& ajustes, const QDateTime& agora) {
    // A disabled setting answers before any connection is opened.
    if (!ajustes.automatico) {
        Verificacao v;
        v.situacao = Situacao::Desligado;
        return v;
    }
    try {
        Sessao s(banco, db::Transaction::readOnlyParams());
        const QString agoraImpressao = impressao(s.conexao);
        // Unlike fazer, this never creates the table; without it nothing was recorded yet, so the
        // answer is Devido with the fingerprint.
        if (!s.temTabela()) {
            Verificacao v;
            v.impressao = agoraImpressao;
            return v;
        }
        std::unique_ptr<db::Query> linha = s.linha();
        return avaliar(*linha, agoraImpressao, ajustes, agora, false);
    } catch (const db::Error& e) {
        throw falhaDeLeitura(banco, e);
    }
}

Resultado fazer(const Banco& banco, const data::BackupSettings& ajustes, const QDateTime& agora, const Progresso& progresso,
                bool mesmoSemMudanca) {
    Resultado r;
    // mesmoSemMudanca overrides the disabled setting too.
    if (!ajustes.automatico && !mesmoSemMudanca) {
        r.verificacao.situacao = Situacao::Desligado;
        return r;
    }
    try {
        prepararBanco(banco);
    } catch (const db::Error& e) {
        throw falhaDeLeitura(banco, e);
    }
    r.verificacao = reservar(banco, ajustes, agora, mesmoSemMudanca);
    if (r.verificacao.situacao != Situacao::Devido) return r;

    const QString onde = pasta(banco);
    const QString arquivo = naPasta(onde, rotacao::nomeDoMomento(agora));
    try {
        // The folder is created only for the embedded database; for a server the server writes
        // into its own folder.
        if (banco.local.embedded() && !QDir().mkpath(onde))
            throw Falha(QStringLiteral("A pasta %1 não pôde ser criada. Confira as permissões da pasta %2.")
                            .arg(QDir::toNativeSeparators(onde), QDir::toNativeSeparators(pastaDeBackup())));
        // Two backups in the same second would share a name; existence can only be checked when
        // the file is on this computer.
        if (banco.nesteComputador && QFileInfo::exists(arquivo))
            throw Falha(QStringLiteral("Já existe o arquivo %1. Espere um segundo e tente de novo.").arg(QDir::toNativeSeparators(arquivo)));
        r.arquivo = fazerBackupEm(banco, arquivo, progresso);
    } catch (...) {
        concluir(banco, agora, r.verificacao.impressao, QString(), false);
        throw;
    }
    concluir(banco, agora, r.verificacao.impressao, banco.local.withPath(r.arquivo).name(), true);
    // Rotation and the second copy need the file on this computer.
    if (!banco.nesteComputador) return r;  // the server's folder is out of this computer's reach
    const Giro g = girar(onde);
    r.mantidos = g.mantidos;
    r.removidos = g.removidos;
    r.avisoDaRotacao = g.aviso;
    if (!ajustes.segundaPasta.trimmed().isEmpty()) copiarParaSegunda(r.arquivo, ajustes.segundaPasta, r);
    return r;
}

void registrarBackupConferido(const Banco& banco, const QDateTime& quando) {
    try {
        prepararBanco(banco);
        // Only ULTIMO_BACKUP is written, so the reservation, the fingerprint and
        // ULTIMO_AUTOMATICO, and with them the interval, are left as they were.
        Sessao s(banco);
        std::unique_ptr<db::Query> linha = s.linha();
        editar(*linha);
        linha->fieldByName(QStringLiteral("ULTIMO_BACKUP")).setAsString(texto(quando));
        linha->post();
        s.t.commit();
    } catch (const db::Error& e) {
        qWarning("O registro do backup no banco de dados %s não pôde ser gravado: %s", qPrintable(banco.conexao.database),
                 qPrintable(e.message()));
    }
}

QList<Guardado> guardados(const QString& pasta) {
    QList<Guardado> achados;
    const QDir dir(pasta);
    // Hidden and system files are listed too; a name is kept only when it parses as a moment and
    // the path is a regular file.
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QDateTime m = rotacao::momentoDoNome(nome);
        const QString arquivo = dir.filePath(nome);
        if (!m.isValid() || !arquivoComum(arquivo)) continue;
        achados << Guardado{arquivo, m, QFileInfo(arquivo).size(), arquivoComum(nomeDaConferencia(arquivo))};
    }
    // Sorted by the moment in the name, not by the file's times.
    std::sort(achados.begin(), achados.end(), [](const Guardado& a, const Guardado& b) { return a.momento > b.momento; });
    return achados;
}

QList<Guardado> guardados(const Banco& banco, const data::BackupSettings& ajustes) {
    QList<Guardado> todos;
    if (banco.nesteComputador) todos << guardados(pasta(banco));
    // The second folder's backups are appended after the first's, not merged into one order.
    if (!ajustes.segundaPasta.trimmed().isEmpty()) todos << guardados(ajustes.segundaPasta);
    return todos;
}

std::optional<QDateTime> ultimoConferido(const Banco& banco, const data::BackupSettings& ajustes) {
    std::optional<QDateTime> ultimo;
    const auto considerar = [&](const QDateTime& m) {
        if (m.isValid() && (!ultimo || m > *ultimo)) ultimo = m;
    };
    // A row that cannot be read only warns, so the files still count.
    try {
        Sessao s(banco, db::Transaction::readOnlyParams());
        if (s.temTabela()) {
            std::unique_ptr<db::Query> linha = s.linha();
            if (!linha->isEmpty()) considerar(momento(linha->fieldByName(QStringLiteral("ULTIMO_BACKUP")).asString()));
        }
    } catch (const db::Error& e) {
        qWarning("O registro do último backup não pôde ser lido: %s", qPrintable(e.message()));
    }
    for (const BackupFeito& b : backupsFeitos(banco))
        if (b.conferido) considerar(b.gravado);
    // The second folder's copies: the first folder's are among the above.
    if (!ajustes.segundaPasta.trimmed().isEmpty())
        for (const Guardado& g : guardados(ajustes.segundaPasta))
            if (g.conferido) considerar(g.momento);
    return ultimo;
}

}  // namespace backup::automatico
