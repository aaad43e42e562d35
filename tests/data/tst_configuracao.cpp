// Where the program finds its database: "Arquivo.ini" read the way the
// profile functions read it, the path the data module takes from it, and
// what happens when that database cannot be reached.
#include "support/testenv.h"

#include "data/datamodule.h"
#include "data/settings.h"
#include "db/error.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

// A step that must succeed; when the data layer refuses it, its text is the failure.
#define SEM_ERRO(passo)                                                  \
    do {                                                                 \
        try {                                                            \
            passo;                                                       \
        } catch (const db::Error& e) {                                   \
            QFAIL(qPrintable(#passo + QStringLiteral(": ") + e.message())); \
        }                                                                \
    } while (0)

class TestConfiguracao : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString ini() const { return sandbox->configFolder() + "/Arquivo.ini"; }
    void gravarIni(const QByteArray& bytes) const {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    // Qt runs init before each test function and before each data row of it, so every row starts
    // with a new sandbox and no Arquivo.ini of its own.
    void init() { sandbox = std::make_unique<testenv::Sandbox>(); }

    // The data module is deleted while the sandbox it was set up in still exists, and only then is
    // the sandbox reset; setting the pointer to null keeps the next cleanup's delete harmless in a
    // test that never creates one.
    void cleanup() {
        delete Datamodule1;
        Datamodule1 = nullptr;
        sandbox.reset();
    }

    // Each row's "lido" is what readProfileString must return when given "<padrão>" as its
    // default, so that value marks rows where the key counts as absent.
    void readingAProfileKey_data() {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("lido");  // "<padrão>" when the default comes back

        QTest::newRow("plain") << QByteArray("[Configuracoes]\nCaminhoBD=/dados/CONTROLE.FDB\n") << "/dados/CONTROLE.FDB";
        QTest::newRow("section and key in other case") << QByteArray("[CONFIGURACOES]\ncaminhobd=/dados/A.FDB\n") << "/dados/A.FDB";
        QTest::newRow("blanks around") << QByteArray("  [Configuracoes]  \n  CaminhoBD  =  /minha pasta/A.FDB  \n")
                                       << "/minha pasta/A.FDB";
        // The quotes come off, but the blanks inside them stay, unlike the unquoted blanks trimmed
        // in the row above.
        QTest::newRow("quoted") << QByteArray("[Configuracoes]\nCaminhoBD=\" /com espaço/A.FDB \"\n") << " /com espaço/A.FDB ";
        QTest::newRow("Windows line ends") << QByteArray("[Outra]\r\nX=1\r\n[Configuracoes]\r\nCaminhoBD=C:\\Pravolin\\A.FDB\r\n")
                                           << "C:\\Pravolin\\A.FDB";
        // The three bytes before the section header are the row's byte order mark, and the section
        // must still be found behind them.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Configuracoes]\nCaminhoBD=/a.fdb\n") << "/a.fdb";
        // The same reader takes this file's Windows-1252 bytes and the next row's UTF-8 bytes, and
        // both give the accented text.
        QTest::newRow("Windows-1252 text") << QByteArray("[Configuracoes]\nCaminhoBD=/dados/S\xE3o Jo\xE3o.FDB\n")
                                           << QStringLiteral("/dados/São João.FDB");
        QTest::newRow("UTF-8 text") << QByteArray("[Configuracoes]\nCaminhoBD=/dados/S\xC3\xA3o.FDB\n") << QStringLiteral("/dados/São.FDB");
        QTest::newRow("first occurrence wins") << QByteArray("[Configuracoes]\nCaminhoBD=/um.fdb\nCaminhoBD=/dois.fdb\n") << "/um.fdb";
        // A key that is present but empty returns the empty string, not the default; only a key
        // that is not found gives "<padrão>".
        QTest::newRow("empty value") << QByteArray("[Configuracoes]\nCaminhoBD=\n") << "";
        QTest::newRow("key in another section") << QByteArray("[Outra]\nCaminhoBD=/errado.fdb\n[Configuracoes]\nX=1\n") << "<padrão>";
        QTest::newRow("key of another name") << QByteArray("[Configuracoes]\nCaminhoBDX=/errado.fdb\n") << "<padrão>";
        QTest::newRow("comment") << QByteArray("[Configuracoes]\n;CaminhoBD=/errado.fdb\n") << "<padrão>";
        QTest::newRow("no section") << QByteArray("CaminhoBD=/errado.fdb\n") << "<padrão>";
        QTest::newRow("empty file") << QByteArray() << "<padrão>";
    }

    // Each row is read twice, by the bare name and by the full path, and both reads must give the
    // same value.
    void readingAProfileKey() {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, lido);
        gravarIni(arquivo);
        // A name without a folder is looked up in the settings folder.
        QCOMPARE(platform::profilePath("Arquivo.ini"), ini());
        QCOMPARE(platform::readProfileString("Arquivo.ini", "Configuracoes", "CaminhoBD", "<padrão>"), lido);
        QCOMPARE(platform::readProfileString(ini(), "Configuracoes", "CaminhoBD", "<padrão>"), lido);
    }

    // No file is written here: with a default the default comes back, and without one the result
    // is an empty QString.
    void aMissingFileGivesTheDefault() {
        QVERIFY(!QFile::exists(ini()));
        QCOMPARE(platform::readProfileString("Arquivo.ini", "Configuracoes", "CaminhoBD", "<padrão>"), QStringLiteral("<padrão>"));
        QCOMPARE(platform::readProfileString("Arquivo.ini", "Configuracoes", "CaminhoBD"), QString());
    }

    // An empty "arquivo" writes no file, and '@' inside a file stands for the sandbox's home
    // folder; with no usable CaminhoBD the database is HOME + "/Pravolin/CONTROLE.FDB".
    void theDatabaseTheDataModuleUses_data() {
        QTest::addColumn<QByteArray>("arquivo");   // empty: no Arquivo.ini at all
        QTest::addColumn<QString>("banco");        // relative to HOME
        QTest::newRow("no file") << QByteArray() << "/Pravolin/CONTROLE.FDB";
        QTest::newRow("empty value") << QByteArray("[Configuracoes]\nCaminhoBD=\n") << "/Pravolin/CONTROLE.FDB";
        QTest::newRow("other keys only") << QByteArray("[Configuracoes]\nUsuarioLogin=ana\n") << "/Pravolin/CONTROLE.FDB";
        QTest::newRow("a path") << QByteArray("[Configuracoes]\nCaminhoBD=@/outra pasta/BANCO.FDB\n") << "/outra pasta/BANCO.FDB";
        QTest::newRow("letter case of section and key") << QByteArray("[configuracoes]\nCAMINHOBD=@/b/C.FDB\n") << "/b/C.FDB";
    }

    void theDatabaseTheDataModuleUses() {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, banco);
        // replace changes the fetched copy in place, and QFile::encodeName turns the home path
        // into file-name bytes, which the reader must decode back into the same path.
        if (!arquivo.isEmpty()) gravarIni(arquivo.replace('@', QFile::encodeName(sandbox->home())));
        // The path readSettings and databaseName give must be the same one the data module later
        // sets on its connection.
        QCOMPARE(data::databaseName(data::readSettings()), sandbox->home() + banco);

        // Building TDatamodule1 only sets up the connection and transaction: it neither connects
        // nor starts the transaction.
        Datamodule1 = new TDatamodule1;
        QCOMPARE(Datamodule1->Base->databaseName(), sandbox->home() + banco);
        QVERIFY(!Datamodule1->Base->connected());
        QVERIFY(!Datamodule1->Tra->active());
        // The connection parameters are checked word for word, including the WIN1252 character
        // set, and so are the transaction's read-committed, record-version, no-wait settings.
        QCOMPARE(Datamodule1->Base->params(), (QStringList{"user_name=SYSDBA", "password=fbadmpass", "lc_ctype=WIN1252"}));
        QCOMPARE(Datamodule1->Tra->params(), (QStringList{"read_committed", "rec_version", "nowait"}));
    }

    // The database is created at a path with accented folder names given in the ini, and the
    // sandbox's default database path must stay missing both before and after the open.
    void theConfiguredDatabaseIsTheOneOpened() {
        const QString outro = sandbox->home() + QStringLiteral("/Área de Trabalho/escritório/CONTROLE.FDB");
        sandbox->writeIni({"CaminhoBD=" + outro, "UsuarioLogin=fulano"});
        SEM_ERRO(sandbox->createDatabase());
        QVERIFY(QFile::exists(outro));
        QVERIFY(!QFile::exists(sandbox->databasePath()));

        Datamodule1 = new TDatamodule1;
        SEM_ERRO(Datamodule1->Usuarios->open());
        QVERIFY(Datamodule1->Base->connected());
        // The expected user is the UsuarioLogin value written to the same ini a few lines above.
        QCOMPARE(Datamodule1->Usuarios->fieldByName("USUARIO").asString(), QStringLiteral("fulano"));
        QVERIFY(!QFile::exists(sandbox->databasePath()));
    }

    // The "not a database" row writes 8192 bytes of 'x', and the program rejects that file before
    // the engine opens it; the last row sends the path to port 1 of the local host, where no
    // server answers.
    void anUnreachableDatabase_data() {
        QTest::addColumn<QString>("caminho");   // @ stands for HOME
        QTest::addColumn<QByteArray>("conteudo");  // written there first, unless empty
        QTest::addColumn<QString>("textoDoServidor");  // or of the program's own check of the file
        QTest::newRow("no such folder") << "@/nao existe/CONTROLE.FDB" << QByteArray() << "I/O error";
        QTest::newRow("no such file") << "@/CONTROLE.FDB" << QByteArray() << "I/O error";
        // Refused before the engine opens it: its first page is no database header.
        QTest::newRow("not a database") << "@/CONTROLE.FDB" << QByteArray(8192, 'x')
                                        << QStringLiteral("não é um banco de dados válido ou está danificado");
        QTest::newRow("no server listening") << "127.0.0.1/1:@/CONTROLE.FDB" << QByteArray() << "network request";
    }

    void anUnreachableDatabase() {
        QFETCH(QString, caminho);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, textoDoServidor);
        caminho.replace('@', sandbox->home());
        // On the remote row the message names the host instead of the file, and the recovery step
        // at the end does not apply.
        const bool servidor = caminho.startsWith("127.0.0.1");
        if (!conteudo.isEmpty()) {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        sandbox->writeIni({"CaminhoBD=" + caminho});
        Datamodule1 = new TDatamodule1;  // does not connect: no error yet
        QVERIFY(!Datamodule1->Base->connected());

        // The login window's first open fails with the server's text; so does every later one.
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            try {
                Datamodule1->Usuarios->open();
                QFAIL("opened a database that is not there");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(textoDoServidor), qPrintable(e.message()));
                QVERIFY2(e.message().contains(servidor ? "127.0.0.1" : caminho), qPrintable(e.message()));
                // The engine's errors carry a non-zero GDS code; only a row that wrote a file, and
                // so was rejected by the program's own check, may have none.
                QVERIFY(e.gdsCode() != 0 || !conteudo.isEmpty());
            }
            QCOMPARE(Datamodule1->Usuarios->state(), db::Query::State::Inactive);
            QVERIFY(!Datamodule1->Base->connected());
            QVERIFY(!Datamodule1->Tra->active());
        }

        // With no server behind the remote path, there is nothing to recover.
        if (servidor) return;
        // Once the database is there, the next open connects.
        QFile::remove(caminho);
        // The file a row wrote is removed first, so the database is created where no file stood;
        // then the same data module, which failed twice, connects on its next open.
        SEM_ERRO(sandbox->createDatabase());
        SEM_ERRO(Datamodule1->Usuarios->open());
        QVERIFY(Datamodule1->Base->connected());
        QCOMPARE(Datamodule1->Usuarios->fieldByName("USUARIO").asString(), QStringLiteral("veruzo"));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestConfiguracao)
#include "tst_configuracao.moc"
