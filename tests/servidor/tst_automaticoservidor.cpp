// The automatic backup of a database on a Firebird server on localhost
// (PRAVOLIN_TEST_SERVER_*), shared by several computers: two `pravolin-cli
// backup --automatico` started together make one backup between them; a
// computer that finds the row held by another makes none; the file stays in
// the server's folder, rotated there, since the server is on this computer.
#include "support/testenv.h"
#include "support/testmain.h"

#include "backup/automatico.h"
#include "backup/conferencia.h"
#include "backup/rotacao.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

class TestAutomaticoServidor : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QString banco;   // "localhost:/…/AUTOMATICO.FDB"
    QString pasta;   // the server's folder, as this computer reads it

    QStringList automaticos() const {
        return QDir(pasta).entryList({QStringLiteral("AUTO-*.gbk")}, QDir::Files, QDir::Name);
    }
    void apagarAutomaticos() {
        for (const QString& n : automaticos()) {
            QFile::remove(pasta + QLatin1Char('/') + n);
            QFile::remove(backup::nomeDaConferencia(pasta + QLatin1Char('/') + n));
        }
    }
    void apagarBanco() { QVERIFY2(testenv::dropConfiguredDatabase(), "the server did not drop the test's database"); }

private slots:
    void initTestCase() {
        const QString servidor = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (servidor.isEmpty()) {
            QVERIFY2(qEnvironmentVariable("PRAVOLIN_REQUIRE_SERVER").isEmpty(), "no Firebird server was started");
            QSKIP("no Firebird server on localhost: run the tests through scripts/test");
        }
        sandbox = std::make_unique<testenv::Sandbox>();
        banco = servidor.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/AUTOMATICO.FDB");
        pasta = banco.section(QLatin1Char(':'), 1).section(QLatin1Char('/'), 0, -2);
        sandbox->setBackupIni({QStringLiteral("Automatico=1"), QStringLiteral("IntervaloDias=1")});
        sandbox->writeIni({"CaminhoBD=" + banco, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        apagarBanco();  // left by a run that was cut short
        apagarAutomaticos();
    }

    void init() {
        sandbox->createDatabase();
        testenv::execute(banco, QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'A')"));
    }
    void cleanup() {
        apagarAutomaticos();
        apagarBanco();
    }

    // Two computers closing at once: one backup, and both end well.
    void twoAtOnceMakeOne() {
        QVERIFY(backup::bancoConfigurado().nesteComputador);
        QProcess a, b;
        a.start(QStringLiteral(PRAVOLIN_CLI), {QStringLiteral("backup"), QStringLiteral("--automatico")});
        b.start(QStringLiteral(PRAVOLIN_CLI), {QStringLiteral("backup"), QStringLiteral("--automatico")});
        QVERIFY(a.waitForFinished(180000));
        QVERIFY(b.waitForFinished(180000));
        const QString sa = QString::fromUtf8(a.readAllStandardOutput()), sb = QString::fromUtf8(b.readAllStandardOutput());
        const QString ea = QString::fromUtf8(a.readAllStandardError()), eb = QString::fromUtf8(b.readAllStandardError());
        QVERIFY2(a.exitCode() == 0, qPrintable(sa + ea));
        QVERIFY2(b.exitCode() == 0, qPrintable(sb + eb));
        const QString feito = QStringLiteral("Backup automático conferido: ");
        QCOMPARE(int(sa.contains(feito)) + int(sb.contains(feito)), 1);
        const QString outro = sa.contains(feito) ? sb : sa;
        QVERIFY2(outro.startsWith(QStringLiteral("Outro computador (")) || outro.startsWith(QStringLiteral("Nada mudou desde o último")),
                 qPrintable(outro));
        QCOMPARE(automaticos().size(), 1);
        QVERIFY(QFileInfo(backup::nomeDaConferencia(pasta + QLatin1Char('/') + automaticos().first())).isFile());
        QCOMPARE(testenv::queryValue(banco, QStringLiteral("SELECT COALESCE(RESERVA, 'livre') FROM BACKUP_AUTOMATICO")),
                 QStringLiteral("livre"));
    }

    // The row held by another computer's transaction (its backup under way):
    // this one makes none; once it is let go, this one makes it.
    void theRowHeldElsewhere() {
        const backup::Banco b = backup::bancoConfigurado();
        const data::BackupSettings ajustes = data::readBackupSettings();
        const QDateTime agora = QDateTime::currentDateTime();
        {
            testenv::OtherUser outro(banco);
            outro.execute(QStringLiteral("UPDATE OR INSERT INTO BACKUP_AUTOMATICO (ID, RESERVADO_POR) VALUES (1, 'CAIXA-2/ana')"));
            const backup::automatico::Resultado r = backup::automatico::fazer(b, ajustes, agora, {});
            QCOMPARE(int(r.verificacao.situacao), int(backup::automatico::Situacao::OutroComputador));
            QCOMPARE(automaticos(), QStringList());
        }
        const backup::automatico::Resultado r = backup::automatico::fazer(b, ajustes, agora, {});
        QCOMPARE(int(r.verificacao.situacao), int(backup::automatico::Situacao::Devido));
        QCOMPARE(r.arquivo, pasta + QLatin1Char('/') + backup::rotacao::nomeDoMomento(agora));
        QCOMPARE(automaticos().size(), 1);
        QCOMPARE(int(backup::automatico::fazer(b, ajustes, agora.addSecs(60), {}).verificacao.situacao),
                 int(backup::automatico::Situacao::NadaMudou));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestAutomaticoServidor)
#include "tst_automaticoservidor.moc"
