// What the user reads when the database fails: the engine's common errors,
// raised for real against an embedded database, explained in a Portuguese
// sentence followed by the engine's own text, in the default error box and
// on the command line alike; texts of our own stay as they are.
#include "outraconexao.h"
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/usuario.h"
#include "data/datamodule.h"
#include "db/error.h"
#include "db/text1252.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "widgets/step.h"
#include "widgets/textbox.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

// isql holding the database open, as another program would.
class OutroPrograma {
public:
    explicit OutroPrograma(const QString& banco) {
        isql_.setProcessChannelMode(QProcess::MergedChannels);
        isql_.start(QStringLiteral("isql-fb"), {"-q", "-user", "SYSDBA", banco});
        isql_.waitForStarted(10000);
        isql_.write("select 'aberto' from rdb$database;\n");
        QElapsedTimer clock;
        clock.start();
        while (!saida_.contains("\naberto") && clock.elapsed() < 15000 && isql_.state() == QProcess::Running) {
            isql_.waitForReadyRead(200);
            saida_ += isql_.readAll();
        }
    }
    ~OutroPrograma() {
        isql_.write("quit;\n");
        isql_.closeWriteChannel();
        if (!isql_.waitForFinished(10000)) isql_.kill();
        isql_.waitForFinished(10000);
    }
    bool aberto() const { return saida_.contains("\naberto"); }

private:
    QProcess isql_;
    QByteArray saida_;
};

// The error an action raises, or a failure when it raises none.
std::optional<db::Error> erroDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const db::Error& e) {
        return e;
    }
    return std::nullopt;
}

const QString kAbertoEmOutro = QStringLiteral("O banco de dados está aberto em outro programa. Feche-o e tente novamente.");

}  // namespace

