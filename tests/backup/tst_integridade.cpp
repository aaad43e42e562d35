// What makes a backup trustworthy beyond its own restore: the check file it
// carries, which refuses a damaged or altered backup before anything is
// replaced; the program's tables and columns required of what a restore
// makes; the modes of the files that hold the data; and the scratch files an
// interrupted backup or restore leaves, which the next one removes.
#include "apoio.h"

#include "backup/conferencia.h"
#include "backup/operacoes.h"
#include "db/services.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QDate kDia(2026, 12, 13);

int modo(const QString& arquivo) {
    struct stat st {};
    return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray ler(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravar(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A backup of any database file, made by the server alone: no check file.
void backupSemConferencia(const QString& banco, const QString& arquivo) {
    db::ServiceManager(QString(), QStringLiteral("SYSDBA"), QString()).backup(banco, arquivo, {});
}

}  // namespace

class TestIntegridade : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString pasta() const { return sandbox->home() + QStringLiteral("/Pravolin"); }
    QString banco() const { return sandbox->databasePath(); }
    QString outraPasta() const { return sandbox->home() + QStringLiteral("/pendrive"); }

    // Restores and expects a refusal whose text holds `mensagem`, the
    // database and its folder exactly as they were.
    void restauracaoRecusada(const QString& arquivo, const QString& mensagem) {
        const QByteArray antes = apoio::resumo(banco());
        const QStringList arquivos = apoio::arquivos(pasta());
        try {
            backup::restaurar(backup::bancoConfigurado(), arquivo, {});
            QFAIL("the restore went on");
        } catch (const backup::Falha& f) {
            QVERIFY2(f.texto().contains(mensagem), qPrintable(f.texto()));
        }
        QCOMPARE(apoio::resumo(banco()), antes);
        QCOMPARE(apoio::arquivos(pasta()), arquivos);
    }

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    void init() {
        QDir(pasta()).removeRecursively();
        QDir(outraPasta()).removeRecursively();
        QDir().mkpath(outraPasta());
        sandbox->writeIni({});
        sandbox->createDatabase();
        apoio::preencher(banco(), 300);
    }

    // The backup beside the database and its copy each carry a check file
    // describing that very file and every table the database holds.
    void backupTrazSuaConferencia() {
        const backup::Banco b = backup::bancoConfigurado();
        const QString arquivo = backup::fazerBackup(b, kDia, {});
        const QString copia = outraPasta() + QStringLiteral("/BKP131226.gbk");
        backup::copiar(arquivo, copia);
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB", "CONTROLE131226.gbk", "CONTROLE131226.gbk.conferencia"}));
        QCOMPARE(apoio::arquivos(outraPasta()), QStringList({"BKP131226.gbk", "BKP131226.gbk.conferencia"}));
        for (const QString& f : {arquivo, copia}) {
            const std::optional<backup::Conferencia> c = backup::lerConferencia(f);
            QVERIFY(c.has_value());
            QCOMPARE(c->tamanho, QFileInfo(f).size());
            QCOMPARE(c->soma, backup::somaDoArquivo(f));
            QCOMPARE(c->conteudo.keys(), QStringList({"AGENDAMENTOS", "BACKUP_AUTOMATICO", "CLIENTES", "CONFIGURACOES", "EMITENTE", "RECIBOS",
                                                      "RECIBOS_MENSAIS", "RECIBOS_MENSAIS_EMITIDOS", "TIPO", "TIPO2", "USUARIO"}));
            QCOMPARE(c->conteudo.value("RECIBOS").rows, 300);
            QCOMPARE(c->conteudo.value("RECIBOS").hash.size(), 32);
        }
        QCOMPARE(backup::avisoSemConferencia(b, copia), QString());
        // The fingerprint sees a changed value, not only a changed count.
        testenv::execute(banco(), QStringLiteral("UPDATE RECIBOS SET VALOR = VALOR + 0.01 WHERE ID_RECIBO = 7"));
        backup::fazerBackup(b, kDia, {});
        const std::optional<backup::Conferencia> depois = backup::lerConferencia(arquivo);
        QCOMPARE(depois->conteudo.value("RECIBOS").rows, 300);
        QVERIFY(depois->conteudo.value("RECIBOS").hash != backup::lerConferencia(copia)->conteudo.value("RECIBOS").hash);
        QCOMPARE(depois->conteudo.value("CLIENTES"), backup::lerConferencia(copia)->conteudo.value("CLIENTES"));
    }

    void byteTrocado_data() {
        QTest::addColumn<double>("onde");
        for (double onde : {0.1, 0.35, 0.5, 0.65, 0.9}) QTest::addRow("a %d%% do arquivo", int(onde * 100)) << onde;
    }

    // One bit flipped anywhere in the backup: refused before anything
    // starts, whatever the server would have made of it.
    void byteTrocado() {
        QFETCH(double, onde);
        const QString arquivo = backup::fazerBackup(backup::bancoConfigurado(), kDia, {});
        apoio::acrescentarRecibo(banco());
        QByteArray bytes = ler(arquivo);
        const qsizetype i = qsizetype(bytes.size() * onde);
        bytes[i] = char(bytes[i] ^ 0x04);
        gravar(arquivo, bytes);
        restauracaoRecusada(arquivo, QStringLiteral("está danificado"));
    }

    // The check file says what the restored database must hold: a database
    // that differs in one table is refused, naming it, before the swap.
    void conteudoDiferenteDoRegistrado() {
        const QString arquivo = backup::fazerBackup(backup::bancoConfigurado(), kDia, {});
        QJsonObject o = QJsonDocument::fromJson(ler(backup::nomeDaConferencia(arquivo))).object();
        QJsonObject tabelas = o.value("tabelas").toObject();
        QJsonObject recibos = tabelas.value("RECIBOS").toObject();
        QString soma = recibos.value("blake2b").toString();
        soma[0] = soma[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        recibos.insert("blake2b", soma);
        tabelas.insert("RECIBOS", recibos);
        o.insert("tabelas", tabelas);
        gravar(backup::nomeDaConferencia(arquivo), QJsonDocument(o).toJson());
        apoio::acrescentarRecibo(banco());
        restauracaoRecusada(arquivo, QStringLiteral("os dados da tabela RECIBOS não são os que foram conferidos"));
    }

    void conferenciaIlegivel_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("lixo") << QByteArray("isto não é uma conferência");
        QTest::newRow("outro formato") << QByteArray(R"({"formato": "outro"})");
        QTest::newRow("tamanho negativo")
            << QByteArray(R"({"formato": "pravolin-conferencia-1", "tamanho": -1, "blake2b": ")" + QByteArray(64, 'a') +
                          R"(", "tabelas": {"RECIBOS": {"registros": 1, "blake2b": ")" + QByteArray(64, 'a') + R"("}}})");
        QTest::newRow("soma curta") << QByteArray(R"({"formato": "pravolin-conferencia-1", "tamanho": 10, "blake2b": "abc"})");
    }

    // A check file that cannot be read is no reason to trust the backup.
    void conferenciaIlegivel() {
        QFETCH(QByteArray, conteudo);
        const QString arquivo = backup::fazerBackup(backup::bancoConfigurado(), kDia, {});
        gravar(backup::nomeDaConferencia(arquivo), conteudo);
        restauracaoRecusada(arquivo, QStringLiteral("não pôde ser lido"));
    }

    // A backup of an older version or of gbak itself has no check file: it
    // is restored all the same, after a warning that says so.
    void backupSemConferenciaRestauraComAviso() {
        const QStringList doBackup = apoio::retrato(banco());
        const QString arquivo = outraPasta() + QStringLiteral("/ANTIGO.gbk");
        backupSemConferencia(banco(), arquivo);
        apoio::acrescentarRecibo(banco());
        const backup::Banco b = backup::bancoConfigurado();
        QVERIFY2(backup::avisoSemConferencia(b, arquivo).contains(QStringLiteral("não tem arquivo de conferência")),
                 qPrintable(backup::avisoSemConferencia(b, arquivo)));
        backup::restaurar(b, arquivo, {});
        QCOMPARE(apoio::retrato(banco()), doBackup);
    }

    void esquemaDoBackup_data() {
        QTest::addColumn<QStringList>("alteracoes");
        QTest::addColumn<QString>("mensagem");  // empty: restored
        QTest::newRow("sem a coluna VALOR") << QStringList{"ALTER TABLE RECIBOS DROP VALOR"}
                                            << "falta a coluna VALOR da tabela RECIBOS";
        QTest::newRow("sem a tabela EMITENTE") << QStringList{"DROP TABLE EMITENTE"} << "falta a tabela EMITENTE";
        QTest::newRow("VALOR como texto") << QStringList{"ALTER TABLE RECIBOS DROP VALOR", "ALTER TABLE RECIBOS ADD VALOR VARCHAR(20)"}
                                          << "a coluna VALOR da tabela RECIBOS não guarda valor com casas decimais";
        // What the program adds itself, and what it does not know, are no reason to refuse.
        QTest::newRow("sem SENHA_HASH, de uma versão antiga") << QStringList{"ALTER TABLE USUARIO DROP SENHA_HASH"} << "";
        QTest::newRow("com uma tabela e uma coluna a mais")
            << QStringList{"CREATE TABLE NOTAS (ID INTEGER)", "ALTER TABLE CLIENTES ADD APELIDO VARCHAR(20)"} << "";
    }

    // Before the swap the restored database must have every table and
    // column the program reads, of the kind it reads.
    void esquemaDoBackup() {
        QFETCH(QStringList, alteracoes);
        QFETCH(QString, mensagem);
        const QString copia = outraPasta() + QStringLiteral("/COPIA.FDB");
        QVERIFY(QFile::copy(banco(), copia));
        for (const QString& sql : alteracoes) testenv::execute(copia, sql);
        const QString arquivo = outraPasta() + QStringLiteral("/ALTERADO.gbk");
        backupSemConferencia(copia, arquivo);
        if (!mensagem.isEmpty()) {
            restauracaoRecusada(arquivo, mensagem);
        } else {
            backup::restaurar(backup::bancoConfigurado(), arquivo, {});
            QCOMPARE(apoio::contar(banco(), "RECIBOS"), 300);
        }
    }

    // Nobody else on the machine can read the data: the backup, its check
    // file and copies, the restored database and the safety copy get the
    // database's mode, whatever the user's mask.
    void arquivosComOModoDoBanco() {
        QVERIFY(QFile::setPermissions(banco(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        const mode_t mascara = ::umask(022);
        const backup::Banco b = backup::bancoConfigurado();
        const QString arquivo = backup::fazerBackup(b, kDia, {});
        const QString copia = outraPasta() + QStringLiteral("/BKP131226.gbk");
        backup::copiar(arquivo, copia);
        const backup::Restaurado feito = backup::restaurar(b, arquivo, {});
        ::umask(mascara);
        for (const QString& f : {arquivo, backup::nomeDaConferencia(arquivo), copia, backup::nomeDaConferencia(copia), banco(),
                                 feito.copiaDeSeguranca})
            QVERIFY2(modo(f) == 0660, qPrintable(QStringLiteral("%1: %2").arg(f).arg(modo(f), 0, 8)));
        // A database only its owner reads makes backups only its owner reads.
        QVERIFY(QFile::setPermissions(banco(), QFile::ReadOwner | QFile::WriteOwner));
        backup::fazerBackup(b, kDia, {});
        QCOMPARE(modo(arquivo), 0600);
        QCOMPARE(modo(backup::nomeDaConferencia(arquivo)), 0600);
    }

    // The scratch files of an interrupted backup or restore go at the next
    // one; files of other names, links and a database some program holds
    // open stay.
    void sobrasDeOperacoesInterrompidas() {
        const QStringList sobras{"CONTROLE131226.parcial-abcdefgh.gbk", "CONTROLE.conferencia-k2m3n4p5.FDB",
                                 "CONTROLE.restauracao-zzzzzzzz.FDB",
                                 "CONTROLE-antes-da-restauracao-20261213-101010.parcial-abcdefgh.gbk"};
        const QStringList alheios{"CONTROLE131226.parcial-abc.gbk", "CONTROLE.restauracao-ABCDEFGH.FDB", "OUTRO.restauracao-abcdefgh.FDB",
                                  "CONTROLE.restauracao-abcdefgh.FDB.txt", "notas.restauracao-abcdefgh.FDB"};
        for (const QString& n : sobras + alheios) gravar(pasta() + '/' + n, QByteArray(1000, 'x'));
        // A link with a leftover's name points at a file of the user's.
        gravar(outraPasta() + QStringLiteral("/meu.txt"), "meu");
        QVERIFY(QFile::link(outraPasta() + QStringLiteral("/meu.txt"), pasta() + QStringLiteral("/CONTROLE.conferencia-aaaaaaaa.FDB")));
        // A scratch name some program has open as a database.
        const QString aberto = pasta() + QStringLiteral("/CONTROLE.restauracao-bbbbbbbb.FDB");
        QVERIFY(QFile::copy(banco(), aberto));
        apoio::OutroPrograma outro(aberto);
        QVERIFY(outro.aberto());

        backup::fazerBackup(backup::bancoConfigurado(), kDia, {});
        QStringList esperados = alheios;
        esperados << "CONTROLE.FDB" << "CONTROLE131226.gbk" << "CONTROLE131226.gbk.conferencia" << "CONTROLE.conferencia-aaaaaaaa.FDB"
                  << QFileInfo(aberto).fileName();
        esperados.sort();
        QStringList agora = QDir(pasta()).entryList(QDir::Files | QDir::System, QDir::Name);
        QCOMPARE(agora, esperados);
        QCOMPARE(ler(outraPasta() + QStringLiteral("/meu.txt")), QByteArray("meu"));
    }

    // While another backup or restore runs (it holds the operation lock),
    // its scratch files are not leftovers.
    void sobrasDeOutraOperacaoEmCursoFicam() {
        const QString sobra = pasta() + QStringLiteral("/CONTROLE.restauracao-abcdefgh.FDB");
        gravar(sobra, QByteArray(1000, 'x'));
        const int fd = ::open(QFile::encodeName(pasta() + QStringLiteral("/.CONTROLE.FDB.operacao")).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_SH), 0);
        // Another process's lock: a second descriptor of this process stands for it.
        backup::fazerBackup(backup::bancoConfigurado(), kDia, {});
        QVERIFY(QFileInfo::exists(sobra));
        ::close(fd);
        backup::fazerBackup(backup::bancoConfigurado(), kDia, {});
        QVERIFY(!QFileInfo::exists(sobra));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestIntegridade)
#include "tst_integridade.moc"
