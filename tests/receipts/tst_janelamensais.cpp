// The monthly receipts' windows driven as a user does: "REPETIR TODO MÊS" in
// the receipt editor, the list of RECIBOS MENSAIS with its changes, and the
// issue of a month with the check boxes, the total and the preview.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "receipts/janelamensais.h"
#include "receipts/mensais.h"
#include "receipts/recibo.h"
#include "receipts/repetir.h"
#include "widgets/dbedit.h"
#include "widgets/textbox.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using testenv::pressKey;
using testenv::typeText;

namespace {

// Clicks the button of a question or notice that has this caption.
void responder(QWidget* modal, const QString& botao) {
    // A failing check here returns only from this helper. The script still goes on to handle the
    // next modal.
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY2(box, qPrintable(modal->objectName() + QStringLiteral(" is no message box")));
    // The caption must match exactly, including case.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == botao) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    // When no button carries the caption, the box is closed with Ok, so the script never waits on
    // it forever.
    box->done(QMessageBox::Ok);
}

// Replaces what the focused box holds with the text, from the keyboard.
void digitar(const QString& texto) {
    // Ctrl+A selects everything in the focused box and Delete clears it, so the typed text
    // replaces the old content instead of being added to it.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Delete);
    typeText(texto);
}

QString messageText(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Any window that is not a message box, such as a preview, gives an empty text.
    return box ? box->text() : QString();
}

}  // namespace

