// The client and supplier register driven as a user drives it: keys, focus,
// clicks and the modal notices, on a real database.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "registers/cadastro.h"
#include "registers/consultacli.h"
#include "widgets/buttons.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dblookupcombo.h"
#include "widgets/headerbar.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPalette>

#include <cmath>
#include <QProcess>
#include <QtTest>

using testenv::clickShown;
using testenv::pressKey;
using testenv::typeText;

// Unlike TestRecibo, init and cleanup rebuild the database and the program around every slot. Each
// slot therefore starts with an empty CLIENTES table and sets up the rows it needs with
// inserirCliente.
class TestCadastro : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Recreated for each slot. aSavedClientSurvivesAKill releases it while another process uses
    // the database.
    std::unique_ptr<testenv::Program> program;

    // The database path, which testenv::execute and testenv::queryValue use apart from the form.
    QString db() const { return sandbox->databasePath(); }
    // The query the register form is bound to.
    static db::Query* clientes() { return Datamodule1->Clientes; }
    // The current row's field as a string, unsaved edits included.
    static QString campo(const char* name) { return clientes()->fieldByName(QLatin1String(name)).asString(); }

    // Hides first so that each call is a fresh showing of the form.
    void mostrar() {
        if (FRcadastro->isVisible()) FRcadastro->hide();
        QVERIFY(testenv::showActive(FRcadastro));
    }



    // Chooses a classification in the list with the arrow keys, as the user does.
    static void escolher(const QString& classificacao) {
        FRcadastro->DBtipo->setFocus();
        for (int i = 0; i < 4 && FRcadastro->DBtipo->text() != classificacao; ++i) pressKey(Qt::Key_Down);
        for (int i = 0; i < 4 && FRcadastro->DBtipo->text() != classificacao; ++i) pressKey(Qt::Key_Up);
        QCOMPARE(FRcadastro->DBtipo->text(), classificacao);
    }

    // The data boxes, in the order Enter walks them in aNewClientsRoad. DBEdit1, the id, is kept
    // apart.
    static QList<QWidget*> caixas() {
        return {FRcadastro->DBEdit2, FRcadastro->DBtipo, FRcadastro->DBEdit14, FRcadastro->DBEdit4, FRcadastro->DBEdit3,
                FRcadastro->DBEdit13, FRcadastro->DBEdit5, FRcadastro->DBEdit6, FRcadastro->DBEdit8, FRcadastro->DBEdit9,
                FRcadastro->DBEdit11, FRcadastro->DBEdit12, FRcadastro->DBEdit10, FRcadastro->DBEdit7};
    }

    // The object names of the enabled boxes. The list is empty in browse mode.
    static QStringList habilitadas() {
        QStringList on;
        for (QWidget* w : caixas())
            if (w->isEnabled()) on << w->objectName();
        // DBEdit1 is checked on its own because caixas leaves it out.
        if (FRcadastro->DBEdit1->isEnabled()) on << QStringLiteral("DBEdit1");
        return on;
    }

    // A hint "X (key)" gives "X". If a hint has no " (", section returns it whole.
    static QStringList botoesVisiveis() {
        QStringList shown;
        for (widgets::PictureButton* b : {FRcadastro->BTnovo, FRcadastro->BTalterar, FRcadastro->BTexcluir, FRcadastro->BTconsultar,
                                          FRcadastro->BTsalvar, FRcadastro->BTcancelar})
            if (b->isVisible()) shown << b->toolTip().section(QStringLiteral(" ("), 0, 0);  // the hint without its key
        return shown;
    }

    // Browse mode: only the four browse buttons, no box enabled and no pending edit.
    void emModoConsulta() {
        QCOMPARE(botoesVisiveis(), QStringList({"Novo Cadastro", "Editar Cadastro", "Excluir Cadastro", "Localizar Cadastro"}));
        QCOMPARE(habilitadas(), QStringList());
        QVERIFY(!clientes()->isEditing());
    }

    // Inserts directly through the database path, taking the id from GEN_CLIENTES_ID. An empty cpf
    // or cnpj becomes SQL NULL, not ''.
    void inserirCliente(const QString& nome, const QString& classificacao, const QString& cpf = {}, const QString& cnpj = {}) {
        testenv::execute(db(), QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CLASSIFICACAO, CPF, CNPJ) VALUES "
                                              "(GEN_ID(GEN_CLIENTES_ID, 1), '%1', '%2', %3, %4)")
                                   .arg(nome, classificacao, cpf.isEmpty() ? "NULL" : "'" + cpf + "'",
                                        cnpj.isEmpty() ? "NULL" : "'" + cnpj + "'"));
    }

