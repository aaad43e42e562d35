// The receipt editor driven as a user drives it: keys, focus, clicks and the
// modal notices, on a real database.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "receipts/recibo.h"
#include "widgets/buttons.h"
#include "widgets/dbedit.h"
#include "widgets/dblookupcombo.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

using testenv::pressKey;
using testenv::typeText;

// Drives FRrecibo against one database made in initTestCase and kept for every slot. QtTest runs
// private slots in the order they are declared, so the slots share state: aReceiptsRoad saves
// receipt 1, which later slots edit, complete against and finally delete.
class TestRecibo : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;

    // The database path. testenv::execute and testenv::queryValue take it and work apart from the
    // form, so queryValue sees only what the form has committed.
    QString db() const { return sandbox->databasePath(); }
    // The query the receipt form is bound to; the checks read its current row.
    db::Query* recibos() const { return Datamodule1->Recibos; }
    // Reads the current row as a string, unsaved edits included, so it shows what leaving a box
    // wrote before any save.
    QString campo(const char* name) const { return recibos()->fieldByName(QLatin1String(name)).asString(); }

    // Hides before showing so that each call is a fresh showing. The slots rely on this: right
    // after it, the current receipt is the newest, as cancelShowsTheOldestAndShowingTheNewest
    // checks with TERCEIRO.
    void mostrar() {
        if (FRrecibo->isVisible()) FRrecibo->hide();
        // A failing QVERIFY inside a helper returns only from the helper. The failure is recorded,
        // but the calling slot goes on.
        QVERIFY(testenv::showActive(FRrecibo));
    }

    // Browse mode and edit mode show different buttons. Checking visibility first makes a click on
    // a button the current mode hides fail, with that button's object name in the message.
    void clicar(widgets::ClickableArea* b) {
        QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Answers the notices and questions: "OK", or "Sim" for the delete question.
    static void responder(QWidget* modal) {
        // A TMensagem is tried before a QMessageBox. Anything else is closed rather than left
        // open, because the click that raised the modal does not return until the modal is gone.
        if (auto* m = qobject_cast<TMensagem*>(modal)) QTest::mouseClick(m->FlatButton1, Qt::LeftButton);
        else if (auto* box = qobject_cast<QMessageBox*>(modal)) box->done(QMessageBox::Ok);
        else modal->close();
    }

    // Creates and saves one receipt the way a user does, with the given issuer name and amount.
    // The list of issued receipts grows by one on each call.
    void emitir(const QString& nome, const QString& valor) {
        mostrar();
        clicar(FRrecibo->BTnovo);
        FRrecibo->DBemitente->setFocus();
        typeText(nome);
        FRrecibo->DBvalor->setFocus();
        typeText(valor);
        // The first Return leaves the amount box, which writes the amount in words and moves the
        // focus to DBcliente, as aReceiptsRoad traces step by step.
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Return);  // the issuer shown enters the receipt
        // The script must exist before the click, because the save notice is modal and the click
        // blocks until the notice is answered.
        testenv::ModalScript script(responder);
        clicar(FRrecibo->BTsalvar);
        // Exactly one modal is expected. A missing-issuer question would appear here as an extra
        // entry.
        QCOMPARE(script.seen(), QStringList{"FRmensagem12"});
    }