// The cases share one database and one running program. Each case makes its own receipts, with new
// generator numbers and distinct names, so the rows left by earlier cases do not change what a
// later case checks.
class TestJanelaMensais : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;
    QString db() const { return sandbox->databasePath(); }
    // Answers the query's result as text, which is why counts and numbers are compared as strings.
    QString valor(const QString& sql) { return testenv::queryValue(db(), sql); }

    qint64 recibo(const QString& outro, const QDate& data, const QString& referente) {
        // The next generator value is taken before the insert, so the new receipt's number is
        // known and can be returned.
        const qint64 numero = valor("SELECT GEN_ID(GEN_RECIBOS_ID, 1) FROM RDB$DATABASE").toLongLong();
        // As in the receipts themselves, CLIENTE holds the issuer's name, matching issuer 1, and
        // EMITENTE holds the other party. The value 125000 cents prints as "1.250,00".
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", numero}, {"EMITENTE", outro}, {"CLIENTE", QStringLiteral("IMOBILIÁRIA CENTRAL")},
                            {"VALOR", QVariant::fromValue(db::Money::fromCents(125000))}, {"DATA", data},
                            {"TIPO", QStringLiteral("RECEBIMENTO")}, {"REFERENTE", referente}});
        return numero;
    }
    qint64 mensal(const QString& outro, const QDate& data) {
        // Makes the new receipt repeat on its own day of the month; QDate(2027, 1, 5) gives day 5.
        // The returned number is what the later queries use as ID_MENSAL.
        return mensais::repetir(Datamodule1->Base, recibo(outro, data, QStringLiteral("ALUGUEL")),
                                {data.day(), QStringLiteral("ALUGUEL DE {MÊS}/{ANO}"), {}});
    }
    int linhaDe(QTableWidget* tabela, const QString& texto, int coluna) {
        // A missing cell is skipped, and -1 is returned when no row has the text in that column.
        for (int i = 0; i < tabela->rowCount(); ++i)
            if (tabela->item(i, coluna) && tabela->item(i, coluna)->text() == texto) return i;
        return -1;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("IMOBILIÁRIA CENTRAL")}, {"CIDADE", QStringLiteral("SANTOS")}});
        // Maria is stored with a CPF and Pedro without one. Clients with other numbers are added
        // later by the cases that need them.
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 1}, {"CLIENTE", QStringLiteral("MARIA DA SILVA")}, {"CLASSIFICACAO", QStringLiteral("FÍSICA")},
                            {"CPF", QStringLiteral("529.982.247-25")}});
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 2}, {"CLIENTE", QStringLiteral("PEDRO ALVES")}, {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
        program = std::make_unique<testenv::Program>();
    }

    void cleanupTestCase() { program.reset(); }

    // The editor's button, in browse mode, opens the window on the receipt
    // shown: its day and its text with the month and year as fields.
    void repeatFromTheEditor() {
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2026, 3, 10), QStringLiteral("ALUGUEL DE MARÇO/2026"));
        QVERIFY(testenv::showActive(FRrecibo));
        // Confirms the new receipt is the one shown, so the button acts on it.
        QCOMPARE(FRrecibo->DBEdit1->text(), QString::number(numero));
        QVERIFY(FRrecibo->BTrepetir->isVisible());
        QString dia, modelo, aviso;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRrepetir) {
                dia = FRrepetir->EDdia->text();
                modelo = FRrepetir->EDreferente->text();
                // Opened from the editor, the window hides the value box.
                QVERIFY(!FRrepetir->EDvalor->isVisible());
                FRrepetir->EDdia->setFocus();
                // Day 31 replaces the proposed 10, and the typed template replaces the proposal.
                digitar(QStringLiteral("31"));
                pressKey(Qt::Key_Tab);
                digitar(QStringLiteral("ALUGUEL {MÊS}/{ANO}"));
                // The example is for the month after the receipt's March 2026. The month name is
                // lower case in the label but upper case where the template puts it.
                QCOMPARE(FRrepetir->Lexemplo->text(), QStringLiteral("Em abril/2026: ALUGUEL ABRIL/2026"));
                pressKey(Qt::Key_Tab);
                // The end month typed as 12/2026 is stored as 202612, that is year × 100 + month.
                typeText(QStringLiteral("12/2026"));
                QTest::mouseClick(FRrepetir->BTsalvar, Qt::LeftButton);
            } else {
                aviso = messageText(modal);
                modal->close();
            }
        });
        QTest::mouseClick(FRrecibo->BTrepetir, Qt::LeftButton);
        // The window must open first and the confirmation only after saving.
        QCOMPARE(script.seen(), QStringList({"FRrepetir", "messageBox"}));
        QCOMPARE(dia, QStringLiteral("10"));
        // The proposed template is the receipt's own text, with "MARÇO" and "2026" turned into the
        // fields.
        QCOMPARE(modelo, QStringLiteral("ALUGUEL DE {MÊS}/{ANO}"));
        QVERIFY2(aviso.contains(QStringLiteral("vai se repetir todo mês")), qPrintable(aviso));
        const QString onde = QStringLiteral(" FROM RECIBOS_MENSAIS WHERE ID_RECIBO = %1").arg(numero);
        QCOMPARE(valor("SELECT DIA" + onde), QStringLiteral("31"));
        QCOMPARE(valor("SELECT REFERENTE" + onde), QStringLiteral("ALUGUEL {MÊS}/{ANO}"));
        QCOMPARE(valor("SELECT ULTIMO_MES" + onde), QStringLiteral("202612"));
        FRrecibo->hide();
    }

    // A setting the rules refuse is said, and the window stays for the fix;
    // "Cancelar" then writes nothing.
    void aRefusedSettingKeepsTheWindow() {
        const qint64 numero = recibo(QStringLiteral("PEDRO ALVES"), QDate(2026, 5, 2), QStringLiteral("LIMPEZA"));
        QStringList avisos;
        bool aindaAberta = false;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRrepetir) {
                // An end month of 04/2026 falls before the receipt's 05/2026, which the rules
                // refuse.
                FRrepetir->EDate->setFocus();
                typeText(QStringLiteral("04/2026"));
                QTest::mouseClick(FRrepetir->BTsalvar, Qt::LeftButton);
                // Read after the refusal notice, which the other branch closes, so `true` means
                // the window stayed open for a correction.
                aindaAberta = FRrepetir->isVisible();
                QTest::mouseClick(FRrepetir->BTcancelar, Qt::LeftButton);
            } else {
                avisos << messageText(modal);
                modal->close();
            }
        });
        // Called directly on the window: cancelling answers 0 and stores no row.
        QCOMPARE(FRrepetir->repetir(numero, QDate(2026, 5, 2), QStringLiteral("LIMPEZA")), qint64(0));
        QVERIFY(aindaAberta);
        // Only the refusal was shown, with no confirmation after it.
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains(QStringLiteral("deve ser depois de 05/2026")), qPrintable(avisos[0]));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS WHERE ID_RECIBO = %1").arg(numero)), QStringLiteral("0"));
    }

    // "Emitir os recibos do mês": a month typed, one receipt unchecked with
    // the keyboard, the total, "Emitir", the preview; what is left stays due.
    void issuingAMonth() {
        // What earlier cases left due is issued first, so the month lists only these.
        QList<mensais::Devido> antes;
        // Only issuable entries are issued here; any others stay in the list, which is why the row
        // count below looks only at the three new names.
        for (const mensais::Devido& d : mensais::devidos(Datamodule1->Base, mensal::Mes{2, 2027}))
            if (d.mensal.emitivel()) antes << d;
        mensais::emitir(Datamodule1->Base, antes);
        // Three monthly receipts made in January 2027, on days 5, 6 and 7, each for 1.250,00.
        const qint64 a = mensal(QStringLiteral("ANA SOUZA"), QDate(2027, 1, 5));
        const qint64 b = mensal(QStringLiteral("BRUNO LIMA"), QDate(2027, 1, 6));
        const qint64 c = mensal(QStringLiteral("CARLA DIAS"), QDate(2027, 1, 7));
        QString total, previa;
        int linhas = -1, restantes = -1;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRmensais) {
                // The issue window opens from the list window as a second, nested modal, handled
                // by the next branch.
                QTest::mouseClick(FRmensais->BTemitir, Qt::LeftButton);
            } else if (modal == FRemitirmensais) {
                QTableWidget* t = FRemitirmensais->TBdevidos;
                FRemitirmensais->EDmes->setFocus();
                digitar(QStringLiteral("02/2027"));
                linhas = 0;
                // Counts the rows that belong to this case by the surnames in column 1.
                for (int i = 0; i < t->rowCount(); ++i) linhas += t->item(i, 1)->text().endsWith(QLatin1String("LIMA")) ||
                                                                  t->item(i, 1)->text().endsWith(QLatin1String("SOUZA")) ||
                                                                  t->item(i, 1)->text().endsWith(QLatin1String("DIAS"));
                const int bruno = linhaDe(t, QStringLiteral("BRUNO LIMA"), 1);
                t->setFocus();
                // Column 0 holds the check box, and Space unchecks Bruno's row from the keyboard.
                t->setCurrentCell(bruno, 0);
                pressKey(Qt::Key_Space);
                // Read after unchecking: 2 × 1.250,00 gives "2.500,00".
                total = FRemitirmensais->Ltotal->text();
                QTest::mouseClick(FRemitirmensais->BTemitir, Qt::LeftButton);
                // After issuing, Bruno's unchecked row is still listed and Ana's is gone. The
                // condition is stored as 1 or 0.
                restantes = linhaDe(t, QStringLiteral("BRUNO LIMA"), 1) >= 0 && linhaDe(t, QStringLiteral("ANA SOUZA"), 1) < 0;
                QTest::mouseClick(FRemitirmensais->BTfechar, Qt::LeftButton);
                // Closing the list window ends `showModal` below.
                FRmensais->close();
            } else {
                previa = modal->windowTitle();  // the preview
                modal->close();
            }
        });
        // Blocks until the list window closes; everything in between is driven by the script.
        FRmensais->showModal();
        QCOMPARE(linhas, 3);
        QVERIFY2(total.startsWith(QStringLiteral("Total: R$ 2.500,00 em 2 de ")), qPrintable(total));
        QVERIFY2(previa.contains(QStringLiteral("Recibos mensais de fevereiro/2027")), qPrintable(previa));
        QCOMPARE(restantes, 1);
        const auto emitidos = [&](qint64 id) {
            // Counts the issue records of one monthly receipt for February 2027, written as
            // 202702.
            return valor(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_MENSAL = %1 AND MES = 202702").arg(id));
        };
        QCOMPARE(emitidos(a), QStringLiteral("1"));
        QCOMPARE(emitidos(b), QStringLiteral("0"));
        QCOMPARE(emitidos(c), QStringLiteral("1"));
        // The template "ALUGUEL DE {MÊS}/{ANO}" becomes "ALUGUEL DE FEVEREIRO/2027" in the two
        // receipts issued.
        QCOMPARE(valor("SELECT COUNT(*) FROM RECIBOS WHERE REFERENTE = 'ALUGUEL DE FEVEREIRO/2027'"), QStringLiteral("2"));
    }

    // Pausing and resuming by mouse, deleting after the question; a change
    // refused when another computer changed the row, said after the list is read again.
    void pauseResumeAndDelete() {
        const qint64 id = mensal(QStringLiteral("DANIEL REIS"), QDate(2027, 1, 8));
        QStringList perguntas, erros, legendas;
        testenv::ErrorBoxCatcher caixas;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRmensais) {
                QTableWidget* t = FRmensais->TBmensais;
                // The row is looked up again before each click, because the list can be read again
                // and change its order.
                const auto clicarLinha = [&] {
                    const int linha = linhaDe(t, QStringLiteral("DANIEL REIS"), 0);
                    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(t->item(linha, 0)).center());
                };
                clicarLinha();
                QTest::mouseClick(FRmensais->BTpausar, Qt::LeftButton);
                // After pausing, the button offers "Retomar" and column 8 reads "Pausado". Pausing
                // asks no question, since only three are expected.
                legendas << FRmensais->BTpausar->caption() << t->item(linhaDe(t, QStringLiteral("DANIEL REIS"), 0), 8)->text();
                QTest::mouseClick(FRmensais->BTpausar, Qt::LeftButton);  // "Retomar": asks first
                legendas << FRmensais->BTpausar->caption();
                // Another computer changes it: the deletion is refused.
                testenv::execute(db(), QStringLiteral("UPDATE RECIBOS_MENSAIS SET DIA = 9 WHERE ID_MENSAL = %1").arg(id));
                // The first deletion is confirmed with "Sim" and then refused. The list is read
                // again, so the row is clicked once more before the second deletion.
                QTest::mouseClick(FRmensais->BTexcluir, Qt::LeftButton);
                clicarLinha();
                QTest::mouseClick(FRmensais->BTexcluir, Qt::LeftButton);
                FRmensais->close();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                perguntas << box->text();
                // Every question in this case is answered "Sim".
                responder(modal, QStringLiteral("Sim"));
            } else {
                modal->close();
            }
        });
        FRmensais->showModal();
        QCOMPARE(legendas, QStringList({"Retomar", "Pausado", "Pausar"}));
        QCOMPARE(perguntas.size(), 3);  // resume; delete (refused); delete
        QVERIFY2(perguntas[0].startsWith(QStringLiteral("Retomar o recibo mensal de DANIEL REIS?")), qPrintable(perguntas[0]));
        QVERIFY2(perguntas[2].startsWith(QStringLiteral("Excluir o recibo mensal de DANIEL REIS")), qPrintable(perguntas[2]));
        QCOMPARE(caixas.texts().size(), 1);
        QVERIFY2(caixas.texts()[0].contains(QStringLiteral("alterado em outro computador")), qPrintable(caixas.texts()[0]));
        // The second deletion removed the monthly receipt.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(id)), QStringLiteral("0"));
    }

    // A client deleted from the register: listed as such, not issuable, and
    // given another registered client through "Alterar" (double click).
    void aDeletedClientIsChangedThroughAlterar() {
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 9}, {"CLIENTE", QStringLiteral("ZECA MOURA")}, {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
        // The monthly receipt is made while client 9 still exists, and the client is deleted right
        // after.
        const qint64 id = mensais::repetir(Datamodule1->Base, recibo(QStringLiteral("ZECA MOURA"), QDate(2027, 3, 3), QStringLiteral("X")),
                                           {3, QStringLiteral("CONSULTAS DE {MÊS}"), {}});
        testenv::execute(db(), "DELETE FROM CLIENTES WHERE ID_CLIENTE = 9");
        QString mostrado, valorMostrado;
        bool marcavel = true;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRmensais) {
                QTableWidget* t = FRmensais->TBmensais;
                const int linha = linhaDe(t, QStringLiteral("ZECA MOURA (excluído do cadastro)"), 0);
                mostrado = linha >= 0 ? t->item(linha, 0)->text() : QString();
                // The double click opens "Alterar", which the `FRrepetir` branch handles.
                const QPoint at = t->visualItemRect(t->item(linha, 0)).center();
                QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                FRmensais->close();
            } else if (modal == FRrepetir) {
                // Opened through "Alterar", the window shows the value, the stored 125000 cents as
                // "1.250,00".
                valorMostrado = FRrepetir->EDvalor->text();
                testenv::chooseWithMouse(FRrepetir->CBcliente, QStringLiteral("MARIA DA SILVA"));
                QTest::mouseClick(FRrepetir->BTsalvar, Qt::LeftButton);
            } else {
                modal->close();
            }
        });
        // Before: listed to issue, but not issuable.
        for (const mensais::Devido& d : mensais::devidos(Datamodule1->Base, mensal::Mes{4, 2027}))
            if (d.mensal.id == id) marcavel = d.mensal.emitivel();
        // `marcavel` starts as true, so this passes only if the receipt is listed for April 2027
        // and reported as not issuable.
        QVERIFY(!marcavel);
        FRmensais->showModal();
        QCOMPARE(mostrado, QStringLiteral("ZECA MOURA (excluído do cadastro)"));
        QCOMPARE(valorMostrado, QStringLiteral("1.250,00"));
        // Saving through "Alterar" stores Maria's client number and puts her name in EMITENTE.
        QCOMPARE(valor(QStringLiteral("SELECT ID_CLIENTE FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(id)), QStringLiteral("1"));
        QCOMPARE(valor(QStringLiteral("SELECT EMITENTE FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(id)), QStringLiteral("MARIA DA SILVA"));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestJanelaMensais)
#include "tst_janelamensais.moc"
