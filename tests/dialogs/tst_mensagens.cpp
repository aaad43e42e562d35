// The message dialogs: their fixed texts, look and placement, and the two
// delete confirmations, which delete the current receipt or client
// themselves and show the "deleted" notice, whose "OK" closes both.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "data/datamodule.h"
#include "data/settings.h"
#include "dialogs/mensagens.h"
#include "widgets/buttons.h"

#include <QLabel>
#include <QScreen>

namespace {

// Returns the first top-level widget whose object name matches, cast to TMensagem; the result is
// nullptr both when no widget has that name and when the widget found is not a TMensagem, since
// qobject_cast yields null then.
TMensagem* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return qobject_cast<TMensagem*>(w);
    return nullptr;
}

// findChildren searches the whole subtree, so a button nested inside the panel is found too; the
// first one whose caption matches wins, and nullptr means none matched.
widgets::FlatButton* button(QWidget* dialog, const QString& caption) {
    for (auto* b : dialog->findChildren<widgets::FlatButton*>())
        if (b->caption() == caption) return b;
    return nullptr;
}

// Clicks the button of that caption, as the user does; "Enter", "Enter do
// teclado numérico" and "Esc" press that key instead, in the dialog.
void click(QWidget* dialog, const QString& caption) {
    // Qt::Key_Return is the main keyboard's Enter and Qt::Key_Enter the keypad's, so the two
    // "Enter" answers reach the dialog as different keys.
    const QHash<QString, Qt::Key> keys = {{"Enter", Qt::Key_Return}, {"Enter do teclado numérico", Qt::Key_Enter},
                                          {"Esc", Qt::Key_Escape}};
    if (keys.contains(caption)) {
        // The key goes to the widget holding focus, falling back to the dialog itself, so it
        // travels the same path a real key press would; only the keypad caption, the one ending in
        // "numérico", carries Qt::KeypadModifier.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, keys.value(caption),
                        caption.endsWith(QLatin1String("numérico")) ? Qt::KeypadModifier : Qt::NoModifier);
        return;
    }
    widgets::FlatButton* b = button(dialog, caption);
    // QVERIFY2 inside a void helper only returns from click and marks the test failed; the caller
    // keeps running, so its later checks report the follow-on effects.
    QVERIFY2(b, qPrintable(dialog->objectName() + " has no button " + caption));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Whether inner stands in the middle of outer, give or take the odd pixel.
bool centred(const QRect& inner, const QRect& outer) {
    // Margins on each side; QRect::right() is left + width - 1. Example: a 439-wide dialog at x
    // 420 on a 1280-wide screen has right 858, so the margins are 420 and 1279 - 858 = 421.
    const int left = inner.left() - outer.left(), right = outer.right() - inner.right();
    const int top = inner.top() - outer.top(), bottom = outer.bottom() - inner.bottom();
    // Those margins differ by 1, which passes: an odd leftover pixel cannot be split evenly, so a
    // difference of one is accepted on each axis.
    return qAbs(left - right) <= 1 && qAbs(top - bottom) <= 1;
}

}  // namespace

// Each test function, and each data row, runs against a fresh database and a fresh program object,
// built in init and torn down in cleanup.
class TestMensagens : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;