private slots:
    // Runs once for the whole class: one database, one issuer and four clients, all in place
    // before the program starts.
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // This issuer is the one DBcliente offers. Pressing Return there puts PADARIA BOM PÃO in
        // CLIENTE and SÃO PAULO in DBlocal.
        testenv::execute(db(), QStringLiteral("INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) "
                                              "VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'PADARIA BOM PÃO', '12.345.678/0001-95', 'SÃO PAULO')"));
        // These names feed the completion in DBemitente. "JO" completes to JOAO DA SILVA, because
        // JOAO sorts before JOAQUIM ('O' < 'Q'). The doubled quote is SQL escaping, so the stored
        // name is D'ÁVILA COMÉRCIO.
        for (const char* nome : {"JOAQUIM", "JOAO DA SILVA", "D''ÁVILA COMÉRCIO", "MARIA"})
            testenv::execute(db(), QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CLASSIFICACAO) VALUES "
                                                  "(GEN_ID(GEN_CLIENTES_ID, 1), '%1', 'FÍSICA')").arg(QString::fromUtf8(nome)));
        program = std::make_unique<testenv::Program>();
    }

    // Hides the form before the program that owns it is destroyed.
    void cleanupTestCase() {
        FRrecibo->hide();
        program.reset();
    }

    // The first slot. It starts on an empty RECIBOS table and leaves receipt 1 behind for the
    // slots after it.
    void aReceiptsRoad() {
        // Collects the text of every error box raised during this slot. The collected list is
        // checked once, at the end.
        testenv::ErrorBoxCatcher errors;
        mostrar();
        QVERIFY(recibos()->isEmpty());
        QVERIFY(recibos()->state() != db::Query::State::Insert);  // nothing pending with no receipt
        QVERIFY(FRrecibo->BTnovo->isVisible() && !FRrecibo->BTsalvar->isVisible());
        // In browse mode the data boxes are disabled until BTnovo or BTalterar is clicked.
        QVERIFY(!FRrecibo->DBemitente->isEnabled());

        // "Selecionar do Cadastro" needs a stored receipt; a new one not saved yet does not count.
        QStringList avisos;
        // Records each QMessageBox's text, then answers it as the other slots do.
        auto anotar = [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) avisos << box->text();
            responder(modal);
        };
        {
            testenv::ModalScript script(anotar);
            // First refusal: the table is empty. The second click, after BTnovo, is refused the
            // same way, which is why two equal texts are expected below.
            clicar(FRrecibo->Panel1);
        }
        // Puts the query in insert state, so the second Panel1 click meets an unsaved receipt.
        clicar(FRrecibo->BTnovo);
        {
            testenv::ModalScript script(anotar);
            clicar(FRrecibo->Panel1);
        }
        QCOMPARE(avisos, QStringList(2, QStringLiteral("É preciso criar um recibo para selecionar o cadastro")));
        FRrecibo->activateWindow();  // back from the message box
        QVERIFY(QTest::qWaitForWindowActive(FRrecibo));
        // Edit mode: BTnovo is hidden, while BTsalvar and BTcancelar are shown.
        QVERIFY(!FRrecibo->BTnovo->isVisible() && FRrecibo->BTsalvar->isVisible() && FRrecibo->BTcancelar->isVisible());
        QVERIFY(!FRrecibo->Image2->isVisible());
        // A new receipt starts with today's date. DATARECIBO holds the same date spelled out: the
        // day is padded to two digits (5 gives "05") and the month is named in Brazilian
        // Portuguese.
        QCOMPARE(recibos()->fieldByName("DATA").asDate(), QDate::currentDate());
        const QDate hoje = QDate::currentDate();
        QCOMPARE(campo("DATARECIBO"), QStringLiteral("%1 de %2 de %3")
                                          .arg(hoje.day(), 2, 10, QLatin1Char('0'))
                                          .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(hoje.month()))
                                          .arg(hoje.year()));
        QCOMPARE(FRrecibo->DBtipo->text(), QStringLiteral("RECEBIMENTO"));
        QCOMPARE(FRrecibo->Lrecebi->text(), QStringLiteral("Recebi de"));
        QVERIFY(FRrecibo->DBEdit1->text().isEmpty());
        // The new receipt starts with the focus on the kind list, with RECEBIMENTO preset.
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBtipo);

        // The kind: "PAGAMENTO" gives "Paquei à", back to "RECEBIMENTO" gives "Recebi de".
        pressKey(Qt::Key_Up);
        QCOMPARE(FRrecibo->DBtipo->text(), QStringLiteral("PAGAMENTO"));
        QCOMPARE(FRrecibo->Lrecebi->text(), QStringLiteral("Paquei à"));
        pressKey(Qt::Key_Down);
        QCOMPARE(FRrecibo->Lrecebi->text(), QStringLiteral("Recebi de"));

        // Enter walks the tab order; leaving the boxes runs their steps.
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBemitente);
        typeText(QStringLiteral("jo"));  // no completion while the receipt is new
        // Typed letters appear upper-cased in the box.
        QCOMPARE(FRrecibo->DBemitente->text(), QStringLiteral("JO"));
        // Typed in two parts. Accented letters are upper-cased too: the stored name below is JOSÉ
        // D'ÁVILA.
        typeText(QStringLiteral("sé d'ávila"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBcpfcnpjemitente);
        typeText(QStringLiteral("12345678909"));
        pressKey(Qt::Key_Return);
        // Eleven digits are laid out as a CPF once the box is left.
        QCOMPARE(FRrecibo->DBcpfcnpjemitente->text(), QStringLiteral("123.456.789-09"));
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBreferente);
        typeText(QStringLiteral("SERVIÇOS DE CONTABILIDADE"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBreferente2);
        pressKey(Qt::Key_Return);
        // Enter walks the two "referente" boxes and the date box without changing them.
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBdata);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBvalor);
        typeText(QStringLiteral("1000"));
        pressKey(Qt::Key_Return);
        // "1000" is written in words, held as 100000 cents and shown with Brazilian separators as
        // 1.000,00.
        QCOMPARE(campo("VALOREXTENSO"), QStringLiteral("Um Mil Reais."));
        QCOMPARE(recibos()->fieldByName("VALOR").asMoney(), db::Money::fromCents(100000));
        QCOMPARE(FRrecibo->DBvalor->text(), QStringLiteral("1.000,00"));
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBcliente);
        pressKey(Qt::Key_Return);  // the issuer shown enters the receipt
        QCOMPARE(campo("CLIENTE"), QStringLiteral("PADARIA BOM PÃO"));
        QCOMPARE(FRrecibo->DBlocal->text(), QStringLiteral("SÃO PAULO"));

        testenv::ModalScript script(responder);
        clicar(FRrecibo->BTsalvar);
        // FRmensagem12 is the notice the save shows.
        QCOMPARE(script.seen(), QStringList{"FRmensagem12"});
        QVERIFY(FRrecibo->BTnovo->isVisible() && !FRrecibo->BTsalvar->isVisible());
        // The first receipt in a fresh database gets id 1.
        QCOMPARE(FRrecibo->DBEdit1->text(), QStringLiteral("1"));
        // The committed row, read apart from the form: the amount comes back with two decimals and
        // the date in ISO form.
        QCOMPARE(testenv::queryValue(db(), "select emitente || '|' || cpfcnpjemitente || '|' || referente || '|' || valor || '|' || "
                                           "valorextenso || '|' || tipo || '|' || cliente || '|' || data from recibos"),
                 QStringLiteral("JOSÉ D'ÁVILA|123.456.789-09|SERVIÇOS DE CONTABILIDADE|1000.00|Um Mil Reais.|RECEBIMENTO|"
                                "PADARIA BOM PÃO|") + QDate::currentDate().toString("yyyy-MM-dd"));
        // Checked at the end, so that any error box raised anywhere along the road fails the slot.
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // Emptying the amount or the date and then leaving the box must leave the derived texts as
    // they were. The cancel at the end drops the emptied values.
    void leavingEmptyBoxesKeepsTheirTexts() {
        mostrar();
        clicar(FRrecibo->BTalterar);
        // Captured before any box is touched, so the comparisons show that leaving an empty box
        // did not rewrite them.
        const QString extenso = campo("VALOREXTENSO"), dataRecibo = campo("DATARECIBO");
        FRrecibo->DBvalor->setFocus();
        FRrecibo->DBvalor->selectAll();
        pressKey(Qt::Key_Delete);
        FRrecibo->DBdata->setFocus();  // leaves the amount box empty
        QCOMPARE(campo("VALOREXTENSO"), extenso);
        FRrecibo->DBdata->selectAll();
        pressKey(Qt::Key_Delete);
        FRrecibo->DBreferente->setFocus();
        QCOMPARE(campo("DATARECIBO"), dataRecibo);
        clicar(FRrecibo->BTcancelar);
    }

    void aDateTheColumnCannotTakeKeepsTheFocus() {
        testenv::ErrorBoxCatcher errors;
        mostrar();
        clicar(FRrecibo->BTalterar);
        FRrecibo->DBdata->setFocus();
        FRrecibo->DBdata->selectAll();
        // The mask lays the digits out as 31/02/2026, which is no date. Tab is what tries to leave
        // the box.
        typeText(QStringLiteral("31022026"));
        pressKey(Qt::Key_Tab);
        // QTRY waits, because the error box shows only once the event loop has run.
        QTRY_COMPARE(errors.texts().size(), 1);
        FRrecibo->activateWindow();  // back from the message box
        QVERIFY(QTest::qWaitForWindowActive(FRrecibo));
        // The refused date keeps the focus in DBdata once the form is active again.
        QTRY_COMPARE(QApplication::focusWidget(), FRrecibo->DBdata);
        clicar(FRrecibo->BTcancelar);
    }

    // The other party's CPF/CNPJ with wrong check digits: laid out, a warning,
    // the focus back; leaving again with the same number goes on.
    void aWrongCheckDigitWarnsOnce() {
        // Runs on receipt 1, whose valid CPF 123.456.789-09 was saved by aReceiptsRoad. Only the
        // last two digits differ here.
        mostrar();
        clicar(FRrecibo->BTalterar);
        FRrecibo->DBcpfcnpjemitente->setFocus();
        FRrecibo->DBcpfcnpjemitente->selectAll();
        typeText(QStringLiteral("12345678900"));
        QStringList textos;
        // clickMessageButton answers "OK" and returns the box's text, so textos lists every
        // warning in the order it was shown.
        testenv::ModalScript script([&](QWidget* modal) { textos << testenv::clickMessageButton(modal, "OK"); });
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(textos, QStringList{"CPF 123.456.789-00 inválido: confira os dígitos."});
        FRrecibo->activateWindow();  // back from the message box
        QVERIFY(QTest::qWaitForWindowActive(FRrecibo));
        QTRY_COMPARE(QApplication::focusWidget(), FRrecibo->DBcpfcnpjemitente);
        // The number is still laid out although it was refused.
        QCOMPARE(FRrecibo->DBcpfcnpjemitente->text(), QStringLiteral("123.456.789-00"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), FRrecibo->DBreferente);
        // Gives a second warning time to appear before the count is checked.
        QTest::qWait(50);
        QCOMPARE(textos.size(), 1);
        clicar(FRrecibo->BTcancelar);
    }

    // Each row is typed into an emptied DBemitente on a saved receipt. What was typed stays, and
    // the rest of the first matching client name follows, selected.
    void completionOnceTheReceiptIsSaved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::newRow("first in name order") << "JO" << "JOAO DA SILVA";
        QTest::newRow("apostrophe") << "D'" << "D'ÁVILA COMÉRCIO";
        // The underscore matches any one character, here the Q of JOAQUIM. JOAQUIM minus its first
        // five characters is "IM", so the box shows "JOA_U" + "IM".
        QTest::newRow("underscore is a wildcard") << "JOA_U" << "JOA_UIM";
        // What was typed stays; the name's characters after as many as were typed follow.
        QTest::newRow("percent is a wildcard") << "M%A" << "M%AIA";
        // No client matches, so the text stays as typed and nothing is selected: "ZZ".mid(2) is
        // empty.
        QTest::newRow("no match") << "ZZ" << "ZZ";
    }

    void completionOnceTheReceiptIsSaved() {
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        testenv::ErrorBoxCatcher errors;
        mostrar();
        // Completion needs a saved receipt. This relies on receipt 1 from aReceiptsRoad.
        QVERIFY(!FRrecibo->DBEdit1->text().isEmpty());
        clicar(FRrecibo->BTalterar);
        FRrecibo->DBemitente->setFocus();
        FRrecibo->DBemitente->selectAll();
        pressKey(Qt::Key_Delete);
        typeText(typed);
        QCOMPARE(FRrecibo->DBemitente->text(), completed);
        // Only the completed tail is selected, so the next key typed replaces it.
        QCOMPARE(FRrecibo->DBemitente->selectedText(), completed.mid(typed.size()));
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
        clicar(FRrecibo->BTcancelar);
    }

    // Shortening a completed name leaves what the user made: "JOAO" is a
    // name of its own although "JOAO DA SILVA" begins with it.
    void deletingDoesNotComplete() {
        testenv::ErrorBoxCatcher errors;
        mostrar();
        clicar(FRrecibo->BTalterar);
        widgets::DBEdit* nome = FRrecibo->DBemitente;
        nome->setFocus();
        // Ctrl+A selects the whole name, so the typing below replaces it.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(nome->selectedText(), nome->text());  // the whole text stays chosen

        // Typing completes to JOAO DA SILVA with " DA SILVA" selected. Delete removes just that
        // selection, leaving what was typed.
        typeText(QStringLiteral("JOAO"));
        QCOMPARE(nome->text(), QStringLiteral("JOAO DA SILVA"));
        pressKey(Qt::Key_Delete);
        QCOMPARE(nome->text(), QStringLiteral("JOAO"));
        pressKey(Qt::Key_Backspace);
        QCOMPARE(nome->text(), QStringLiteral("JOA"));
        // One typed letter completes again, because "JOAO" is a prefix of JOAO DA SILVA once more.
        typeText(QStringLiteral("O"));  // typing forward completes again
        QCOMPARE(nome->text(), QStringLiteral("JOAO DA SILVA"));
        // Backspace here removes only the selected tail, not the O.
        pressKey(Qt::Key_Backspace);
        QCOMPARE(nome->text(), QStringLiteral("JOAO"));

        // A cut, and a selection made with the keys, are no typing either.
        nome->setCursorPosition(2);
        pressKey(Qt::Key_End, Qt::ShiftModifier);
        pressKey(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(nome->text(), QStringLiteral("JO"));
        typeText(QStringLiteral("AO"));
        pressKey(Qt::Key_Backspace);
        QCOMPARE(nome->text(), QStringLiteral("JOAO"));

        // Moves the focus out of the name box before saving.
        FRrecibo->DBvalor->setFocus();
        testenv::ModalScript script(responder);
        clicar(FRrecibo->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem12"});
        // The stored name is the shortened "JOAO", not the completed name.
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = %1").arg(campo("ID_RECIBO"))),
                 QStringLiteral("JOAO"));
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // Saving without an issuer asks first, "Não" the default: Enter keeps
    // the receipt in the editor, "Sim" saves it as it is.
    void aReceiptWithoutIssuerAsksFirst() {
        mostrar();
        clicar(FRrecibo->BTnovo);
        FRrecibo->DBemitente->setFocus();
        typeText(QStringLiteral("SEM EMITENTE"));
        FRrecibo->DBvalor->setFocus();
        typeText(QStringLiteral("15"));
        // Tab leaves the amount box without entering DBcliente, so no issuer is put in the
        // receipt.
        pressKey(Qt::Key_Tab);
        QCOMPARE(campo("CLIENTE"), QString());
        // The count before any save, to show that the refused save stores nothing.
        const QString antes = testenv::queryValue(db(), "SELECT COUNT(*) FROM RECIBOS");

        QStringList perguntas;
        bool aceitar = false;
        testenv::ModalScript script([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // The question is told apart from the notices by its object name. The notices go to
            // responder.
            if (box && box->objectName() == QLatin1String("questionBox")) {
                perguntas << box->text();
                if (aceitar) {
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == QLatin1String("Sim")) QTest::mouseClick(b, Qt::LeftButton);
                } else {
                    QTest::keyClick(box, Qt::Key_Return);  // the default answer
                }
                // Returns so that the question is never passed to responder as well.
                return;
            }
            responder(modal);
        });
        clicar(FRrecibo->BTsalvar);
        QTRY_COMPARE(perguntas, QStringList{"O recibo está sem emitente. Gravar assim mesmo?"});
        // Declining keeps the receipt open in edit mode.
        QVERIFY(FRrecibo->BTsalvar->isVisible() && recibos()->isEditing());
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM RECIBOS"), antes);

        // The same script answers the second round, now with "Sim".
        aceitar = true;
        clicar(FRrecibo->BTsalvar);
        // seen() counts across both saves: the declined question, the accepted question and the
        // save notice.
        QTRY_COMPARE(script.seen().size(), 3);
        QCOMPARE(script.seen().last(), QStringLiteral("FRmensagem12"));
        // COALESCE/NULLIF turn an empty or null CLIENTE into <vazio>, so the check passes either
        // way.
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT EMITENTE || '|' || COALESCE(NULLIF(CLIENTE, ''), '<vazio>') FROM RECIBOS "
                                                          "WHERE ID_RECIBO = %1").arg(campo("ID_RECIBO"))),
                 QStringLiteral("SEM EMITENTE|<vazio>"));
    }

    void cancelShowsTheOldestAndShowingTheNewest() {
        emitir(QStringLiteral("SEGUNDO"), QStringLiteral("20"));
        emitir(QStringLiteral("TERCEIRO"), QStringLiteral("30"));
        mostrar();
        // After the fresh showing, the current receipt is the newest one saved.
        QCOMPARE(campo("EMITENTE"), QStringLiteral("TERCEIRO"));
        clicar(FRrecibo->BTalterar);
        FRrecibo->DBemitente->setFocus();
        typeText(QStringLiteral(" MUDADO"));
        clicar(FRrecibo->BTcancelar);
        // Cancel moves to the oldest receipt, id 1, not back to the receipt being edited.
        QCOMPARE(campo("ID_RECIBO"), QStringLiteral("1"));
        QVERIFY(FRrecibo->BTnovo->isVisible());
        // The typed " MUDADO" reached no stored row.
        QCOMPARE(testenv::queryValue(db(), "select count(*) from recibos where emitente like '%MUDADO'"), QStringLiteral("0"));
    }

    void deleteAsksThenDeletesAndCommits() {
        mostrar();
        // After mostrar this is the newest receipt.
        const QString id = campo("ID_RECIBO");
        testenv::ModalScript script(responder);
        clicar(FRrecibo->BTexcluir);
        // FRmensagem10 is the delete question and FRmensagem8 the notice after it. responder
        // clicks FlatButton1, which answers "Sim".
        QCOMPARE(script.seen(), (QStringList{"FRmensagem10", "FRmensagem8"}));
        QCOMPARE(testenv::queryValue(db(), "select count(*) from recibos where id_recibo = " + id), QStringLiteral("0"));
        QVERIFY(!FRmensagem10->isVisible());
        QVERIFY(FRrecibo->BTnovo->isVisible());
    }

    void incluirNoCadastro() {
        mostrar();
        clicar(FRrecibo->BTnovo);
        FRrecibo->DBemitente->setFocus();
        typeText(QStringLiteral("EMPRESA NOVA LTDA"));
        pressKey(Qt::Key_Return);
        // The CNPJ typed here is stored laid out, as the check at the end of this slot shows.
        typeText(QStringLiteral("12345678000195"));
        pressKey(Qt::Key_Return);
        // The issuer box is still empty: nothing happens.
        QVERIFY(FRrecibo->DBcliente->text().isEmpty());
        {
            testenv::ModalScript script(responder);
            // Panel4 does nothing while DBcliente is empty: no modal shows within 50 ms.
            clicar(FRrecibo->Panel4);
            QTest::qWait(50);
            QVERIFY(script.seen().isEmpty());
        }
        FRrecibo->DBcliente->setFocus();
        // Return in DBcliente enters the issuer, as in aReceiptsRoad.
        pressKey(Qt::Key_Return);
        QStringList texts;
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->text();
            responder(modal);
        });
        clicar(FRrecibo->Panel4);
        // The second click finds the client the first click stored and is refused with a different
        // message.
        clicar(FRrecibo->Panel4);
        QTRY_COMPARE(texts, (QStringList{"Cadastro Efetuado com Sucesso", "Este Cliente/Fornecedor já está cadastrado"}));
        // The new register row takes the receipt's issuer name and its laid-out number as CPF,
        // with FÍSICA and N.
        QCOMPARE(testenv::queryValue(db(), "select cpf || '|' || classificacao || '|' || padrao from clientes where cliente = 'EMPRESA NOVA LTDA'"),
                 QStringLiteral("12.345.678/0001-95|FÍSICA|N"));
        // Cancelling drops the receipt. The register row was already committed and stays.
        clicar(FRrecibo->BTcancelar);
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestRecibo)
#include "tst_recibo.moc"
