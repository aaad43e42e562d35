// The issuer register and its logo window driven as a user drives them, on a
// real database; the logo chosen then prints on a receipt.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "receipts/recibo.h"
#include "registers/cademitente.h"
#include "registers/consultaemitente.h"
#include "registers/imagem.h"
#include "reporting/exports.h"
#include "reporting/report.h"
#include "widgets/buttons.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbimage.h"
#include "widgets/headerbar.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QLabel>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using testenv::clickShown;
using testenv::pressKey;
using testenv::typeText;

namespace {

// Writes the bytes to the path and returns that path, or an empty string when the file cannot be
// opened or fewer bytes were written than given. Callers check isEmpty() before using the result.
// QFile opened WriteOnly truncates, so reusing a name such as "logo.png" in a later test replaces
// the older file.
QString escrever(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

}  // namespace

// Every test gets a fresh database and program: init creates both, and cleanup hides the windows,
// resets the program and drops the database. The sandbox and the temporary folder live for the
// whole run. The helpers drive the program's global windows (FRcademitente, FRimagem, FRrecibo,
// FRconsultaemitente) through ModalScript, which answers each modal window opened during a click.
class TestCademitente : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Created in init only after createDatabase, and reset in cleanup before dropDatabase, so the
    // program never runs without its database.
    std::unique_ptr<testenv::Program> program;
    // Holds the logo files and the exported PDF for the whole run. It is checked valid once in
    // initTestCase.
    QTemporaryDir arquivos;

    // The database path the sandbox reports, used by execute, queryValue and the second connection
    // in logoGuardado.
    QString db() const { return sandbox->databasePath(); }
    // The data module's issuer query behind the register; tests read isEmpty() and isEditing()
    // from it to see the dataset's state.
    static db::Query* emitente() { return Datamodule1->Emitente; }

    // Hides the window first when it is shown, so showActive always makes a fresh show. A QVERIFY
    // failure here returns only from this helper; the test is still marked failed.
    void mostrar() {
        if (FRcademitente->isVisible()) FRcademitente->hide();
        QVERIFY(testenv::showActive(FRcademitente));
    }



    // Collects the visible buttons in the fixed order of this list, so comparisons against it
    // depend on that order as well as on the set.
    static QStringList botoesVisiveis() {
        QStringList shown;
        for (widgets::PictureButton* b : {FRcademitente->BTnovo, FRcademitente->BTalterar, FRcademitente->BTexcluir,
                                          FRcademitente->BTconsultar, FRcademitente->BTsalvar, FRcademitente->BTcancelar})
            if (b->isVisible()) shown << b->objectName();
        return shown;
    }

    // Browse mode: New, Alter, Delete and Lookup are shown and Save and Cancel are hidden. Delete
    // is present but disabled, the three edit boxes and the logo frame are disabled, and the
    // dataset is not editing. Tests call it after a save, a cancel or a close to prove the
    // register went back.
    void emModoConsulta() {
        QCOMPARE(botoesVisiveis(), QStringList({"BTnovo", "BTalterar", "BTexcluir", "BTconsultar"}));
        QVERIFY(!FRcademitente->BTexcluir->isEnabled());
        for (QWidget* w : {static_cast<QWidget*>(FRcademitente->DBEdit2), static_cast<QWidget*>(FRcademitente->DBEdit3),
                           static_cast<QWidget*>(FRcademitente->DBEdit4), static_cast<QWidget*>(FRcademitente->DBImage1)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!emitente()->isEditing());
    }

    // Opens the logo window from the register and runs step there; the file
    // dialog, when it opens, is answered with the path.
    QStringList naJanelaDoLogo(const QString& path, const std::function<void()>& step) {
        // Collects the names of the modal windows that opened, in order, as reported by the
        // script.
        QStringList seen;
        // The logo window gets the step followed by a click on its header close button. Any other
        // modal, here the file dialog opened from the logo window, is answered with the path.
        // aLogoComesAndGoes passes an empty path and expects the stored logo to stay as it was.
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRimagem) {
                step();
                // Closing through the header bar, as a user does, ends the logo window's modal run
                // so the click on FlatSpeedButton1 can return.
                QTest::mouseClick(FRimagem->findChild<widgets::HeaderBar*>()->closeButton(), Qt::LeftButton);
            } else {
                testenv::chooseFile(modal, path);
            }
        });
        // "Alterar LOGOMARCA" opens the logo window. The result is, for example,
        // {"FRimagem","opdImagem"} when a file dialog opened, or just {"FRimagem"} when only
        // "Excluir Logomarca" was clicked.
        QTest::mouseClick(FRcademitente->FlatSpeedButton1, Qt::LeftButton);
        return script.seen();
    }

    // Answers the logo window with a click on its "localize" panel and closes
    // it; the file dialog that opens meanwhile is answered by `escolher`.
    static testenv::ModalScript::Answer escolhendoOLogo(std::function<void(QWidget*)> escolher) {
        // Unlike naJanelaDoLogo, this only builds the answer, so the caller chooses how the logo
        // window is opened (a double click on the frame, or the button). Modals other than
        // FRimagem go to escolher; the Panel1 click is what opens that file dialog.
        return [escolher = std::move(escolher)](QWidget* modal) {
            if (modal != FRimagem) return escolher(modal);
            QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton);
            QTest::mouseClick(FRimagem->findChild<widgets::HeaderBar*>()->closeButton(), Qt::LeftButton);
        };
    }

    // Reads the first issuer's FOTO_MARC through its own connection and transaction, so the result
    // reflects what reached the database rather than what the program's dataset holds. It gives an
    // empty QByteArray when the table has no row. The transaction is committed and the connection
    // closed before returning.
    QByteArray logoGuardado() const {
        testenv::SecondConnection other(db());
        db::Query q;
        q.setDatabase(&other.connection);
        q.setTransaction(&other.transaction);
        q.setSql({QStringLiteral("SELECT FOTO_MARC FROM EMITENTE ORDER BY ID_EMITENTE")});
        q.open();
        const QByteArray bytes = q.isEmpty() ? QByteArray() : q.fieldByName(QStringLiteral("FOTO_MARC")).asBytes();
        q.close();
        other.transaction.commit();
        other.connection.close();
        return bytes;
    }

