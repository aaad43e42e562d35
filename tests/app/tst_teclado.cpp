// The three editing windows by keyboard alone: the toolbar's keys (Insert,
// F2, Ctrl+Delete, F3, Ctrl+S, Esc), Enter from box to box, the lists by
// arrows, the notices answered with Enter; Esc closes a window while it
// browses. No mouse event is sent.
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "receipts/recibo.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "widgets/buttons.h"
#include "widgets/dbedit.h"
#include "widgets/dblookupcombo.h"

#include <QMessageBox>
#include <QtTest>

using testenv::typeText;

namespace {

// A key on whatever has the focus, else on the active window, as the
// keyboard delivers it.
void tecla(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    QVERIFY2(target, "no window is active");
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Answers every modal window with a key (Enter for the notices, Esc for a
// lookup) and records their names. The window that was active is active
// again afterwards, as a window manager makes it (Qt's offscreen platform
// leaves no window active once a modal one closes).
struct Respostas {
    explicit Respostas(Qt::Key key)
        : script([key](QWidget* modal) {
              QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == modal
                                    ? QApplication::focusWidget()
                                    : modal;
              QTest::keyClick(target, key);
          }),
          window(QApplication::activeWindow()) {}
    ~Respostas() {
        if (window && window->isVisible() && QApplication::activeWindow() != window) testenv::showActive(window);
    }
    testenv::ModalScript script;
    QPointer<QWidget> window;
};

}  // namespace

class TestTeclado : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;

    QString db() const { return sandbox->databasePath(); }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        program = std::make_unique<testenv::Program>();
    }

    void cleanupTestCase() { program.reset(); }

    void theHintsNameTheKeys() {
        QCOMPARE(FRcadastro->BTnovo->toolTip(), QStringLiteral("Novo Cadastro (Insert)"));
        QCOMPARE(FRrecibo->BTsalvar->toolTip().section(' ', -1), QStringLiteral("(Ctrl+S)"));
        QCOMPARE(FRcademitente->BTcancelar->toolTip().section(' ', -1), QStringLiteral("(Esc)"));
        for (widgets::PictureButton* b : {FRrecibo->BTalterar, FRrecibo->BTexcluir, FRrecibo->BTconsultar})
            QVERIFY2(b->toolTip().contains(QRegularExpression(QStringLiteral("\\((F2|Ctrl\\+Delete|F3)\\)$"))), qPrintable(b->toolTip()));
    }

