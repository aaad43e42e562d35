// Two desks on one database: the program's windows on one, another
// connection saving and deleting through the same write statements on the
// other. Whoever saves second over a row the first changed or deleted is
// refused: nothing is written, the window goes back to browse mode showing
// the row as stored, and the message says what is stored and what was typed.
// Built twice: on the embedded engine (both attachments in this process) and
// through a Firebird server on localhost (PRAVOLIN_TEST_SERVER_*).
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/senha.h"
#include "data/settings.h"
#include "db/error.h"
#include "db/firebird.h"
#include "dialogs/mensagens.h"
#include "receipts/recibo.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "registers/cadusuarios.h"
#include "widgets/buttons.h"
#include "widgets/dbedit.h"
#include "widgets/editform.h"
#include "widgets/textbox.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QtTest>

using testenv::clickShown;
using testenv::pressKey;
using testenv::typeText;

namespace {

// One register as the user works in it: its window, the shared query, the
// row both desks read, the box this user types in and the column the other
// desk changes, with the box that shows it.
struct Janela {
    const char* nome;
    std::function<widgets::EditForm*()> janela;
    std::function<db::Query*()> consulta;
    QString tabela, chave;
    QString semear;  // SQL of the row (key 7)
    std::function<widgets::DBEdit*()> minhaCaixa;
    QString meuTexto, minhaColuna, meuNaMensagem;
    QString colunaDoOutro;
    QVariant valorDoOutro;
    std::function<widgets::DBEdit*()> caixaDoOutro;
    QString outroNaCaixa, outroNaMensagem;
    QString aviso;  // the notice of a save that goes through
};

QList<Janela> janelas() {
    return {
        {"clients", [] { return FRcadastro; }, [] { return Datamodule1->Clientes; }, "CLIENTES", "ID_CLIENTE",
         "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, TELEFONE, CLASSIFICACAO) VALUES (7, 'ANA', '(11) 1111-2222', 'FÍSICA')",
         [] { return FRcadastro->DBEdit3; }, "ana@exemplo.com.br", "EMAIL", "E-mail: ana@exemplo.com.br",
         "TELEFONE", QStringLiteral("(11) 5555-0000"), [] { return FRcadastro->DBEdit5; }, "(11) 5555-0000",
         "Telefone 1: (11) 5555-0000 (era (11) 1111-2222)", "FRmensagem1"},
        {"issuer", [] { return FRcademitente; }, [] { return Datamodule1->Emitente; }, "EMITENTE", "ID_EMITENTE",
         "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES (7, 'PADARIA', '123.456.789-09', 'SANTOS')",
         [] { return FRcademitente->DBEdit4; }, "CAMPINAS", "CIDADE", "Cidade: CAMPINAS",
         "CPFCNPJ", QStringLiteral("12.345.678/0001-95"), [] { return FRcademitente->DBEdit3; }, "12.345.678/0001-95",
         "CPF/CNPJ: 12.345.678/0001-95 (era 123.456.789-09)", "FRmensagem9"},
        {"receipt", [] { return FRrecibo; }, [] { return Datamodule1->Recibos; }, "RECIBOS", "ID_RECIBO",
         "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO) VALUES (7, 'JOSÉ', 'PADARIA', 100, '2026-03-05', 'RECEBIMENTO')",
         [] { return FRrecibo->DBreferente; }, "ALUGUEL DE MARCO", "REFERENTE", "Referente à: ALUGUEL DE MARCO",
         "VALOR", QVariant::fromValue(db::Money::fromCents(25050)), [] { return FRrecibo->DBvalor; }, "250,50",
         "Valor: 250,50 (era 100,00)", "FRmensagem12"},
    };
}

}  // namespace

