// The same data layer and data module, reaching a Firebird server by
// "localhost:/path/CONTROLE.FDB" as an office shares one database.
#include "support/testenv.h"

#include "data/datamodule.h"
#include "db/error.h"

#include <QProcess>
#include <QtTest>

class TestServidor : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QString database;

private slots:
    void initTestCase() {
        database = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (database.isEmpty()) {
            // scripts/test always starts a server; only a bare ctest run lacks one.
            QVERIFY2(qEnvironmentVariable("PRAVOLIN_REQUIRE_SERVER").isEmpty(), "no Firebird server was started");
            QSKIP("no Firebird server on localhost: run the tests through scripts/test");
        }
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->writeIni({"CaminhoBD=" + database, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        QProcess cli;
        cli.start(QStringLiteral(PRAVOLIN_CLI), {"criar-banco"});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        Datamodule1 = new TDatamodule1;
    }

    void cleanupTestCase() {
        delete Datamodule1;
        Datamodule1 = nullptr;
    }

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
        Datamodule1->Tra->commitRetaining();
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
            QVERIFY2(e.message().contains("update conflicts") || e.message().contains("deadlock"), qPrintable(e.message()));
        }
        QCOMPARE(r->state(), db::Query::State::Edit);
        QCOMPARE(r->fieldByName("OBS").asString(), QStringLiteral("esta mesa"));
        otherTra.rollback();
        other.close();
        r->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(testenv::queryValue(database, "select obs from recibos where id_recibo = 1"), QStringLiteral("esta mesa"));

        r->deleteRow();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(testenv::queryValue(database, "select count(*) from recibos"), QStringLiteral("0"));
    }

    void reconnectsAfterClose() {
        Datamodule1->Base->close();
        QVERIFY(!Datamodule1->Recibos->isOpen());
        Datamodule1->Clientes->open();
        QVERIFY(Datamodule1->Base->connected());
        QVERIFY(Datamodule1->Tra->active());
    }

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

    void criarBancoRefusesTheExistingServerDatabase() {
        QProcess cli;
        cli.start(QStringLiteral(PRAVOLIN_CLI), {"criar-banco"});
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY(cli.exitCode() != 0);
        QVERIFY2(err.contains(QStringLiteral("já existe")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestServidor)
#include "tst_servidor.moc"