    void aClientByKeyboard() {
        QVERIFY(testenv::showActive(FRcadastro));
        tecla(Qt::Key_Insert);
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);
        typeText(QStringLiteral("ACME LTDA"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBtipo);
        tecla(Qt::Key_Down);
        QCOMPARE(FRcadastro->DBtipo->text(), QStringLiteral("JURÍDICA"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit4);
        typeText(QStringLiteral("11444777000161"));
        {
            Respostas enter(Qt::Key_Return);
            tecla(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(enter.script.seen(), QStringList{"FRmensagem1"});
        }
        QVERIFY(FRcadastro->BTnovo->isVisible());
        QCOMPARE(testenv::queryValue(db(), "SELECT CLIENTE || '|' || CNPJ || '|' || CLASSIFICACAO FROM CLIENTES"),
                 QStringLiteral("ACME LTDA|11444777000161|JURÍDICA"));

        // F2 edits, Esc drops the change.
        tecla(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), FRcadastro->DBEdit2);
        typeText(QStringLiteral(" S/A"));
        tecla(Qt::Key_Escape);
        QVERIFY(FRcadastro->isVisible() && FRcadastro->BTnovo->isVisible());
        QCOMPARE(FRcadastro->DBEdit2->text(), QStringLiteral("ACME LTDA"));

        // F3 opens the lookup, Esc closes it.
        {
            Respostas esc(Qt::Key_Escape);
            tecla(Qt::Key_F3);
            QCOMPARE(esc.script.seen(), QStringList{"FRconsultacli"});
        }
        QVERIFY(FRcadastro->isVisible());
        // Ctrl+Delete asks; Enter alone answers nothing, Tab reaches "Sim" and Enter chooses it.
        {
            testenv::ModalScript script([](QWidget* modal) {
                auto* pergunta = qobject_cast<TMensagem*>(modal);
                if (!pergunta || !pergunta->FlatButton2) {
                    QTest::keyClick(modal, Qt::Key_Return);  // the notice after the delete
                    return;
                }
                QTest::keyClick(modal, Qt::Key_Return);
                QVERIFY(modal->isVisible());
                QTest::keyClick(modal, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), pergunta->FlatButton1);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            const QPointer<QWidget> janela = QApplication::activeWindow();
            tecla(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(script.seen().value(0), QStringLiteral("FRmensagem6"));
            QVERIFY(testenv::showActive(janela));
        }
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("0"));

        tecla(Qt::Key_Escape);  // browsing: Esc closes the window
        QTRY_VERIFY(!FRcadastro->isVisible());
    }

    void anIssuerByKeyboard() {
        QVERIFY(testenv::showActive(FRcademitente));
        tecla(Qt::Key_Insert);
        QCOMPARE(QApplication::focusWidget(), FRcademitente->DBEdit2);
        typeText(QStringLiteral("PADARIA BOM PÃO"));
        tecla(Qt::Key_Return);
        typeText(QStringLiteral("11444777000161"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRcademitente->DBEdit4);
        typeText(QStringLiteral("SÃO PAULO"));
        {
            Respostas enter(Qt::Key_Return);
            tecla(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(enter.script.seen(), QStringList{"FRmensagem9"});
        }
        QCOMPARE(testenv::queryValue(db(), "SELECT EMITENTE || '|' || CPFCNPJ || '|' || CIDADE FROM EMITENTE"),
                 QStringLiteral("PADARIA BOM PÃO|11.444.777/0001-61|SÃO PAULO"));
        {
            Respostas esc(Qt::Key_Escape);
            tecla(Qt::Key_F3);  // the lookup the double click opens
            QCOMPARE(esc.script.seen(), QStringList{"FRconsultaemitente"});
        }
        tecla(Qt::Key_Escape);
        QTRY_VERIFY(!FRcademitente->isVisible());
    }

    void aReceiptByKeyboard() {
        QVERIFY(testenv::showActive(FRrecibo));
        tecla(Qt::Key_Insert);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBtipo);
        tecla(Qt::Key_Return);
        typeText(QStringLiteral("JOSÉ DA SILVA"));
        while (QApplication::focusWidget() != FRrecibo->DBvalor) {
            tecla(Qt::Key_Return);
            QVERIFY(QApplication::focusWidget() != FRrecibo->DBtipo);  // no round past the value box
        }
        typeText(QStringLiteral("1000"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBcliente);
        tecla(Qt::Key_Return);  // the issuer shown enters the receipt
        {
            Respostas enter(Qt::Key_Return);
            tecla(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(enter.script.seen(), QStringList{"FRmensagem12"});
        }
        const QString numero = FRrecibo->DBEdit1->text();
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT EMITENTE || '|' || VALOR || '|' || VALOREXTENSO || '|' || CLIENTE "
                                                          "FROM RECIBOS WHERE ID_RECIBO = %1").arg(numero)),
                 QStringLiteral("JOSÉ DA SILVA|1000.00|Um Mil Reais.|PADARIA BOM PÃO"));

        // A new value saved from its box, without leaving it: the amount in words follows it.
        tecla(Qt::Key_F2);
        FRrecibo->DBvalor->setFocus(Qt::TabFocusReason);
        tecla(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("300"));
        {
            Respostas enter(Qt::Key_Return);
            tecla(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(enter.script.seen(), QStringList{"FRmensagem12"});
        }
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT VALOR || '|' || VALOREXTENSO FROM RECIBOS WHERE ID_RECIBO = %1").arg(numero)),
                 QStringLiteral("300.00|Trezentos Reais."));

        {
            Respostas esc(Qt::Key_Escape);
            tecla(Qt::Key_F3);
            QCOMPARE(esc.script.seen(), QStringList{"FRconsultarec"});
        }
        tecla(Qt::Key_Escape);
        QTRY_VERIFY(!FRrecibo->isVisible());
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestTeclado)
#include "tst_teclado.moc"
