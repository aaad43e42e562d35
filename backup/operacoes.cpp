#include "backup/operacoes.h"

#include "backup/conferencia.h"
#include "data/schema.h"
#include "data/settings.h"
#include "db/census.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/online.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "platform/userlocale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

Falha::Falha(const QString& mensagem, const QString& doServidor)
    : std::runtime_error((doServidor.isEmpty() ? mensagem : mensagem + QStringLiteral("\n\n") + doServidor).toStdString()),
      mensagem_(mensagem),
      doServidor_(doServidor) {}

QString Falha::texto() const { return doServidor_.isEmpty() ? mensagem_ : mensagem_ + QStringLiteral("\n\n") + doServidor_; }

namespace {

const QString kEtapaBackup = QStringLiteral("Fazendo backup…");
const QString kEtapaConferencia = QStringLiteral("Conferindo o backup…");
const QString kEtapaRestauracao = QStringLiteral("Restaurando os dados…");
const QString kEtapaCopiaDeSeguranca = QStringLiteral("Guardando o banco de dados atual…");
const QString kEtapaLeitura = QStringLiteral("Lendo os dados…");

// The letters of the random part of the program's scratch names.
const QString kLetras = QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789");

// Paths of the database's server may be its own (a Windows server writes
// "C:\..."): the folder is what comes up to the last separator of either kind.
QString pastaDe(const QString& caminho) {
    const qsizetype corte = std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    return caminho.left(corte + 1);
}

// The name without ".FDB" (any case); a name with another ending keeps it whole.
QString semExtensao(const QString& caminho) {
    return caminho.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive) ? caminho.chopped(4) : caminho;
}

QString extensaoDoBanco(const QString& caminho) {
    return caminho.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive) ? caminho.right(4) : QStringLiteral(".FDB");
}

// A name beside `aoLadoDe` that no file has (where this machine can see the
// folder; on a remote server the random part alone keeps it apart).
QString nomeTemporario(const Banco& banco, const QString& aoLadoDe, const QString& meio, const QString& fim) {
    for (;;) {
        QString sorteio;
        for (int i = 0; i < 8; ++i) sorteio += kLetras.at(QRandomGenerator::global()->bounded(int(kLetras.size())));
        const QString nome = semExtensao(aoLadoDe) + meio + sorteio + fim;
        if (!banco.nesteComputador || !QFileInfo::exists(nome)) return nome;
    }
}

db::fb::AttachParams conexaoCom(const Banco& banco, const QString& caminho) {
    db::fb::AttachParams p = banco.conexao;
    p.database = banco.local.withPath(caminho).name();
    return p;
}

void configurar(db::Connection& c, const db::fb::AttachParams& p) {
    c.setDatabaseName(p.database);
    c.setParams({QStringLiteral("user_name=") + p.user, QStringLiteral("password=") + p.password,
                 QStringLiteral("lc_ctype=") + p.charset});
}

db::ServiceManager servicos(const Banco& banco) {
    return db::ServiceManager(banco.local.server, banco.conexao.user, banco.conexao.password);
}