class TestDoisUsuarios : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;
    QString banco;

    QString valor(const QString& sql) const { return testenv::queryValue(banco, sql); }

    // The other desk: reads the row as the program does, changes it (or
    // deletes it) through the program's own write statements and commits.
    void outroGrava(const QString& tabela, const QString& chave, const QVariantHash& valores, bool excluir = false) {
        testenv::SecondConnection outra(banco);
        const db::UpdateSql escrita = schema::updateSql(schema::table(tabela));
        db::Query q;
        q.setDatabase(&outra.connection);
        q.setTransaction(&outra.transaction);
        q.setUpdateSql(&escrita);
        q.setSql({QStringLiteral("SELECT * FROM %1 WHERE %2 = 7").arg(tabela, chave)});
        q.open();
        QVERIFY(!q.isEmpty());
        if (excluir) {
            q.deleteRow();
        } else {
            q.edit();
            for (auto it = valores.begin(); it != valores.end(); ++it) q.fieldByName(it.key()).setValue(it.value());
            q.post();
        }
        q.close();
        outra.transaction.commit();
        outra.connection.close();
    }

    static void mostrar(QWidget* janela) {
        if (janela->isVisible()) janela->hide();
        QVERIFY(testenv::showActive(janela));
    }

    // Replaces what a box holds, as the user does.
    static void digitar(QWidget* caixa, const QString& texto) {
        QVERIFY(QApplication::activeWindow());
        caixa->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), caixa);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
        typeText(texto);
    }

    static void emModoConsulta(widgets::EditForm* janela, QWidget* caixa) {
        QVERIFY(janela->BTalterar->isVisible() && janela->BTnovo->isVisible());
        QVERIFY(!janela->BTsalvar->isVisible() && !janela->BTcancelar->isVisible());
        QVERIFY(!caixa->isEnabled());
    }

    // Clicks a button and answers every notice and question with "OK" or
    // "Sim"; the error boxes' texts and the windows answered.
    struct Resposta {
        QStringList erros, vistos, mensagens;
    };
    static Resposta clicar(widgets::ClickableArea* botao) {
        Resposta r;
        testenv::ErrorBoxCatcher erros;
        {
            testenv::ModalScript script([&r](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    r.mensagens << box->text();
                    box->done(QMessageBox::Ok);
                } else {
                    testenv::answerYes(modal);
                }
            });
            clickShown(botao);
            r.vistos = script.seen();
        }
        r.erros = erros.texts();
        return r;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
