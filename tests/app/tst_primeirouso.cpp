// What a start does with ~/Pravolin before the login window: a first start
// creates the database and copies the manual in; a missing database beside
// copies or backups is reported and never replaced by an empty one.
#include "support/testenv.h"

#include "app/primeirouso.h"
#include "data/settings.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

void escrever(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestPrimeiroUso : public QObject {
    Q_OBJECT
    QTemporaryDir manual;

private slots:
    void initTestCase() {
        escrever(manual.filePath("index.html"), "<html>manual</html>");
        escrever(manual.filePath("imagens/principal.png"), testenv::pngBytes(QSize(4, 4), Qt::red));
    }

    void aStartLooksBeforeItCreates_data() {
        QTest::addColumn<QStringList>("arquivos");  // files in ~/Pravolin before the start
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<int>("banco");
        QTest::addColumn<QString>("mensagem");      // what the message contains
        QTest::addColumn<bool>("manualCopiado");
        using B = app::Preparo::Banco;
        QTest::newRow("first start") << QStringList() << QStringList() << int(B::Criado) << "Banco de dados criado em " << true;
        QTest::newRow("the user's own manual folder stays")
            << QStringList{"MANUAL/minhas notas.txt"} << QStringList() << int(B::Criado) << "Banco de dados criado em " << false;
        QTest::newRow("a backup beside it") << QStringList{"CONTROLE120326.gbk"} << QStringList() << int(B::Falta)
                                            << "CONTROLE120326.gbk" << true;
        QTest::newRow("a safety copy of a restore")
            << QStringList{"CONTROLE-antes-da-restauracao-20261201-101500.FDB"} << QStringList() << int(B::Falta)
            << "CONTROLE-antes-da-restauracao-20261201-101500.FDB" << true;
        QTest::newRow("a copy in BACKUP, upper case") << QStringList{"BACKUP/BKP120326.GBK"} << QStringList() << int(B::Falta)
                                                      << "BACKUP/BKP120326.GBK" << true;
        QTest::newRow("a database elsewhere") << QStringList() << QStringList{"CaminhoBD=servidor:/dados/CONTROLE.FDB"}
                                              << int(B::Configurado) << "" << false;
    }

    void aStartLooksBeforeItCreates() {
        QFETCH(QStringList, arquivos);
        QFETCH(QStringList, ini);
        QFETCH(int, banco);
        QFETCH(QString, mensagem);
        QFETCH(bool, manualCopiado);
        testenv::Sandbox sandbox;
        sandbox.writeIni(ini);
        const QString pasta = sandbox.home() + "/Pravolin";
        for (const QString& a : arquivos) escrever(pasta + "/" + a, "conteúdo do usuário");

        const app::Preparo p = app::prepararPasta(data::readSettings(), manual.path());
        QCOMPARE(int(p.banco), banco);
        if (mensagem.isEmpty()) QCOMPARE(p.mensagem, QString());
        else QVERIFY2(p.mensagem.contains(mensagem), qPrintable(p.mensagem));
        QCOMPARE(p.manualCopiado, manualCopiado);

        const bool criado = banco == int(app::Preparo::Banco::Criado);
        QCOMPARE(QFileInfo::exists(sandbox.databasePath()), criado);
        if (criado) {
            QCOMPARE(p.mensagem, "Banco de dados criado em " + sandbox.databasePath());
            QCOMPARE(testenv::queryValue(sandbox.databasePath(), "SELECT USUARIO FROM USUARIO"), QStringLiteral("veruzo"));
        }
        for (const QString& a : arquivos) {  // nothing the user had is touched
            QFile f(pasta + "/" + a);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("conteúdo do usuário"));
        }
        if (manualCopiado) {
            QVERIFY(QFileInfo::exists(pasta + "/MANUAL/index.html"));
            QVERIFY(QFileInfo::exists(pasta + "/MANUAL/imagens/principal.png"));
        }
    }

    // The second start finds the database and says nothing.
    void theSecondStartIsQuiet() {
        testenv::Sandbox sandbox;
        QCOMPARE(int(app::prepararPasta(data::readSettings(), manual.path()).banco), int(app::Preparo::Banco::Criado));
        const app::Preparo p = app::prepararPasta(data::readSettings(), manual.path());
        QCOMPARE(int(p.banco), int(app::Preparo::Banco::Existe));
        QCOMPARE(p.mensagem, QString());
        QVERIFY(!p.manualCopiado);
    }

    // A creation that fails says so, names the database and leaves nothing.
    void aFailedCreationSaysWhy() {
        testenv::Sandbox sandbox;
        escrever(sandbox.home() + "/Pravolin", "um arquivo onde a pasta deveria estar");
        const app::Preparo p = app::prepararPasta(data::readSettings(), manual.path());
        QCOMPARE(int(p.banco), int(app::Preparo::Banco::Erro));
        QVERIFY2(p.mensagem.startsWith("Não foi possível criar o banco de dados " + sandbox.databasePath()), qPrintable(p.mensagem));
        QVERIFY(QFileInfo(sandbox.home() + "/Pravolin").isFile());
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestPrimeiroUso)
#include "tst_primeirouso.moc"