QString tamanho(qint64 bytes) { return platform::userLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

void exigirEspaco(const QString& pasta, qint64 bytes, const QString& para) {
    const QStorageInfo disco(pasta);
    if (!disco.isValid() || !disco.isReady()) return;
    const qint64 livres = disco.bytesAvailable();
    if (livres >= bytes) return;
    throw Falha(QStringLiteral("Não há espaço livre suficiente em %1 para %2: são necessários %3 e há %4 livres. "
                               "Libere espaço nesse disco e tente de novo.")
                    .arg(QDir::toNativeSeparators(pasta), para, tamanho(bytes), tamanho(livres)));
}

// The embedded engine takes an exclusive lock (flock) on every database file
// it opens, whichever process it runs in. Holding that lock ourselves keeps
// every engine out while a file is renamed; failing to get it means some
// program has the database open.
class TravaDoBanco {
public:
    explicit TravaDoBanco(const QString& caminho) {
        fd_ = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
        travado_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~TravaDoBanco() {
        if (fd_ >= 0) ::close(fd_);
    }
    TravaDoBanco(const TravaDoBanco&) = delete;
    TravaDoBanco& operator=(const TravaDoBanco&) = delete;
    bool travado() const { return travado_; }

private:
    int fd_ = -1;
    bool travado_ = false;
};

Falha emUsoPorOutroPrograma(const QString& caminho) {
    return Falha(QStringLiteral("O banco de dados %1 está aberto em outro programa (outra cópia do Pravolin, o isql ou o gbak). "
                                "Feche esse programa e tente de novo; nada foi alterado.")
                     .arg(QDir::toNativeSeparators(caminho)));
}

void exigirLivre(const QString& caminho) {
    if (!TravaDoBanco(caminho).travado()) throw emUsoPorOutroPrograma(caminho);
}

// Makes a rename in the folder survive a power cut.
void gravarPasta(const QString& pasta) {
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The mode of the files that hold the database's data (backups, their check
// files and copies, scratch databases, the safety copy): the database file's
// own, never more than its owner's and group's reading and writing.
int modoDosDados(const QString& banco) {
    struct stat st {};
    if (::stat(QFile::encodeName(banco).constData(), &st) != 0) return 0600;
    return int(st.st_mode & 0660);
}

// While the embedded engine writes files for the program (the backup file,
// the scratch databases), they are born readable by their owner alone;
// they get the database's mode once whole.
class MascaraRestrita {
public:
    explicit MascaraRestrita(bool aplicar) : aplicada_(aplicar) {
        if (aplicada_) antes_ = ::umask(077);
    }
    ~MascaraRestrita() {
        if (aplicada_) ::umask(antes_);
    }
    MascaraRestrita(const MascaraRestrita&) = delete;
    MascaraRestrita& operator=(const MascaraRestrita&) = delete;

private:
    bool aplicada_;
    mode_t antes_ = 0;
};

void darModo(const QString& arquivo, int modo) { ::chmod(QFile::encodeName(arquivo).constData(), mode_t(modo)); }

// Every backup and restore of a database holds this lock, shared, while it
// runs, on a hidden file beside the database: the scratch files of one still
// running are then never taken for the leftovers of one that was
// interrupted. The cleanup runs only when it gets the lock alone.
class TravaDeOperacao {
public:
    explicit TravaDeOperacao(const Banco& banco) {
        if (!banco.nesteComputador) return;
        const QFileInfo d(banco.local.path);
        const QString nome = d.absolutePath() + QStringLiteral("/.") + d.fileName() + QStringLiteral(".operacao");
        fd_ = ::open(QFile::encodeName(nome).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            limparSobras(banco);
            ::flock(fd_, LOCK_SH);
        } else {
            ::flock(fd_, LOCK_SH);
        }
    }
    ~TravaDeOperacao() {
        if (fd_ >= 0) ::close(fd_);
    }
    TravaDeOperacao(const TravaDeOperacao&) = delete;
    TravaDeOperacao& operator=(const TravaDeOperacao&) = delete;

private:
    static void limparSobras(const Banco& banco);
    int fd_ = -1;
};

// The program's own scratch files beside the database that an interrupted
// backup or restore left: their exact names, regular files only, and a
// database only when no engine has it open. Nothing else is touched.
void TravaDeOperacao::limparSobras(const Banco& banco) {
    const QFileInfo d(banco.local.path);
    const QString raiz = QRegularExpression::escape(semExtensao(d.fileName()));
    const QString sorteio = QStringLiteral("[%1]{8}").arg(kLetras);
    const QRegularExpression sobra(
        QStringLiteral("^%1(?:(?:\\d{6}|-antes-da-restauracao-\\d{8}-\\d{6}(?:-\\d+)?)\\.parcial-%2\\.gbk"
                       "|\\.(?:conferencia|restauracao)-%2(%3))$")
            .arg(raiz, sorteio, QRegularExpression::escape(extensaoDoBanco(d.fileName()))));
    const QDir pasta = d.absoluteDir();
    for (const QString& nome : pasta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = sobra.match(nome);
        if (!m.hasMatch()) continue;
        const QString caminho = pasta.filePath(nome);
        struct stat st {};
        if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (m.capturedLength(1) > 0 && !TravaDoBanco(caminho).travado()) continue;
        QFile::remove(caminho);
    }
}

// Removes a file the program itself had the server write, unless the step
// that wrote it got to its end.
class Provisorio {
public:
    Provisorio(const Banco& banco, QString caminho) : apagar_(banco.nesteComputador), caminho_(std::move(caminho)) {}
    ~Provisorio() {
        if (apagar_) QFile::remove(caminho_);
    }
    Provisorio(const Provisorio&) = delete;
    Provisorio& operator=(const Provisorio&) = delete;
    void manter() { apagar_ = false; }

private:
    bool apagar_;
    QString caminho_;
};

// Drops a scratch database the program had the server create. A database
// the engine refuses to drop (a restore that stopped midway may leave one it
// cannot open) is removed as a file where this machine can reach it.
void descartar(const Banco& banco, const QString& caminho) {
    try {
        db::dropDatabase(conexaoCom(banco, caminho));
    } catch (const db::Error&) {
        if (banco.nesteComputador) QFile::remove(caminho);
    }
}

// What the server writes, turned into what the progress window shows: the
// table being copied and how far it has got.
db::ServiceManager::LineHandler acompanhar(const Progresso& progresso, const QString& etapa) {
    if (!progresso) return {};
    progresso(etapa, QString());
    auto tabela = std::make_shared<QString>();
    auto detalhe = std::make_shared<QString>();
    return [=](const QString& linha) {
        static const QRegularExpression dados(QStringLiteral("(?:writing|restoring) data for table (\\S+)"));
        static const QRegularExpression registros(QStringLiteral("(\\d+) records (?:written|restored)"));
        const QRegularExpressionMatch d = dados.match(linha);
        const QRegularExpressionMatch r = registros.match(linha);
        if (d.hasMatch()) {
            *tabela = d.captured(1);
            *detalhe = QStringLiteral("Tabela %1").arg(*tabela);
        } else if (r.hasMatch() && !tabela->isEmpty()) {
            *detalhe = QStringLiteral("Tabela %1: %2 registros").arg(*tabela, platform::userLocale().toString(r.captured(1).toLongLong()));
        }
        progresso(etapa, *detalhe);
    };
}

// What a database made by a restore holds: every table counted, every
// row read into its fingerprint, and where its tables fall short of the
// program's.
struct Retrato {
    db::Census censo;
    db::Fingerprint conteudo;
    QStringList foraDoEsquema;
};

// A database a restore made: whole (online, every index built), counted,
// read row by row, compared with the program's tables.
Retrato conferirRestaurado(const Banco& banco, const QString& caminho, const QString& deOnde, const Progresso& progresso,
                           const QString& etapa) {
    Retrato r;
    try {
        db::whenOnline([&] {
            db::Connection c;
            configurar(c, conexaoCom(banco, caminho));
            r.censo = db::takeCensus(c);
            if (r.censo.online && r.censo.inactiveIndices.isEmpty()) {
                r.foraDoEsquema = schema::differences(c);
                r.conteudo = db::takeFingerprint(c, [&](const QString& tabela) {
                    if (progresso) progresso(etapa, QStringLiteral("Tabela %1").arg(tabela));
                });
            }
            c.close();
        });
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O banco restaurado de %1 não pôde ser aberto e conferido.").arg(deOnde), e.message());
    }
    if (!r.censo.online || !r.censo.inactiveIndices.isEmpty())
        throw Falha(QStringLiteral("A restauração de %1 não chegou ao fim: o arquivo de backup está incompleto ou danificado.").arg(deOnde));
    return r;
}

QStringList tabelasQueFaltam(const db::Census& censo, const QStringList& tabelas) {
    QStringList faltam;
    for (const QString& t : tabelas)
        if (!censo.rows.contains(t)) faltam << t;
    return faltam;
}

// Where the backup and the database differ, in words; empty when they agree.
// Unstable (other connections at work on a server): only the tables are compared.
QString diferencas(const db::Census& banco, const db::Census& copia, bool estavel) {
    const QLocale l = platform::userLocale();
    const QStringList faltam = tabelasQueFaltam(copia, banco.rows.keys());
    if (!faltam.isEmpty()) return QStringLiteral("faltam no backup as tabelas %1").arg(faltam.join(QStringLiteral(", ")));
    if (!estavel) return {};
    for (auto it = banco.rows.begin(); it != banco.rows.end(); ++it)
        if (copia.rows.value(it.key()) != it.value())
            return QStringLiteral("a tabela %1 tem %2 registros no banco e %3 no backup")
                .arg(it.key(), l.toString(it.value()), l.toString(copia.rows.value(it.key())));
    for (auto it = banco.generators.begin(); it != banco.generators.end(); ++it)
        if (!copia.generators.contains(it.key()) || copia.generators.value(it.key()) != it.value())
            return QStringLiteral("o gerador %1 vale %2 no banco e %3 no backup")
                .arg(it.key(), l.toString(it.value()), l.toString(copia.generators.value(it.key())));
    return {};
}

// Restores a backup file into a new database beside the live one and checks
// it; when either fails, nothing of it is left, and `depois` tells the user
// what to do. Answers its name and what it holds.
std::pair<QString, Retrato> restaurarAoLado(const Banco& banco, const QString& arquivo, const QString& meio, const QString& etapa,
                                               const Progresso& progresso, const QString& seFalhar, const QString& deOnde,
                                               const QString& depois) {
    const QString& d = banco.local.path;
    const QString novo = nomeTemporario(banco, d, meio, extensaoDoBanco(d));
    try {
        const MascaraRestrita mascara(banco.local.embedded());
        servicos(banco).restore(arquivo, novo, db::ServiceManager::RestoreMode::Create, acompanhar(progresso, etapa));
    } catch (const db::Error& e) {
        descartar(banco, novo);
        throw Falha(seFalhar + depois, e.message());
    }
    try {
        return {novo, conferirRestaurado(banco, novo, deOnde, progresso, etapa)};
    } catch (const Falha& f) {
        descartar(banco, novo);
        throw Falha(f.mensagem() + depois, f.doServidor());
    }
}

const QString kNaoConcluida = QStringLiteral("A restauração não foi concluída.");
const QString kNadaMudou = QStringLiteral(" O banco de dados não foi alterado. Confira o arquivo de backup e tente de novo.");

// Restores a backup file into a scratch database beside the live one,
// counts and reads it and drops it again.
Retrato conferirBackup(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    const QString& d = banco.local.path;
    if (banco.nesteComputador) exigirEspaco(pastaDe(d), QFileInfo(d).size(), QStringLiteral("conferir o backup"));
    const auto [rascunho, retrato] = restaurarAoLado(banco, arquivo, QStringLiteral(".conferencia-"), kEtapaConferencia, progresso,
                                                     QStringLiteral("O backup não pôde ser restaurado para conferência."),
                                                     QStringLiteral("conferência"), QString());
    descartar(banco, rascunho);
    return retrato;
}

// The database backed up into `arquivo` and conferred: restored, counted,
// read and compared. Where this machine reaches the folder, the server writes
// a temporary name that takes the file's name only once conferred, and the
// check file is written beside it.
QString backupConferido(const Banco& banco, const QString& arquivo, const Progresso& progresso, const QString& etapa) {
    const QString& d = banco.local.path;
    if (banco.nesteComputador) {
        if (!QFileInfo(d).isFile())
            throw Falha(QStringLiteral("O banco de dados %1 não foi encontrado. Verifique o caminho do banco (CaminhoBD, em Arquivo.ini).")
                            .arg(QDir::toNativeSeparators(d)));
        if (banco.local.embedded()) exigirLivre(d);
        exigirEspaco(pastaDe(d), QFileInfo(d).size(), QStringLiteral("o backup"));
    }
    const TravaDeOperacao operacao(banco);
    // The live database stays attached until the comparison. The embedded
    // engine then keeps every other program out, so what is read now is
    // what is backed up.
    db::Connection vivo;
    configurar(vivo, banco.conexao);
    db::Census antes;
    db::Fingerprint conteudoAntes;
    int outrasAntes = 0;
    try {
        antes = db::takeCensus(vivo);
        outrasAntes = db::otherAttachments(vivo);
        // With other users at work the rows move; only the tables are compared then.
        if (banco.local.embedded() || outrasAntes == 0)
            conteudoAntes = db::takeFingerprint(vivo, [&](const QString& tabela) {
                if (progresso) progresso(kEtapaLeitura, QStringLiteral("Tabela %1").arg(tabela));
            });
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O banco de dados %1 não pôde ser aberto e lido.").arg(banco.conexao.database), e.message());
    }

    const QString destino = banco.nesteComputador ? nomeTemporario(banco, arquivo, QStringLiteral(".parcial-"), QStringLiteral(".gbk")) : arquivo;
    Provisorio provisorio(banco, destino);
    try {
        const MascaraRestrita mascara(banco.local.embedded());
        servicos(banco).backup(d, destino, acompanhar(progresso, etapa));
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O servidor não concluiu o backup."), e.message());
    }
    const Retrato copia = conferirBackup(banco, destino, progresso);
    bool estavel = banco.local.embedded();
    try {
        estavel = estavel || (outrasAntes == 0 && db::otherAttachments(vivo) == 0);
        vivo.close();
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("A conexão com o banco de dados caiu durante o backup."), e.message());
    }
    QString diferenca = diferencas(antes, copia.censo, estavel);
    if (diferenca.isEmpty() && estavel) diferenca = diferencaDoConteudo(conteudoAntes, copia.conteudo);
    if (!diferenca.isEmpty()) throw Falha(QStringLiteral("O backup não confere com o banco de dados: %1.").arg(diferenca));

    if (banco.nesteComputador) {
        const int modo = modoDosDados(d);
        darModo(destino, modo);
        const Conferencia conferencia{QFileInfo(destino).size(), somaDoArquivo(destino), copia.conteudo};
        // An earlier backup of the same day loses its check file first: a
        // stop between the two steps leaves a backup without one (taken as
        // unchecked), never a check file beside a backup it does not describe.
        QFile::remove(nomeDaConferencia(arquivo));
        // Replaces an earlier backup of the same day in one step.
        if (std::rename(QFile::encodeName(destino).constData(), QFile::encodeName(arquivo).constData()) != 0)
            throw Falha(QStringLiteral("O backup foi feito e conferido, mas não pôde receber o nome %1.").arg(QDir::toNativeSeparators(arquivo)),
                        QString::fromLocal8Bit(std::strerror(errno)));
        provisorio.manter();
        gravarConferencia(arquivo, conferencia, modo);
        gravarPasta(pastaDe(arquivo));
    }
    return arquivo;
}

QString marcaDeTempo() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")); }

// The name the database as it was before a restore keeps beside it.
QString nomeDaCopiaDeSeguranca(const Banco& banco, const QString& fim) {
    const QString base = semExtensao(banco.local.path) + QStringLiteral("-antes-da-restauracao-") + marcaDeTempo();
    QString nome = base + fim;
    for (int n = 2; banco.nesteComputador && QFileInfo::exists(nome); ++n) nome = base + QStringLiteral("-%1").arg(n) + fim;
    return nome;
}

// A restored database that lacks the program's tables or columns came from
// some other program's backup, or from a damaged one: it would stop every
// window that reads them.
void exigirEsquemaDoPrograma(const Retrato& retrato, const QString& arquivo) {
    if (!retrato.foraDoEsquema.isEmpty())
        throw Falha(QStringLiteral("O arquivo %1 não é um backup que este sistema possa usar: %2. "
                                   "Nada foi alterado; use outro backup.")
                        .arg(QDir::toNativeSeparators(arquivo), retrato.foraDoEsquema.join(QStringLiteral("; "))));
}

// The backup file as its check file describes it, before anything starts:
// the same size and checksum. A file without one is let through (the
// window and the command line warn of it).
std::optional<Conferencia> exigirArquivoConferido(const Banco& banco, const QString& arquivo) {
    if (!banco.nesteComputador) return std::nullopt;
    std::optional<Conferencia> conferencia = lerConferencia(arquivo);
    if (conferencia)
        if (const QString diferenca = diferencaDoArquivo(*conferencia, arquivo); !diferenca.isEmpty())
            throw Falha(QStringLiteral("O backup %1 está danificado: %2. Nada foi alterado; restaure outro backup.")
                            .arg(QDir::toNativeSeparators(arquivo), diferenca));
    return conferencia;
}

// The restored database holds what the check file recorded, table by table.
void exigirConteudoConferido(const std::optional<Conferencia>& conferencia, const Retrato& retrato, const QString& arquivo) {
    if (!conferencia) return;
    if (const QString diferenca = diferencaDoConteudo(conferencia->conteudo, retrato.conteudo); !diferenca.isEmpty())
        throw Falha(QStringLiteral("O banco restaurado de %1 não confere com o backup conferido: %2. "
                                   "Nada foi alterado; restaure outro backup.")
                        .arg(QDir::toNativeSeparators(arquivo), diferenca));
}

// Puts the new database file in the old one's place in one step, where the
// old one keeps a second name first (a hard link): at every moment the
// database's name holds a whole database, and the old one is kept under the
// safety name before the new one takes its place. On a file system without
// hard links, the two renames, which a stop between them leaves as two files
// beside a missing name (the start then says which to put back).
void trocarArquivos(const QString& d, const QString& novo, const QString& copiaDeSeguranca) {
    const QByteArray atual = QFile::encodeName(d), seguranca = QFile::encodeName(copiaDeSeguranca), restaurado = QFile::encodeName(novo);
    if (::link(atual.constData(), seguranca.constData()) == 0) {
        if (std::rename(restaurado.constData(), atual.constData()) != 0) {
            const int erro = errno;
            ::unlink(seguranca.constData());
            throw Falha(QStringLiteral("O banco restaurado não pôde tomar o nome %1; o banco de dados não foi alterado.")
                            .arg(QDir::toNativeSeparators(d)),
                        QString::fromLocal8Bit(std::strerror(erro)));
        }
        return;
    }
    if (std::rename(atual.constData(), seguranca.constData()) != 0)
        throw Falha(QStringLiteral("O banco de dados não pôde ser renomeado para %1; nada foi alterado.")
                        .arg(QDir::toNativeSeparators(copiaDeSeguranca)),
                    QString::fromLocal8Bit(std::strerror(errno)));
    if (std::rename(restaurado.constData(), atual.constData()) != 0) {
        const int erro = errno;
        std::rename(seguranca.constData(), atual.constData());
        throw Falha(QStringLiteral("O banco restaurado não pôde tomar o nome %1; o banco de dados não foi alterado.")
                        .arg(QDir::toNativeSeparators(d)),
                    QString::fromLocal8Bit(std::strerror(erro)));
    }
}

// Embedded: the backup becomes a new file beside the database, is checked,
// and only then takes the database's name; the database keeps its own file
// under a new name.
Restaurado restaurarNesteComputador(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    const QString& d = banco.local.path;
    const bool haviaBanco = QFileInfo::exists(d);
    if (haviaBanco) exigirLivre(d);
    const std::optional<Conferencia> conferencia = exigirArquivoConferido(banco, arquivo);
    QDir().mkpath(pastaDe(d).isEmpty() ? QStringLiteral(".") : pastaDe(d));
    exigirEspaco(pastaDe(d).isEmpty() ? QStringLiteral(".") : pastaDe(d),
                 std::max(haviaBanco ? QFileInfo(d).size() : 0, QFileInfo(arquivo).size()), QStringLiteral("restaurar os dados"));
    const TravaDeOperacao operacao(banco);

    const auto [novo, retrato] = restaurarAoLado(banco, arquivo, QStringLiteral(".restauracao-"), kEtapaRestauracao, progresso,
                                                 kNaoConcluida, QDir::toNativeSeparators(arquivo), kNadaMudou);
    Provisorio provisorio(banco, novo);
    exigirEsquemaDoPrograma(retrato, arquivo);
    exigirConteudoConferido(conferencia, retrato, arquivo);
    darModo(novo, haviaBanco ? modoDosDados(d) : 0600);

    Restaurado feito;
    const TravaDoBanco trava(d);
    if (haviaBanco) {
        if (!trava.travado()) throw emUsoPorOutroPrograma(d);
        feito.copiaDeSeguranca = nomeDaCopiaDeSeguranca(banco, extensaoDoBanco(d));
        trocarArquivos(d, novo, feito.copiaDeSeguranca);
    } else if (std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(d).constData()) != 0) {
        throw Falha(QStringLiteral("O banco restaurado não pôde tomar o nome %1.").arg(QDir::toNativeSeparators(d)),
                    QString::fromLocal8Bit(std::strerror(errno)));
    }
    provisorio.manter();
    gravarPasta(pastaDe(d).isEmpty() ? QStringLiteral(".") : pastaDe(d));
    return feito;
}

int outrasConexoes(const Banco& banco) {
    db::Connection c;
    configurar(c, banco.conexao);
    try {
        const int n = db::otherAttachments(c);
        c.close();
        return n;
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("Não foi possível abrir o banco de dados %1.").arg(banco.conexao.database), e.message());
    }
}

