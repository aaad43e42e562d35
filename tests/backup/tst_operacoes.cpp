// Backup and restore themselves, on real embedded databases: the files they
// write and leave, the comparison that makes a backup a backup, the restore
// that never replaces the only copy, and every refusal leaving the database
// as it was.
#include "apoio.h"

#include "backup/operacoes.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/firebird.h"
#include "db/services.h"
#include "support/testmain.h"

#include <QRegularExpression>

namespace {

// Most tests use this date, and it appears as 251224 in every expected file name because names
// carry the day in ddMMyy form.
const QDate kNatal(2024, 12, 25);

}  // namespace

// Each test starts from init(): an empty pen-drive folder, an ini with no overrides and a freshly
// created database inside pasta(), so no test depends on another's files.
class TestOperacoes : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    // The tests expect the configured database to live in this folder, which is why its listings
    // always include CONTROLE.FDB.
    QString pasta() const { return sandbox->home() + QStringLiteral("/Pravolin"); }
    QString banco() const { return sandbox->databasePath(); }
    // The pen-drive folder is outside pasta(), so files placed here never show up in the listings
    // of pasta() that the tests compare.
    QString outraPasta() const { return sandbox->home() + QStringLiteral("/pendrive"); }

    // A backup file of another program's database: one table of its own.
    QString backupDeOutroSistema() {
        // The result is a valid backup whose database has no CLIENTES table, which is the reason
        // the restore in arquivoRuimNaoTocaOBanco must give for refusing it.
        const QString outro = outraPasta() + QStringLiteral("/OUTRO.FDB");
        db::fb::AttachParams alvo;
        alvo.database = outro;
        alvo.user = QStringLiteral("SYSDBA");
        Firebird::IAttachment* a = db::fb::create(alvo);
        db::fb::Status st;
        // The attachment that created the file is released before testenv::execute opens the same
        // database for the table and the row.
        a->detach(&st);
        testenv::execute(outro, QStringLiteral("CREATE TABLE ESTOQUE (ITEM VARCHAR(20))"));
        testenv::execute(outro, QStringLiteral("INSERT INTO ESTOQUE VALUES ('PARAFUSO')"));
        const QString arquivo = outraPasta() + QStringLiteral("/OUTRO.gbk");
        db::ServiceManager(QString(), QStringLiteral("SYSDBA"), QString()).backup(outro, arquivo, {});
        return arquivo;
    }

