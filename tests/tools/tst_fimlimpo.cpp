// pravolin-cli ends cleanly after its work, also after a failure: the
// embedded engine leaves a thread running for a moment after some jobs (a
// restore of a file that is no backup, above all), and the process used to
// crash once its Portuguese message was out, one run in two. Each failing
// command runs many times: every run ends with exit code 1 and its message,
// none with a signal.
#include "backup/apoio.h"
#include "receipts/linhadecomando.h"
#include "support/danos.h"
#include "support/testmain.h"

#include <QProcess>
#include <QRandomGenerator>

class TestFimLimpo : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QString pasta() const { return sandbox->home() + QStringLiteral("/Pravolin"); }
    QString banco() const { return sandbox->databasePath(); }

    static constexpr int kVezes = 30;

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    void init() {
        QDir(pasta()).removeRecursively();
        sandbox->writeIni({});
        sandbox->createDatabase();
        apoio::preencher(banco(), 300);
    }

    void comandosQueFalham_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensagem");  // what every run says
        QTest::newRow("restaurar de um arquivo que não é backup")
            << "lixo" << QStringList{"restaurar", "--arquivo", "LIXO"} << "A restauração não foi concluída.";
        QTest::newRow("restaurar de um arquivo que não existe")
            << "" << QStringList{"restaurar", "--arquivo", "FALTA"} << "não existe. Nada foi alterado.";
        QTest::newRow("restaurar de um backup cortado")
            << "cortado" << QStringList{"restaurar", "--arquivo", "CORTADO"} << "está incompleto ou danificado";
        QTest::newRow("backup sem banco") << "sem banco" << QStringList{"backup"} << "não foi encontrado";
        QTest::newRow("backup de um banco danificado") << "danificado" << QStringList{"backup"} << "O servidor não concluiu o backup.";
        QTest::newRow("verificar um banco que derruba o Firebird")
            << "indices" << QStringList{"verificar"} << "o Firebird parou de funcionar";
    }

    void comandosQueFalham() {
        QFETCH(QString, caso);
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensagem);
        const QString lixo = sandbox->home() + QStringLiteral("/lixo.gbk");
        const QString cortado = sandbox->home() + QStringLiteral("/cortado.gbk");
        if (caso == "lixo") {
            QByteArray bytes(100000, Qt::Uninitialized);
            for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
            QFile f(lixo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (caso == "cortado") {
            const auto r = linhadecomando::executar({"backup"});
            QVERIFY2(r.codigo == 0, qPrintable(r.err));
            QFile bom(pasta() + QStringLiteral("/CONTROLE") + QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk"));
            QVERIFY(bom.open(QIODevice::ReadOnly));
            QFile f(cortado);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bom.readAll().chopped(int(bom.size() / 3)));
        } else if (caso == "sem banco") {
            sandbox->dropDatabase();
        } else if (caso == "danificado") {
            QVERIFY(apoio::danificarOLogo(banco()) > 0);
        } else if (caso == "indices") {
            QVERIFY(danos::danificar(banco(), danos::kIndice, -1, danos::Parte::Conteudo) > 0);
        }
        argumentos.replaceInStrings(QStringLiteral("LIXO"), lixo);
        argumentos.replaceInStrings(QStringLiteral("FALTA"), sandbox->home() + QStringLiteral("/falta.gbk"));
        argumentos.replaceInStrings(QStringLiteral("CORTADO"), cortado);

        QMap<QString, int> fins;  // "código 1", "caiu" (a signal): how many runs ended so
        for (int i = 0; i < kVezes; ++i) {
            QProcess p;
            p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
            QVERIFY(p.waitForFinished(60000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.contains(mensagem), qPrintable(err));
            ++fins[p.exitStatus() == QProcess::NormalExit ? QStringLiteral("código %1").arg(p.exitCode())
                                                           : QStringLiteral("caiu")];
        }
        QCOMPARE(fins, (QMap<QString, int>{{QStringLiteral("código 1"), kVezes}}));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestFimLimpo)
#include "tst_fimlimpo.moc"
