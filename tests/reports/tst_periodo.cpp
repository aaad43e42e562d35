// The receipts-by-period report windows: the range, the kind filter, the
// report's pages and total, driven through the windows on a real database.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "db/query.h"
#include "reporting/report.h"
#include "reports/abrerecibos.h"
#include "widgets/buttons.h"
#include "widgets/headerbar.h"

#include <QDateEdit>
#include <QFontMetricsF>
#include <QLabel>
#include <QtTest>

using reporting::DrawItem;
using reporting::PreparedPage;
using reporting::PreparedReport;

namespace {

// The receipt numbers listed, page after page.
QStringList numerosListados(const PreparedReport& r) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        for (const DrawItem& d : p.items)
            if (d.kind == DrawItem::Kind::Text && d.viewName == QLatin1String("Memo8")) out << d.text;
    return out;
}

QStringList textosDaVista(const PreparedPage& p, const QString& vista) {
    QStringList out;
    for (const DrawItem& d : p.items)
        if (d.kind == DrawItem::Kind::Text && d.viewName == vista) out << d.text;
    return out;
}

QString totalImpresso(const PreparedReport& r) {
    QStringList t;
    for (const PreparedPage& p : r.pages) t += textosDaVista(p, QStringLiteral("SysMemo4"));
    return t.join(u'|');
}

}  // namespace

