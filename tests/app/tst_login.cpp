// The login window, driven by keys and clicks against a real database: which
// account a typed name and password are compared with, what leaving each box
// does, and the accounts kept in the clear by databases made elsewhere.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/startup.h"
#include "app/usuario.h"
#include "data/datamodule.h"
#include "data/senha.h"
#include "widgets/buttons.h"
#include "widgets/entermovesfocus.h"
#include "widgets/textbox.h"

#include <QFontInfo>
#include <QLabel>
#include <QScopeGuard>

using testenv::pressKey;
using testenv::typeText;

namespace {

// Adds an account as the user-account window would leave it: the password as a hash.
void addAccount(const QString& database, const QString& account) {
    const QStringList parts = account.split('|');
    testenv::execute(database, QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, SENHA, SENHA_HASH) VALUES (%1, '%2', NULL, '%3')")
                                   .arg(parts.value(0), parts.value(1), data::hashSenha(parts.value(2))));
}

// One step of the user: "tab", "shift+tab", "enter", "clique" (on "Acessar
// Sistema") or "digita:<text>" (replaces what the focused box holds).
void perform(const QString& step) {
    if (step == QLatin1String("tab")) pressKey(Qt::Key_Tab);
    else if (step == QLatin1String("shift+tab")) pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    else if (step == QLatin1String("enter")) pressKey(Qt::Key_Return);
    else if (step == QLatin1String("clique")) QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
    else if (step.startsWith(QLatin1String("digita:"))) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
        typeText(step.mid(7));
    } else QFAIL(qPrintable("unknown step " + step));
}

