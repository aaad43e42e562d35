#include "backup/operacoes.h"

#include "data/schema.h"
#include "data/settings.h"
#include "db/census.h"
#include "db/connection.h"
#include "db/error.h"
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
    static const QString letras = QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789");
    for (;;) {
        QString sorteio;
        for (int i = 0; i < 8; ++i) sorteio += letras.at(QRandomGenerator::global()->bounded(int(letras.size())));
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

// A database a restore made: whole (online, every index built), with every
// table of the program, every table counted.
db::Census conferirRestaurado(const Banco& banco, const QString& caminho, const QString& deOnde) {
    db::Census censo;
    try {
        db::Connection c;
        configurar(c, conexaoCom(banco, caminho));
        censo = db::takeCensus(c);
        c.close();
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O banco restaurado de %1 não pôde ser aberto e conferido.").arg(deOnde), e.message());
    }
    if (!censo.online || !censo.inactiveIndices.isEmpty())
        throw Falha(QStringLiteral("A restauração de %1 não chegou ao fim: o arquivo de backup está incompleto ou danificado.").arg(deOnde));
    return censo;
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
std::pair<QString, db::Census> restaurarAoLado(const Banco& banco, const QString& arquivo, const QString& meio, const QString& etapa,
                                               const Progresso& progresso, const QString& seFalhar, const QString& deOnde,
                                               const QString& depois) {
    const QString& d = banco.local.path;
    const QString novo = nomeTemporario(banco, d, meio, extensaoDoBanco(d));
    try {
        servicos(banco).restore(arquivo, novo, db::ServiceManager::RestoreMode::Create, acompanhar(progresso, etapa));
    } catch (const db::Error& e) {
        descartar(banco, novo);
        throw Falha(seFalhar + depois, e.message());
    }
    try {
        return {novo, conferirRestaurado(banco, novo, deOnde)};
    } catch (const Falha& f) {
        descartar(banco, novo);
        throw Falha(f.mensagem() + depois, f.doServidor());
    }
}

const QString kNaoConcluida = QStringLiteral("A restauração não foi concluída.");
const QString kNadaMudou = QStringLiteral(" O banco de dados não foi alterado. Confira o arquivo de backup e tente de novo.");

// Restores a backup file into a scratch database beside the live one,
// counts it and drops it again.
db::Census conferirBackup(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    const QString& d = banco.local.path;
    if (banco.nesteComputador) exigirEspaco(pastaDe(d), QFileInfo(d).size(), QStringLiteral("conferir o backup"));
    const auto [rascunho, censo] = restaurarAoLado(banco, arquivo, QStringLiteral(".conferencia-"), kEtapaConferencia, progresso,
                                                   QStringLiteral("O backup não pôde ser restaurado para conferência."),
                                                   QStringLiteral("conferência"), QString());
    descartar(banco, rascunho);
    return censo;
}

// The database backed up into `arquivo` and conferred: restored, counted and
// compared. Where this machine reaches the folder, the server writes a
// temporary name that takes the file's name only once conferred.
QString backupConferido(const Banco& banco, const QString& arquivo, const Progresso& progresso, const QString& etapa) {
    const QString& d = banco.local.path;
    if (banco.nesteComputador) {
        if (!QFileInfo(d).isFile())
            throw Falha(QStringLiteral("O banco de dados %1 não foi encontrado. Verifique o caminho do banco (CaminhoBD, em Arquivo.ini).")
                            .arg(QDir::toNativeSeparators(d)));
        if (banco.local.embedded()) exigirLivre(d);
        exigirEspaco(pastaDe(d), QFileInfo(d).size(), QStringLiteral("o backup"));
    }
    // The live database stays attached until the comparison. The embedded
    // engine then keeps every other program out, so the counts taken now are
    // those of what is backed up.
    db::Connection vivo;
    configurar(vivo, banco.conexao);
    db::Census antes;
    int outrasAntes = 0;
    try {
        antes = db::takeCensus(vivo);
        outrasAntes = db::otherAttachments(vivo);
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O banco de dados %1 não pôde ser aberto e lido.").arg(banco.conexao.database), e.message());
    }

    const QString destino = banco.nesteComputador ? nomeTemporario(banco, arquivo, QStringLiteral(".parcial-"), QStringLiteral(".gbk")) : arquivo;
    Provisorio provisorio(banco, destino);
    try {
        servicos(banco).backup(d, destino, acompanhar(progresso, etapa));
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O servidor não concluiu o backup."), e.message());
    }
    const db::Census copia = conferirBackup(banco, destino, progresso);
    bool estavel = banco.local.embedded();
    try {
        estavel = estavel || (outrasAntes == 0 && db::otherAttachments(vivo) == 0);
        vivo.close();
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("A conexão com o banco de dados caiu durante o backup."), e.message());
    }
    const QString diferenca = diferencas(antes, copia, estavel);
    if (!diferenca.isEmpty()) throw Falha(QStringLiteral("O backup não confere com o banco de dados: %1.").arg(diferenca));

    if (banco.nesteComputador) {
        // Replaces an earlier backup of the same day in one step.
        if (std::rename(QFile::encodeName(destino).constData(), QFile::encodeName(arquivo).constData()) != 0)
            throw Falha(QStringLiteral("O backup foi feito e conferido, mas não pôde receber o nome %1.").arg(QDir::toNativeSeparators(arquivo)),
                        QString::fromLocal8Bit(std::strerror(errno)));
        gravarPasta(pastaDe(arquivo));
        provisorio.manter();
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

QStringList tabelasDoPrograma() {
    QStringList nomes;
    for (const schema::Table& t : schema::tables()) nomes << t.name;
    return nomes;
}

// A restored database that lacks the program's tables came from some other
// program's backup.
void exigirTabelasDoPrograma(const db::Census& censo, const QString& arquivo) {
    const QStringList faltam = tabelasQueFaltam(censo, tabelasDoPrograma());
    if (!faltam.isEmpty())
        throw Falha(QStringLiteral("O arquivo %1 não é um backup do banco de dados deste sistema: faltam as tabelas %2. "
                                   "Nada foi alterado.")
                        .arg(QDir::toNativeSeparators(arquivo), faltam.join(QStringLiteral(", "))));
}

// Embedded: the backup becomes a new file beside the database, is checked,
// and only then takes the database's name; the database keeps its own file
// under a new name.
Restaurado restaurarNesteComputador(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    const QString& d = banco.local.path;
    const bool haviaBanco = QFileInfo::exists(d);
    if (haviaBanco) exigirLivre(d);
    QDir().mkpath(pastaDe(d).isEmpty() ? QStringLiteral(".") : pastaDe(d));
    exigirEspaco(pastaDe(d).isEmpty() ? QStringLiteral(".") : pastaDe(d),
                 std::max(haviaBanco ? QFileInfo(d).size() : 0, QFileInfo(arquivo).size()), QStringLiteral("restaurar os dados"));

    const auto [novo, censo] = restaurarAoLado(banco, arquivo, QStringLiteral(".restauracao-"), kEtapaRestauracao, progresso,
                                               kNaoConcluida, QDir::toNativeSeparators(arquivo), kNadaMudou);
    Provisorio provisorio(banco, novo);
    exigirTabelasDoPrograma(censo, arquivo);
    if (haviaBanco) QFile::setPermissions(novo, QFile::permissions(d));

    Restaurado feito;
    const TravaDoBanco trava(d);
    if (haviaBanco) {
        if (!trava.travado()) throw emUsoPorOutroPrograma(d);
        feito.copiaDeSeguranca = nomeDaCopiaDeSeguranca(banco, extensaoDoBanco(d));
        QFile atual(d);
        if (!atual.rename(feito.copiaDeSeguranca))
            throw Falha(QStringLiteral("O banco de dados não pôde ser renomeado para %1; nada foi alterado.")
                            .arg(QDir::toNativeSeparators(feito.copiaDeSeguranca)),
                        atual.errorString());
    }
    QFile restaurado(novo);
    if (!restaurado.rename(d)) {
        const QString motivo = restaurado.errorString();
        if (haviaBanco) QFile::rename(feito.copiaDeSeguranca, d);
        throw Falha(QStringLiteral("O banco restaurado não pôde tomar o nome %1; o banco de dados não foi alterado.")
                        .arg(QDir::toNativeSeparators(d)),
                    motivo);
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
    const auto [rascunho, censo] =
        restaurarAoLado(banco, arquivo, QStringLiteral(".restauracao-"), kEtapaRestauracao, progresso, kNaoConcluida, arquivo, kNadaMudou);
    descartar(banco, rascunho);
    exigirTabelasDoPrograma(censo, arquivo);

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
        exigirTabelasDoPrograma(conferirRestaurado(banco, banco.local.path, arquivo), arquivo);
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
    try {
        return backupConferido(banco, arquivoDoDia(banco, dia), progresso, kEtapaBackup);
    } catch (const db::Error& e) {
        throw Falha(QStringLiteral("O backup não pôde ser concluído."), e.message());
    }
}

void copiar(const QString& arquivo, const QString& destino) {
    const QString pasta = QFileInfo(destino).absolutePath();
    if (!QDir().mkpath(pasta))
        throw Falha(QStringLiteral("A pasta %1 não pôde ser criada.").arg(QDir::toNativeSeparators(pasta)));
    QString motivo;
    if (!platform::copyFile(arquivo, destino, &motivo))
        throw Falha(QStringLiteral("A cópia de %1 para %2 não foi concluída.").arg(QDir::toNativeSeparators(arquivo), QDir::toNativeSeparators(destino)),
                    motivo);
}

Restaurado restaurar(const Banco& banco, const QString& arquivo, const Progresso& progresso) {
    if (banco.nesteComputador && !QFileInfo(arquivo).isFile())
        throw Falha(QStringLiteral("O arquivo de backup %1 não existe. Nada foi alterado.").arg(QDir::toNativeSeparators(arquivo)));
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