private slots:
    // The sandbox and the temporary folder are made once for all tests; a failed folder aborts the
    // run here.
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        QVERIFY(arquivos.isValid());
    }

    // A new database per test, so rows inserted by one test, such as 'ALFA', never reach the next.
    void init() {
        sandbox->createDatabase();
        program = std::make_unique<testenv::Program>();
    }

    // FRrecibo is hidden too, because anIssuersRoadToPaper leaves it shown. Windows are hidden
    // before the program is reset, and the program is reset before its database is dropped.
    void cleanup() {
        for (QWidget* w : {static_cast<QWidget*>(FRrecibo), static_cast<QWidget*>(FRcademitente)}) w->hide();
        program.reset();
        sandbox->dropDatabase();
    }

    void aparencia() {
        mostrar();
        // The window's position and size are fixed values the register must keep.
        QCOMPARE(FRcademitente->geometry(), QRect(153, 55, 790, 546));
        QCOMPARE(FRcademitente->findChild<widgets::HeaderBar*>()->caption()->text(),
                 QStringLiteral("CADASTRO DO EMITENTE DO RECIBO - EMPRESA OU PROFISSIONAL"));
        QCOMPARE(FRcademitente->DBImage1->size(), QSize(292, 197));
        QCOMPARE(FRcademitente->FlatSpeedButton1->size(), QSize(292, 25));
        QCOMPARE(FRcademitente->FlatSpeedButton1->caption(), QStringLiteral("Alterar LOGOMARCA"));
        QStringList rotulos;
        // Only labels placed directly on the window are gathered, so the label texts inside child
        // panels are not counted.
        for (QLabel* l : FRcademitente->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) rotulos << l->text();
        for (const char* r : {"Nome ou Razão Social", "CPF/CNPJ (Digite sem pontos e traços)",
                              "Cidade (Impresso no Recibo junto com a data)", "Logomarca do Recibo (Opcional)",
                              "Clique no botão ALTERAR - duplo clique", "no quadro acima para alterar a logomarca"})
            QVERIFY2(rotulos.contains(QString::fromUtf8(r)), r);
        // A fresh, empty database opens the register in browse mode.
        emModoConsulta();
        // Each hint names the button's key.
        for (const auto& [botao, dica] : {std::pair{FRcademitente->BTnovo, "Novo Cadastro (Insert)"},
                                          {FRcademitente->BTalterar, "Editar Cadastro (F2)"},
                                          {FRcademitente->BTconsultar, "Localizar Cadastro (F3)"},
                                          {FRcademitente->BTsalvar, "Salvar Cadastro (Ctrl+S)"},
                                          {FRcademitente->BTcancelar, "Cancelar Cadastro (Esc)"}})
            QCOMPARE(botao->toolTip(), QString::fromUtf8(dica));

        // This script closes any modal other than the logo window without looking at it, and
        // inspects the logo window's layout before closing it by hand.
        testenv::ModalScript script([](QWidget* modal) {
            if (modal != FRimagem) {
                modal->close();
                return;
            }
            QCOMPARE(FRimagem->geometry(), QRect(227, 116, 640, 408));
            QStringList textos;
            for (QLabel* l : FRimagem->findChildren<QLabel*>()) textos << l->text();
            for (const char* t : {"DICAS:", "Sua logomarca não deve ultrapassar 220 x 100 pixels", "para não distorcer a imagem ! ",
                                  "Formatos aceitos: BMP, PNG e JPEG, de até 2 MB.",
                                  "Caso tenha uma imagem em outro formato pode entrar",
                                  "em vários sites que convertem sua imagem sem custo.", "ESCOLHER IMAGEM DA LOGOMARCA"})
                QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
            // The former BMP-only tip must no longer appear among the labels.
            QVERIFY(!textos.contains(QStringLiteral("O formato deve ser BMP, mais conhecido como BITMAP.")));
            QCOMPARE(FRimagem->Panel1->caption(), QStringLiteral("Clique aqui e localize a LOGOMARCA"));
            QCOMPARE(FRimagem->Panel2->caption(), QStringLiteral("Excluir Logomarca"));
            QCOMPARE(FRimagem->DBImage1->size(), QSize(216, 205));
            QVERIFY(!FRimagem->DBImage1->isEnabled());
            // Both filters, in this order: the first accepts BMP only, the second all four
            // extensions.
            QCOMPARE(FRimagem->opdImagem->nameFilters(),
                     QStringList({"Bitmaps (*.bmp)", "Imagens (*.bmp *.png *.jpg *.jpeg)"}));
            FRimagem->close();
        });
        // Nothing clicks Panel1, so only the logo window itself should have opened.
        QTest::mouseClick(FRcademitente->FlatSpeedButton1, Qt::LeftButton);
        QCOMPARE(script.seen(), QStringList{"FRimagem"});
    }

    // A new issuer with a PNG logo, saved, and the next receipt printed with
    // its name, city and logo.
    void anIssuersRoadToPaper() {
        testenv::ErrorBoxCatcher errors;
        mostrar();
        // The fresh database starts with no issuer row.
        QVERIFY(emitente()->isEmpty());
        clickShown(FRcademitente->BTnovo);
        // "Novo" puts the focus straight into the name box.
        QCOMPARE(QApplication::focusWidget(), FRcademitente->DBEdit2);
        typeText(QStringLiteral("padaria pão quente"));
        // The name box upper-cases while typing, including accented letters ("pão" becomes "PÃO").
        QCOMPARE(FRcademitente->DBEdit2->text(), QStringLiteral("PADARIA PÃO QUENTE"));
        pressKey(Qt::Key_Return);
        // Return moves the focus on to the next box, as Tab would.
        QCOMPARE(QApplication::focusWidget(), FRcademitente->DBEdit3);
        typeText(QStringLiteral("12345678000195"));
        pressKey(Qt::Key_Return);  // leaving the box lays the number out
        // Fourteen digits are laid out as a CNPJ: 12345678000195 becomes 12.345.678/0001-95.
        QCOMPARE(FRcademitente->DBEdit3->text(), QStringLiteral("12.345.678/0001-95"));
        QCOMPARE(QApplication::focusWidget(), FRcademitente->DBEdit4);
        typeText(QStringLiteral("Ribeirão Preto"));
        pressKey(Qt::Key_Return);
        // Return in the last box, the city, wraps the focus back to the name box.
        QCOMPARE(QApplication::focusWidget(), FRcademitente->DBEdit2);

        // A 220 x 100 picture, the largest size the logo window's tip recommends.
        const QByteArray png = testenv::pngBytes(QSize(220, 100), QColor(200, 30, 30));
        const QString arquivo = escrever(arquivos.filePath("logo.png"), png);
        QVERIFY(!arquivo.isEmpty());
        // The logo window opens first, then the file dialog its Panel1 opens.
        QCOMPARE(naJanelaDoLogo(arquivo, [] { QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton); }),
                 QStringList({"FRimagem", "opdImagem"}));
        // The register's frame shows the chosen logo while the register is still in edit mode.
        QVERIFY(!FRcademitente->DBImage1->picture().isNull());
        QVERIFY(FRcademitente->BTsalvar->isVisible());  // the register stays in edit mode

        {
            // The scope ends this script before the receipt's preview opens, so the preview is not
            // answered with "yes".
            testenv::ModalScript script(testenv::answerYes);
            clickShown(FRcademitente->BTsalvar);
            // The save asks a single confirmation, answered "yes"; no other modal opens.
            QCOMPARE(script.seen(), QStringList{"FRmensagem9"});
        }
        emModoConsulta();
        // The name is stored upper-cased and the CNPJ formatted, while the city keeps the case it
        // was typed in.
        QCOMPARE(testenv::queryValue(db(), "SELECT EMITENTE || '|' || CPFCNPJ || '|' || CIDADE FROM EMITENTE"),
                 QStringLiteral("PADARIA PÃO QUENTE|12.345.678/0001-95|Ribeirão Preto"));
        QCOMPARE(logoGuardado(), png);  // byte for byte as on disk

        // The receipt printed next carries the new issuer; its PDF holds the picture.
        testenv::execute(db(), QStringLiteral(
            "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, VALOREXTENSO, DATARECIBO, DATA, CLIENTE) VALUES "
            "(GEN_ID(GEN_RECIBOS_ID, 1), 'RECEBIMENTO', 'JOÃO', 10, 'Dez Reais.', '05 de março de 2026', '2026-03-05', "
            "'PADARIA PÃO QUENTE')"));
        // The register is hidden before the receipt window is shown and made active.
        FRcademitente->hide();
        QVERIFY(testenv::showActive(FRrecibo));
        {
            // The preview window is closed unread; exactly one modal, the preview, must open.
            testenv::ModalScript preview([](QWidget* modal) { modal->close(); });
            QTest::mouseClick(FRrecibo->Image2, Qt::LeftButton);
            QCOMPARE(preview.seen().size(), 1);
        }
        // The report's prepared pages stay available after the preview closes, so they can be
        // exported without running the report again.
        const reporting::PreparedReport& paginas = FRrecibo->rptReport->prepared();
        const QString pdf = arquivos.filePath("recibo.pdf");
        QString erro;
        // All pages go to a PDF file. On failure erro holds the reason, which becomes the failure
        // message.
        QVERIFY2(reporting::exportPdf(paginas, reporting::allPages(paginas), pdf, reporting::PdfExportFilter(), &erro), qPrintable(erro));
        QProcess texto;
        // pdftotext with "-" as its output writes the extracted text to standard output; the wait
        // allows up to 30 seconds.
        texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(texto.waitForFinished(30000));
        const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
        QVERIFY2(lido.contains(QStringLiteral("PADARIA PÃO QUENTE")) && lido.contains(QStringLiteral("Ribeirão Preto")) &&
                     lido.contains(QStringLiteral("12.345.678/0001-95")),
                 qPrintable(lido));
        QProcess imagens;
        // pdfimages -list prints a table listing the PDF's pictures.
        imagens.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(imagens.waitForFinished(30000));
        const QStringList linhas = QString::fromUtf8(imagens.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Checking the count first keeps at(2) on the next line in range.
        QVERIFY2(linhas.size() >= 3, qPrintable(linhas.join('\n')));  // two title lines, then one line per picture
        QVERIFY2(linhas.at(2).contains(QStringLiteral(" image ")), qPrintable(linhas.join('\n')));
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // Eleven digits are laid out as a CPF. A CNPJ typed with partial punctuation is laid out in
    // full. Any other digit count is only stripped of non-digits: "123-45" becomes "12345".
    void theTaxNumberIsLaidOutOnLeaving_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CPF") << "12345678909" << "123.456.789-09";
        QTest::newRow("CNPJ with punctuation") << "12.345678/0001-95" << "12.345.678/0001-95";
        QTest::newRow("other lengths stripped") << "123-45" << "12345";
    }

    // The focus is put on the CPF/CNPJ box directly. Tab leaves it, which triggers the layout.
    // Cancel then returns to browse mode without storing anything.
    void theTaxNumberIsLaidOutOnLeaving() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        mostrar();
        clickShown(FRcademitente->BTnovo);
        FRcademitente->DBEdit3->setFocus();
        typeText(typed);
        pressKey(Qt::Key_Tab);
        QCOMPARE(FRcademitente->DBEdit3->text(), shown);
        clickShown(FRcademitente->BTcancelar);
        emModoConsulta();
    }

    // The toolbar takes no focus: saving from the CPF/CNPJ box stores it as typed.
    void savingFromTheTaxBoxKeepsItAsTyped() {
        // After "Novo" the focus is in the name box, so the first text typed becomes the name.
        mostrar();
        clickShown(FRcademitente->BTnovo);
        typeText(QStringLiteral("sem nome fiscal"));
        FRcademitente->DBEdit3->setFocus();
        typeText(QStringLiteral("12345678909"));
        testenv::ModalScript script(testenv::answerYes);
        // The save button takes no focus, so the tax box is never left and its layout never runs;
        // "12345678909" is stored as typed.
        clickShown(FRcademitente->BTsalvar);
        QCOMPARE(script.seen(), QStringList{"FRmensagem9"});
        QCOMPARE(testenv::queryValue(db(), "SELECT CPFCNPJ FROM EMITENTE"), QStringLiteral("12345678909"));
    }

    // Wrong check digits: a warning on leaving the box and the focus back
    // there; leaving again with the same number goes on, and it is saved.
    void aWrongCheckDigitWarnsOnce() {
        // The fourteen digits typed here fail the check digit test, as the test's heading says.
        mostrar();
        clickShown(FRcademitente->BTnovo);
        FRcademitente->DBEdit3->setFocus();
        typeText(QStringLiteral("11222333000180"));
        QStringList textos;
        // Message boxes are answered with OK and their text recorded. Any other modal, here the
        // save confirmation, is recorded by object name and answered "yes". This keeps both kinds
        // in one list, in the order they appeared.
        testenv::ModalScript script([&](QWidget* modal) {
            if (qobject_cast<QMessageBox*>(modal)) {
                textos << testenv::clickMessageButton(modal, "OK");
            } else {
                textos << modal->objectName();
                testenv::answerYes(modal);
            }
        });
        // Leaving the box lays out the number and warns. QTRY waits because the box may appear
        // after the key press returns.
        pressKey(Qt::Key_Tab);
        QTRY_COMPARE(textos, QStringList{"CNPJ 11.222.333/0001-80 inválido: confira os dígitos."});
        // The message box took the activation; the window is activated again before the focus is
        // checked.
        FRcademitente->activateWindow();  // back from the message box
        QVERIFY(QTest::qWaitForWindowActive(FRcademitente));
        QTRY_COMPARE(QApplication::focusWidget(), FRcademitente->DBEdit3);
        // Leaving a second time with the same number must not warn again. The short wait gives a
        // late box the chance to appear before the count is checked.
        pressKey(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != FRcademitente->DBEdit3);
        QTest::qWait(50);
        QCOMPARE(textos.size(), 1);
        // The save shows only its confirmation, which makes it the second entry.
        clickShown(FRcademitente->BTsalvar);
        QTRY_COMPARE(textos.size(), 2);
        QCOMPARE(textos[1], QStringLiteral("FRmensagem9"));
        // The number is stored laid out even though its check digits fail.
        QCOMPARE(testenv::queryValue(db(), "SELECT CPFCNPJ FROM EMITENTE"), QStringLiteral("11.222.333/0001-80"));
    }

    // No column is required: an issuer without a name is saved too; cancel drops a change.
    void saveAndCancel() {
        // An issuer saved with every box empty proves no column is required.
        mostrar();
        clickShown(FRcademitente->BTnovo);
        {
            testenv::ModalScript script(testenv::answerYes);
            clickShown(FRcademitente->BTsalvar);
            QCOMPARE(script.seen(), QStringList{"FRmensagem9"});
        }
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM EMITENTE"), QStringLiteral("1"));
        // The confirmation left another window active, so the register is shown and activated
        // again before the next click.
        QVERIFY(testenv::showActive(FRcademitente));  // active again after the notice
        clickShown(FRcademitente->BTalterar);
        // The text goes to the name box, which has the focus after "Alterar".
        typeText(QStringLiteral("descartado"));
        clickShown(FRcademitente->BTcancelar);
        emModoConsulta();
        // Cancel restores the stored, empty name.
        QCOMPARE(FRcademitente->DBEdit2->text(), QString());
        // "Excluir Cadastro" deletes nothing: receipts keep their issuer's data.
        QTest::mouseClick(FRcademitente->BTexcluir, Qt::LeftButton);
        // Clicking "Excluir Cadastro" leaves the row count at one.
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM EMITENTE"), QStringLiteral("1"));
        emModoConsulta();
    }

    void closingDropsThePendingChange() {
        // A stored issuer gives the register a row to alter.
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ANTIGO')");
        mostrar();
        clickShown(FRcademitente->BTalterar);
        typeText(QStringLiteral("novo"));
        // The header's close button is clicked while the dataset is still editing.
        QTest::mouseClick(FRcademitente->findChild<widgets::HeaderBar*>()->closeButton(), Qt::LeftButton);
        // Closing the window ends the edit without saving, so showing it again must show 'ANTIGO'.
        QVERIFY(!emitente()->isEditing());
        mostrar();
        emModoConsulta();
        QCOMPARE(FRcademitente->DBEdit2->text(), QStringLiteral("ANTIGO"));
    }

    // "Excluir Cadastro" cannot be used: it looks disabled, does nothing, and
    // its hint, shown on the disabled button too, says why.
    void excluirDesabilitadoDizPorque() {
        // With one issuer row, the delete button's state is tested on real data, not on an empty
        // table.
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ALFA')");
        mostrar();
        widgets::PictureButton* excluir = FRcademitente->BTexcluir;
        QVERIFY(excluir->isVisible());
        QVERIFY(!excluir->isEnabled());
        const QString dica = excluir->toolTip();
        QVERIFY2(dica.startsWith(QStringLiteral("Excluir Cadastro")) && dica.contains(QStringLiteral("não pode ser excluído")) &&
                     dica.contains(QStringLiteral("recibos")),
                 qPrintable(dica));
        // Sends the tooltip request straight to the button, at its centre in both local and global
        // coordinates, instead of moving the mouse over it.
        QHelpEvent pedido(QEvent::ToolTip, excluir->rect().center(), excluir->mapToGlobal(excluir->rect().center()));
        QApplication::sendEvent(excluir, &pedido);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), dica);
        // The tooltip is hidden so it does not cover the window for the grabs and clicks that
        // follow.
        QToolTip::hideText();

        // Drawn unlike the same button enabled.
        const QImage desabilitado = excluir->grab().toImage();
        // The button is enabled only for the grab and disabled again at once, so the clicks below
        // reach a disabled button.
        excluir->setEnabled(true);
        const QImage habilitado = excluir->grab().toImage();
        excluir->setEnabled(false);
        QVERIFY(desabilitado != habilitado);

        // Any modal would be closed and recorded; an empty list proves the clicks opened nothing.
        testenv::ModalScript script([](QWidget* modal) { modal->close(); });
        QTest::mouseClick(excluir, Qt::LeftButton);
        QTest::mouseDClick(excluir, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(script.seen(), QStringList());
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM EMITENTE"), QStringLiteral("1"));
        emModoConsulta();
        // Still disabled after a round through edit mode.
        clickShown(FRcademitente->BTalterar);
        clickShown(FRcademitente->BTcancelar);
        emModoConsulta();
    }

    // The same double click is checked in browse mode and in edit mode.
    void duploCliqueNoQuadroAbreALogomarca_data() {
        QTest::addColumn<bool>("editando");
        QTest::newRow("consultando") << false;
        QTest::newRow("editando") << true;
    }

    // A double click in the logo frame opens the logo window as "Alterar
    // LOGOMARCA" does, in either mode; a logo chosen there is stored and
    // shown, and the register keeps its mode.
    void duploCliqueNoQuadroAbreALogomarca() {
        QFETCH(bool, editando);
        // An existing issuer gives the logo a row to be stored in.
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ALFA')");
        mostrar();
        if (editando) clickShown(FRcademitente->BTalterar);
        const QByteArray png = testenv::pngBytes(QSize(50, 20), Qt::magenta);
        const QString arquivo = escrever(arquivos.filePath("quadro.png"), png);
        QStringList vistas;
        {
            testenv::ModalScript script(escolhendoOLogo([&](QWidget* modal) { testenv::chooseFile(modal, arquivo); }));
            // A single click in the frame must open nothing, even after waiting.
            QTest::mouseClick(FRcademitente->DBImage1, Qt::LeftButton);
            QTest::qWait(100);
            QCOMPARE(script.seen(), QStringList());  // a single click does nothing
            // The frame's centre, converted to the window's coordinates.
            const QPoint noQuadro = FRcademitente->DBImage1->mapTo(FRcademitente, FRcademitente->DBImage1->rect().center());
            // The double click is sent to the window at that point rather than to the frame
            // widget, so it reaches the frame through normal event delivery, as a real click does.
            QTest::mouseDClick(FRcademitente->windowHandle(), Qt::LeftButton, {}, noQuadro);
            vistas = script.seen();
        }
        // The double click opened the logo window, and its Panel1 opened the file dialog.
        QCOMPARE(vistas, QStringList({"FRimagem", "opdImagem"}));
        // The logo is stored from either mode; in edit mode the register stays editing and Cancel
        // returns it to browse mode.
        QCOMPARE(logoGuardado(), png);
        QVERIFY(!FRcademitente->DBImage1->picture().isNull());
        if (editando) {
            QVERIFY(FRcademitente->BTsalvar->isVisible());
            QVERIFY(FRcademitente->DBEdit2->isEnabled());
            clickShown(FRcademitente->BTcancelar);
        }
        emModoConsulta();
    }

    // The name gives the file extension and the word searched for in the tip; the format is handed
    // to pictureBytes to encode the picture.
    void osFormatosDaDicaSaoAceitos_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("formato");
        QTest::newRow("BMP") << "BMP" << QByteArray("BMP");
        QTest::newRow("PNG") << "PNG" << QByteArray("PNG");
        QTest::newRow("JPEG") << "JPEG" << QByteArray("JPEG");
    }

    // Each format the tip names is one the logo window stores and shows.
    void osFormatosDaDicaSaoAceitos() {
        QFETCH(QString, nome);
        QFETCH(QByteArray, formato);
        testenv::ErrorBoxCatcher errors;
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ALFA')");
        mostrar();
        const QByteArray bytes = testenv::pictureBytes(QSize(80, 40), Qt::darkCyan, formato.constData());
        QVERIFY(!bytes.isEmpty());
        // The extension is the lower-cased name, for example "logo.jpeg".
        const QString arquivo = escrever(arquivos.filePath(QStringLiteral("logo.") + nome.toLower()), bytes);
        QString dicas;
        naJanelaDoLogo(arquivo, [&] {
            // The texts are read while the logo window is open, before the step's click starts the
            // file dialog.
            for (QLabel* l : FRimagem->findChildren<QLabel*>()) dicas += l->text() + '\n';
            QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton);
        });
        // By default "." does not match a newline, so the name must sit on the same line as
        // "Formatos aceitos:". For example, "Formatos aceitos:.*\bJPEG\b" matches "Formatos
        // aceitos: BMP, PNG e JPEG, de até 2 MB.".
        QVERIFY2(dicas.contains(QRegularExpression(QStringLiteral("Formatos aceitos:.*\\b%1\\b").arg(nome))), qPrintable(dicas));
        QCOMPARE(logoGuardado(), bytes);
        QVERIFY(!FRcademitente->DBImage1->picture().isNull());
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // A name typed into the file dialog and confirmed with Enter before the
    // dialog has read its folder: the name box's completion list, which
    // opens by itself once the folder is read, does not open over the
    // window after the dialog is gone.
    void aListaDeNomesNaoSobraDepoisDoDialogo() {
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ALFA')");
        mostrar();
        // A folder the dialog has never read.
        const QString pasta = arquivos.filePath(QStringLiteral("digitada"));
        QVERIFY(QDir().mkpath(pasta));
        const QByteArray png = testenv::pngBytes(QSize(30, 30), Qt::yellow);
        const QString arquivo = escrever(pasta + QStringLiteral("/logo amarelo.png"), png);
        // A second file whose name also starts with "logo a", so more than one name shares the
        // typed prefix; its write result is not checked.
        escrever(pasta + QStringLiteral("/logo azul.png"), testenv::pngBytes(QSize(30, 30), Qt::blue));
        // The file dialog's own file system model; its directoryLoaded signal carries the path of
        // each folder it finishes reading.
        auto* modelo = FRimagem->opdImagem->findChild<QFileSystemModel*>();
        QVERIFY(modelo);
        QSignalSpy lidas(modelo, &QFileSystemModel::directoryLoaded);
        bool escolhido = false;
        QStringList vistas;
        {
            testenv::ModalScript script(escolhendoOLogo([&](QWidget* modal) { escolhido = testenv::typeFileName(modal, arquivo); }));
            QTest::mouseClick(FRcademitente->FlatSpeedButton1, Qt::LeftButton);
            vistas = script.seen();
        }
        QCOMPARE(vistas, QStringList({"FRimagem", "opdImagem"}));
        QVERIFY(escolhido);
        QCOMPARE(logoGuardado(), png);
        // The folder has been read by now or soon; nothing opens then.
        QTRY_VERIFY([&] {
            for (const QList<QVariant>& lida : lidas)
                if (lida.value(0).toString() == pasta) return true;
            return false;
        }());
        // Gives a late completion list time to open before checking that no popup and no completer
        // list is visible.
        QTest::qWait(200);
        QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(nullptr));
        for (QCompleter* c : FRimagem->opdImagem->findChildren<QCompleter*>()) QVERIFY(!c->popup()->isVisible());
    }

    // A single click on "Localizar Cadastro" does nothing; a double click opens
    // the issuer lookup, and the issuer chosen there is shown.
    void onlyADoubleClickLooksUp() {
        // Three issuers, so the lookup has rows to choose from.
        for (const char* nome : {"ALFA", "BETA", "GAMA"})
            testenv::execute(db(), QStringLiteral("INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), '%1')")
                                       .arg(QLatin1String(nome)));
        mostrar();
        testenv::ModalScript script([](QWidget* modal) {
            if (modal != FRconsultaemitente) {
                modal->close();
                return;
            }
            typeText(QStringLiteral("g"));
            QAbstractItemView* grid = FRconsultaemitente->DBGrid1;
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        });
        // A single click must open nothing, even after a short wait.
        QTest::mouseClick(FRcademitente->BTconsultar, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(script.seen(), QStringList());
        // Only the double click opens the lookup, and choosing there loads that issuer into the
        // register.
        QTest::mouseDClick(FRcademitente->BTconsultar, Qt::LeftButton);
        QCOMPARE(script.seen(), QStringList{"FRconsultaemitente"});
        QCOMPARE(FRcademitente->DBEdit2->text(), QStringLiteral("GAMA"));
    }

    // Loading a BMP stores its bytes and shows it in both windows; cancelling
    // the file dialog changes nothing; "Excluir Logomarca" clears it at once.
    void aLogoComesAndGoes() {
        testenv::ErrorBoxCatcher errors;
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ALFA')");
        mostrar();
        // A 60 x 30 BMP picture for the logo.
        const QByteArray bmp = testenv::pictureBytes(QSize(60, 30), Qt::blue, "BMP");
        const QString arquivo = escrever(arquivos.filePath("Logo Azul.bmp"), bmp);
        bool mostradaNaJanela = false;
        // Whether the logo window shows the picture is recorded inside the step, before the window
        // is closed.
        naJanelaDoLogo(arquivo, [&] {
            QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton);
            mostradaNaJanela = !FRimagem->DBImage1->picture().isNull();
        });
        QVERIFY(mostradaNaJanela);
        QVERIFY(!FRcademitente->DBImage1->picture().isNull());
        QCOMPARE(logoGuardado(), bmp);
        // The logo is written without putting the register into edit mode.
        emModoConsulta();  // stored without leaving browse mode

        // With an empty path the file dialog still opens, but nothing is chosen, so the stored
        // bytes stay the same.
        QCOMPARE(naJanelaDoLogo(QString(), [] { QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton); }),
                 QStringList({"FRimagem", "opdImagem"}));
        QCOMPARE(logoGuardado(), bmp);

        // "Excluir Logomarca" opens no file dialog, empties the frame and clears the stored logo
        // at once.
        QCOMPARE(naJanelaDoLogo(QString(), [] { QTest::mouseClick(FRimagem->Panel2, Qt::LeftButton); }), QStringList{"FRimagem"});
        QVERIFY(FRcademitente->DBImage1->picture().isNull());
        QCOMPARE(logoGuardado(), QByteArray());
        QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
    }

    // With no issuer at all, a logo makes the first issuer row, holding only the logo.
    void aLogoWithNoIssuerMakesOne() {
        // With no issuer row, the logo is the first thing stored.
        mostrar();
        const QByteArray png = testenv::pngBytes(QSize(40, 40), Qt::green);
        const QString arquivo = escrever(arquivos.filePath("verde.png"), png);
        naJanelaDoLogo(arquivo, [] { QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton); });
        // COALESCE turns the missing name into a marker; one row with no name gives "1|<nulo>".
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) || '|' || COALESCE(MAX(EMITENTE), '<nulo>') FROM EMITENTE"),
                 QStringLiteral("1|<nulo>"));
        QCOMPARE(logoGuardado(), png);
        // Removing a logo when there is no issuer adds none.
        testenv::execute(db(), "DELETE FROM EMITENTE");
        // The query is closed so that showing the register again reopens it on the now empty
        // table.
        emitente()->close();
        mostrar();
        // Removing the logo with no issuer must not create a row.
        naJanelaDoLogo(QString(), [] { QTest::mouseClick(FRimagem->Panel2, Qt::LeftButton); });
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM EMITENTE"), QStringLiteral("0"));
    }

    // A file that is no picture, or too large, is refused with the error
    // dialog naming it, and nothing is stored.
    void aFileThatIsNoPictureIsRefused_data() {
        // The reason column is a piece of the error text the test expects for each row.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("text named .bmp") << "nota.bmp" << QByteArray("isto não é uma imagem") << "não é uma imagem";
        // A valid 10 x 10 PNG followed by kMaiorLogo zero bytes, so the file exceeds the limit by
        // the PNG's own length, whatever the limit's value.
        QByteArray grande = testenv::pngBytes(QSize(10, 10), Qt::red);
        grande.append(QByteArray(int(TFRimagem::kMaiorLogo), '\0'));
        QTest::newRow("larger than 2 MB") << "enorme.png" << grande << "2 MB";
        // Only the first 40 bytes of a valid PNG, so the picture is cut off.
        QTest::newRow("truncated picture") << "cortada.png" << testenv::pngBytes(QSize(50, 50), Qt::red).left(40) << "não é uma imagem";
    }

    void aFileThatIsNoPictureIsRefused() {
        QFETCH(QString, nome);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, motivo);
        testenv::ErrorBoxCatcher errors;
        // An existing issuer, so a failed load could not be explained by a missing row.
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), 'ALFA')");
        mostrar();
        const QString arquivo = escrever(arquivos.filePath(nome), bytes);
        QVERIFY(!arquivo.isEmpty());
        naJanelaDoLogo(arquivo, [] { QTest::mouseClick(FRimagem->Panel1, Qt::LeftButton); });
        // Exactly one error box; QTRY waits for it to appear.
        QTRY_COMPARE(errors.texts().size(), 1);
        // Only ASCII letters a to z are upper-cased, and every other character is kept, so
        // ".../nota.bmp" becomes ".../NOTA.BMP".
        QString upper = arquivo;
        for (QChar& c : upper)
            if (c.unicode() >= 'a' && c.unicode() <= 'z') c = c.toUpper();
        const QString texto = errors.texts().constFirst();
        // The message starts with the upper-cased path in quotes, followed by " . ".
        QVERIFY2(texto.startsWith(QStringLiteral("Erro ao carregar a imagem \"%1\" . ").arg(upper)), qPrintable(texto));
        QVERIFY2(texto.contains(motivo), qPrintable(texto));
        // Nothing is stored, and the register is not left editing.
        QCOMPARE(logoGuardado(), QByteArray());
        QVERIFY(!emitente()->isEditing());
    }
};

// The program's GUI test entry point for this class; the moc include that follows provides the
// Q_OBJECT code.
PRAVOLIN_GUI_TEST_MAIN(TestCademitente)
#include "tst_cademitente.moc"
