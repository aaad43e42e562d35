// What a screen reader reads of the program: every window as it comes into
// being, every control drawn by the program a named push button that a press
// action clicks, every box named by its label, the windows named by their
// headers, the notices alerts, the focus announced in the order of Tab and
// Enter; text put in through the editable-text interface is saved; the
// focus and the disabled boxes readable by contrast and not by colour alone.
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "platform/messages.h"
#include "registers/cadastro.h"
#include "registers/consultacli.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/dbedit.h"
#include "widgets/dbimage.h"
#include "widgets/dblookupcombo.h"
#include "widgets/form.h"
#include "widgets/headerbar.h"
#include "widgets/textbox.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

using testenv::pressKey;

namespace {

QAccessibleInterface* acc(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// What a screen reader says a control is called: its name, or, for a list
// (whose name on Linux is the line it shows), the label it is labelled by.
QString lido(QAccessibleInterface* i) {
    if (i->role() == QAccessible::ComboBox) {
        const auto rotulos = i->relations(QAccessible::Label);
        return rotulos.isEmpty() ? QString() : rotulos.first().first->text(QAccessible::Name);
    }
    return i->text(QAccessible::Name);
}
QString nome(QObject* o) { return lido(acc(o)); }

// A control the user types into or chooses from, or a picture frame; not the
// parts Qt builds inside a list, a drop-down or a spin box.
bool isBox(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !qobject_cast<widgets::Form*>(p); p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QAbstractItemView*>(p))
            return false;
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<widgets::DBImage*>(w);
}

QList<widgets::Form*> janelas() {
    QList<widgets::Form*> all;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<widgets::Form*>(w)) all << f;
    return all;
}

QString onde(QWidget* w) {
    return QStringLiteral("%1/%2 (%3)").arg(w->window()->objectName(), w->objectName(), QLatin1String(w->metaObject()->className()));
}