private slots:
    // Only the sandbox lives for the whole class. The database inside it is made and dropped per
    // slot.
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    // The database is made before the program, so the program opens the fresh database.
    void init() {
        sandbox->createDatabase();
        program = std::make_unique<testenv::Program>();
    }

    // The program is destroyed before its database is dropped.
    void cleanup() {
        FRcadastro->hide();
        program.reset();
        sandbox->dropDatabase();
    }

    void aparencia() {
        mostrar();
        // The form's fixed position and size. The 790 is the width the button checks below measure
        // against.
        QCOMPARE(FRcadastro->geometry(), QRect(154, 2, 790, 546));
        auto* header = FRcadastro->findChild<widgets::HeaderBar*>();
        QVERIFY(header);
        QCOMPARE(header->caption()->text(), QStringLiteral("CADASTRO DE CLIENTES E FORNECEDORES"));
        QCOMPARE(header->height(), 34);
        QCOMPARE(header->closeButton()->toolTip(), QStringLiteral("Fechar"));
        // The six buttons right-aligned, 48 x 42; the browse ones close up to the right edge.
        const int right = FRcadastro->BTconsultar->geometry().right();
        // BTconsultar ends within 20 px of the right edge of the 790-wide form.
        QVERIFY2(right > 790 - 20 && right < 790, qPrintable(QString::number(right)));
        for (widgets::PictureButton* b : {FRcadastro->BTnovo, FRcadastro->BTalterar, FRcadastro->BTexcluir, FRcadastro->BTconsultar})
            QCOMPARE(b->size(), QSize(48, 42));
        QVERIFY(FRcadastro->BTnovo->x() < FRcadastro->BTalterar->x() && FRcadastro->BTexcluir->x() < FRcadastro->BTconsultar->x());
        // Labels of the fifteen boxes.
        QStringList rotulos;
        // Only direct children are read, so labels inside the header are not counted.
        for (QLabel* l : FRcadastro->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) rotulos << l->text();
        for (const char* r : {"Id", "Nome/Razão Social", "Física / Jurídica", "CPF", "CNPJ", "email", "Data Nascimento/Abertura",
                              "Telefone 1", "Telefone 2", "Endereço", "Bairro", "Cidade", "Estado", "Cep", "Observações"})
            QVERIFY2(rotulos.contains(QString::fromUtf8(r)), r);
        // Column lengths limit the boxes; the masked boxes show their masks.
        clickShown(FRcadastro->BTnovo);
        QCOMPARE(FRcadastro->DBEdit2->maxLength(), 50);
        QCOMPARE(FRcadastro->DBEdit3->maxLength(), 60);
        QCOMPARE(FRcadastro->DBEdit7->maxLength(), 100);
        QCOMPARE(FRcadastro->DBEdit12->maxLength(), 2);
        // An empty masked box shows its mask with blanks as underscores: CPF, date and CEP.
        QCOMPARE(FRcadastro->DBEdit14->displayText(), QStringLiteral("___.___.___-__"));
        QCOMPARE(FRcadastro->DBEdit13->displayText(), QStringLiteral("__/__/____"));
        QCOMPARE(FRcadastro->DBEdit10->displayText(), QStringLiteral("_____-___"));
        clickShown(FRcadastro->BTcancelar);
    }

    // The road of a new client: typed in lower case, Enter through the list
    // into the CPF box, saved with "Cadastro Salvo".
    void aNewClientsRoad() {
        testenv::ErrorBoxCatcher errors;
        // A row so that the form shows a client on its first showing.
        inserirCliente(QStringLiteral("ZULMIRA"), QStringLiteral("FÍSICA"));
        mostrar();
        emModoConsulta();
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("ZULMIRA"));

        clickShown(FRcadastro->BTnovo);
        QCOMPARE(botoesVisiveis(), QStringList({"Salvar Cadastro", "Cancelar Cadastro"}));
        QCOMPARE(clientes()->state(), db::Query::State::Insert);
        // A new row starts with FÍSICA preset, so only the CPF box is open. Compare
        // editWithNoClientStartsAnEmptyRow, where nothing is preset.
        QCOMPARE(FRcadastro->DBtipo->text(), QStringLiteral("FÍSICA"));
        QVERIFY(!FRcadastro->DBEdit4->isEnabled());
        QVERIFY(FRcadastro->DBEdit14->isEnabled());
        QVERIFY(!FRcadastro->DBEdit1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);

        typeText(QStringLiteral("maria da conceição"));
        // The name is upper-cased as it is typed, accents included.
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("MARIA DA CONCEIÇÃO"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBtipo);
        pressKey(Qt::Key_Return);  // leaving the list opens the CPF box and moves there
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit14);
        typeText(QStringLiteral("12345678909"));
        QCOMPARE(FRcadastro->DBEdit14->displayText(), QStringLiteral("123.456.789-09"));
        pressKey(Qt::Key_Return);  // the CNPJ box is closed: on to the e-mail
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit3);
        // The e-mail is stored lower-cased, unlike the other texts.
        typeText(QStringLiteral("Maria@Exemplo.COM.br"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit13);
        // The eight digits fill the day, month and year of the mask, in that order.
        typeText(QStringLiteral("07091985"));
        // The empty string leaves Telefone 2 untouched, so it is stored as NULL (<nulo> below).
        const QStringList resto = {"(11) 5555-0101", "", "rua das flores, 10", "centro", "são paulo", "sp", "01310100", "Cliente antiga"};
        const QList<widgets::DBEdit*> caixasResto = {FRcadastro->DBEdit5, FRcadastro->DBEdit6, FRcadastro->DBEdit8, FRcadastro->DBEdit9,
                                                     FRcadastro->DBEdit11, FRcadastro->DBEdit12, FRcadastro->DBEdit10, FRcadastro->DBEdit7};
        for (int i = 0; i < resto.size(); ++i) {
            // Each Return comes before the typing, and the focus is checked at each box, so a
            // skipped box fails at its own step.
            pressKey(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), caixasResto[i]);
            typeText(resto[i]);
        }
        pressKey(Qt::Key_Return);  // wraps from "Observações" to the name
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);

        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        // FRmensagem1 is the "Cadastro Salvo" notice.
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        emModoConsulta();
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("MARIA DA CONCEIÇÃO"));  // the saved client stays current
        QVERIFY(!FRcadastro->DBEdit1->text().isEmpty());

        // Another connection reads the row committed, in the stored forms.
        QCOMPARE(testenv::queryValue(db(), "SELECT CLIENTE || '|' || CLASSIFICACAO || '|' || CPF || '|' || COALESCE(CNPJ, '<nulo>') || '|' "
                                           "|| EMAIL || '|' || DATANASCIMENTO || '|' || TELEFONE || '|' || COALESCE(TELEFONE2, '<nulo>') "
                                           "|| '|' || ENDERECO || '|' || BAIRRO || '|' || CIDADE || '|' || UF || '|' || CEP || '|' || OBS "
                                           "FROM CLIENTES WHERE CLIENTE STARTING WITH 'MARIA'"),
                 QStringLiteral("MARIA DA CONCEIÇÃO|FÍSICA|12345678909|<nulo>|maria@exemplo.com.br|1985-09-07|(11) 5555-0101|<nulo>|"
                                "RUA DAS FLORES, 10|CENTRO|SÃO PAULO|SP|01310-100|Cliente antiga"));
        QCOMPARE(testenv::queryValue(db(), "SELECT ID_CLIENTE FROM CLIENTES WHERE CLIENTE STARTING WITH 'MARIA'"),
                 FRcadastro->DBEdit1->text());
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // An empty name is refused with message 5 and the row stays open; a name
    // of blanks is a name.
    void theNameIsRequired() {
        mostrar();
        clickShown(FRcadastro->BTnovo);
        // The focus is put in the CPF box, so that the refusal can be seen moving it back to the
        // name.
        FRcadastro->DBEdit14->setFocus();
        {
            testenv::ModalScript script(testenv::answerYes);
            clickShown(FRcadastro->BTsalvar);
            // FRmensagem5 is the refusal of an empty name.
            QCOMPARE(script.seen(), QStringList{"FRmensagem5"});
        }
        // Makes the form active again after the modal, before the focus is checked.
        QVERIFY(testenv::showActive(FRcadastro));
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);
        QCOMPARE(clientes()->state(), db::Query::State::Insert);
        QVERIFY(FRcadastro->BTsalvar->isVisible());
        // The refused save stored nothing.
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("0"));

        typeText(QStringLiteral("   "));
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        // The brackets show that the three blanks are kept, not trimmed.
        QCOMPARE(testenv::queryValue(db(), "SELECT '[' || CLIENTE || ']' FROM CLIENTES"), QStringLiteral("[   ]"));
    }

    // Leaving the list switches the tax-number boxes by the classification.
    void theClassificationOpensOneTaxBox() {
        // A stored company that holds both a CPF and a CNPJ.
        inserirCliente(QStringLiteral("ACME LTDA"), QStringLiteral("JURÍDICA"), QStringLiteral("52998224725"),
                       QStringLiteral("12345678000195"));
        mostrar();
        clickShown(FRcadastro->BTalterar);
        // A stored company: both boxes open until the list is left.
        QVERIFY(FRcadastro->DBEdit14->isEnabled() && FRcadastro->DBEdit4->isEnabled());
        QCOMPARE(FRcadastro->DBEdit4->displayText(), QStringLiteral("12.345.678/0001-95"));

        escolher(QStringLiteral("FÍSICA"));
        pressKey(Qt::Key_Tab);
        // Leaving the list as FÍSICA clears CNPJ in the row, keeps CPF, closes the CNPJ box and
        // moves into the CPF box.
        QCOMPARE(campo("CNPJ"), QString());
        QCOMPARE(campo("CPF"), QStringLiteral("52998224725"));
        QVERIFY(FRcadastro->DBEdit14->isEnabled() && !FRcadastro->DBEdit4->isEnabled());
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit14);

        escolher(QStringLiteral("JURÍDICA"));
        // Return leaves the list just as Tab did. Leaving as JURÍDICA clears CPF instead.
        pressKey(Qt::Key_Return);
        QCOMPARE(campo("CPF"), QString());
        QVERIFY(!FRcadastro->DBEdit14->isEnabled() && FRcadastro->DBEdit4->isEnabled());
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit4);
        typeText(QStringLiteral("11222333000181"));

        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        emModoConsulta();
        // Only the CNPJ typed last is stored, with the matching classification.
        QCOMPARE(testenv::queryValue(db(), "SELECT COALESCE(CPF, '<nulo>') || '|' || CNPJ || '|' || CLASSIFICACAO FROM CLIENTES"),
                 QStringLiteral("<nulo>|11222333000181|JURÍDICA"));
    }

    // A complete CPF or CNPJ with wrong check digits: a warning on leaving
    // the box, the focus back there; leaving again with the same number goes
    // on, and the number is saved as typed. A right one says nothing.
    void aWrongCheckDigitWarnsOnce_data() {
        QTest::addColumn<QString>("classificacao");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("CPF") << "FÍSICA" << "12345678900" << "CPF 123.456.789-00 inválido: confira os dígitos."
                             << "12345678900";
        QTest::newRow("CNPJ") << "JURÍDICA" << "11222333000180" << "CNPJ 11.222.333/0001-80 inválido: confira os dígitos."
                              << "11222333000180";
        // Lower-case letters are taken, shown as capitals in the warning and stored as capitals.
        QTest::newRow("CNPJ alfanumérico") << "JURÍDICA" << "12abc34501de36"
                                           << "CNPJ 12.ABC.345/01DE-36 inválido: confira os dígitos." << "12ABC34501DE36";
        QTest::newRow("CPF certo") << "FÍSICA" << "12345678909" << "" << "12345678909";
        QTest::newRow("CNPJ alfanumérico certo") << "JURÍDICA" << "12ABC34501DE35" << "" << "12ABC34501DE35";
    }
    void aWrongCheckDigitWarnsOnce() {
        QFETCH(QString, classificacao);
        QFETCH(QString, digitado);
        QFETCH(QString, aviso);
        QFETCH(QString, gravado);
        mostrar();
        clickShown(FRcadastro->BTnovo);
        typeText(QStringLiteral("ACME"));
        escolher(classificacao);
        pressKey(Qt::Key_Return);
        // FÍSICA opens the CPF box, DBEdit14. JURÍDICA opens the CNPJ box, DBEdit4.
        widgets::DBEdit* caixa = classificacao == QStringLiteral("FÍSICA") ? FRcadastro->DBEdit14 : FRcadastro->DBEdit4;
        QCOMPARE(QApplication::focusWidget(), caixa);
        typeText(digitado);
        {
            QStringList textos;
            // Each message's text is recorded in order and the message answered with "OK".
            testenv::ModalScript script([&](QWidget* modal) { textos << testenv::clickMessageButton(modal, "OK"); });
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(textos, aviso.isEmpty() ? QStringList() : QStringList{aviso});
            FRcadastro->activateWindow();  // back from the message box
            QVERIFY(QTest::qWaitForWindowActive(FRcadastro));
            // Without a warning, the focus goes straight on to the e-mail box, DBEdit3.
            QTRY_COMPARE(QApplication::focusWidget(), aviso.isEmpty() ? FRcadastro->DBEdit3 : caixa);
            // The same number left again: no second warning, on to the e-mail.
            if (!aviso.isEmpty()) {
                pressKey(Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit3);
                QTest::qWait(50);
                QCOMPARE(textos, QStringList{aviso});
            }
        }
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        // Only one of CPF and CNPJ is set, so joining both shows the one stored.
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT COALESCE(CPF, '') || COALESCE(CNPJ, '') FROM CLIENTES")), gravado);
    }

    // Saving a client whose CPF, CNPJ or name another client has asks first,
    // "Não" by default: "Não" keeps the row being edited, "Sim" saves it. An
    // older row may hold its number laid out; the client's own row does not count.
    void aDuplicateAsksFirst_data() {
        QTest::addColumn<QString>("classificacao");
        QTest::addColumn<QString>("cpfGuardado");
        QTest::addColumn<QString>("cnpjGuardado");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("pergunta");
        QTest::newRow("CPF") << "FÍSICA" << "12345678909" << "" << "MARIA S" << "12345678909"
                             << "Já existe um cadastro com este CPF: MARIA DA SILVA (nº 1). Gravar assim mesmo?";
        QTest::newRow("CPF com pontuação") << "FÍSICA" << "123.456.789-09" << "" << "MARIA S" << "12345678909"
                                           << "Já existe um cadastro com este CPF: MARIA DA SILVA (nº 1). Gravar assim mesmo?";
        QTest::newRow("CNPJ") << "JURÍDICA" << "" << "11444777000161" << "ACME" << "11444777000161"
                              << "Já existe um cadastro com este CNPJ: MARIA DA SILVA (nº 1). Gravar assim mesmo?";
        QTest::newRow("nome") << "FÍSICA" << "52998224725" << "" << "MARIA DA SILVA" << "12345678909"
                              << "Já existe um cadastro com este nome: MARIA DA SILVA (nº 1). Gravar assim mesmo?";
        QTest::newRow("outro") << "FÍSICA" << "52998224725" << "" << "MARIA S" << "12345678909" << "";
    }
    void aDuplicateAsksFirst() {
        QFETCH(QString, classificacao);
        QFETCH(QString, cpfGuardado);
        QFETCH(QString, cnpjGuardado);
        QFETCH(QString, nome);
        QFETCH(QString, digitado);
        QFETCH(QString, pergunta);
        // In a fresh database this row takes id 1, hence "(nº 1)" in every question.
        inserirCliente(QStringLiteral("MARIA DA SILVA"), QStringLiteral("FÍSICA"), cpfGuardado, cnpjGuardado);
        mostrar();
        clickShown(FRcadastro->BTnovo);
        typeText(nome);
        escolher(classificacao);
        pressKey(Qt::Key_Return);
        typeText(digitado);
        QStringList vistos;
        if (!pergunta.isEmpty()) {
            testenv::ModalScript script([&](QWidget* modal) {
                // Checks that "Não" is the default button before answering with it.
                QCOMPARE(qobject_cast<QMessageBox*>(modal)->defaultButton()->text(), QStringLiteral("Não"));
                vistos << testenv::clickMessageButton(modal, "Não");
            });
            clickShown(FRcadastro->BTsalvar);
            QTRY_COMPARE(vistos, QStringList{pergunta});
            // Declining leaves the new row in insert state, and only the stored client exists.
            QCOMPARE(clientes()->state(), db::Query::State::Insert);
            QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("1"));
        }
        vistos.clear();
        // The second script answers "Sim" to questions. answerYes handles the other modals, such
        // as the save notice.
        testenv::ModalScript script([&](QWidget* modal) {
            if (qobject_cast<QMessageBox*>(modal)) vistos << testenv::clickMessageButton(modal, "Sim");
            else testenv::answerYes(modal);
        });
        clickShown(FRcadastro->BTsalvar);
        // With no duplicate, vistos stays empty, although the save notice is still answered.
        QCOMPARE(vistos, pergunta.isEmpty() ? QStringList() : QStringList{pergunta});
        emModoConsulta();
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("2"));

        // Saving the same client again: only the other one counts.
        vistos.clear();
        // The second script is still in place, so the same question is answered "Sim" again.
        clickShown(FRcadastro->BTalterar);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(vistos, pergunta.isEmpty() ? QStringList() : QStringList{pergunta});
    }

    // The alphanumeric CNPJ goes through the box: letters taken and made
    // capitals, laid out as a CNPJ, stored bare.
    void anAlphanumericCnpjIsTyped() {
        mostrar();
        clickShown(FRcadastro->BTnovo);
        typeText(QStringLiteral("ACME"));
        escolher(QStringLiteral("JURÍDICA"));
        pressKey(Qt::Key_Return);
        // The 14 characters are laid out in CNPJ groups of 2, 3, 3, 4 and 2.
        typeText(QStringLiteral("12abc34501de35"));
        QCOMPARE(FRcadastro->DBEdit4->displayText(), QStringLiteral("12.ABC.345/01DE-35"));
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        // The stored CNPJ is bare and in capitals.
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        QCOMPARE(testenv::queryValue(db(), "SELECT CNPJ FROM CLIENTES"), QStringLiteral("12ABC34501DE35"));
    }

    // The mouse's road through the list ends where the keyboard's does: the
    // box of the chosen kind open and focused, the other one closed.
    void aChoiceByMouseOpensItsTaxBox() {
        mostrar();
        clickShown(FRcadastro->BTnovo);
        typeText(QStringLiteral("ACME LTDA"));
        // Choosing with the mouse must enable and focus just as leaving the list with the keyboard
        // does.
        testenv::chooseWithMouse(FRcadastro->DBtipo, QStringLiteral("JURÍDICA"));
        QVERIFY(!FRcadastro->DBEdit14->isEnabled() && FRcadastro->DBEdit4->isEnabled());
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit4);
        const QPoint inicio(4, FRcadastro->DBEdit4->height() / 2);  // where the CNPJ begins
        // A click near the box's left edge puts the cursor at the start of the mask before typing.
        QTest::mouseClick(FRcadastro->DBEdit4, Qt::LeftButton, Qt::NoModifier, inicio);
        typeText(QStringLiteral("11444777000161"));

        // Switching back to FÍSICA by mouse swaps which box is open.
        testenv::chooseWithMouse(FRcadastro->DBtipo, QStringLiteral("FÍSICA"));
        QVERIFY(FRcadastro->DBEdit14->isEnabled() && !FRcadastro->DBEdit4->isEnabled());
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit14);
        testenv::chooseWithMouse(FRcadastro->DBtipo, QStringLiteral("JURÍDICA"));
        QTest::mouseClick(FRcadastro->DBEdit4, Qt::LeftButton, Qt::NoModifier, inicio);
        // The CNPJ is typed again after the return to JURÍDICA.
        typeText(QStringLiteral("11444777000161"));

        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        // Only the CNPJ is stored, with JURÍDICA.
        QCOMPARE(testenv::queryValue(db(), "SELECT COALESCE(CPF, '<nulo>') || '|' || CNPJ || '|' || CLASSIFICACAO FROM CLIENTES"),
                 QStringLiteral("<nulo>|11444777000161|JURÍDICA"));
    }

    // A disabled box is grey with readable text (contrast of at least 4.5:1),
    // unlike an enabled one, also after it had the focus.
    void disabledBoxesLookDisabled() {
        inserirCliente(QStringLiteral("ANA"), QStringLiteral("FÍSICA"));
        mostrar();
        // Samples a pixel 6 px from the right and 5 px from the top, inside the box and away from
        // its text.
        const auto fundo = [](QWidget* w) { return w->grab().toImage().pixelColor(w->width() - 6, 5); };
        // Relative luminance: each sRGB channel is linearised, then weighted. White gives 1.0 and
        // black 0.0.
        const auto luminancia = [](const QColor& c) {
            const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
        };
        QVERIFY(!FRcadastro->DBEdit3->isEnabled());
        const QColor desabilitada = fundo(FRcadastro->DBEdit3);
        const QColor texto = FRcadastro->DBEdit3->palette().color(QPalette::Disabled, QPalette::Text);
        // The contrast ratio, lighter plus 0.05 over darker plus 0.05. Black on white gives 1.05 /
        // 0.05 = 21.
        const double contraste = (std::max(luminancia(desabilitada), luminancia(texto)) + 0.05) /
                                 (std::min(luminancia(desabilitada), luminancia(texto)) + 0.05);
        QVERIFY2(contraste >= 4.5, qPrintable(QString::number(contraste)));

        // Editing enables the box, and its background must change.
        clickShown(FRcadastro->BTalterar);
        const QColor habilitada = fundo(FRcadastro->DBEdit3);
        QVERIFY2(desabilitada != habilitada, qPrintable(desabilitada.name()));
        // The box gets the focus, Tab leaves it, and Escape cancels the edit. Once the box is
        // disabled again, its background must match the first sample, so having had the focus
        // leaves no trace.
        FRcadastro->DBEdit3->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Escape);  // cancels the edit
        QTRY_VERIFY(!FRcadastro->DBEdit3->isEnabled());
        QCOMPARE(fundo(FRcadastro->DBEdit3), desabilitada);
    }

    // The toolbar takes no focus: saving with the focus still in the list
    // saves without what leaving the list does.
    void savingFromTheListSkipsItsExit() {
        inserirCliente(QStringLiteral("ACME LTDA"), QStringLiteral("JURÍDICA"), {}, QStringLiteral("12345678000195"));
        mostrar();
        clickShown(FRcadastro->BTalterar);
        // The focus stays in the list. Unlike theClassificationOpensOneTaxBox, the CNPJ is not
        // cleared, because the list is never left.
        escolher(QStringLiteral("FÍSICA"));
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        QCOMPARE(testenv::queryValue(db(), "SELECT CLASSIFICACAO || '|' || CNPJ FROM CLIENTES"), QStringLiteral("FÍSICA|12345678000195"));
    }

    void cancelDropsTheChange() {
        inserirCliente(QStringLiteral("BENTO"), QStringLiteral("FÍSICA"));
        mostrar();
        clickShown(FRcadastro->BTnovo);
        // The new row is dropped, and the current row goes back to BENTO.
        typeText(QStringLiteral("novo que some"));
        clickShown(FRcadastro->BTcancelar);
        emModoConsulta();
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("BENTO"));

        clickShown(FRcadastro->BTalterar);
        typeText(QStringLiteral(" ALTERADO"));
        clickShown(FRcadastro->BTcancelar);
        emModoConsulta();
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("BENTO"));
        QCOMPARE(testenv::queryValue(db(), "SELECT LIST(CLIENTE) FROM CLIENTES"), QStringLiteral("BENTO"));
        // No generator number was taken by the dropped row.
        QCOMPARE(testenv::queryValue(db(), "SELECT GEN_ID(GEN_CLIENTES_ID, 0) FROM RDB$DATABASE"), QStringLiteral("1"));
    }

    // "Fechar" in the middle of a change drops it; the next showing is in browse mode.
    void closingDropsThePendingChange() {
        inserirCliente(QStringLiteral("BENTO"), QStringLiteral("FÍSICA"));
        mostrar();
        clickShown(FRcadastro->BTalterar);
        typeText(QStringLiteral("X"));
        // The header's close button, not a toolbar button.
        QTest::mouseClick(FRcadastro->findChild<widgets::HeaderBar*>()->closeButton(), Qt::LeftButton);
        QVERIFY(!FRcadastro->isVisible());
        // The pending edit is gone as soon as the form hides.
        QVERIFY(!clientes()->isEditing());
        mostrar();
        emModoConsulta();
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("BENTO"));
        QCOMPARE(testenv::queryValue(db(), "SELECT CLIENTE FROM CLIENTES"), QStringLiteral("BENTO"));
    }

    void editWithNoClientStartsAnEmptyRow() {
        mostrar();
        // With no client, BTalterar opens a new row instead of editing.
        clickShown(FRcadastro->BTalterar);
        QCOMPARE(clientes()->state(), db::Query::State::Insert);
        QCOMPARE(FRcadastro->DBtipo->text(), QString());  // no preset here
        typeText(QStringLiteral("primeiro"));
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        // The classification stays NULL because nothing was chosen.
        QCOMPARE(testenv::queryValue(db(), "SELECT CLIENTE || '|' || COALESCE(CLASSIFICACAO, '<nulo>') FROM CLIENTES"),
                 QStringLiteral("PRIMEIRO|<nulo>"));
    }

    void deleteAsksFirst() {
        for (const char* nome : {"ANA", "BIA", "CAIO"}) inserirCliente(QString::fromUtf8(nome), QStringLiteral("FÍSICA"));
        mostrar();
        // ANA is the first row shown.
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("ANA"));
        {
            // "Não": nothing changes.
            testenv::ModalScript script([](QWidget* modal) {
                // FlatButton2 answers "Não". A modal without it is closed.
                if (auto* m = qobject_cast<TMensagem*>(modal); m && m->FlatButton2) QTest::mouseClick(m->FlatButton2, Qt::LeftButton);
                else modal->close();
            });
            clickShown(FRcadastro->BTexcluir);
            // FRmensagem6 is the delete question.
            QCOMPARE(script.seen(), QStringList{"FRmensagem6"});
        }
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("3"));
        {
            testenv::ModalScript script(testenv::answerYes);
            clickShown(FRcadastro->BTexcluir);
            // Agreeing shows FRmensagem8 after the question.
            QCOMPARE(script.seen(), QStringList({"FRmensagem6", "FRmensagem8"}));
        }
        QCOMPARE(testenv::queryValue(db(), "SELECT LIST(CLIENTE, ',') FROM (SELECT CLIENTE FROM CLIENTES ORDER BY CLIENTE)"),
                 QStringLiteral("BIA,CAIO"));
        // After the delete, the next client becomes current.
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("BIA"));
        emModoConsulta();

        // With no client, no question.
        testenv::execute(db(), "DELETE FROM CLIENTES");
        mostrar();
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTexcluir);
        // Gives a question time to appear before checking that none did.
        QTest::qWait(100);
        QCOMPARE(script.seen(), QStringList());
    }

    void theLookupChoosesTheClientShown() {
        for (const char* nome : {"ANA", "SILVIO", "SIMONE", "TADEU"}) inserirCliente(QString::fromUtf8(nome), QStringLiteral("FÍSICA"));
        mostrar();
        // Only FRconsultacli is driven. Any other modal is closed.
        testenv::ModalScript script([](QWidget* modal) {
            if (modal != FRconsultacli) {
                modal->close();
                return;
            }
            typeText(QStringLiteral("si"));
            QAbstractItemView* grid = FRconsultacli->DBGrid1;
            // With "si" typed, SILVIO and SIMONE are listed. Row 1 is the second of these.
            const QRect r = grid->visualRect(grid->model()->index(1, 0));  // SIMONE
            // A double-click chooses the row and closes the lookup.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        });
        clickShown(FRcadastro->BTconsultar);
        QCOMPARE(script.seen(), QStringList{"FRconsultacli"});
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("SIMONE"));
        emModoConsulta();
    }

    // A date the column cannot take is refused when the box is left, and the focus stays.
    // A text the column cannot take: the message names the box by its
    // label, the focus stays, nothing is stored.
    void aTextTheColumnCannotTakeIsRefused_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("label");
        // Each row names a box by object name, a text that box's column cannot take, the column
        // and the box's label. The date mask gives 31/02/2020, which is no date. The CEP rows
        // leave the mask unfilled.
        QTest::newRow("impossible date") << "DBEdit13" << "31022020" << "DATANASCIMENTO" << "Data Nascimento/Abertura";
        QTest::newRow("CEP of four digits") << "DBEdit10" << "3014" << "CEP" << "Cep";
        QTest::newRow("CEP of one digit") << "DBEdit10" << "3" << "CEP" << "Cep";
    }

    void aTextTheColumnCannotTakeIsRefused() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, label);
        testenv::ErrorBoxCatcher errors;
        inserirCliente(QStringLiteral("ANA"), QStringLiteral("FÍSICA"));
        mostrar();
        clickShown(FRcadastro->BTalterar);
        // Looked up by object name, so the box can come from the data table.
        auto* caixa = FRcadastro->findChild<widgets::DBEdit*>(box);
        caixa->setFocus(Qt::TabFocusReason);
        typeText(typed);
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(errors.texts().size(), 1);
        // The message must name the box by its label and must not name the column followed by a
        // space.
        QVERIFY2(errors.texts().at(0).contains(label) && !errors.texts().at(0).contains(column + ' '),
                 qPrintable(errors.texts().at(0)));
        QTRY_COMPARE(QApplication::focusWidget(), caixa);
        // Saving with the box still as typed is refused the same way.
        clickShown(FRcadastro->BTsalvar);
        // The refused save raises a second error box.
        QTRY_COMPARE(errors.texts().size(), 2);
        clickShown(FRcadastro->BTcancelar);
        // After cancelling, the column is still NULL.
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT COALESCE(%1, '<nulo>') FROM CLIENTES").arg(column)),
                 QStringLiteral("<nulo>"));
    }

    // A CEP of five digits, with or without the three after the dash.
    void aWholeCepIsStored_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("eight digits") << "30140071" << "30140-071";
        // Five digits are stored with the mask's dash and nothing after it.
        QTest::newRow("five digits") << "30140" << "30140-";
    }

    void aWholeCepIsStored() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        inserirCliente(QStringLiteral("ANA"), QStringLiteral("FÍSICA"));
        mostrar();
        clickShown(FRcadastro->BTalterar);
        FRcadastro->DBEdit10->setFocus(Qt::TabFocusReason);
        typeText(typed);
        pressKey(Qt::Key_Return);
        // The focus moves on to Observações, so the CEP was accepted.
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit7);
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        QCOMPARE(testenv::queryValue(db(), "SELECT CEP FROM CLIENTES"), stored);
    }

    // Another user holding the row: the save fails with the server's error,
    // the window stays in edit mode with what was typed, and a later save works.
    void aLockedRowIsNotLost() {
        testenv::ErrorBoxCatcher errors;
        inserirCliente(QStringLiteral("ANA"), QStringLiteral("FÍSICA"));
        mostrar();
        // A second connection. Its update holds ANA's row while the form edits it.
        auto other = std::make_unique<testenv::OtherUser>(db());
        other->execute(QStringLiteral("UPDATE CLIENTES SET OBS = 'outro usuário' WHERE CLIENTE = 'ANA'"));
        clickShown(FRcadastro->BTalterar);
        FRcadastro->DBEdit7->setFocus();
        typeText(QStringLiteral("mudança minha"));
        {
            testenv::ModalScript script(testenv::answerYes);
            clickShown(FRcadastro->BTsalvar);
            // No modal appears. The server's error is caught as an error box instead.
            QCOMPARE(script.seen(), QStringList());
        }
        QTRY_COMPARE(errors.texts().size(), 1);
        QVERIFY(FRcadastro->BTsalvar->isVisible());
        // The failed save leaves the row in edit mode, and the typed text stays in the box.
        QCOMPARE(clientes()->state(), db::Query::State::Edit);
        QCOMPARE(FRcadastro->DBEdit7->text(), QStringLiteral("mudança minha"));

        other.reset();  // the other user gives up
        // Makes the form active again after the error box, before saving once more.
        QVERIFY(testenv::showActive(FRcadastro));
        testenv::ModalScript script(testenv::answerYes);
        clickShown(FRcadastro->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem1"});
        // The later save replaces the other user's OBS.
        QCOMPARE(testenv::queryValue(db(), "SELECT OBS FROM CLIENTES"), QStringLiteral("mudança minha"));
    }

    // The program killed the moment "Cadastro Salvo" shows: the client is stored.
    void aSavedClientSurvivesAKill() {
        QProcess helper;
        // The helper's stderr shows in the test's output. Its stdout is read below.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The helper takes its settings from this HOME, so it finds the same database.
        env.insert(QStringLiteral("HOME"), sandbox->home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox->home() + QStringLiteral("/.config"));
        helper.setProcessEnvironment(env);
        program.reset();  // the database is the helper's while it runs
        helper.start(QStringLiteral(CADASTRO_AUXILIAR), {});
        // The wait is longer than the 30 s after which the helper exits on its own with code 7.
        QVERIFY(helper.waitForFinished(60000));
        // The helper prints this line just before it kills itself. If it instead prints an "erro"
        // line, it exits with code 3.
        QCOMPARE(QString::fromUtf8(helper.readAllStandardOutput()).trimmed(), QStringLiteral("mensagem: Cadastro Salvo"));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);  // killed, nothing ended in order
        // A new program, only after the helper is gone.
        program = std::make_unique<testenv::Program>();
        // The helper typed "joana d'arc". The row stored before the notice showed is upper-cased,
        // preset FÍSICA and has a bare CPF.
        QCOMPARE(testenv::queryValue(db(), "SELECT CLIENTE || '|' || CLASSIFICACAO || '|' || CPF FROM CLIENTES"),
                 QStringLiteral("JOANA D'ARC|FÍSICA|12345678909"));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestCadastro)
#include "tst_cadastro.moc"
