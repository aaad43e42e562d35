// The account window driven as a user drives it, on a real database: the
// account it edits, the password stored as a hash, and the login that
// follows.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "data/datamodule.h"
#include "data/senha.h"
#include "registers/cadusuarios.h"
#include "widgets/buttons.h"
#include "widgets/dbedit.h"
#include "widgets/headerbar.h"
#include "widgets/textbox.h"

#include <QLabel>
#include <QMessageBox>
#include <QtTest>

using testenv::clickShown;
using testenv::pressKey;
using testenv::typeText;

class TestCadusuarios : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;

    QString db() const { return sandbox->databasePath(); }

    void addAccount(int codigo, const QString& usuario, const QString& senha) {
        testenv::execute(db(), QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, SENHA, SENHA_HASH) VALUES (%1, '%2', NULL, '%3')")
                                   .arg(codigo)
                                   .arg(usuario, data::hashSenha(senha)));
    }
    QString conta(int codigo) const {
        return testenv::queryValue(db(), QStringLiteral("SELECT USUARIO || '|' || COALESCE(SENHA, '') FROM USUARIO WHERE CODIGO = %1")
                                             .arg(codigo));
    }
    QString hash(int codigo) const {
        return testenv::queryValue(db(), QStringLiteral("SELECT SENHA_HASH FROM USUARIO WHERE CODIGO = %1").arg(codigo));
    }

    void mostrar() {
        if (FRcadusuarios->isVisible()) FRcadusuarios->hide();
        QVERIFY(testenv::showActive(FRcadusuarios));
    }


    // Replaces what the focused box holds, as the user does.
    static void redigitar(const QString& text) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
        typeText(text);
    }

    void emModoConsulta() {
        QVERIFY(FRcadusuarios->BTalterar->isVisible());
        QVERIFY(!FRcadusuarios->BTsalvar->isVisible() && !FRcadusuarios->BTcancelar->isVisible());
        QVERIFY(!FRcadusuarios->DBusuario->isEnabled() && !FRcadusuarios->DBsenha->isEnabled());
        QCOMPARE(FRcadusuarios->DBsenha->text(), QString());
        QVERIFY(!Datamodule1->Usuarios->isEditing());
    }

    // Clicks "SALVAR"; the texts of the message boxes it showed.
    static QStringList salvar() {
        QStringList mensagens;
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) mensagens << box->text();
            modal->close();
        });
        clickShown(FRcadusuarios->BTsalvar);
        return mensagens;
    }

    // Logs in with this pair through the login window; true when the main window opened.
    bool entra(const QString& usuario, const QString& senha) {
        FRcadusuarios->hide();
        if (!testenv::showActive(FRusuario)) return false;
        FRusuario->EDusuario->setFocus();
        redigitar(usuario);
        pressKey(Qt::Key_Tab);
        redigitar(senha);
        testenv::ModalScript script([](QWidget* modal) {
            if (modal == FRprincipal) QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton);
            else modal->close();
        });
        QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
        const bool entrou = script.seen().contains(QStringLiteral("FRprincipal"));
        FRusuario->hide();
        return entrou;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->writeIni({});  // no reminder after the login, no automatic backup at the close
    }

    void init() {
        sandbox->createDatabase();
        ends = std::make_unique<testenv::EndRecorder>();
        program = std::make_unique<testenv::Program>();
    }

    void cleanup() {
        FRcadusuarios->hide();
        program.reset();
        ends.reset();
        sandbox->dropDatabase();
    }

    void aparencia() {
        FRcadusuarios->move(10, 10);
        mostrar();
        QCOMPARE(FRcadusuarios->geometry(), QRect(155, 55, 617, 566));  // moved back each time it becomes active
        auto* header = FRcadusuarios->findChild<widgets::HeaderBar*>();
        QCOMPARE(header->caption()->text(), QStringLiteral("Cadastro de Usuário"));
        QCOMPARE(header->height(), 32);
        QStringList rotulos;
        for (QLabel* l : FRcadusuarios->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) rotulos << l->text();
        QVERIFY(rotulos.contains(QStringLiteral("Usuário (letras minúsculas)")));
        QVERIFY(rotulos.contains(QStringLiteral("Senha (letras minúsculas)")));
        QCOMPARE(FRcadusuarios->DBusuario->width(), 353);
        QCOMPARE(FRcadusuarios->DBsenha->width(), 185);
        QVERIFY(FRcadusuarios->DBusuario->y() < FRcadusuarios->DBsenha->y());
        QCOMPARE(FRcadusuarios->DBsenha->echoMode(), QLineEdit::Normal);  // shown as typed
        const QList<std::tuple<widgets::PanelButton*, QString, int>> botoes = {
            {FRcadusuarios->BTalterar, "ALTERAR", 11}, {FRcadusuarios->BTsalvar, "SALVAR", 392}, {FRcadusuarios->BTcancelar, "CANCELAR", 503}};
        for (const auto& [b, caption, left] : botoes) {
            QCOMPARE(b->caption(), caption);
            QCOMPARE(b->x(), left);
            QCOMPARE(b->size(), QSize(108, 40));
            QCOMPARE(b->parentWidget()->height(), 47);
        }
        emModoConsulta();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("veruzo"));
    }

    // The highest account numbered 1 or more gets a new name and password;
    // from then on only the new pair enters the program.
    void aNewNameAndPasswordEnter() {
        testenv::ErrorBoxCatcher errors;
        addAccount(0, QStringLiteral("zero"), QStringLiteral("zero"));
        addAccount(2, QStringLiteral("ana"), QStringLiteral("ana123"));
        addAccount(5, QStringLiteral("bia"), QStringLiteral("bia123"));
        const QString hashAna = hash(2);
        mostrar();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("bia"));

        clickShown(FRcadusuarios->BTalterar);
        QVERIFY(FRcadusuarios->BTsalvar->isVisible() && FRcadusuarios->BTcancelar->isVisible() && !FRcadusuarios->BTalterar->isVisible());
        QCOMPARE(QApplication::focusWidget(), FRcadusuarios->DBusuario);
        redigitar(QStringLiteral("MARIA José"));
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("maria josé"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadusuarios->DBsenha);
        typeText(QStringLiteral("Nova-Senha-Longa"));
        QCOMPARE(FRcadusuarios->DBsenha->text(), QStringLiteral("nova-senha"));  // ten characters, lower case
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadusuarios->DBusuario);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadusuarios->DBsenha);

        {
            testenv::ModalScript script([](QWidget* modal) { modal->close(); });
            clickShown(FRcadusuarios->BTsalvar);
            QCOMPARE(script.seen(), QStringList());  // no notice after a save
        }
        emModoConsulta();
        QCOMPARE(conta(5), QStringLiteral("maria josé|"));  // the clear column stays empty
        QVERIFY(data::confereSenha(hash(5), QStringLiteral("nova-senha")));
        QCOMPARE(hash(2), hashAna);
        QCOMPARE(conta(0), QStringLiteral("zero|"));

        QVERIFY(!entra(QStringLiteral("bia"), QStringLiteral("bia123")));
        QVERIFY(!entra(QStringLiteral("maria josé"), QStringLiteral("bia123")));
        QVERIFY(entra(QStringLiteral("maria josé"), QStringLiteral("nova-senha")));
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // The password box left empty keeps the password; a new name alone is stored.
    void anEmptyPasswordKeepsTheCurrentOne() {
        const QString antes = hash(1);
        mostrar();
        clickShown(FRcadusuarios->BTalterar);
        redigitar(QStringLiteral("joana"));
        clickShown(FRcadusuarios->BTsalvar);
        emModoConsulta();
        QCOMPARE(conta(1), QStringLiteral("joana|"));
        QCOMPARE(hash(1), antes);
        QVERIFY(entra(QStringLiteral("joana"), QStringLiteral("veruzo")));
    }

    void cancelShowsTheStoredValues() {
        const QString antes = hash(1);
        mostrar();
        clickShown(FRcadusuarios->BTalterar);
        redigitar(QStringLiteral("outro"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("abc"));
        clickShown(FRcadusuarios->BTcancelar);
        emModoConsulta();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("veruzo"));
        QCOMPARE(conta(1), QStringLiteral("veruzo|"));
        QCOMPARE(hash(1), antes);
    }

    // Closing in edit mode drops the change; showing again returns to the
    // highest account, in browse mode.
    void closingDropsTheChange() {
        mostrar();
        clickShown(FRcadusuarios->BTalterar);
        redigitar(QStringLiteral("perdido"));
        QTest::mouseClick(FRcadusuarios->findChild<widgets::HeaderBar*>()->closeButton(), Qt::LeftButton);
        QVERIFY(!FRcadusuarios->isVisible());
        addAccount(3, QStringLiteral("carla"), QStringLiteral("c"));
        mostrar();
        emModoConsulta();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("carla"));
        QCOMPARE(conta(1), QStringLiteral("veruzo|"));
    }

    // A failed save shows the window's own message, drops the change and
    // leaves the stored account as it was.
    void aFailedSaveChangesNothing() {
        const QString antes = hash(1);
        mostrar();
        testenv::OtherUser other(db());
        other.execute(QStringLiteral("UPDATE USUARIO SET USUARIO = USUARIO WHERE CODIGO = 1"));
        clickShown(FRcadusuarios->BTalterar);
        redigitar(QStringLiteral("bloqueado"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("xyz"));
        QCOMPARE(salvar(), QStringList{"Código de usuário já cadastrado!"});
        emModoConsulta();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("veruzo"));
        QCOMPARE(conta(1), QStringLiteral("veruzo|"));
        QCOMPARE(hash(1), antes);
    }

    // With no account numbered 1 or more the boxes are empty; what is typed
    // there cannot be stored, since the window makes no accounts.
    void noAccountToChange() {
        testenv::execute(db(), "UPDATE USUARIO SET CODIGO = 0 WHERE CODIGO = 1");
        mostrar();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QString());
        clickShown(FRcadusuarios->BTalterar);
        QVERIFY(FRcadusuarios->DBusuario->isEnabled());
        typeText(QStringLiteral("novo"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("senha"));
        QCOMPARE(salvar(), QStringList{"Código de usuário já cadastrado!"});
        emModoConsulta();
        QCOMPARE(testenv::queryValue(db(), "SELECT LIST(CODIGO || ':' || USUARIO) FROM USUARIO"), QStringLiteral("0:veruzo"));
    }

    // A database made before passwords were hashed: the window adds the
    // column and stores the new password as a hash.
    void aDatabaseWithoutTheHashColumn() {
        program.reset();
        testenv::execute(db(), "ALTER TABLE USUARIO DROP SENHA_HASH");
        testenv::execute(db(), "UPDATE USUARIO SET SENHA = 'veruzo' WHERE CODIGO = 1");
        program = std::make_unique<testenv::Program>();
        mostrar();
        QCOMPARE(FRcadusuarios->DBusuario->text(), QStringLiteral("veruzo"));
        QCOMPARE(FRcadusuarios->DBsenha->text(), QString());  // the stored password is never shown
        clickShown(FRcadusuarios->BTalterar);
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("nova"));
        clickShown(FRcadusuarios->BTsalvar);
        QCOMPARE(conta(1), QStringLiteral("veruzo|"));
        QVERIFY(data::confereSenha(hash(1), QStringLiteral("nova")));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestCadusuarios)
#include "tst_cadusuarios.moc"