// WCAG 2.1 relative luminance and contrast ratio.
double luminance(const QColor& c) {
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}
double contraste(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void pressionar(widgets::ClickableArea* botao) {
    QAccessibleActionInterface* acao = acc(botao)->actionInterface();
    QVERIFY(acao);
    acao->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace

class TestAcessibilidade : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        program = std::make_unique<testenv::Program>();
        QVERIFY(janelas().size() >= 20);
    }

    // A case that failed half way leaves the register as a user would find it.
    void cleanup() { FRcadastro->hide(); }

    void cleanupTestCase() {
        program.reset();
        sandbox->dropDatabase();
    }

    // The walk of every window, each offence listed.
    void everyControlIsNamedWithItsRole() {
        QStringList faltas;
        for (widgets::Form* janela : janelas()) {
            if (nome(janela).trimmed().isEmpty()) faltas << QStringLiteral("janela sem nome: ") + janela->objectName();
            for (QWidget* w : janela->findChildren<QWidget*>()) {
                QAccessibleInterface* i = acc(w);
                if (qobject_cast<widgets::ClickableArea*>(w)) {
                    if (i->role() != QAccessible::Button) faltas << QStringLiteral("não é botão: ") + onde(w);
                    if (i->text(QAccessible::Name).trimmed().isEmpty()) faltas << QStringLiteral("botão sem nome: ") + onde(w);
                    if (!i->actionInterface() ||
                        !i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
                        faltas << QStringLiteral("botão sem ação: ") + onde(w);
                } else if (isBox(w) && lido(i).trimmed().isEmpty()) {
                    faltas << QStringLiteral("caixa sem nome: ") + onde(w);
                }
            }
        }
        for (const QString& f : faltas) qWarning("%s", qPrintable(f));
        QVERIFY2(faltas.isEmpty(), qPrintable(QString::number(faltas.size()) + QStringLiteral(" faltas, listadas acima")));
    }

    void namesOfWhatTheUserMeets_data() {
        QTest::addColumn<QObject*>("objeto");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("papel");
        const int botao = QAccessible::Button, texto = QAccessible::EditableText;
        QTest::newRow("Acessar Sistema") << (QObject*)FRusuario->BTacessar << "Acessar Sistema" << botao;
        QTest::newRow("Usuário") << (QObject*)FRusuario->EDusuario << "Usuário" << texto;
        QTest::newRow("Senha") << (QObject*)FRusuario->EDsenha << "Senha" << texto;
        QTest::newRow("menu CADASTROS") << (QObject*)FRprincipal->MenuCadastro << "CADASTROS" << botao;
        QTest::newRow("botão CADASTROS") << (QObject*)FRprincipal->FlatButton4 << "CADASTROS" << botao;
        QTest::newRow("Fechar do principal") << (QObject*)FRprincipal->BTfechar << "Fechar" << botao;
        QTest::newRow("Novo Cadastro") << (QObject*)FRcadastro->BTnovo << "Novo Cadastro" << botao;
        QTest::newRow("Salvar Cadastro") << (QObject*)FRcadastro->BTsalvar << "Salvar Cadastro" << botao;
        QTest::newRow("Fechar do cadastro")
            << (QObject*)FRcadastro->findChild<widgets::HeaderBar*>()->closeButton() << "Fechar" << botao;
        QTest::newRow("Nome/Razão Social") << (QObject*)FRcadastro->DBEdit2 << "Nome/Razão Social" << texto;
        QTest::newRow("Física / Jurídica") << (QObject*)FRcadastro->DBtipo << "Física / Jurídica" << int(QAccessible::ComboBox);
        QTest::newRow("CPF") << (QObject*)FRcadastro->DBEdit14 << "CPF" << texto;
        QTest::newRow("janela do cadastro") << (QObject*)FRcadastro << "CADASTRO DE CLIENTES E FORNECEDORES"
                                            << int(QAccessible::Dialog);
        QTest::newRow("aviso Cadastro Salvo") << (QObject*)FRmensagem1 << "Cadastro Salvo" << int(QAccessible::AlertMessage);
        QTest::newRow("pergunta de exclusão") << (QObject*)FRmensagem6 << "Deseja excluir o Registro ?"
                                              << int(QAccessible::AlertMessage);
        QTest::newRow("Sim da pergunta") << (QObject*)FRmensagem6->FlatButton1 << "Sim" << botao;
    }

    void namesOfWhatTheUserMeets() {
        QFETCH(QObject*, objeto);
        QFETCH(QString, esperado);
        QFETCH(int, papel);
        QCOMPARE(nome(objeto), esperado);
        QCOMPARE(int(acc(objeto)->role()), papel);
    }

    void hintsKeysAndThePassword() {
        // The hint with its key is the description; the key is the press action's.
        QAccessibleInterface* salvar = acc(FRcadastro->BTsalvar);
        QCOMPARE(salvar->text(QAccessible::Description), QStringLiteral("Salvar Cadastro (Ctrl+S)"));
        QCOMPARE(salvar->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList{QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)});
        // A caption that says it all needs no description.
        QCOMPARE(acc(FRusuario->BTacessar)->text(QAccessible::Description), QString());
        // The password stays a password: hidden, and said to be one.
        FRusuario->EDsenha->setText(QStringLiteral("segredo"));
        QAccessibleInterface* senha = acc(FRusuario->EDsenha);
        QVERIFY(senha->state().passwordEdit);
        QVERIFY(!senha->text(QAccessible::Value).contains(QLatin1String("segredo")));
        FRusuario->EDsenha->clear();
        // A notice's message is its description.
        QCOMPARE(acc(FRmensagem5)->text(QAccessible::Description), QStringLiteral("O Nome/Razão Social é obrigatório !!!"));
    }

    // The press action clicks from the event loop: the call returns at once,
    // even when the click opens a modal window.
    void thePressActionClicks() {
        testenv::execute(sandbox->databasePath(), QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CLASSIFICACAO) "
                                                                 "VALUES (GEN_ID(GEN_CLIENTES_ID, 1), 'ZULMIRA', 'FÍSICA')"));
        QVERIFY(testenv::showActive(FRcadastro));
        pressionar(FRcadastro->BTnovo);
        QVERIFY(!Datamodule1->Clientes->isEditing());  // not yet: queued
        QTRY_VERIFY(Datamodule1->Clientes->isEditing());
        QVERIFY(FRcadastro->BTsalvar->isVisible());
        // A hidden button's action does nothing, as its click does: the row
        // being typed stays (a new one would start empty).
        FRcadastro->DBEdit2->setFocus();
        testenv::typeText(QStringLiteral("EM CURSO"));
        pressionar(FRcadastro->BTnovo);
        QTest::qWait(50);
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("EM CURSO"));
        pressionar(FRcadastro->BTcancelar);
        QTRY_VERIFY(!Datamodule1->Clientes->isEditing());
        {
            testenv::ModalScript script(testenv::answerYes);
            pressionar(FRcadastro->BTexcluir);  // asks, modal; the action has returned already
            QTRY_VERIFY(!script.seen().isEmpty());
            QCOMPARE(script.seen().first(), QStringLiteral("FRmensagem6"));
        }
        FRcadastro->hide();
    }

    // A client typed through the boxes' editable-text interface, as some
    // screen readers and voice control put text in, is saved in the box's case.
    void textPutInByTheScreenReaderIsSaved() {
        QVERIFY(testenv::showActive(FRcadastro));
        pressionar(FRcadastro->BTnovo);
        QTRY_VERIFY(Datamodule1->Clientes->isEditing());
        QAccessibleEditableTextInterface* nomeDoCliente = acc(FRcadastro->DBEdit2)->editableTextInterface();
        QVERIFY(nomeDoCliente);
        // As an assistive program sent it once: with a NUL at the end.
        nomeDoCliente->insertText(0, QStringLiteral("joana acessível") + QChar(0));
        QAccessibleEditableTextInterface* bairro = acc(FRcadastro->DBEdit9)->editableTextInterface();
        bairro->insertText(0, QStringLiteral("centro"));
        bairro->replaceText(0, 6, QStringLiteral("Jardim"));
        {
            testenv::ModalScript script(testenv::answerYes);
            pressionar(FRcadastro->BTsalvar);
            QTRY_COMPARE(script.seen(), QStringList{"FRmensagem1"});
        }
        QTRY_VERIFY(!Datamodule1->Clientes->isEditing());
        QCOMPARE(testenv::queryValue(sandbox->databasePath(),
                                 QStringLiteral("SELECT CLIENTE || '|' || BAIRRO FROM CLIENTES WHERE CLIENTE LIKE 'JOANA%'")),
                 QStringLiteral("JOANA ACESSÍVEL|JARDIM"));
        FRcadastro->hide();
    }

    // The window tells which control has the focus, and that control says it
    // has it, at each step of Tab and Enter (the bus's focus events carry
    // these; the AT-SPI test hears them).
    void theFocusIsReported() {
        QVERIFY(testenv::showActive(FRcadastro));
        QTest::mouseClick(FRcadastro->BTnovo, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);
        auto focada = [] {
            QAccessibleInterface* filho = acc(FRcadastro)->focusChild();
            return filho && filho->state().focused ? lido(filho) : QStringLiteral("(nenhum)");
        };
        QCOMPARE(focada(), QStringLiteral("Nome/Razão Social"));
        QStringList ouvidos;
        for (int i = 0; i < 5; ++i) {
            pressKey(Qt::Key_Tab);
            ouvidos << focada();
        }
        for (int i = 0; i < 2; ++i) {
            pressKey(Qt::Key_Return);
            ouvidos << focada();
        }
        // The CNPJ box is off for a person, and skipped.
        QCOMPARE(ouvidos, QStringList({"Física / Jurídica", "CPF", "email", "Data Nascimento/Abertura", "Telefone 1",
                                       "Telefone 2", "Endereço"}));
        QTest::mouseClick(FRcadastro->BTcancelar, Qt::LeftButton);
        FRcadastro->hide();
    }

    void alertsAreAlerts() {
        // Qt's own boxes: alerts too, their message the description.
        QString descricao;
        int papel = 0;
        testenv::ModalScript script([&](QWidget* modal) {
            papel = acc(modal)->role();
            descricao = acc(modal)->text(QAccessible::Description);
            modal->close();
        });
        platform::showWarning(QStringLiteral("CPF 123.456.789-00 inválido: confira os dígitos."));
        QCOMPARE(papel, int(QAccessible::AlertMessage));
        QCOMPARE(descricao, QStringLiteral("CPF 123.456.789-00 inválido: confira os dígitos."));
    }

    // A lookup's row is chosen with Enter as with the double click: the only
    // way a screen reader's user has.
    void aLookupRowIsChosenWithEnter() {
        testenv::execute(sandbox->databasePath(), QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CLASSIFICACAO) "
                                                                 "VALUES (GEN_ID(GEN_CLIENTES_ID, 1), 'ALCEU VALENÇA', 'FÍSICA')"));
        QVERIFY(testenv::showActive(FRcadastro));
        testenv::ModalScript script([](QWidget* modal) {
            if (modal != FRconsultacli) {
                modal->close();
                return;
            }
            testenv::typeText(QStringLiteral("ALC"));
            pressKey(Qt::Key_Down);  // into the list
            QCOMPARE(QApplication::focusWidget(), FRconsultacli->DBGrid1);
            pressKey(Qt::Key_Return);
        });
        QTest::mouseClick(FRcadastro->BTconsultar, Qt::LeftButton);
        QCOMPARE(script.seen(), QStringList{"FRconsultacli"});
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("ALCEU VALENÇA"));
    }

    // Qt's own file dialogs, as the program opens them: their lists are
    // labelled by the labels beside them.
    void fileDialogListsAreLabelled() {
        QStringList listas;
        testenv::ModalScript script([&](QWidget* modal) {
            for (QComboBox* c : modal->findChildren<QComboBox*>()) listas << nome(c);
            modal->close();
        });
        QFileDialog::getOpenFileName(FRprincipal, QStringLiteral("Escolher"), sandbox->home());
        QCOMPARE(listas.size(), 2);
        QVERIFY2(!listas.contains(QString()), qPrintable(listas.join(QLatin1Char('|'))));
    }

    // The focused box and a disabled one are read by contrast (4.5:1 for
    // text) and told apart by more than colour: the focused box is ringed.
    void contrastAndNotColourAlone() {
        QVERIFY(testenv::showActive(FRcadastro));
        QTest::mouseClick(FRcadastro->BTnovo, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);
        widgets::DBEdit* focada = FRcadastro->DBEdit2;
        const QPalette p = focada->palette();
        QVERIFY2(contraste(p.color(QPalette::Active, QPalette::Base), p.color(QPalette::Active, QPalette::Text)) >= 4.5,
                 "texto da caixa com o foco");
        QVERIFY2(contraste(widgets::kDisabledBox, widgets::kDisabledBoxText) >= 4.5, "texto da caixa desabilitada");
        const QPalette desabilitada = FRcadastro->DBEdit1->palette();
        QCOMPARE(desabilitada.color(QPalette::Disabled, QPalette::Text), widgets::kDisabledBoxText);
        // The ring around the focused box: drawn beside it, 3:1 at least
        // against the window around it, following the focus.
        QWidget* anel = FRcadastro->findChild<QWidget*>(QStringLiteral("anelDoFoco"));
        QVERIFY(anel);
        QVERIFY(anel->isVisible());
        QVERIFY(anel->geometry().contains(focada->geometry()));
        QVERIFY(contraste(widgets::kFocusRing, FRcadastro->palette().color(QPalette::Window)) >= 3.0);
        const QImage imagem = FRcadastro->grab().toImage();
        QCOMPARE(QColor(imagem.pixel(focada->geometry().left() - 2, focada->geometry().center().y())), widgets::kFocusRing);
        pressKey(Qt::Key_Tab);
        QTRY_VERIFY(anel->geometry().contains(FRcadastro->DBtipo->geometry()));
        QTest::mouseClick(FRcadastro->BTcancelar, Qt::LeftButton);
        QTRY_VERIFY(!anel->isVisible());
        FRcadastro->hide();
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestAcessibilidade)
#include "tst_acessibilidade.moc"