class TestErros : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QString banco() const { return sandbox->databasePath(); }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
    }

    // Each common error as the engine raises it: the sentence says what
    // happened and what to do, and the engine's text follows for support.
    void errosComunsDoFirebird_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("frase");
        QTest::newRow("aberto em outro programa") << "aberto" << kAbertoEmOutro;
        QTest::newRow("arquivo inexistente") << "inexistente" << "O banco de dados não foi encontrado.";
        // Refused by the program's own check of the header, before the engine opens the file.
        QTest::newRow("arquivo que não é banco") << "lixo" << "O arquivo %1/lixo.fdb não é um banco de dados válido ou está danificado";
        QTest::newRow("arquivo vazio") << "vazio" << "O arquivo %1/vazio.fdb não é um banco de dados válido ou está danificado";
        QTest::newRow("pasta no lugar do arquivo") << "pasta" << "O caminho do banco de dados é uma pasta, não um arquivo.";
        QTest::newRow("arquivo só de leitura") << "leitura" << "Não há permissão para gravar no banco de dados";
        QTest::newRow("registro alterado por outro") << "conflito" << "O registro está sendo alterado por outro usuário ou programa.";
        QTest::newRow("chave repetida") << "chave" << "Já existe um registro com este código.";
    }

    void errosComunsDoFirebird() {
        QFETCH(QString, caso);
        QFETCH(QString, frase);
        const QString pasta = sandbox->home() + "/casos";
        QDir().mkpath(pasta);
        frase.replace(QLatin1String("%1"), pasta);
        std::optional<db::Error> erro;
        if (caso == "aberto") {
            OutroPrograma outro(banco());
            QVERIFY(outro.aberto());
            erro = erroDe([&] { testenv::attachAndDetach(banco()); });
        } else if (caso == "inexistente") {
            erro = erroDe([&] { testenv::attachAndDetach(pasta + "/NADA.FDB"); });
        } else if (caso == "lixo" || caso == "vazio") {
            QFile f(pasta + "/" + caso + ".fdb");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray bytes(caso == "lixo" ? 64 * 1024 : 0, Qt::Uninitialized);
            for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
            f.write(bytes);
            f.close();
            erro = erroDe([&] { testenv::attachAndDetach(f.fileName()); });
        } else if (caso == "pasta") {
            erro = erroDe([&] { testenv::attachAndDetach(pasta); });
        } else if (caso == "leitura") {
            const QString copia = pasta + "/LEITURA.FDB";
            QFile::remove(copia);
            QVERIFY(QFile::copy(banco(), copia));
            QVERIFY(QFile::setPermissions(copia, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            erro = erroDe([&] { testenv::attachAndDetach(copia); });
        } else if (caso == "conflito") {
            OutraConexao um(banco()), dois(banco());
            um.executar("UPDATE TIPO SET TIPO = TIPO WHERE ID_TIPO = 1");
            erro = erroDe([&] { dois.executar("UPDATE TIPO SET TIPO = 'X' WHERE ID_TIPO = 1"); });
        } else if (caso == "chave") {
            OutraConexao um(banco());
            erro = erroDe([&] { um.executar("INSERT INTO TIPO (ID_TIPO, TIPO) VALUES (1, 'REPETIDO')"); });
        }
        QVERIFY2(erro, "no error was raised");
        const QString texto = db::userMessage(*erro);
        QVERIFY2(texto.startsWith(frase), qPrintable(texto));
        QVERIFY2(texto.endsWith(erro->message()), qPrintable(texto));
    }

    // Texts of our own are already Portuguese; other failures keep their text.
    void textosProprios() {
        const auto proprio = erroDe([] { db::encode1252(QStringLiteral("Łódź")); });
        QVERIFY(proprio);
        QCOMPARE(db::userMessage(*proprio), proprio->message());
        QCOMPARE(db::userMessage(std::runtime_error("outra falha")), QStringLiteral("outra falha"));
    }

    // The default error box shows the sentence: here the login window opening
    // its query while another program holds the database.
    void caixaDeErroPadrao() {
        OutroPrograma outro(banco());
        QVERIFY(outro.aberto());
        testenv::ErrorBoxCatcher errors;
        testenv::EndRecorder ends;
        {
            testenv::Program program;
            FRusuario->show();
            QTRY_COMPARE(errors.texts().size(), 1);
            FRusuario->hide();
        }
        const QString texto = errors.texts().first();
        QVERIFY2(texto.startsWith(kAbertoEmOutro), qPrintable(texto));
        QVERIFY2(texto.contains(QLatin1String("Database already opened")), qPrintable(texto));
    }

    // The command line says the same.
    void linhaDeComando() {
        OutroPrograma outro(banco());
        QVERIFY(outro.aberto());
        QProcess cli;
        cli.start(QStringLiteral(PRAVOLIN_CLI), {"recibo", "1", "--folha", "1", "--pdf", sandbox->home() + "/r.pdf"});
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(err.startsWith(QStringLiteral("pravolin-cli: ") + kAbertoEmOutro), qPrintable(err));
        QVERIFY2(err.contains(QLatin1String("Database already opened")), qPrintable(err));
    }

    // A character Windows-1252 lacks, typed into a search: the message says
    // it cannot be used in the search, not that it cannot be saved.
    void caractereForaDoWindows1252NaPesquisa() {
        testenv::ErrorBoxCatcher errors;
        testenv::Program program;
        QVERIFY(testenv::showActive(FRrecibo));
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal != FRconsultarec) return;
            FRconsultarec->EDlocalizar->setFocus();
            testenv::typeText(QStringLiteral("Ł"));
            QTRY_COMPARE(errors.texts().size(), 1);
            modal->close();
        });
        FRrecibo->BTconsultarClick();
        FRrecibo->hide();
        QCOMPARE(script.seen(), QStringList{"FRconsultarec"});
        QCOMPARE(errors.texts().size(), 1);
        const QString texto = errors.texts().first();
        QVERIFY2(texto.contains(QStringLiteral("\"Ł\" (U+0141) não pode ser usado na pesquisa")), qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("gravado")));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestErros)
#include "tst_erros.moc"