QString focusName() {
    QWidget* f = FRusuario->focusWidget();
    return f ? f->objectName() : QString();
}

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;

    // What happened while the main window was up.
    struct MainWindowVisit {
        bool loginBeneath = false;
        bool modal = false;
    };

    // Starts the program with these settings and shows the login window.
    bool start(const QStringList& ini = {}) {
        sandbox->writeIni(ini);
        program = std::make_unique<testenv::Program>();
        return testenv::showActive(FRusuario);
    }

    // Answers the main window when it opens by closing it with its "Fechar".
    std::unique_ptr<testenv::ModalScript> closeMainWindow(MainWindowVisit* visit) {
        return std::make_unique<testenv::ModalScript>([visit](QWidget* modal) {
            if (modal == FRprincipal) {
                visit->loginBeneath = FRusuario->isVisible();
                visit->modal = FRprincipal->isModal() && QApplication::activeModalWidget() == FRprincipal;
                QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton);
            } else {
                modal->close();
            }
        });
    }

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    void init() {
        sandbox->createDatabase();
        ends = std::make_unique<testenv::EndRecorder>();
    }

    void cleanup() {
        program.reset();
        ends.reset();
        sandbox->dropDatabase();
    }

    // First of all, while no window but the login window has been created:
    // the process prepares its fonts as the program does, and the report
    // faces (Tahoma) are loaded after the login window's paint, before the
    // other windows.
    void fontesDoInicio() {
        testenv::ErrorBoxCatcher errors;
        app::showLoginFirst(data::attachParams(data::readSettings()));
        const auto destroy = qScopeGuard([] { app::destroyInstances(); });
        QCOMPARE(QFont::substitutes(QStringLiteral("Tahoma")), QStringList());
        QVERIFY(QTest::qWaitForWindowExposed(FRusuario));
        QTRY_VERIFY(FRprincipal);
        QVERIFY(QFont::substitutes(QStringLiteral("Tahoma")).endsWith(QStringLiteral("dejavu sans")));  // kept in lower case
        if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
            QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("Tahoma"));
        QCOMPARE(errors.texts(), QStringList());
    }

    void aparencia() {
        QVERIFY(start());
        QCOMPARE(FRusuario->size(), QSize(626, 409));
        const QList<std::pair<QWidget*, QRect>> places{
            {FRusuario->Panel1, {0, 0, 328, 409}},       {FRusuario->EDusuario, {362, 102, 215, 27}},
            {FRusuario->Shape1, {362, 130, 215, 2}},     {FRusuario->EDsenha, {362, 171, 215, 27}},
            {FRusuario->Shape2, {362, 199, 215, 2}},     {FRusuario->BTacessar, {362, 233, 215, 42}},
            {FRusuario->BTsair, {582, 0, 44, 44}},
        };
        for (const auto& [widget, rect] : places) {
            QCOMPARE(widget->geometry(), rect);
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        }
        QCOMPARE(FRusuario->Label3->text(), QStringLiteral("Usuário"));
        QCOMPARE(FRusuario->Label3->pos(), QPoint(362, 74));
        QCOMPARE(FRusuario->Label4->text(), QStringLiteral("Senha"));
        QCOMPARE(FRusuario->Label4->pos(), QPoint(362, 149));
        QCOMPARE(FRusuario->BTacessar->caption(), QStringLiteral("Acessar Sistema"));
        QCOMPARE(FRusuario->BTacessar->background(), QColor(0, 128, 255));
        QCOMPARE(FRusuario->BTsair->caption(), QStringLiteral("X"));

        // Both boxes pre-filled; the password shown as asterisks.
        QCOMPARE(FRusuario->EDusuario->text(), QStringLiteral("veruzo"));
        QCOMPARE(FRusuario->EDsenha->text(), QStringLiteral("veruzo"));
        QCOMPARE(FRusuario->EDsenha->displayText(), QStringLiteral("******"));
        QVERIFY(!FRusuario->EDusuario->isReadOnly());
        QVERIFY(!FRusuario->EDsenha->isReadOnly());
        QCOMPARE(focusName(), QStringLiteral("EDusuario"));

        // Tab order "Acessar Sistema", user, password; the rest takes no focus by the keyboard.
        QWidget* w = FRusuario->BTacessar;
        QStringList cycle;
        for (int i = 0; i < 3; ++i) {
            w = widgets::nextInTabOrder(FRusuario, w);
            QVERIFY(w);
            cycle << w->objectName();
        }
        QCOMPARE(cycle, QStringList({"EDusuario", "EDsenha", "BTacessar"}));
        QVERIFY(!(FRusuario->BTsair->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(FRusuario->Panel1->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(FRusuario->BTacessar->focusPolicy() & Qt::ClickFocus));
    }

    void acesso_data() {
        QTest::addColumn<QStringList>("accounts");  // "CODIGO|USUARIO|password", besides veruzo (CODIGO 1)
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<QString>("shownUser");
        QTest::addColumn<QString>("shownPassword");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("userAfter");  // when not logged in
        QTest::addColumn<QString>("passwordAfter");
        QTest::addColumn<QString>("focusAfter");

        const QStringList none;
        const QStringList maria{"0|maria|segredo"};
        const QStringList mariaPrefilled{"SenhaLogin=segredo"};
        QTest::newRow("pré-preenchido, um clique") << none << none << "veruzo" << "veruzo" << QStringList{"clique"} << true << "" << "" << "";
        QTest::newRow("Enter duas vezes") << none << none << "veruzo" << "veruzo" << QStringList{"enter", "enter"} << true << "" << "" << "";
        QTest::newRow("Tab duas vezes") << none << none << "veruzo" << "veruzo" << QStringList{"tab", "tab"} << true << "" << "" << "";
        QTest::newRow("conta mais alta com outro nome: caixas vazias")
            << QStringList{"2|ana|abc123"} << none << "" << "" << QStringList{"clique"} << false << "" << "" << "EDusuario";
        QTest::newRow("conta mais alta com outro nome: entra com ela")
            << QStringList{"2|ana|abc123"} << none << "" << "" << QStringList{"digita:ana", "tab", "digita:abc123", "clique"} << true
            << "" << "" << "";
        QTest::newRow("CODIGO menor: nome, Tab, senha dela")
            << maria << none << "veruzo" << "veruzo" << QStringList{"digita:maria", "tab", "digita:segredo", "clique"} << true << ""
            << "" << "";
        QTest::newRow("CODIGO menor: nome, Tab, senha da outra conta")
            << maria << none << "veruzo" << "veruzo" << QStringList{"digita:maria", "tab", "clique"} << false << "" << "" << "EDusuario";
        QTest::newRow("CODIGO menor: clique sem sair da caixa")
            << maria << mariaPrefilled << "veruzo" << "segredo" << QStringList{"digita:maria", "clique"} << false << "" << ""
            << "EDusuario";
        QTest::newRow("CODIGO menor: sai com Tab e clica")
            << maria << mariaPrefilled << "veruzo" << "segredo" << QStringList{"digita:maria", "tab", "clique"} << true << "" << ""
            << "";
        QTest::newRow("nome com uma maiúscula")
            << none << none << "veruzo" << "veruzo" << QStringList{"digita:Veruzo", "tab", "clique"} << false << "" << "" << "EDusuario";
        QTest::newRow("nome com espaço no fim")
            << none << none << "veruzo" << "veruzo" << QStringList{"digita:veruzo ", "tab", "clique"} << false << "" << "" << "EDusuario";
        QTest::newRow("senha com uma maiúscula")
            << none << none << "veruzo" << "veruzo" << QStringList{"tab", "digita:Veruzo", "clique"} << false << "" << "" << "EDusuario";
        QTest::newRow("senha errada, sai com Tab")
            << none << none << "veruzo" << "veruzo" << QStringList{"tab", "digita:errada", "tab"} << false << "" << "" << "EDusuario";
        QTest::newRow("senha errada, Enter")
            << none << none << "veruzo" << "veruzo" << QStringList{"enter", "digita:errada", "enter"} << false << "" << "" << "EDusuario";
        QTest::newRow("Enter no botão leva ao usuário")
            << none << none << "veruzo" << "veruzo" << QStringList{"shift+tab", "enter"} << false << "veruzo" << "veruzo" << "EDusuario";
        QTest::newRow("tenta de novo depois de errar")
            << none << none << "veruzo" << "veruzo"
            << QStringList{"tab", "digita:errada", "tab", "digita:veruzo", "tab", "digita:veruzo", "clique"} << true << "" << "" << "";
        QTest::newRow("nome e senha acentuados")
            << QStringList{"3|joão|ação"} << none << "" << "" << QStringList{"digita:joão", "tab", "digita:ação", "enter"} << true << ""
            << "" << "";
    }

    void acesso() {
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, ini);
        QFETCH(QString, shownUser);
        QFETCH(QString, shownPassword);
        QFETCH(QStringList, steps);
        QFETCH(bool, loggedIn);
        QFETCH(QString, userAfter);
        QFETCH(QString, passwordAfter);
        QFETCH(QString, focusAfter);

        for (const QString& a : accounts) addAccount(sandbox->databasePath(), a);
        testenv::ErrorBoxCatcher errors;
        MainWindowVisit visit;
        auto script = closeMainWindow(&visit);
        QVERIFY(start(ini));
        QCOMPARE(FRusuario->EDusuario->text(), shownUser);
        QCOMPARE(FRusuario->EDsenha->text(), shownPassword);
        QCOMPARE(focusName(), QStringLiteral("EDusuario"));

        for (const QString& step : steps) {
            perform(step);
            if (QTest::currentTestFailed()) return;
        }
        // A main window that opened has been answered by now; give one that
        // should not open the time to show.
        QTest::qWait(50);

        QCOMPARE(errors.texts(), QStringList());
        if (loggedIn) {
            QCOMPARE(script->seen(), QStringList({"FRprincipal"}));
            QVERIFY(visit.loginBeneath);
            QVERIFY(visit.modal);
            QCOMPARE(ends->encerrar, 1);
            QVERIFY(!FRprincipal->isVisible());
            // When the main window's showing ends the login window hides, without ending the program.
            QVERIFY(!FRusuario->isVisible());
            QCOMPARE(ends->terminar, 0);
        } else {
            QCOMPARE(script->seen(), QStringList());
            QVERIFY(FRusuario->isVisible());
            QCOMPARE(FRusuario->EDusuario->text(), userAfter);
            QCOMPARE(FRusuario->EDsenha->text(), passwordAfter);
            QCOMPARE(focusName(), focusAfter);
            QCOMPARE(ends->encerrar + ends->terminar, 0);
        }
    }

    // Each showing reads the accounts again.
    void mostrarDeNovoReleAsContas() {
        QVERIFY(start());
        QCOMPARE(FRusuario->EDusuario->text(), QStringLiteral("veruzo"));
        FRusuario->hide();
        addAccount(sandbox->databasePath(), "7|ze|123");
        QVERIFY(testenv::showActive(FRusuario));
        QCOMPARE(Datamodule1->Usuarios->fieldByName("USUARIO").asString(), QStringLiteral("ze"));
        QCOMPARE(FRusuario->EDusuario->text(), QString());
        QCOMPARE(FRusuario->EDsenha->text(), QString());
        QCOMPARE(focusName(), QStringLiteral("EDusuario"));

        MainWindowVisit visit;
        auto script = closeMainWindow(&visit);
        typeText("ze");
        pressKey(Qt::Key_Return);
        typeText("123");
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(script->seen(), QStringList({"FRprincipal"}));
    }

    void fecharComX() {
        QVERIFY(start());
        QTest::mouseClick(FRusuario->BTsair, Qt::LeftButton);
        QVERIFY(!FRusuario->isVisible());
        QCOMPARE(ends->terminar, 1);
        QCOMPARE(ends->encerrar, 0);
    }

    // An account kept in the clear by a database made elsewhere is checked
    // once as it is and then kept as a hash; a database whose USUARIO lacks
    // the hash column gets it.
    void contaEmTextoPuro_data() {
        QTest::addColumn<bool>("withoutHashColumn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("loggedIn");

        QTest::newRow("senha certa") << false << "veruzo" << true;
        QTest::newRow("senha errada") << false << "verUzo" << false;
        QTest::newRow("sem a coluna, senha certa") << true << "veruzo" << true;
        QTest::newRow("sem a coluna, senha errada") << true << "verUzo" << false;
    }

    void contaEmTextoPuro() {
        QFETCH(bool, withoutHashColumn);
        QFETCH(QString, typed);
        QFETCH(bool, loggedIn);

        const QString db = sandbox->databasePath();
        const QString hashColumn =
            "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'USUARIO' AND RDB$FIELD_NAME = 'SENHA_HASH'";
        if (withoutHashColumn) {
            testenv::execute(db, "ALTER TABLE USUARIO DROP SENHA_HASH");
            testenv::execute(db, "UPDATE USUARIO SET SENHA = 'veruzo' WHERE CODIGO = 1");
            QCOMPARE(testenv::queryValue(db, hashColumn), QStringLiteral("0"));
        } else {
            testenv::execute(db, "UPDATE USUARIO SET SENHA = 'veruzo', SENHA_HASH = NULL WHERE CODIGO = 1");
        }

        testenv::ErrorBoxCatcher errors;
        MainWindowVisit visit;
        auto script = closeMainWindow(&visit);
        QVERIFY(start());
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(typed);
        QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(errors.texts(), QStringList());
        QCOMPARE(script->seen(), loggedIn ? QStringList({"FRprincipal"}) : QStringList());

        const QString senha = testenv::queryValue(db, "SELECT COALESCE(SENHA, '') FROM USUARIO WHERE CODIGO = 1");
        if (!loggedIn) {
            // Nothing is rewritten by a failed attempt.
            QCOMPARE(senha, QStringLiteral("veruzo"));
            if (withoutHashColumn) QCOMPARE(testenv::queryValue(db, hashColumn), QStringLiteral("0"));
            else QCOMPARE(testenv::queryValue(db, "SELECT COALESCE(SENHA_HASH, '') FROM USUARIO WHERE CODIGO = 1"), QString());
            return;
        }

        QCOMPARE(testenv::queryValue(db, hashColumn), QStringLiteral("1"));
        const QString hash = testenv::queryValue(db, "SELECT SENHA_HASH FROM USUARIO WHERE CODIGO = 1");
        QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
        QVERIFY(data::confereSenha(hash, QStringLiteral("veruzo")));
        QCOMPARE(senha, QString());
        QCOMPARE(testenv::queryValue(db, "SELECT COUNT(*) FROM USUARIO"), QStringLiteral("1"));

        // The next time the hash is what counts, and it is not written again.
        QVERIFY(testenv::showActive(FRusuario));
        QCOMPARE(FRusuario->EDusuario->text(), QStringLiteral("veruzo"));
        for (const char* step : {"tab", "digita:errada", "tab"}) perform(QLatin1String(step));
        QCOMPARE(FRusuario->EDusuario->text(), QString());
        for (const char* step : {"digita:veruzo", "tab", "digita:veruzo", "clique"}) perform(QLatin1String(step));
        QTRY_COMPARE(script->seen(), QStringList({"FRprincipal", "FRprincipal"}));
        QCOMPARE(testenv::queryValue(db, "SELECT SENHA_HASH FROM USUARIO WHERE CODIGO = 1"), hash);
        QCOMPARE(errors.texts(), QStringList());
    }

    // A database that cannot be reached: the error shows when the window
    // opens, the window shows all the same, and a check fails with an error too.
    void bancoInalcancavel() {
        sandbox->dropDatabase();
        testenv::ErrorBoxCatcher errors;
        MainWindowVisit visit;
        auto script = closeMainWindow(&visit);
        sandbox->writeIni({});
        program = std::make_unique<testenv::Program>();
        FRusuario->show();
        QTRY_COMPARE(errors.texts().size(), 1);
        const QString text = errors.texts().first();
        QVERIFY2(text.contains(sandbox->databasePath()), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("I/O error")), qPrintable(text));
        QVERIFY(FRusuario->isVisible());
        QVERIFY(!Datamodule1->Base->connected());

        QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
        QTRY_COMPARE(errors.texts().size(), 2);
        QTest::qWait(50);
        QCOMPARE(script->seen(), QStringList());
        QVERIFY(FRusuario->isVisible());

        // Closing it is all that is left, and it ends the program.
        QTest::mouseClick(FRusuario->BTsair, Qt::LeftButton);
        QCOMPARE(ends->terminar, 1);
    }

    // The program's own start: the login window shows first, the database,
    // the other windows and the data module follow its first paint, and then
    // the accounts are read with the same outcome as when they are read on showing.
    void inicioDoPrograma_data() {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("shownUser");
        QTest::addColumn<QString>("shownPassword");
        QTest::newRow("a conta das configurações") << QStringList() << "veruzo" << "veruzo";
        QTest::newRow("conta mais alta com outro nome: caixas vazias") << QStringList{"2|ana|abc123"} << "" << "";
    }

    void inicioDoPrograma() {
        QFETCH(QStringList, accounts);
        QFETCH(QString, shownUser);
        QFETCH(QString, shownPassword);
        for (const QString& a : accounts) addAccount(sandbox->databasePath(), a);
        testenv::ErrorBoxCatcher errors;
        app::showLoginFirst(data::attachParams(data::readSettings()));
        const auto destroy = qScopeGuard([] { app::destroyInstances(); });
        // Nothing but the login window before its paint: not even the database.
        QVERIFY(FRusuario->isVisible());
        QVERIFY(!db::fb::attachingAhead());
        QCOMPARE(Datamodule1, nullptr);
        QCOMPARE(FRprincipal, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(FRusuario));
        QTRY_VERIFY(Datamodule1 && Datamodule1->Usuarios->isOpen());
        QVERIFY(FRprincipal);
        QVERIFY(!db::fb::attachingAhead());  // the data module took the early attachment
        QCOMPARE(FRusuario->EDusuario->text(), shownUser);
        QCOMPARE(FRusuario->EDsenha->text(), shownPassword);
        QCOMPARE(errors.texts(), QStringList());
    }

    // A click on "Acessar Sistema" that comes before the paint finishes the
    // start first, then logs in.
    void acessoAntesDaPintura() {
        testenv::ErrorBoxCatcher errors;
        MainWindowVisit visit;
        auto script = closeMainWindow(&visit);
        app::showLoginFirst(data::attachParams(data::readSettings()));
        const auto destroy = qScopeGuard([] { app::destroyInstances(); });
        FRusuario->acessar();
        QCOMPARE(script->seen(), QStringList({"FRprincipal"}));
        QCOMPARE(ends->encerrar, 1);
        QVERIFY(!FRusuario->isVisible());
        QCOMPARE(errors.texts(), QStringList());
    }
};

// Prepared as the program prepares itself.
int main(int argc, char** argv) {
    QTEST_SET_MAIN_SOURCE_PATH
    return testenv::runTestProgram<app::Application, TestLogin>(
        argc, argv, [] { app::prepareApplication(app::FontFiles::WithTheOtherWindows); });
}
#include "tst_login.moc"
