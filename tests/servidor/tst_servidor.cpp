// The same data layer and data module, reaching a Firebird server by
// "localhost:/path/CONTROLE.FDB" as an office shares one database.
#include "support/danos.h"
#include "support/testenv.h"

#include "backup/operacoes.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "db/census.h"
#include "db/error.h"
#include "receipts/linhadecomando.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Qt Test runs these slots in the order they are declared, and they share one server database, so
// each test starts from what the earlier ones left. The receipt test leaves the table empty, the
// first backup test adds 3000 rows and the restore test ends with 3001. A test that is moved,
// removed or added between them changes the counts the later ones expect.
class TestServidor : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // The server database from PRAVOLIN_TEST_SERVER_DB, in the form
    // "localhost:/path/CONTROLE.FDB". It is used both as the connection string and, after its
    // first colon, as a path on this machine.
    QString database;

    // The server's folder of the database, as this machine sees it.
    QString serverFolder() const { return database.section(':', 1).section('/', 0, -2); }
    // The plain files in serverFolder(), sorted by name so that two listings compare equal. With
    // "localhost:/srv/db/CONTROLE.FDB" the text after the first colon is "/srv/db/CONTROLE.FDB",
    // and dropping its last segment gives "/srv/db". Tests compare listings taken before and after
    // an operation to prove that no file was left behind.
    QStringList serverFiles() const { return QDir(serverFolder()).entryList(QDir::Files, QDir::Name); }
    qint64 receipts() const { return testenv::queryValue(database, "select count(*) from recibos").toLongLong(); }
    // A single EXECUTE BLOCK inserts all n rows on the server, each with its id drawn from
    // GEN_RECIBOS_ID and VALOR 1.5. The name is placed between quotes in the SQL text, so callers
    // pass names that contain no quote.
    void addReceipts(int n, const QString& name) {
        testenv::execute(database, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                                  "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, VALOR) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), '%2', 1.5); "
                                                  "i = i + 1; END END").arg(n).arg(name));
    }