#ifdef PRAVOLIN_PELO_SERVIDOR
        const QString servidor = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (servidor.isEmpty()) {
            QVERIFY2(qEnvironmentVariable("PRAVOLIN_REQUIRE_SERVER").isEmpty(), "no Firebird server was started");
            QSKIP("no Firebird server on localhost: run the tests through scripts/test");
        }
        // A database of its own beside the server test's.
        banco = servidor.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/DOISUSUARIOS.FDB");
        sandbox->writeIni({"CaminhoBD=" + banco, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        apagarBanco();  // left by a run that was cut short
#else
        banco = sandbox->databasePath();
#endif
        QCOMPARE(data::databaseName(data::readSettings()), banco);
    }

    void init() {
        sandbox->createDatabase();
        program = std::make_unique<testenv::Program>();
    }

    void cleanup() {
        for (QWidget* w : {static_cast<QWidget*>(FRcadastro), static_cast<QWidget*>(FRcademitente),
                           static_cast<QWidget*>(FRrecibo), static_cast<QWidget*>(FRcadusuarios)})
            w->hide();
        program.reset();
        apagarBanco();
    }

    // The tester's story, in each register and both orders: A and B open the
    // same row and both change it; B saves first (or deletes the row), then
    // A saves: A is told, nothing of A's is written, A's window shows the
    // row as stored, and A's next save goes through.
    void theSecondSaveIsRefused_data() {
        QTest::addColumn<int>("janela");
        QTest::addColumn<bool>("outroExclui");
        const QList<Janela> todas = janelas();
        for (int i = 0; i < todas.size(); ++i) {
            QTest::newRow(QByteArray(todas[i].nome) + ", changed by the other desk") << i << false;
            QTest::newRow(QByteArray(todas[i].nome) + ", deleted by the other desk") << i << true;
        }
    }

    void theSecondSaveIsRefused() {
        QFETCH(int, janela);
        QFETCH(bool, outroExclui);
        const Janela j = janelas().at(janela);
        testenv::execute(banco, j.semear);
        widgets::EditForm* w = j.janela();
        db::Query* q = j.consulta();
        mostrar(w);
        QVERIFY(q->locate(j.chave, 7));
        const QString antes = j.minhaCaixa()->text();

        clickShown(w->BTalterar);
        digitar(j.minhaCaixa(), j.meuTexto);
        outroGrava(j.tabela, j.chave, {{j.colunaDoOutro, j.valorDoOutro}}, outroExclui);

        const Resposta r = clicar(w->BTsalvar);
        QCOMPARE(r.vistos, QStringList());  // no "saved" notice
        QCOMPARE(r.erros.size(), 1);
        const QString m = r.erros.at(0);
        QVERIFY2(m.startsWith(outroExclui ? QStringLiteral("Outro usuário excluiu este registro")
                                          : QStringLiteral("Outro usuário alterou este registro")),
                 qPrintable(m));
        QVERIFY2(m.contains(j.meuNaMensagem), qPrintable(m));
        if (!outroExclui) QVERIFY2(m.contains(j.outroNaMensagem), qPrintable(m));
        emModoConsulta(w, j.minhaCaixa());
        QVERIFY(!q->isEditing());

        const QString meu = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 7 AND %3 = '%4'").arg(j.tabela, j.chave, j.minhaColuna, j.meuTexto);
        QCOMPARE(valor(meu), QStringLiteral("0"));
        if (outroExclui) {
            QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(j.tabela)), QStringLiteral("0"));
            QVERIFY(q->isEmpty());
            return;
        }
        // The window shows the row as stored: the other desk's value, not what A typed.
        QCOMPARE(j.caixaDoOutro()->text(), j.outroNaCaixa);
        QCOMPARE(j.minhaCaixa()->text(), antes);

        // A types it again and saves: now both changes are stored.
        QVERIFY(testenv::showActive(w));
        clickShown(w->BTalterar);
        digitar(j.minhaCaixa(), j.meuTexto);
        const Resposta again = clicar(w->BTsalvar);
        QCOMPARE(again.erros, QStringList());
        QCOMPARE(again.vistos, QStringList{j.aviso});
        QCOMPARE(valor(meu), QStringLiteral("1"));
        QCOMPARE(j.caixaDoOutro()->text(), j.outroNaCaixa);
    }

    // A delete confirmed for a row the other desk changed or deleted meanwhile:
    // the row is not deleted over the change, the question closes, and the
    // window shows what is stored.
    void theDeleteOfAChangedRowIsRefused_data() {
        QTest::addColumn<int>("janela");
        QTest::addColumn<bool>("outroExclui");
        for (int i : {0, 2}) {  // issuers are never deleted
            QTest::newRow(QByteArray(janelas()[i].nome) + ", changed by the other desk") << i << false;
            QTest::newRow(QByteArray(janelas()[i].nome) + ", deleted by the other desk") << i << true;
        }
    }

    void theDeleteOfAChangedRowIsRefused() {
        QFETCH(int, janela);
        QFETCH(bool, outroExclui);
        const Janela j = janelas().at(janela);
        testenv::execute(banco, j.semear);
        widgets::EditForm* w = j.janela();
        mostrar(w);
        QVERIFY(j.consulta()->locate(j.chave, 7));
        outroGrava(j.tabela, j.chave, {{j.colunaDoOutro, j.valorDoOutro}}, outroExclui);

        const Resposta r = clicar(w->BTexcluir);
        TMensagem* pergunta = janela == 0 ? static_cast<TMensagem*>(FRmensagem6) : static_cast<TMensagem*>(FRmensagem10);
        QCOMPARE(r.vistos, QStringList{pergunta->objectName()});  // no "deleted" notice
        QVERIFY(!pergunta->isVisible());
        QCOMPARE(r.erros.size(), 1);
        QVERIFY2(r.erros.at(0).startsWith(outroExclui ? QStringLiteral("Outro usuário já tinha excluído este registro")
                                                      : QStringLiteral("Outro usuário alterou este registro")),
                 qPrintable(r.erros.at(0)));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(j.tabela)), outroExclui ? QStringLiteral("0") : QStringLiteral("1"));
        if (outroExclui) return;
        QVERIFY2(r.erros.at(0).contains(j.outroNaMensagem), qPrintable(r.erros.at(0)));
        QCOMPARE(j.caixaDoOutro()->text(), j.outroNaCaixa);
        emModoConsulta(w, j.minhaCaixa());
    }

    // The account window: the other desk renamed the account (or changed its
    // password) first; A's new name is refused and the stored one shown.
    void theAccountSavedByAnotherDeskIsNotOverwritten() {
        mostrar(FRcadusuarios);
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("veruzo"));
        clickShown(FRcadusuarios->BTalterar);
        digitar(FRcadusuarios->DBusuario, QStringLiteral("maria"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("nova"));
        const QString hash = valor("SELECT SENHA_HASH FROM USUARIO WHERE CODIGO = 1");
        testenv::SecondConnection outra(banco);
        outra.connection.execute(QStringLiteral("UPDATE USUARIO SET USUARIO = 'carla' WHERE CODIGO = 1"));
        outra.transaction.commit();
        outra.connection.close();

        const Resposta r = clicar(FRcadusuarios->BTsalvar);
        QCOMPARE(r.erros, QStringList());
        QCOMPARE(r.mensagens.size(), 1);
        QVERIFY2(r.mensagens.at(0).startsWith(QStringLiteral("Outro usuário alterou este registro")), qPrintable(r.mensagens.at(0)));
        QVERIFY2(r.mensagens.at(0).contains(QStringLiteral("Usuário: carla (era veruzo)")), qPrintable(r.mensagens.at(0)));
        QVERIFY2(r.mensagens.at(0).contains(QStringLiteral("Usuário: maria")), qPrintable(r.mensagens.at(0)));
        QCOMPARE(valor("SELECT USUARIO FROM USUARIO WHERE CODIGO = 1"), QStringLiteral("carla"));
        QCOMPARE(valor("SELECT SENHA_HASH FROM USUARIO WHERE CODIGO = 1"), hash);  // A's password was not stored either
        QVERIFY(FRcadusuarios->BTalterar->isVisible() && !FRcadusuarios->BTsalvar->isVisible());
        QVERIFY(!FRcadusuarios->DBusuario->isEnabled());
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("carla"));
    }

    // Logging in stores the hash of an account kept in the clear; when the
    // other desk changed the account since the login window read it, nothing
    // is stored and the user logs in again against the stored account.
    void aLoginOverAnAccountChangedMeanwhile() {
        testenv::execute(banco, "UPDATE USUARIO SET SENHA = 'antiga', SENHA_HASH = NULL WHERE CODIGO = 1");
        testenv::EndRecorder ends;
        mostrar(FRusuario);
        FRusuario->EDusuario->setFocus();
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("veruzo"));
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("antiga"));
        const QString novo = data::hashSenha(QStringLiteral("outra"));
        testenv::execute(banco, QStringLiteral("UPDATE USUARIO SET SENHA = NULL, SENHA_HASH = '%1' WHERE CODIGO = 1").arg(novo));

        QStringList mensagens;
        {
            testenv::ModalScript script([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) mensagens << box->text();
                if (modal == FRprincipal) QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton);
                else modal->close();
            });
            QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
            QVERIFY(!script.seen().contains(QStringLiteral("FRprincipal")));
        }
        QCOMPARE(mensagens, QStringList{QStringLiteral("Outro usuário alterou esta conta enquanto você entrava, e nada foi gravado. "
                                                       "Digite o usuário e a senha de novo.")});
        QCOMPARE(valor("SELECT SENHA_HASH FROM USUARIO WHERE CODIGO = 1"), novo);
        FRusuario->hide();
    }

private:
    // Removes the test's database; through a server, by the server.
    void apagarBanco() {
#ifdef PRAVOLIN_PELO_SERVIDOR
        QVERIFY2(testenv::dropConfiguredDatabase(), "the server did not drop the test's database");
#else
        sandbox->dropDatabase();
#endif
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestDoisUsuarios)
#include "tst_doisusuarios.moc"