private slots:
    // The sandbox lives for the whole test case; only its database is recreated for every row.
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    // The database is created before the end recorder and the program, so the program object
    // starts on an empty database.
    void init() {
        sandbox->createDatabase();
        ends = std::make_unique<testenv::EndRecorder>();
        program = std::make_unique<testenv::Program>();
    }

    // Teardown runs in the reverse order of init: the program goes first, while the recorder and
    // database still exist, and the database is dropped last.
    void cleanup() {
        program.reset();
        ends.reset();
        sandbox->dropDatabase();
    }

    // One row per dialog, tagged with its object name. Every dialog is 439 wide; all are 306 high
    // except FRmensagem12, which is 305.
    void aparencia_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<QPoint>("panelAt");
        QTest::addColumn<QStringList>("labels");   // "left,top text", top to bottom, on the panel
        QTest::addColumn<QStringList>("buttons");  // "caption left,top"
        QTest::addColumn<bool>("overMainForm");    // else the screen's centre

        // Button positions are relative to FlatPanel1, not to the dialog.
        const QStringList ok{"OK 280,200"};
        const QStringList simNao{"Sim 24,152", "Não 280,152"};
        QTest::newRow("FRmensagem1") << 306 << QPoint(16, 16) << QStringList{"24,72 :)", "24,136 Cadastro Salvo"} << ok << true;
        QTest::newRow("FRmensagem5") << 306 << QPoint(16, 16)
                                     << QStringList{"24,16 :)", "24,72 O Nome/Razão Social é", "24,128 obrigatório !!!"} << ok
                                     << false;
        QTest::newRow("FRmensagem6") << 306 << QPoint(16, 16) << QStringList{"40,56 Deseja excluir o Registro ?   "} << simNao
                                     << false;
        QTest::newRow("FRmensagem8") << 306 << QPoint(8, 16) << QStringList{"24,40 :)", "24,112 Registro excluído !!!"} << ok
                                     << false;
        QTest::newRow("FRmensagem9") << 306 << QPoint(8, 16) << QStringList{"24,40 :)", "24,112 Configuração Salva !!!"} << ok
                                     << false;
        QTest::newRow("FRmensagem10") << 306 << QPoint(16, 16) << QStringList{"40,56 Deseja excluir o Registro ?   "} << simNao
                                      << true;
        QTest::newRow("FRmensagem12") << 305 << QPoint(8, 16) << QStringList{"24,40 :)", "24,112 Recibo Gravado !!!"} << ok << true;
    }

    void aparencia() {
        QFETCH(int, height);
        QFETCH(QPoint, panelAt);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, buttons);
        QFETCH(bool, overMainForm);

        // The data tag doubles as the object name of the dialog under test.
        TMensagem* d = dialog(QLatin1String(QTest::currentDataTag()));
        QVERIFY(d);
        // The dialogs already exist, hidden, before anything shows them.
        QVERIFY(!d->isVisible());
        QCOMPARE(d->size(), QSize(439, height));
        QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
        // Opacity is compared on a 0–255 scale after rounding, so a stored fraction near 240/255
        // passes despite floating-point error.
        QCOMPARE(qRound(d->windowOpacity() * 255), 240);
        QCOMPARE(d->palette().color(QPalette::Window), QColor(85, 85, 85));
        QCOMPARE(d->FlatPanel1->geometry(), QRect(panelAt, QSize(409, 273)));

        // QMap keeps keys sorted, so the values come out top to bottom; two labels sharing a top
        // would collapse into one entry, since insert replaces.
        QMap<int, QString> byTop;
        for (QLabel* l : d->findChildren<QLabel*>()) {
            QCOMPARE(l->font().pixelSize(), 29);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
            // Label positions are mapped into the panel's coordinates so they compare with the
            // expected "left,top" strings.
            const QPoint at = l->mapTo(d->FlatPanel1, QPoint(0, 0));
            byTop.insert(at.y(), QStringLiteral("%1,%2 %3").arg(at.x()).arg(at.y()).arg(l->text()));
        }
        QCOMPARE(byTop.values(), labels);
        QStringList shownButtons;
        // Buttons are compared in findChildren order, not sorted by position, so the expected list
        // follows that order.
        for (auto* b : d->findChildren<widgets::FlatButton*>()) {
            QCOMPARE(b->size(), QSize(105, 41));
            const QPoint at = b->mapTo(d->FlatPanel1, QPoint(0, 0));
            shownButtons << QStringLiteral("%1 %2,%3").arg(b->caption()).arg(at.x()).arg(at.y());
        }
        QCOMPARE(shownButtons, buttons);

        // Shown as the program shows them: the login window beneath the
        // maximised main window. Once at the login window's designed place,
        // once with the login window elsewhere.
        QVERIFY(testenv::showActive(FRusuario));
        // The login window is shown first and the main window over it.
        QVERIFY(testenv::showActive(FRprincipal));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The dialog is shown twice: once with the login window at its designed place, once moved
        // away, so a dialog fixed at one spot cannot pass both.
        for (const QPoint loginAt : {QPoint(317, 132), QPoint(20, 330)}) {
            FRusuario->move(loginAt);
            QRect shownAt;
            bool modal = false;
            // The script runs for each modal window shown while showModal blocks; it records where
            // the window appeared and whether it was d and modal, then answers it so the loop
            // ends.
            testenv::ModalScript script([&](QWidget* m) {
                shownAt = m->frameGeometry();
                modal = m == d && m->isModal();
                // "OK" closes a notice; "Não" a confirmation, deleting nothing.
                click(m, buttons.size() == 1 ? QStringLiteral("OK") : QStringLiteral("Não"));
            });
            // showModal returns only after the dialog has closed, so everything below checks what
            // the script recorded.
            d->showModal();
            QCOMPARE(script.seen(), QStringList({d->objectName()}));
            QVERIFY(modal);
            QVERIFY(!d->isVisible());
            QCOMPARE(shownAt.size(), QSize(439, height));
            // Rows flagged overMainForm are checked against the login window's frame, whatever the
            // main window does; the other rows are checked against the primary screen.
            const QRect area = overMainForm ? FRusuario->frameGeometry() : screen;
            QVERIFY2(centred(shownAt, area), qPrintable(QStringLiteral("shown at %1,%2 over %3,%4 %5x%6")
                                                          .arg(shownAt.x()).arg(shownAt.y())
                                                          .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        }
        QVERIFY(FRprincipal->isVisible());
        // Neither recorded end counter may have moved: showing and closing a dialog must not end
        // the program.
        QCOMPARE(ends->encerrar + ends->terminar, 0);
    }

    // A notice closes with Enter (either key) and Esc, as with "OK"; the
    // mouse still works.
    void avisosFechamPeloTeclado_data() {
        // Only the single-button notices; the confirmations are tested in exclusao.
        QTest::addColumn<QString>("notice");
        for (const char* notice : {"FRmensagem1", "FRmensagem5", "FRmensagem9", "FRmensagem12"})
            QTest::newRow(notice) << QString::fromLatin1(notice);
    }

    void avisosFechamPeloTeclado() {
        QFETCH(QString, notice);
        TMensagem* d = dialog(notice);
        QVERIFY(d);
        // The same notice is reopened for each of the four answers in turn.
        for (const QString& answer : {QStringLiteral("Enter"), QStringLiteral("Enter do teclado numérico"),
                                      QStringLiteral("Esc"), QStringLiteral("OK")}) {
            bool closedByAnswer = false;
            testenv::ModalScript script([&](QWidget* m) {
                // Any other modal window is closed at once so the test cannot hang; the seen check
                // below then fails on it.
                if (m != d) {
                    m->close();
                    return;
                }
                click(d, answer);
                // Read straight after the click, so the answer has to close the notice
                // synchronously.
                closedByAnswer = !d->isVisible();
            });
            d->showModal();
            QCOMPARE(script.seen(), QStringList{notice});
            QVERIFY2(closedByAnswer, qPrintable(answer));
        }
        QCOMPARE(ends->encerrar + ends->terminar, 0);
    }

    void exclusao_data() {
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("locked");        // another user holds the current row
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("thenAnswer");  // if the confirmation is still open
        QTest::addColumn<QString>("noticeAnswer");  // to the "deleted" notice
        QTest::addColumn<bool>("openAfterFirst");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<bool>("error");

        // Expected modal sequences: the confirmation followed by the "deleted" notice when the
        // deletion happens, else the confirmation alone.
        const QStringList recibo8{"FRmensagem10", "FRmensagem8"}, recibo{"FRmensagem10"};
        const QStringList cliente8{"FRmensagem6", "FRmensagem8"}, cliente{"FRmensagem6"};
        QTest::newRow("recibo: Sim apaga, OK fecha as duas") << "FRmensagem10" << 2 << false << "Sim" << "" << "OK" << false << true << recibo8 << false;
        QTest::newRow("recibo: Não") << "FRmensagem10" << 2 << false << "Não" << "" << "OK" << false << false << recibo << false;
        // With no receipts, "Sim" deletes nothing and leaves the confirmation open, and the second
        // answer "Não" closes it.
        QTest::newRow("recibo: Sim sem recibos fica aberta") << "FRmensagem10" << 0 << false << "Sim" << "Não" << "OK" << true << false << recibo << false;
        // With the row held, "Sim" raises one error box mentioning a deadlock and the confirmation
        // stays open for the second answer.
        QTest::newRow("recibo: linha presa, depois Não") << "FRmensagem10" << 2 << true << "Sim" << "Não" << "OK" << true << false << recibo << true;
        QTest::newRow("recibo: linha presa, solta, Sim de novo") << "FRmensagem10" << 2 << true << "Sim" << "Sim" << "OK" << true << true << recibo8 << true;
        QTest::newRow("cliente: Sim apaga, OK fecha as duas") << "FRmensagem6" << 2 << false << "Sim" << "" << "OK" << false << true << cliente8 << false;
        QTest::newRow("cliente: Não") << "FRmensagem6" << 2 << false << "Não" << "" << "OK" << false << false << cliente << false;
        QTest::newRow("cliente: linha presa, depois Não") << "FRmensagem6" << 2 << true << "Sim" << "Não" << "OK" << true << false << cliente << true;
        QTest::newRow("cliente: linha presa, solta, Sim de novo") << "FRmensagem6" << 2 << true << "Sim" << "Sim" << "OK" << true << true << cliente8 << true;
        // The keyboard: Enter deletes nothing, Esc is "Não"; on the notice both are "OK".
        QTest::newRow("recibo: Enter não apaga, depois Não") << "FRmensagem10" << 2 << false << "Enter" << "Não" << "OK" << true << false << recibo << false;
        QTest::newRow("recibo: Enter numérico não apaga, depois Esc") << "FRmensagem10" << 2 << false << "Enter do teclado numérico" << "Esc" << "OK" << true << false << recibo << false;
        QTest::newRow("recibo: Esc") << "FRmensagem10" << 2 << false << "Esc" << "" << "OK" << false << false << recibo << false;
        QTest::newRow("recibo: Sim, Enter fecha as duas") << "FRmensagem10" << 2 << false << "Sim" << "" << "Enter" << false << true << recibo8 << false;
        QTest::newRow("cliente: Esc") << "FRmensagem6" << 2 << false << "Esc" << "" << "OK" << false << false << cliente << false;
        QTest::newRow("cliente: Sim, Esc fecha as duas") << "FRmensagem6" << 2 << false << "Sim" << "" << "Esc" << false << true << cliente8 << false;
    }

    void exclusao() {
        QFETCH(QString, confirmation);
        QFETCH(int, rows);
        QFETCH(bool, locked);
        QFETCH(QString, answer);
        QFETCH(QString, thenAnswer);
        QFETCH(QString, noticeAnswer);
        QFETCH(bool, openAfterFirst);
        QFETCH(bool, deleted);
        QFETCH(QStringList, seen);
        QFETCH(bool, error);

        const QString db = sandbox->databasePath();
        // Anything but FRmensagem10 is treated as the client confirmation, FRmensagem6.
        const bool receipts = confirmation == QLatin1String("FRmensagem10");
        const QString table = receipts ? "RECIBOS" : "CLIENTES";
        const QString key = receipts ? "ID_RECIBO" : "ID_CLIENTE";
        // Keys run from 1 to rows, so with rows 2 the first row is 1 and the next is 2.
        for (int id = 1; id <= rows; ++id) {
            if (receipts)
                testenv::execute(db, QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, TIPO) "
                                                    "VALUES (%1, 'JOSÉ DA SILVA', 'EMPRESA', 10.50, 'PAGAMENTO')").arg(id));
            else
                testenv::execute(db, QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (%1, 'CLIENTE %1')").arg(id));
        }
        // Counts go through the test's own connection on the database file, apart from the
        // program's shared query.
        auto count = [&](const QString& where) {
            return testenv::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(table, where)).toInt();
        };

        // The window beneath works on the shared query, positioned on its first row.
        QVERIFY(testenv::showActive(FRusuario));
        // The shared query is reopened ordered by key so its current row is key 1 before the
        // dialog appears.
        db::Query* q = receipts ? Datamodule1->Recibos : Datamodule1->Clientes;
        q->close();
        q->setSql({"SELECT * FROM " + table, "ORDER BY " + key});
        q->open();
        // With zero rows there is no current row to check.
        if (rows) QCOMPARE(q->fieldByName(key).asInteger(), 1);

        std::unique_ptr<testenv::OtherUser> other;
        if (locked) {
            other = std::make_unique<testenv::OtherUser>(db);
            // A no-op update by a second connection makes it hold the row-1 lock until that
            // connection is destroyed.
            other->execute(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = 1").arg(table, key));
        }

        TMensagem* d = dialog(confirmation);
        QVERIFY(d);
        // Collects the texts of error boxes shown while the confirmation is open.
        testenv::ErrorBoxCatcher errors;
        bool stillOpen = false, confirmationBeneath = false;
        // The confirmation gets the first answer and, if still open and a second answer is given,
        // the second; the notice records whether the confirmation was still showing beneath it,
        // then gets its answer; anything else is closed.
        testenv::ModalScript script([&](QWidget* m) {
            if (m == d) {
                click(d, answer);
                stillOpen = d->isVisible();
                if (stillOpen && !thenAnswer.isEmpty()) {
                    // The lock is released before the second answer so a repeated "Sim" can delete
                    // the row.
                    other.reset();  // the other user lets go
                    click(d, thenAnswer);
                }
            } else if (m == FRmensagem8) {
                // The notice must appear while the confirmation is still showing, and one answer
                // to it has to close both.
                confirmationBeneath = d->isVisible();
                click(m, noticeAnswer);
            } else {
                m->close();
            }
        });
        d->showModal();

        QCOMPARE(script.seen(), seen);
        QCOMPARE(stillOpen, openAfterFirst);
        QVERIFY(!d->isVisible());
        QVERIFY(!FRmensagem8->isVisible());
        if (seen.contains("FRmensagem8")) QVERIFY(confirmationBeneath);
        // Exactly one error box in the locked rows and none otherwise.
        QCOMPARE(errors.texts().size(), error ? 1 : 0);
        if (error) QVERIFY2(errors.texts().first().contains(QLatin1String("deadlock")), qPrintable(errors.texts().first()));

        // Another connection sees only what is committed.
        other.reset();
        // Key 1 survives unless it was deleted, and with no rows the count is 0 either way.
        QCOMPARE(count(QStringLiteral("WHERE %1 = 1").arg(key)), (rows && !deleted) ? 1 : 0);
        // Example: rows 2 with a deletion leaves 1; without a deletion, 2.
        QCOMPARE(count(QString()), deleted ? rows - 1 : rows);
        if (deleted) {
            // The row after the deleted one is current, in the window beneath.
            QCOMPARE(q->fieldByName(key).asInteger(), 2);
            // And it stays deleted once the program has ended.
            program.reset();
            QCOMPARE(count(QStringLiteral("WHERE %1 = 1").arg(key)), 0);
        }
    }
};

// Supplies main() for the TestMensagens GUI test.
PRAVOLIN_GUI_TEST_MAIN(TestMensagens)
#include "tst_mensagens.moc"