private slots:
    void initTestCase() {
        database = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        // With no server configured the tests are skipped. When PRAVOLIN_REQUIRE_SERVER is set,
        // the run fails instead, so a run that needs the server cannot pass by skipping.
        if (database.isEmpty()) {
            // scripts/test always starts a server; only a bare ctest run lacks one.
            QVERIFY2(qEnvironmentVariable("PRAVOLIN_REQUIRE_SERVER").isEmpty(), "no Firebird server was started");
            QSKIP("no Firebird server on localhost: run the tests through scripts/test");
        }
        // The settings carry the server path and its credentials. They are written before the CLI
        // runs and before the data module is built.
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->writeIni({"CaminhoBD=" + database, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        // criar-banco creates the server database and must finish within 60 s with exit code 0,
        // otherwise its standard error is the failure text. The tests below rely on the schema and
        // the user row "veruzo" existing.
        QProcess cli;
        cli.start(QStringLiteral(PRAVOLIN_CLI), {"criar-banco"});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        Datamodule1 = new TDatamodule1;
    }

    // The global pointer is reset so that nothing uses the deleted module afterwards.
    void cleanupTestCase() {
        delete Datamodule1;
        Datamodule1 = nullptr;
    }

    // The module attaches lazily: the connection stays closed until the first dataset opens. The
    // protocol is read through testenv::queryValue, and current_connection names the attachment
    // that runs that query.
    void theConnectionIsRemote() {
        QCOMPARE(Datamodule1->Base->databaseName(), database);
        QVERIFY(!Datamodule1->Base->attachParams().embedded());
        QVERIFY(!Datamodule1->Base->connected());
        Datamodule1->Usuarios->open();
        QVERIFY(Datamodule1->Base->connected());
        QCOMPARE(Datamodule1->Usuarios->fieldByName("USUARIO").asString(), QStringLiteral("veruzo"));
        QCOMPARE(testenv::queryValue(database, "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection"),
                 QStringLiteral("TCPv4"));
    }

    // Insert, lock conflict and delete in one pass. The row is read back through
    // testenv::queryValue. For example, 123456789 cents must come back as "1234567.89", and the
    // accents and the apostrophe must survive the trip.
    void receiptRoadOverTheServer() {
        db::Query* r = Datamodule1->Recibos;
        r->close();
        r->setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO"});
        r->open();
        r->insert();
        r->fieldByName("EMITENTE").setAsString(QStringLiteral("JOSÉ DA CONCEIÇÃO D'ÁVILA"));
        r->fieldByName("VALOR").setAsMoney(db::Money::fromCents(123456789));
        r->fieldByName("DATA").setAsDate(QDate(2026, 12, 12));
        r->fieldByName("TIPO").setAsString("RECEBIMENTO");
        r->post();
        r->applyUpdates();
        // commitRetaining makes the row visible to other attachments while the transaction and the
        // dataset stay open.
        Datamodule1->Tra->commitRetaining();
        // The id is 1 because the database was created by initTestCase and this is the first
        // receipt.
        const qint64 id = r->fieldByName("ID_RECIBO").asInteger();
        QCOMPARE(id, 1);
        QCOMPARE(testenv::queryValue(database, "select emitente || '|' || valor from recibos where id_recibo = 1"),
                 QStringLiteral("JOSÉ DA CONCEIÇÃO D'ÁVILA|1234567.89"));

        // A second desktop holds the row: the write fails at once with the server's text, nothing is lost.
        db::Connection other;
        db::Transaction otherTra;
        other.setDatabaseName(database);
        other.setParams(Datamodule1->Base->params());
        other.setDefaultTransaction(&otherTra);
        otherTra.setConnection(&other);
        other.execute("update recibos set obs = 'outra mesa' where id_recibo = 1");
        r->edit();
        r->fieldByName("OBS").setAsString("esta mesa");
        try {
            r->post();
            QFAIL("the locked row was written");
        } catch (const db::Error& e) {
            // Either server text counts as the conflict.
            QVERIFY2(e.message().contains("update conflicts") || e.message().contains("deadlock"), qPrintable(e.message()));
        }
        // The failed post keeps the dataset in Edit with the typed value, so the user's change is
        // not lost and can be posted again.
        QCOMPARE(r->state(), db::Query::State::Edit);
        QCOMPARE(r->fieldByName("OBS").asString(), QStringLiteral("esta mesa"));
        // Rolling back releases the other desktop's hold, after which the same post succeeds.
        otherTra.rollback();
        other.close();
        r->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(testenv::queryValue(database, "select obs from recibos where id_recibo = 1"), QStringLiteral("esta mesa"));

        // The table is left empty, so the 3000 rows added by the backup test are the whole count.
        r->deleteRow();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(testenv::queryValue(database, "select count(*) from recibos"), QStringLiteral("0"));
    }

    // Closing the connection closes its datasets. Opening any dataset attaches again and starts
    // the transaction again.
    void reconnectsAfterClose() {
        Datamodule1->Base->close();
        QVERIFY(!Datamodule1->Recibos->isOpen());
        Datamodule1->Clientes->open();
        QVERIFY(Datamodule1->Base->connected());
        QVERIFY(Datamodule1->Tra->active());
    }

    // The refusal must name the password problem without echoing the configured password.
    void aWrongPasswordIsRefusedByTheServer() {
        db::Connection c;
        c.setDatabaseName(database);
        c.setParams({"user_name=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"), "password=errada", "lc_ctype=WIN1252"});
        try {
            c.open();
            QFAIL("attached with a wrong password");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains("password", Qt::CaseInsensitive), qPrintable(e.message()));
            QVERIFY(!e.message().contains(qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")));
        }
    }

    // The database made by initTestCase is already there, so a second creation must fail with a
    // nonzero exit and "já existe".
    void criarBancoRefusesTheExistingServerDatabase() {
        QProcess cli;
        cli.start(QStringLiteral(PRAVOLIN_CLI), {"criar-banco"});
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY(cli.exitCode() != 0);
        QVERIFY2(err.contains(QStringLiteral("já existe")), qPrintable(err));
    }

    // A server that creates the file and then refuses the connection's
    // character set (as one without WIN1252 does) keeps no empty database:
    // the next creation finds nothing in its way.
    void failedCreationLeavesNothingOnTheServer() {
        // The unknown character set makes createDatabase throw. An unchanged file list proves that
        // the half-made MEIO-FEITO.FDB was removed, and the second attempt under the same name
        // then succeeds.
        db::fb::AttachParams target;
        target.database = "localhost:" + serverFolder() + "/MEIO-FEITO.FDB";
        target.user = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER");
        target.password = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD");
        target.charset = "NENHUM_CONHECIDO";
        const QStringList before = serverFiles();
        QVERIFY_THROWS_EXCEPTION(db::Error, schema::createDatabase(target, "veruzo", "veruzo"));
        QCOMPARE(serverFiles(), before);
        target.charset = "WIN1252";
        schema::createDatabase(target, "veruzo", "veruzo");
        QVERIFY(serverFiles().contains("MEIO-FEITO.FDB"));
        // Dropping the database keeps the folder down to CONTROLE.FDB, which the exact listing in
        // the backup test requires.
        db::dropDatabase(target);
    }

    // Backup and restore run on the server's own service manager: the file
    // stays beside the database on the server; the server is on this
    // machine, so the copy is made too.
    void backupOnTheServer() {
        // The module's attachment is closed so that the backup runs with no attachment from this
        // test.
        Datamodule1->Base->close();
        addReceipts(3000, "ANTES");
        // Backup names carry the date as ddMMyy; for example, 25 December 2024 gives "251224".
        const QString day = QDate::currentDate().toString("ddMMyy");
        const auto r = linhadecomando::executar({"backup"});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QString file = serverFolder() + "/CONTROLE" + day + ".gbk";
        const QString copy = sandbox->home() + "/Pravolin/BACKUP/BKP" + day + ".gbk";
        QCOMPARE(r.out, QStringLiteral("Backup conferido: localhost:%1\nCópia: %2\n").arg(file, copy));
        QFile a(file), b(copy);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Equal SHA-256 digests show that the copy in the sandbox home holds the same bytes as the
        // file on the server.
        QCOMPARE(QCryptographicHash::hash(b.readAll(), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(a.readAll(), QCryptographicHash::Sha256));
        // No scratch database, no partial file left on the server; the
        // backup and its copy carry their check files.
        QCOMPARE(serverFiles(), QStringList({"CONTROLE.FDB", "CONTROLE" + day + ".gbk", "CONTROLE" + day + ".gbk.conferencia"}));
        QVERIFY(QFileInfo::exists(copy + ".conferencia"));
    }

    // Another desktop at work during the backup: the backup is still made and
    // conferred (its tables restored and counted).
    void backupWhileAnotherDesktopWorks() {
        // The other desktop keeps an open transaction holding an uncommitted insert for the whole
        // backup. Rolling it back afterwards leaves the count at 3000.
        testenv::SecondConnection other(database);
        other.connection.execute("insert into recibos (id_recibo, emitente) values (gen_id(gen_recibos_id, 1), 'OUTRA MESA')");
        const QString file = backup::fazerBackup(backup::bancoConfigurado(), QDate(2024, 12, 25), {});
        // The fixed date fixes the name, CONTROLE251224.gbk, which the restore tests below reuse.
        QCOMPARE(file, serverFolder() + "/CONTROLE251224.gbk");
        QVERIFY(QFileInfo::exists(file));
        other.transaction.rollback();
    }

    // One other attachment is enough to refuse the restore. The message counts it as "1 outra(s)",
    // and neither the files nor the 3000 rows may change.
    void restoreRefusedWhileAnotherDesktopIsAttached() {
        const QStringList files = serverFiles();
        testenv::SecondConnection other(database);
        try {
            backup::restaurar(backup::bancoConfigurado(), serverFolder() + "/CONTROLE251224.gbk", {});
            QFAIL("restored under another connection");
        } catch (const backup::Falha& f) {
            QVERIFY2(f.mensagem().contains("está em uso por 1 outra(s) conexão(ões)"), qPrintable(f.texto()));
        }
        other.connection.close();
        QCOMPARE(serverFiles(), files);
        QCOMPARE(receipts(), 3000);
    }

    // The safety backup is made and conferred first, then the database is
    // replaced; the receipt added after the backup lives on in the safety backup.
    void restoreOnTheServer() {
        const backup::Banco b = backup::bancoConfigurado();
        // The earlier file of the same name is made again. The row added after it is in the live
        // database but not in this backup.
        const QString file = backup::fazerBackup(b, QDate(2024, 12, 25), {});
        addReceipts(1, "DEPOIS DO BACKUP");
        QCOMPARE(receipts(), 3001);
        // The restore makes the safety backup first, so its result names that copy. The copy is
        // expected as "localhost:" followed by the server folder and an 8-digit and 6-digit stamp.
        const backup::Restaurado done = backup::restaurar(b, file, {});
        QCOMPARE(receipts(), 3000);
        QVERIFY2(QRegularExpression("^localhost:" + QRegularExpression::escape(serverFolder()) +
                                    "/CONTROLE-antes-da-restauracao-\\d{8}-\\d{6}\\.gbk$")
                     .match(done.copiaDeSeguranca)
                     .hasMatch(),
                 qPrintable(done.copiaDeSeguranca));
        const QString safety = done.copiaDeSeguranca.section(':', 1);
        QVERIFY(QFileInfo::exists(safety));
        QVERIFY2(serverFiles().filter(".FDB").size() == 1, qPrintable(serverFiles().join(' ')));  // no scratch database left

        // Restoring the safety copy brings back the row added after the backup, 3001 rows in all.
        backup::restaurar(b, safety, {});
        QCOMPARE(receipts(), 3001);
        QCOMPARE(testenv::queryValue(database, "select count(*) from recibos where emitente = 'DEPOIS DO BACKUP'"), QStringLiteral("1"));
    }

    // A cut-short backup file: the server's restore stops, the database is untouched.
    void cutShortBackupOnTheServer() {
        QFile good(serverFolder() + "/CONTROLE251224.gbk");
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QString cut = serverFolder() + "/cortado.gbk";
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The cut file holds the first half of the earlier backup's bytes. Group and other read
        // rights are added so that a server process running under another account can open it.
        out.write(good.readAll().left(good.size() / 2));
        out.close();
        out.setPermissions(out.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const QStringList files = serverFiles();
        try {
            backup::restaurar(backup::bancoConfigurado(), cut, {});
            QFAIL("a cut-short backup was restored");
        } catch (const backup::Falha& f) {
            QVERIFY2(f.texto().contains("não foi concluída") || f.texto().contains("incompleto"), qPrintable(f.texto()));
        }
        QCOMPARE(serverFiles(), files);
        // 3001 is the count left by the restore test; the failed restore must not touch it.
        QCOMPARE(receipts(), 3001);
        QFile::remove(cut);
    }

    // An empty name means the configured database, and an empty password means the configured one.
    // Each row breaks one of the two and gives the text the refusal must contain.
    void serverRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "" << "errada" << "não pôde ser aberto e lido";
        QTest::newRow("database missing") << "/NAOEXISTE.FDB" << "" << "não foi encontrado";
    }

    void serverRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        // For a name the database is "localhost:" followed by the server folder and that name, so
        // the missing-database row points at a file that does not exist on the server.
        backup::Banco b = backup::banco(name.isEmpty() ? database : "localhost:" + serverFolder() + name);
        if (!password.isEmpty()) b.conexao.password = password;
        const QStringList files = serverFiles();
        try {
            backup::fazerBackup(b, QDate(2024, 12, 26), {});
            QFAIL("the server did a backup it should have refused");
        } catch (const backup::Falha& f) {
            QVERIFY2(f.texto().contains(reason), qPrintable(f.texto()));
            QVERIFY(!f.texto().contains(qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")));
        }
        // A refused backup must leave no partial file behind.
        QCOMPARE(serverFiles(), files);
    }

    // pravolin-cli verificar through the server: the whole database when the
    // check has it to itself; beside another desktop at work, the program's
    // tables and their indexes, which the server validates online.
    void verificarNoServidor() {
        // Closing the module's attachment gives the check the database to itself, so it reads
        // every page. With a SecondConnection open it reports that other connections were open and
        // still exits 0.
        Datamodule1->Base->close();
        auto r = linhadecomando::executar({"verificar"});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("está íntegro: a verificação leu todas as páginas")), qPrintable(r.out));
        testenv::SecondConnection other(database);
        r = linhadecomando::executar({"verificar"});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("havia outras conexões abertas")), qPrintable(r.out));
        other.transaction.rollback();
        other.connection.close();
    }

    // A damaged copy, named in the settings: exit 1 and what is damaged.
    void verificarUmBancoDanificadoNoServidor() {
        // The copy is damaged, never the live database. Owner and group rights are set so that the
        // server can open the copy.
        const QString copia = serverFolder() + "/DANIFICADO.FDB";
        QFile::remove(copia);
        QVERIFY(QFile::copy(serverFolder() + "/CONTROLE.FDB", copia));
        QVERIFY(QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        // The table number is read from the live database, and the copy has the same number
        // because it is a byte copy. Damage starts at the third data page of RECIBOS and spans
        // four pages, so the count must be exactly 4.
        const int recibos = danos::numeroDaTabela(database, QStringLiteral("RECIBOS"));
        QCOMPARE(danos::danificar(copia, danos::kDados, recibos, danos::Parte::Conteudo, 2, 4), 4);
        sandbox->writeIni({"CaminhoBD=localhost:" + copia, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        const auto r = linhadecomando::executar({"verificar"});
        // The settings are put back and the copy is removed before any check can fail, so nothing
        // points at the damaged file afterwards.
        sandbox->writeIni({"CaminhoBD=" + database, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        QFile::remove(copia);
        QVERIFY2(r.codigo == 1, qPrintable(r.err));
        QVERIFY2(r.err.startsWith(QStringLiteral("pravolin-cli: O banco de dados localhost:%1 está danificado: ").arg(copia)), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Restaure o backup mais recente")), qPrintable(r.err));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestServidor)
#include "tst_servidor.moc"