void exigirSemOutrasConexoes(const Banco& banco) {
    const int n = outrasConexoes(banco);
    if (n > 0)
        throw Falha(QStringLiteral("O banco de dados %1 está em uso por %2 outra(s) conexão(ões). "
                                   "Feche o Pravolin nos outros computadores e tente de novo; nada foi alterado.")
                        .arg(banco.conexao.database)
                        .arg(n));
}

// On a server, whose service manager cannot rename files: the backup file is
// first restored into a scratch database and checked; then the live database
// is backed up beside it (conferred); only then is it replaced.
Restaurado restaurarNoServidor(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    exigirSemOutrasConexoes(banco);
    const std::optional<Conferencia> conferencia = exigirArquivoConferido(banco, arquivo);
    const auto [rascunho, retrato] =
        restaurarAoLado(banco, arquivo, QStringLiteral(".restauracao-"), kEtapaRestauracao, progresso, kNaoConcluida, arquivo, kNadaMudou);
    descartar(banco, rascunho);
    exigirEsquemaDoPrograma(retrato, arquivo);
    exigirConteudoConferido(conferencia, retrato, arquivo);

    Restaurado feito;
    try {
        feito.copiaDeSeguranca = banco.local.withPath(backupConferido(banco, nomeDaCopiaDeSeguranca(banco, QStringLiteral(".gbk")),
                                                                      progresso, kEtapaCopiaDeSeguranca))
                                     .name();
    } catch (const Falha& f) {
        throw Falha(QStringLiteral("O backup de segurança do banco atual não pôde ser feito, por isso nada foi restaurado. ") +
                        f.mensagem(),
                    f.doServidor());
    }
    exigirSemOutrasConexoes(banco);
    const QString guardado = QStringLiteral(" O banco de dados anterior está guardado em %1: restaure-o com \"Escolher arquivo…\" "
                                            "(ou pravolin-cli restaurar --arquivo).")
                                 .arg(feito.copiaDeSeguranca);
    try {
        servicos(banco).restore(arquivo, banco.local.path, db::ServiceManager::RestoreMode::Replace, acompanhar(progresso, kEtapaRestauracao));
        const Retrato restaurado = conferirRestaurado(banco, banco.local.path, arquivo, progresso, kEtapaRestauracao);
        exigirEsquemaDoPrograma(restaurado, arquivo);
        exigirConteudoConferido(conferencia, restaurado, arquivo);
    } catch (const Falha& f) {
        throw Falha(f.mensagem() + guardado, f.doServidor());
    } catch (const db::Error& e) {
        throw Falha(kNaoConcluida + guardado, e.message());
    }
    return feito;
}

}  // namespace