private slots:
    // One sandbox serves the whole class; init() resets its contents before each test.
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    void init() {
        // Both folders are cleared first so that the files a test leaves, such as ruim.gbk or a
        // safety copy, cannot reach the next test's listings.
        QDir(pasta()).removeRecursively();
        QDir(outraPasta()).removeRecursively();
        QDir().mkpath(outraPasta());
        sandbox->writeIni({});
        sandbox->createDatabase();
    }

    // The server prefix ("localhost:", "escritorio/3051:") is dropped, and the extension is
    // replaced whatever its case. For example, CONTROLE.FDB on 1 Feb 2026 becomes
    // CONTROLE010226.gbk.
    void nomesDosArquivos_data() {
        QTest::addColumn<QString>("caminhoBD");
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("25 de dezembro de 2024") << "/home/ana/Pravolin/CONTROLE.FDB" << kNatal << "/home/ana/Pravolin/CONTROLE251224.gbk";
        QTest::newRow("num servidor") << "localhost:/srv/dados/CONTROLE.FDB" << QDate(2026, 2, 1) << "/srv/dados/CONTROLE010226.gbk";
        QTest::newRow("servidor com porta") << "escritorio/3051:/srv/CONTROLE.FDB" << kNatal << "/srv/CONTROLE251224.gbk";
        QTest::newRow("extensão em minúsculas") << "/dados/empresa.fdb" << QDate(2025, 1, 9) << "/dados/empresa090125.gbk";
    }

    void nomesDosArquivos() {
        QFETCH(QString, caminhoBD);
        QFETCH(QDate, dia);
        QFETCH(QString, arquivo);
        QCOMPARE(backup::arquivoDoDia(backup::banco(caminhoBD), dia), arquivo);
        // The name of the copy is the folder, then the prefix, then the same ddMMyy date and .gbk.
        QCOMPARE(backup::nomeDaCopia(QStringLiteral("/home/ana/Pravolin/BACKUP"), QStringLiteral("BKP"), dia),
                 QStringLiteral("/home/ana/Pravolin/BACKUP/BKP") + dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk"));
    }

    // The texts come in the dd/MM/yy mask, with spaces where nothing was typed; each one either
    // yields a date or leaves a reason in motivo.
    void lerData_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("problema");
        QTest::newRow("válida") << "25/12/24" << kNatal << "";
        QTest::newRow("29 de fevereiro bissexto") << "29/02/24" << QDate(2024, 2, 29) << "";
        QTest::newRow("vazia") << "  /  /  " << QDate() << "Digite a data do backup";
        QTest::newRow("31 de fevereiro") << "31/02/24" << QDate() << "A data 31/02/24 não existe";
        QTest::newRow("29 de fevereiro sem ser bissexto") << "29/02/23" << QDate() << "A data 29/02/23 não existe";
        QTest::newRow("mês 13") << "01/13/24" << QDate() << "A data 01/13/24 não existe";
        QTest::newRow("dia zero") << "00/01/24" << QDate() << "A data 00/01/24 não existe";
        QTest::newRow("sem o ano") << "25/12/  " << QDate() << "A data \"25/12/  \" está incompleta";
        QTest::newRow("um algarismo") << "5/12/24" << QDate() << "está incompleta";
    }

    void lerData() {
        QFETCH(QString, texto);
        QFETCH(QDate, dia);
        QFETCH(QString, problema);
        // A marker value is set beforehand, so a valid date passes only if lerData really clears
        // motivo to empty.
        QString motivo = QStringLiteral("não mudou");
        const std::optional<QDate> lido = backup::lerData(texto, &motivo);
        QCOMPARE(lido.value_or(QDate()), dia);
        // A reason passes if it starts with or merely contains the expected words, because the
        // one-digit row gives only a fragment.
        if (problema.isEmpty()) QCOMPARE(motivo, QString());
        else QVERIFY2(motivo.startsWith(problema) || motivo.contains(problema), qPrintable(motivo));
    }

    // The backup is written, conferred, copied; nothing else is left behind,
    // and a second backup of the same day replaces both files.
    void backupConferidoECopiado() {
        // This fills 500 receipts; the other tests rely on the same count, for example 501 after
        // one more is added.
        apoio::preencher(banco(), 500);
        const backup::Banco b = backup::bancoConfigurado();
        QVERIFY(b.nesteComputador);
        QStringList etapas, detalhes;
        // The callback keeps each stage and each detail once, in the order they first appear, so
        // the check below also tests that order.
        const QString arquivo = backup::fazerBackup(b, kNatal, [&](const QString& etapa, const QString& detalhe) {
            if (!etapas.contains(etapa)) etapas << etapa;
            if (!detalhes.contains(detalhe)) detalhes << detalhe;
        });
        QCOMPARE(arquivo, pasta() + QStringLiteral("/CONTROLE251224.gbk"));
        // The comparison file stays beside the backup, and nothing else is left in the folder.
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB", "CONTROLE251224.gbk", "CONTROLE251224.gbk.conferencia"}));
        QCOMPARE(etapas, QStringList({QStringLiteral("Lendo os dados…"), QStringLiteral("Fazendo backup…"), QStringLiteral("Conferindo o backup…")}));
        QVERIFY2(detalhes.contains(QStringLiteral("Tabela RECIBOS")), qPrintable(detalhes.join('|')));

        // The backup folder does not exist yet: the copy creates it.
        QVERIFY(!QFileInfo::exists(backup::pastaDeBackup()));
        // The backup folder is pasta()/BACKUP, and the copy carries the BKP prefix.
        const QString copia = backup::nomeDaCopia(backup::pastaDeBackup(), QStringLiteral("BKP"), kNatal);
        QCOMPARE(copia, pasta() + QStringLiteral("/BACKUP/BKP251224.gbk"));
        backup::copiar(arquivo, copia);
        QCOMPARE(apoio::resumo(copia), apoio::resumo(arquivo));

        const QByteArray primeiro = apoio::resumo(arquivo);
        apoio::acrescentarRecibo(banco(), QStringLiteral("MAIS UM"));
        // A second backup on the same day returns the same name and overwrites it: the content
        // changes, yet the listings still show one backup and one comparison file.
        QCOMPARE(backup::fazerBackup(b, kNatal, {}), arquivo);
        QVERIFY(apoio::resumo(arquivo) != primeiro);
        backup::copiar(arquivo, copia);
        QCOMPARE(apoio::resumo(copia), apoio::resumo(arquivo));
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB", "CONTROLE251224.gbk", "CONTROLE251224.gbk.conferencia"}));
        // Copying also writes a comparison file beside the copy.
        QCOMPARE(apoio::arquivos(backup::pastaDeBackup()), QStringList({"BKP251224.gbk", "BKP251224.gbk.conferencia"}));
    }

    // A receipt added after the backup is gone after the restore, every other
    // row is back, and the database as it was is kept beside it.
    void restauracaoDevolveOBancoDoBackup() {
        apoio::preencher(banco(), 500);
        // This snapshot is taken before the backup, so it shows what the restore must bring back.
        const QStringList doBackup = apoio::retrato(banco());
        const backup::Banco b = backup::bancoConfigurado();
        const QString arquivo = backup::fazerBackup(b, kNatal, {});
        // The receipt added here has the issuer 'DEPOIS DO BACKUP', which is how it is found in
        // both databases below.
        apoio::acrescentarRecibo(banco());
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 501);

        const backup::Restaurado feito = backup::restaurar(b, arquivo, {});
        QCOMPARE(apoio::retrato(banco()), doBackup);
        QCOMPARE(testenv::queryValue(banco(), "SELECT COUNT(*) FROM RECIBOS WHERE EMITENTE = 'DEPOIS DO BACKUP'"), QStringLiteral("0"));
        // The folder is escaped because a path can hold regex characters. The safety copy is named
        // CONTROLE-antes-da-restauracao-, then eight digits, a dash, six digits, and .FDB.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/CONTROLE-antes-da-restauracao-\\d{8}-\\d{6}\\.FDB$")
                                        .arg(QRegularExpression::escape(pasta())))
                     .match(feito.copiaDeSeguranca)
                     .hasMatch(),
                 qPrintable(feito.copiaDeSeguranca));
        // The old database survives as the safety copy, with its 501 receipts, including the one
        // that the restore removed.
        QCOMPARE(testenv::queryValue(feito.copiaDeSeguranca, "SELECT COUNT(*) FROM RECIBOS WHERE EMITENTE = 'DEPOIS DO BACKUP'"),
                 QStringLiteral("1"));
        QCOMPARE(apoio::contar(feito.copiaDeSeguranca, "RECIBOS"), 501);
        QCOMPARE(apoio::arquivos(pasta()),
                 QStringList({QFileInfo(feito.copiaDeSeguranca).fileName(), "CONTROLE.FDB", "CONTROLE251224.gbk",
                              "CONTROLE251224.gbk.conferencia"}));
    }

    // A backup from a pen drive onto a machine whose database is gone.
    void restauraOndeNaoHaBanco() {
        apoio::preencher(banco(), 50);
        const QStringList doBackup = apoio::retrato(banco());
        const backup::Banco b = backup::bancoConfigurado();
        const QString noPendrive = outraPasta() + QStringLiteral("/BKP251224.gbk");
        // The backup goes to the pen drive first, because removing pasta() also deletes the backup
        // file written inside it.
        backup::copiar(backup::fazerBackup(b, kNatal, {}), noPendrive);
        QDir(pasta()).removeRecursively();

        const backup::Restaurado feito = backup::restaurar(b, noPendrive, {});
        // With no database to set aside, no safety copy is made, and the folder is recreated
        // holding only the restored database.
        QCOMPARE(feito.copiaDeSeguranca, QString());
        QCOMPARE(apoio::retrato(banco()), doBackup);
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB"}));
    }

    // Damaged pages: the server stops the backup, and nothing says "sucesso".
    void bancoDanificadoNaoTemBackup() {
        apoio::preencher(banco(), 50);
        const QString danificado = pasta() + QStringLiteral("/DANIFICADO.FDB");
        // The damage is done to a copy, so the configured database stays intact; the check only
        // needs danificarOLogo to report something above zero.
        QVERIFY(QFile::copy(banco(), danificado));
        QVERIFY(apoio::danificarOLogo(danificado) > 0);
        try {
            backup::fazerBackup(backup::banco(danificado), kNatal, {});
            QFAIL("a damaged database was backed up");
        } catch (const backup::Falha& f) {
            // The refusal carries both the program's own message and a non-empty text from the
            // server.
            QVERIFY2(f.mensagem().contains(QStringLiteral("não concluiu o backup")), qPrintable(f.texto()));
            QVERIFY2(!f.doServidor().isEmpty(), qPrintable(f.texto()));
        }
        // A failed backup leaves no .gbk or comparison file behind.
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB", "DANIFICADO.FDB"}));
    }

    void recusas_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<QString>("mensagem");
        // Each row overrides one ini key: a missing path, a user the database refuses, and a name
        // written in a URL form that the service rejects, whose message points to the
        // servidor:/caminho form.
        QTest::newRow("banco que não existe") << QStringList{"CaminhoBD=" + QDir::tempPath() + "/nao-existe/CONTROLE.FDB"}
                                              << "não foi encontrado";
        QTest::newRow("conta que o banco recusa") << QStringList{"UsuarioBD=NINGUEM"} << "não pôde ser aberto e lido";
        QTest::newRow("nome de banco que o serviço não entende") << QStringList{"CaminhoBD=inet://servidor/CONTROLE.FDB"}
                                                                 << "servidor:/caminho";
    }

    void recusas() {
        QFETCH(QStringList, ini);
        QFETCH(QString, mensagem);
        // The overrides are written before bancoConfigurado reads them.
        sandbox->writeIni(ini);
        try {
            backup::fazerBackup(backup::bancoConfigurado(), kNatal, {});
            QFAIL("the backup went on");
        } catch (const backup::Falha& f) {
            QVERIFY2(f.texto().contains(mensagem), qPrintable(f.texto()));
        }
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB"}));
    }

    void arquivoRuimNaoTocaOBanco_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        // Cases: half the file, its first 3000 bytes, an empty file, 20000 'x' bytes, a backup
        // from another system, and a file that was deleted.
        QTest::newRow("cortado ao meio") << "meio" << "está incompleto ou danificado";
        QTest::newRow("cortado no começo") << "comeco" << "está incompleto ou danificado";
        QTest::newRow("vazio") << "vazio" << "não foi concluída";
        QTest::newRow("de outro tipo") << "lixo" << "não foi concluída";
        QTest::newRow("backup de outro sistema") << "outro" << "não é um backup que este sistema possa usar: falta a tabela CLIENTES";
        QTest::newRow("arquivo que não existe") << "nenhum" << "não existe";
    }

    // The database is untouched, nothing is left beside it, and the next
    // restore, of a sound file, works.
    void arquivoRuimNaoTocaOBanco() {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        apoio::preencher(banco(), 1000);
        const backup::Banco b = backup::bancoConfigurado();
        const QString bom = backup::fazerBackup(b, kNatal, {});
        QFile f(bom);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray inteiro = f.readAll();
        QString ruim = outraPasta() + QStringLiteral("/ruim.gbk");
        QFile saida(ruim);
        QVERIFY(saida.open(QIODevice::WriteOnly));
        if (caso == "meio") saida.write(inteiro.left(inteiro.size() / 2));
        else if (caso == "comeco") saida.write(inteiro.left(3000));
        else if (caso == "lixo") saida.write(QByteArray(20000, 'x'));
        // For "vazio" nothing was written, so the file is left empty; "outro" and "nenhum" then
        // replace this file or remove it.
        saida.close();
        if (caso == "outro") ruim = backupDeOutroSistema();
        if (caso == "nenhum") QFile::remove(ruim);
        // The live database now differs from the backup, so an accidental restore would show up in
        // the snapshot comparison.
        apoio::acrescentarRecibo(banco());
        const QStringList vivo = apoio::retrato(banco());
        const QStringList arquivos = apoio::arquivos(pasta());
        // The file summary catches any change to the database file, not just to its rows.
        const QByteArray antes = apoio::resumo(banco());

        try {
            backup::restaurar(b, ruim, {});
            QFAIL("a bad backup file was restored");
        } catch (const backup::Falha& falha) {
            QVERIFY2(falha.texto().contains(mensagem), qPrintable(falha.texto()));
        }
        QCOMPARE(apoio::resumo(banco()), antes);
        QCOMPARE(apoio::arquivos(pasta()), arquivos);
        QCOMPARE(apoio::retrato(banco()), vivo);

        // The sound file still restores after the failure, and the count of 1000 shows that the
        // added receipt is gone.
        backup::restaurar(b, bom, {});
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 1000);
    }

    // Another program has the database open: neither backup nor restore
    // touches it; once it is closed, the same restore works.
    void bancoAbertoEmOutroPrograma() {
        apoio::preencher(banco(), 20);
        const backup::Banco b = backup::bancoConfigurado();
        const QString arquivo = backup::fazerBackup(b, kNatal, {});
        const QStringList arquivos = apoio::arquivos(pasta());
        {
            // The database stays open for as long as this object lives, which ends at the closing
            // brace below.
            apoio::OutroPrograma outro(banco());
            QVERIFY(outro.aberto());
            const QByteArray antes = apoio::resumo(banco());
            // Restore and backup run through the same check, and each must be refused with the
            // same message.
            for (const auto& passo : std::initializer_list<std::function<void()>>{
                     [&] { backup::restaurar(b, arquivo, {}); }, [&] { backup::fazerBackup(b, kNatal, {}); }}) {
                try {
                    passo();
                    QFAIL("the database in use was touched");
                } catch (const backup::Falha& f) {
                    QVERIFY2(f.mensagem().contains(QStringLiteral("está aberto em outro programa")), qPrintable(f.texto()));
                }
            }
            // Neither refusal changed the database file or left anything in the folder.
            QCOMPARE(apoio::resumo(banco()), antes);
            QCOMPARE(apoio::arquivos(pasta()), arquivos);
        }
        // Once the other program has closed the database, the same restore succeeds and sets the
        // old database aside.
        QVERIFY(!backup::restaurar(b, arquivo, {}).copiaDeSeguranca.isEmpty());
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 20);
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestOperacoes)
#include "tst_operacoes.moc"