// Every test shares one sandboxed database, seeded once in initTestCase, and the three shared
// report windows; each window keeps its last prepared report and query, so later tests see what
// earlier ones left behind.
class TestPeriodo : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Created only after the rows are inserted, so the program starts on a seeded database;
    // cleanupTestCase resets it before the sandbox goes.
    std::unique_ptr<testenv::Program> program;
    QString db() const { return sandbox->databasePath(); }

    // Builds the INSERT as text. The first arg() fills every %1 with the id, and the second fills
    // %2..%4. For example, recibo(5, "PAGAMENTO", "2026-03-15", "50.25") gives (5, 'PAGAMENTO',
    // 'CLIENTE 5', 'PADARIA', 50.25, '2026-03-15').
    void recibo(int id, const QString& tipo, const QString& data, const QString& valor) {
        // A null kind becomes SQL NULL rather than a quoted empty text, for the row that has no
        // kind at all.
        const QString t = tipo.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(tipo);
        testenv::execute(db(), QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CLIENTE, VALOR, DATA) VALUES "
                                              "(%1, %2, 'CLIENTE %1', 'PADARIA', %3, '%4')")
                                   .arg(id).arg(t, valor, data));
    }

    // Position matters: the data rows' "janela" index 0 is the receipts window, 1 is payments and
    // 2 is all kinds.
    static QList<TFRabrerecibosBase*> janelas() { return {FRabrerecibos1, FRabrerecibos2, FRabrerecibos3}; }

    // Opens the window, sets the range, clicks "Visualizar" and closes the
    // preview that opens. Answers the modal windows seen.
    QStringList visualizar(TFRabrerecibosBase* janela, const QDate& de, const QDate& ate) {
        QStringList seen;
        // Only the report window is acted on here; the preview is handled by the inner script.
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == janela) {
                // A null date leaves the picker as the window set it on showing, which is today;
                // the "today by default" row relies on this.
                if (!de.isNull()) janela->Medtini->setDate(de);
                if (!ate.isNull()) janela->Medtfim->setDate(ate);
                // Nested while the click runs: every modal other than the window is closed at
                // once, so the click returns.
                testenv::ModalScript preview([&](QWidget* p) {
                    if (p != janela) p->close();
                });
                QTest::mouseClick(janela->Panel1, Qt::LeftButton);
                // The negative lookahead drops only an entry equal to the window's own name,
                // leaving just what the click opened.
                seen += preview.seen().filter(QRegularExpression(QStringLiteral("^(?!%1$)").arg(janela->objectName())));
                // Closing the window ends the showModal call below.
                janela->close();
            }
        });
        janela->showModal();
        // Empty when the click opened nothing, as when the query fails.
        return seen;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        recibo(1, "RECEBIMENTO", "2026-03-01", "100");
        recibo(2, "RECEBIMENTO", "2026-03-31", "200");
        recibo(3, "RECEBIMENTO", "2026-02-28", "1000");
        recibo(4, "RECEBIMENTO", "2026-04-01", "1000");
        recibo(5, "PAGAMENTO", "2026-03-15", "50.25");
        recibo(6, "RECEBIMENTOS", "2026-03-10", "7");
        recibo(7, QString(), "2026-03-11", "3");
        recibo(8, "recebimento", "2026-03-12", "1");
        recibo(9, "RECEBIMENTO", QDate::currentDate().toString(Qt::ISODate), "12.34");
        // 150 receipts on one day, for the page breaks.
        testenv::execute(db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 150) DO BEGIN "
            "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CLIENTE, VALOR, DATA) VALUES "
            "(1000 + :I, 'PAGAMENTO', 'FORNECEDOR WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW', "
            "'PADARIA', 10.01, '2025-01-02'); I = I + 1; END END"));
        program = std::make_unique<testenv::Program>();
    }

    // Ends the program while the sandbox and its database still exist.
    void cleanupTestCase() { program.reset(); }

    void windowsAsDesigned_data() {
        QTest::addColumn<int>("janela");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("fonteDoBotao");
        QTest::newRow("1") << 0 << 384 << "Relatório de Recibos - Recebimentos" << 16;
        QTest::newRow("2") << 1 << 385 << "Relatório de Recibos - Pagamentos" << 13;
        QTest::newRow("3") << 2 << 385 << "Relatório de Recibos -TODOS OS RECIBOS" << 13;
    }
    // Place, size and controls; today in both pickers; Enter moves on.
    void windowsAsDesigned() {
        QFETCH(int, janela);
        QFETCH(int, largura);
        QFETCH(QString, titulo);
        QFETCH(int, fonteDoBotao);
        // Picks the window from the shared list by the row's index.
        TFRabrerecibosBase* w = janelas().at(janela);
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal != w) return;
            // The width differs by one pixel between the first window and the other two.
            QCOMPARE(w->geometry(), QRect(350, 220, largura, 234));
            bool temTitulo = false;
            // The title may be any label in the window, so every QLabel child is searched.
            for (QLabel* l : w->findChildren<QLabel*>()) temTitulo |= l->text() == titulo;
            QVERIFY(temTitulo);
            QCOMPARE(w->Lrecebi->text(), QStringLiteral("Data Inicial"));
            QCOMPARE(w->Label1->text(), QStringLiteral("Data Final"));
            QCOMPARE(w->Medtini->geometry(), QRect(74, 93, 100, 25));
            QCOMPARE(w->Medtfim->geometry(), QRect(216, 93, 100, 25));
            QCOMPARE(w->Panel1->geometry(), QRect(74, 152, 241, 41));
            QCOMPARE(w->Panel1->caption(), QStringLiteral("Visualizar"));
            QCOMPARE(w->Panel1->font().pixelSize(), fonteDoBotao);
            QCOMPARE(w->Medtini->date(), QDate::currentDate());
            QCOMPARE(w->Medtfim->date(), QDate::currentDate());
            QCOMPARE(w->Medtini->displayFormat(), QStringLiteral("dd/MM/yyyy"));
            QCOMPARE(QApplication::focusWidget(), w->Medtini);
            testenv::pressKey(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), w->Medtfim);
            // Enter moves focus forward in order, and since the button panel cannot hold focus it
            // wraps to the first picker.
            testenv::pressKey(Qt::Key_Return);  // the button panel takes no focus: back to the first day
            QCOMPARE(QApplication::focusWidget(), w->Medtini);
            // Closed through the header bar's button so that path also ends the modal run.
            QTest::mouseClick(w->findChild<widgets::HeaderBar*>()->closeButton(), Qt::LeftButton);
        });
        // Set to an old date before showing; the check of today in both pickers proves the window
        // resets them on each show.
        w->Medtini->setDate(QDate(2000, 1, 1));  // a range left from before is forgotten
        w->showModal();
        // Only the window itself appeared: no preview and no error box.
        QCOMPARE(script.seen(), QStringList{w->objectName()});
        QVERIFY(!w->isVisible());
    }

    void listsByRangeAndKind_data() {
        QTest::addColumn<int>("janela");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QStringList>("numeros");
        QTest::addColumn<QString>("total");
        const QDate mar1(2026, 3, 1), mar31(2026, 3, 31);
        // Receipts 1 and 2 on both ends add 100 + 200 = 300,00; 3 and 4, one day outside, are left
        // out.
        QTest::newRow("recebimento, both ends") << 0 << mar1 << mar31 << QStringList{"1", "2"} << "300,00";
        // Only receipt 5, since the kind must match the whole text exactly.
        QTest::newRow("pagamento") << 1 << mar1 << mar31 << QStringList{"5"} << "50,25";
        // 100 + 200 + 50,25 + 7 + 3 + 1 = 361,25, with the null-kind receipt 7 included.
        QTest::newRow("todos: any kind, none too")
            << 2 << mar1 << mar31 << QStringList{"1", "2", "5", "6", "7", "8"} << "361,25";
        QTest::newRow("one day") << 0 << mar31 << mar31 << QStringList{"2"} << "200,00";
        QTest::newRow("today by default") << 0 << QDate() << QDate() << QStringList{"9"} << "12,34";
        // A start after the end lists nothing yet still prints one page with a zero total.
        QTest::newRow("first day after the last") << 2 << mar31 << mar1 << QStringList{} << "0,00";
        QTest::newRow("no receipts") << 1 << QDate(2020, 1, 1) << QDate(2020, 12, 31) << QStringList{} << "0,00";
    }
    // Both ends of the range count; the kind compares as a whole text; the
    // total is the sum of what was listed.
    void listsByRangeAndKind() {
        QFETCH(int, janela);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QStringList, numeros);
        QFETCH(QString, total);
        // Catches every error box shown during the test; compared with an empty list at the end.
        testenv::ErrorBoxCatcher errors;
        TFRabrerecibosBase* w = janelas().at(janela);
        const QStringList seen = visualizar(w, de, ate);
        // Exactly one modal besides the window, named "preview".
        QVERIFY2(seen == QStringList{"preview"}, qPrintable(seen.join(u',')));
        const PreparedReport& r = w->rptEvento->prepared();
        QCOMPARE(r.pages.size(), 1);
        QStringList listados = numerosListados(r);
        // Sorted as numbers so the query's order does not matter.
        std::sort(listados.begin(), listados.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QCOMPARE(listados, numeros);
        // One page here, so the joined total has no '|' in it.
        QCOMPARE(totalImpresso(r), total);
        const QStringList texts = r.pages.first().texts();
        QVERIFY(texts.contains(QStringLiteral("Pravolin - Sistema de Recibos")));
        QVERIFY(texts.contains(QStringLiteral("Valor Total R$")));
        QVERIFY(texts.contains(QStringLiteral("Nº Recibo")));
        QCOMPARE(errors.texts(), QStringList());
        QVERIFY(w->qryRelatorio->isOpen());  // open until the next "Visualizar"
    }

    // The client column reads "Emitente" in the first two reports only.
    void captionsOfTheClientColumn() {
        for (TFRabrerecibosBase* w : janelas()) {
            QCOMPARE(visualizar(w, QDate(2026, 3, 1), QDate(2026, 3, 31)), QStringList{"preview"});
            const PreparedPage& p = w->rptEvento->prepared().pages.first();
            // Only the all-kinds window names the column differently.
            const QString esperado = w == FRabrerecibos3 ? QStringLiteral("Nome ou Razão Social") : QStringLiteral("Emitente");
            QCOMPARE(textosDaVista(p, QStringLiteral("Memo9")), QStringList{esperado});
        }
        // The receipts window still holds its own prepared report after the loop ran the others.
        const PreparedPage& p = FRabrerecibos1->rptEvento->prepared().pages.first();
        QCOMPARE(textosDaVista(p, QStringLiteral("Memo1")), QStringList{"Recibos de Recebimento"});
        QCOMPARE(textosDaVista(p, QStringLiteral("Memo12")), QStringList{"Emitente"});
    }

    // 150 rows: captions on every page, the total once after the last row,
    // names cut at the column's edge, a second run showing only its pages.
    void manyReceiptsBreakPages() {
        // That day holds only the 150 generated rows, IDs 1000 to 1149.
        QCOMPARE(visualizar(FRabrerecibos3, QDate(2025, 1, 2), QDate(2025, 1, 2)), QStringList{"preview"});
        const PreparedReport& r = FRabrerecibos3->rptEvento->prepared();
        QCOMPARE(r.pages.size(), 3);
        QCOMPARE(numerosListados(r).size(), 150);
        for (const PreparedPage& p : r.pages) {
            QCOMPARE(textosDaVista(p, QStringLiteral("Memo12")), QStringList{"Classificação"});
            QCOMPARE(textosDaVista(p, QStringLiteral("Memo5")), QStringList{"Valor R$"});
        }
        QCOMPARE(textosDaVista(r.pages.first(), QStringLiteral("Memo1")), QStringList{"Todos os Recibos"});
        // The report title prints on the first page only, while column captions repeat on each
        // page.
        QVERIFY(textosDaVista(r.pages.at(1), QStringLiteral("Memo1")).isEmpty());
        QVERIFY(textosDaVista(r.pages.at(0), QStringLiteral("SysMemo4")).isEmpty());
        QVERIFY(textosDaVista(r.pages.at(1), QStringLiteral("SysMemo4")).isEmpty());
        // 150 × 10,01 = 1.501,50, printed once, on the last page, with a thousands dot.
        QCOMPARE(textosDaVista(r.pages.at(2), QStringLiteral("SysMemo4")), QStringList{"1.501,50"});
        // The summary comes after the last row.
        double lastRow = 0, summary = 0;
        for (const DrawItem& d : r.pages.at(2).items) {
            if (d.viewName == QLatin1String("Memo8")) lastRow = std::max(lastRow, d.rect.bottom());
            // Page y grows downward, so the summary's top must not be above the last row's bottom.
            if (d.viewName == QLatin1String("Memo7")) summary = d.rect.top();
        }
        QVERIFY(summary >= lastRow);
        // A long name stays one line, clipped to its column.
        for (const DrawItem& d : r.pages.first().items)
            if (d.viewName == QLatin1String("Memo6")) {
                QCOMPARE(d.text, QStringLiteral("FORNECEDOR WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
                // The text box is exactly the column's 103 mm while the name's advance is wider,
                // so it is cut rather than wrapped.
                QCOMPARE(qRound(d.rect.width()), qRound(reporting::mmToPx(103)));
                QVERIFY(QFontMetricsF(d.font).horizontalAdvance(d.text) > d.rect.width());
            }

        // A new run replaces the prepared report entirely: one page, and none of the 150 rows
        // remain.
        QCOMPARE(visualizar(FRabrerecibos3, QDate(2026, 3, 31), QDate(2026, 3, 31)), QStringList{"preview"});
        QCOMPARE(FRabrerecibos3->rptEvento->prepared().pages.size(), 1);
        QCOMPARE(numerosListados(FRabrerecibos3->rptEvento->prepared()), QStringList{"2"});
    }

    // A database error reaches the error box and no preview shows.
    void databaseErrorShowsTheBoxAndNoPreview() {
        testenv::ErrorBoxCatcher errors;
        TFRabrerecibosBase* w = FRabrerecibos2;
        // The real SQL is kept so it can be put back at the end; later tests run the real query.
        const QStringList sql = w->qryRelatorio->sql();
        w->qryRelatorio->close();
        // Same parameters as the real query, so only the missing table makes it fail.
        w->qryRelatorio->setSql({QStringLiteral("select * from RECIBOS_QUE_NAO_EXISTE where Data>=:pini and Data<=:pfim and Tipo=:tip")});
        const QStringList seen = visualizar(w, QDate(2026, 3, 1), QDate(2026, 3, 31));
        // Closed and restored before the checks, so a failing check cannot leave the broken SQL
        // for later tests.
        w->qryRelatorio->close();
        w->qryRelatorio->setSql(sql);
        // No modal at all appeared: the failing query opened no preview.
        QCOMPARE(seen, QStringList());
        // Exactly one error box, and its text names the missing table.
        QCOMPARE(errors.texts().size(), 1);
        QVERIFY2(errors.texts().first().contains(QStringLiteral("RECIBOS_QUE_NAO_EXISTE")), qPrintable(errors.texts().first()));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestPeriodo)
#include "tst_periodo.moc"