Banco banco(const QString& nome) {
    const data::Settings s = data::readSettings();
    Banco b;
    b.conexao.database = nome;
    b.conexao.user = s.usuarioBD;
    b.conexao.password = s.senhaBD;
    try {
        b.local = db::locate(nome);
    } catch (const db::Error& e) {
        throw Falha(e.message());
    }
    if (b.local.embedded()) {
        b.nesteComputador = true;
    } else {
        // A server on this machine writes where this program can look.
        static const QStringList locais{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                                        QStringLiteral("[::1]")};
        const QString host = b.local.server.section(QLatin1Char('/'), 0, 0).toLower();
        char nomeDaMaquina[256] = {};
        ::gethostname(nomeDaMaquina, sizeof nomeDaMaquina - 1);
        const bool aqui = locais.contains(host) || host == QString::fromLocal8Bit(nomeDaMaquina).toLower();
        b.nesteComputador = aqui && b.local.path.startsWith(QLatin1Char('/')) && QFileInfo(pastaDe(b.local.path)).isDir();
    }
    return b;
}

Banco bancoConfigurado() { return banco(data::databaseName(data::readSettings())); }

QString arquivoDoDia(const Banco& banco, const QDate& dia) {
    return semExtensao(banco.local.path) + dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk");
}

QString pastaDeBackup() { return platform::pravolinFolder() + QStringLiteral("/BACKUP"); }

QString nomeDaCopia(const QString& pasta, const QString& prefixo, const QDate& dia) {
    return QDir(pasta).filePath(prefixo + dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk"));
}

QString fazerBackup(const Banco& banco, const QDate& dia, const Progresso& progresso) {
    return fazerBackupEm(banco, arquivoDoDia(banco, dia), progresso);
}

QString fazerBackupEm(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    try {
        return backupConferido(banco, arquivo, progresso, kEtapaBackup);
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O backup não pôde ser concluído."), e.message());
    }
}

QString pastaDoBanco(const Banco& banco) { return pastaDe(banco.local.path); }

void configurarConexao(db::Connection& conexao, const Banco& banco) { configurar(conexao, banco.conexao); }

void copiar(const QString& arquivo, const QString& destino) {
    if (destino.trimmed().isEmpty()) throw Falha(QStringLiteral("Falta o nome da cópia do backup. Informe a pasta de destino."));
    const QString pasta = QFileInfo(destino).absolutePath();
    if (!QDir().mkpath(pasta))
        throw Falha(QStringLiteral("A pasta %1 não pôde ser criada.").arg(QDir::toNativeSeparators(pasta)));
    const int modo = modoDosDados(arquivo);
    const bool conferido = QFileInfo::exists(nomeDaConferencia(arquivo));
    const auto falhou = [&](const QString& de, const QString& motivo) {
        return Falha(QStringLiteral("A cópia de %1 para %2 não foi concluída.").arg(QDir::toNativeSeparators(de), QDir::toNativeSeparators(destino)),
                     motivo);
    };
    // As beside the database: the copy's old check file goes before the
    // copy is replaced, the new one comes after.
    QString motivo;
    if (QFileInfo::exists(nomeDaConferencia(destino)) && !QFile::remove(nomeDaConferencia(destino)))
        throw falhou(arquivo, QStringLiteral("o arquivo de conferência antigo %1 não pôde ser removido")
                                  .arg(QDir::toNativeSeparators(nomeDaConferencia(destino))));
    if (!platform::copyFile(arquivo, destino, &motivo, modo)) throw falhou(arquivo, motivo);
    if (conferido && !platform::copyFile(nomeDaConferencia(arquivo), nomeDaConferencia(destino), &motivo, modo))
        throw falhou(nomeDaConferencia(arquivo), motivo);
}

QString avisoSemConferencia(const Banco& banco, const QString& arquivo) {
    if (banco.nesteComputador && QFileInfo::exists(nomeDaConferencia(arquivo))) return {};
    return QStringLiteral("Atenção: o backup %1 não tem arquivo de conferência (%2): foi feito por uma versão antiga ou "
                          "por outro programa%3, por isso não é possível conferir se está inteiro. Ele será restaurado "
                          "assim mesmo; confira os dados depois da restauração.")
        .arg(QDir::toNativeSeparators(arquivo), QFileInfo(nomeDaConferencia(arquivo)).fileName(),
             banco.nesteComputador ? QString() : QStringLiteral(", ou está num servidor que este computador não alcança"));
}

Restaurado restaurar(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    if (banco.nesteComputador) {
        if (const QString outraCoisa = platform::whatIsThere(arquivo); !outraCoisa.isEmpty())
            throw Falha(QStringLiteral("%1 não é um arquivo de backup: é %2. Nada foi alterado; informe o arquivo .gbk a restaurar.")
                            .arg(QDir::toNativeSeparators(arquivo), outraCoisa));
        if (!QFileInfo(arquivo).isFile())
            throw Falha(QStringLiteral("O arquivo de backup %1 não existe. Nada foi alterado.").arg(QDir::toNativeSeparators(arquivo)));
    }
    try {
        return banco.local.embedded() ? restaurarNesteComputador(banco, arquivo, progresso) : restaurarNoServidor(banco, arquivo, progresso);
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("A restauração não pôde ser concluída."), e.message());
    }
}

std::optional<QDate> lerData(const QString& texto, QString* problema) {
    static const QString exemplo = QStringLiteral("dia, mês e ano com dois algarismos cada, por exemplo 25/12/24");
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d)$"));
    const QString limpo = texto.trimmed();
    QString digitos = limpo;
    digitos.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    QString motivo;
    std::optional<QDate> dia;
    if (digitos.isEmpty()) {
        motivo = QStringLiteral("Digite a data do backup a restaurar: %1.").arg(exemplo);
    } else if (const QRegularExpressionMatch m = forma.match(limpo); !m.hasMatch()) {
        motivo = QStringLiteral("A data \"%1\" está incompleta. Digite %2.").arg(texto, exemplo);
    } else {
        // Two-digit years within fifty years of today, as the short date format reads them.
        int ano = 2000 + m.captured(3).toInt();
        if (ano > QDate::currentDate().year() + 50) ano -= 100;
        const QDate d(ano, m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid()) dia = d;
        else motivo = QStringLiteral("A data %1 não existe. Confira o dia e o mês do backup.").arg(limpo);
    }
    if (problema) *problema = motivo;
    return dia;
}

}  // namespace backup
