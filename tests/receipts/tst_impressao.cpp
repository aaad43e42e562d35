// Printing receipts from the editor: the two print pictures fill their layout
// with the receipt shown, by the roles of its kind, and open the preview.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "receipts/impressao.h"
#include "receipts/recibo.h"
#include "reporting/report.h"
#include "widgets/buttons.h"
#include "widgets/dblookupcombo.h"

#include <QMessageBox>
#include <QtTest>

using reporting::DrawItem;
using reporting::PreparedReport;

namespace {

// The texts each view printed on a page, by view name.
QHash<QString, QString> textsByView(const PreparedReport& r, int page = 0) {
    // Each view's texts are collected under its name, so a single-copy layout and a two-copy
    // layout can be checked through the same map by the names their views use.
    QHash<QString, QString> out;
    // `QList::value` returns a default page when the index is out of range, so asking for a page
    // that was never prepared gives an empty map instead of failing.
    for (const DrawItem& d : r.pages.value(page).items)
        if (d.kind == DrawItem::Kind::Text) {
            // `operator[]` inserts an empty entry on first use, which is why the first piece of a
            // view gets no leading blank.
            QString& t = out[d.viewName];
            // Several text items drawn by one view are joined with single blanks in drawing order;
            // a view drawn as "ALUGUEL" and then "[MARÇO]" reads "ALUGUEL [MARÇO]". A key is
            // present whenever the view drew any text item, even an empty one.
            t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + d.text;
        }
    return out;
}

// Lists the views that drew a picture on the first page only, in drawing order, keeping repeats,
// so a logo drawn twice appears twice.
QStringList picturesDrawn(const PreparedReport& r) {
    QStringList out;
    for (const DrawItem& d : r.pages.value(0).items)
        if (d.kind == DrawItem::Kind::Picture) out << d.viewName;
    return out;
}

}  // namespace

// QtTest runs the private slots in the order they are declared, except that `initTestCase` always
// runs first and `cleanupTestCase` always runs last. The cases share one database and one running
// program, so rows inserted by one case are still there in the next, and the case order is part of
// what is tested.
class TestImpressao : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // The program is created in `initTestCase` only after the sandbox database exists, and it is
    // reset in `cleanupTestCase` before the sandbox is destroyed.
    std::unique_ptr<testenv::Program> program;
    QString db() const { return sandbox->databasePath(); }

    // Hiding first makes `showActive` always show the editor from hidden, even when an earlier
    // case left it open. A failing `QVERIFY` here returns only from this helper, not from the
    // calling case.
    void mostrar() {
        if (FRrecibo->isVisible()) FRrecibo->hide();
        QVERIFY(testenv::showActive(FRrecibo));
    }

    // Clicks a print picture; the preview that opens is closed at once.
    // Answers the object names of the modal windows that showed.
    QStringList imprimir(widgets::ClickableArea* picture) {
        // Every modal window that opens during the click is closed as soon as it shows, so the
        // click returns instead of waiting on the preview.
        testenv::ModalScript script([](QWidget* modal) { modal->close(); });
        QTest::mouseClick(picture, Qt::LeftButton);
        // An empty list means the click opened neither a preview nor a message.
        return script.seen();
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // The issuer record carries a 200×100 PNG logo in `FOTO_MARC`; the later checks for
        // `Picture1` and `Picture2` depend on it.
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("PADARIA BOM PÃO")},
                            {"CPFCNPJ", QStringLiteral("12.345.678/0001-95")}, {"CIDADE", QStringLiteral("SÃO PAULO")},
                            {"FOTO_MARC", testenv::pngBytes(QSize(200, 100), QColor(200, 30, 30))}});
        // Started only after the issuer row is stored in the database.
        program = std::make_unique<testenv::Program>();
    }

    // A batch: one receipt per sheet, or two different receipts on each
    // sheet, the last one alone with its copy.
    void aBatchOnePerSheetAndTwoPerSheet() {
        QList<impressao::Recibo> recibos;
        // Three receipts, numbered 101 to 103, all of kind RECEBIMENTO, so the other party's name
        // goes to the payer's place.
        for (const char* numero : {"101", "102", "103"}) {
            impressao::Recibo r;
            r.tipo = QStringLiteral("RECEBIMENTO");
            r.numero = QLatin1String(numero);
            r.valor = QStringLiteral("10,00");
            r.outroNome = QStringLiteral("CLIENTE ") + QLatin1String(numero);
            recibos << r;
        }
        reporting::Report uma(impressao::modelo(impressao::Folha::Uma));
        const PreparedReport umaPorFolha = impressao::juntar(uma, impressao::Folha::Uma, recibos);
        // With one receipt per sheet, each receipt gets its own page, so three receipts give 3
        // pages, in list order.
        QCOMPARE(umaPorFolha.pages.size(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(textsByView(umaPorFolha, i).value("Numero"), recibos[i].numero);
        reporting::Report duas(impressao::modelo(impressao::Folha::Duas));
        const PreparedReport duasPorFolha = impressao::juntar(duas, impressao::Folha::Duas, recibos);
        // With two per sheet, three receipts need two pages: 101 and 102 share page 0, and 103
        // fills both places on page 1.
        QCOMPARE(duasPorFolha.pages.size(), 2);
        QCOMPARE(textsByView(duasPorFolha, 0).value("Numero"), QStringLiteral("101"));
        QCOMPARE(textsByView(duasPorFolha, 0).value("Numero2"), QStringLiteral("102"));
        QCOMPARE(textsByView(duasPorFolha, 0).value("Emitente2"), QStringLiteral("CLIENTE 102"));  // receiving: the client pays, named after "Recebi de"
        QCOMPARE(textsByView(duasPorFolha, 1).value("Numero"), QStringLiteral("103"));
        QCOMPARE(textsByView(duasPorFolha, 1).value("Numero2"), QStringLiteral("103"));
        // An empty list prepares no page at all, not a blank one.
        QVERIFY(impressao::juntar(uma, impressao::Folha::Uma, {}).pages.isEmpty());
    }

    void cleanupTestCase() {
        FRrecibo->hide();
        program.reset();
    }

    // First, with no receipt stored, the pictures do nothing at all.
    void emptyTableDoesNothing() {
        // Collects the text of every error box shown while this object lives; the last check in
        // the case expects none.
        testenv::ErrorBoxCatcher errors;
        mostrar();
        // Holds only because no earlier case stored a receipt; the batch case builds its receipts
        // in memory. `printsTheReceiptShown` inserts the first rows.
        QVERIFY(Datamodule1->Recibos->isEmpty());
        // An empty list from each picture means neither a message nor a preview opened.
        QCOMPARE(imprimir(FRrecibo->Image2), QStringList());
        QCOMPARE(imprimir(FRrecibo->Image3), QStringList());
        // Neither report prepared any page, so nothing was laid out for an empty table either.
        QVERIFY(FRrecibo->rptReport->prepared().pages.isEmpty());
        QVERIFY(FRrecibo->rptReport1->prepared().pages.isEmpty());
        QCOMPARE(errors.texts(), QStringList());
    }

    void rolesByKind_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("emitentePaga");
        // The three rows after PAGAMENTO are near misses: an empty kind, the same word in lower
        // case, and the word with a trailing blank.
        QTest::newRow("RECEBIMENTO") << "RECEBIMENTO" << false;
        QTest::newRow("PAGAMENTO") << "PAGAMENTO" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("lower case") << "pagamento" << false;
        QTest::newRow("trailing blank") << "PAGAMENTO " << false;
    }
    // Only the exact text "PAGAMENTO" makes the issuer the payer.
    void rolesByKind() {
        QFETCH(QString, tipo);
        QFETCH(bool, emitentePaga);
        impressao::Recibo r;
        r.tipo = tipo;
        r.outroNome = QStringLiteral("JOAO");
        r.outroCpfCnpj = QStringLiteral("111");
        r.emitenteNome = QStringLiteral("PADARIA");
        r.emitenteCpfCnpj = QStringLiteral("222");
        const impressao::Papeis p = impressao::papeis(r);
        // For PAGAMENTO the payer is the issuer ("PADARIA", "222") and the receiver is the other
        // party ("JOAO", "111"). For every other row the two roles swap.
        QCOMPARE(p.pagadorNome, emitentePaga ? r.emitenteNome : r.outroNome);
        QCOMPARE(p.pagadorCpfCnpj, emitentePaga ? r.emitenteCpfCnpj : r.outroCpfCnpj);
        QCOMPARE(p.recebedorNome, emitentePaga ? r.outroNome : r.emitenteNome);
        QCOMPARE(p.recebedorCpfCnpj, emitentePaga ? r.outroCpfCnpj : r.emitenteCpfCnpj);
    }

    // The receipt shown (the highest number) prints with its values; printing
    // again after another receipt is shown leaves nothing of the first.
    void printsTheReceiptShown() {
        testenv::ErrorBoxCatcher errors;
        // In RECIBOS the CLIENTE column holds the issuer's name and EMITENTE holds the other
        // party, as the later checks show. These two rows are the first drawn from the generator,
        // so they become receipts 1 and 2. The stored 1250 prints as "1.250,00".
        testenv::execute(db(), QStringLiteral(
            "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CPFCNPJEMITENTE, VALOR, VALOREXTENSO, REFERENTE, OBS, "
            "DATARECIBO, DATA, CLIENTE, LOCAL) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'RECEBIMENTO', 'JOÃO DA SILVA', "
            "'123.456.789-09', 1250, 'Um Mil, Duzentos e Cinquenta Reais.', 'ALUGUEL [MARÇO]', 'SALA 2', "
            "'05 de março de 2026', '2026-03-05', 'PADARIA BOM PÃO', 'SÃO PAULO')"));
        // The second receipt has a NULL OBS and a value of 80.5, which prints as "80,50".
        testenv::execute(db(), QStringLiteral(
            "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CPFCNPJEMITENTE, VALOR, VALOREXTENSO, REFERENTE, OBS, "
            "DATARECIBO, DATA, CLIENTE, LOCAL) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'PAGAMENTO', 'MARIA FORNECEDORA', "
            "'98.765.432/0001-10', 80.5, 'Oitenta Reais e Cinquenta Centavos.', 'FARINHA', NULL, "
            "'06 de março de 2026', '2026-03-06', 'PADARIA BOM PÃO', 'SÃO PAULO')"));
        // Shown only after both inserts, so the editor reads both rows.
        mostrar();

        // Receipt 2, PAGAMENTO: the issuer pays, the supplier signs.
        QCOMPARE(imprimir(FRrecibo->Image2), QStringList{"preview"});
        QHash<QString, QString> t = textsByView(FRrecibo->rptReport->prepared());
        QCOMPARE(FRrecibo->rptReport->prepared().pages.size(), 1);
        QCOMPARE(t.value("Numero"), QStringLiteral("2"));
        QCOMPARE(t.value("Valor"), QStringLiteral("80,50"));
        // The issuer's name comes from the receipt's CLIENTE column, while its CPF/CNPJ comes from
        // the matching EMITENTE record and not from the receipt.
        QCOMPARE(t.value("emitente"), QStringLiteral("PADARIA BOM PÃO"));
        QCOMPARE(t.value("cpfcnpjemitente"), QStringLiteral("12.345.678/0001-95"));
        // For PAGAMENTO the supplier, stored in EMITENTE with its own CPF/CNPJ, takes the "Recebi"
        // place.
        QCOMPARE(t.value("Recebi"), QStringLiteral("MARIA FORNECEDORA"));
        QCOMPARE(t.value("cpfcnpjcliente"), QStringLiteral("98.765.432/0001-10"));
        QVERIFY(!t.contains("Referente2"));  // an empty second line prints nothing

        // Receipt 1, RECEBIMENTO, shown next.
        Datamodule1->Recibos->next();
        QCOMPARE(Datamodule1->Recibos->fieldByName("ID_RECIBO").asInteger(), 1);
        QCOMPARE(imprimir(FRrecibo->Image2), QStringList{"preview"});
        t = textsByView(FRrecibo->rptReport->prepared());
        // The whole map is compared, so any text left from printing receipt 2, or any extra view,
        // fails the case. For RECEBIMENTO the other party sits in the "emitente" views and the
        // issuer in "Recebi". OBS prints on the second "Referente2" line.
        const QHash<QString, QString> esperado = {
            {"Memo9", "nº"},
            {"Numero", "1"},
            {"Memo10", "R$"},
            {"Valor", "1.250,00"},
            {"Memo7", "RECIBO"},
            {"emitente", "JOÃO DA SILVA"},
            {"Memo2", "Recebi(emos) de:"},
            {"Memo8", "CPF/CNPJ"},
            {"cpfcnpjemitente", "123.456.789-09"},
            {"Memo3", "a quantia de"},
            {"Extenso", "Um Mil, Duzentos e Cinquenta Reais."},
            {"Memo4", "referente â"},
            {"referente", "ALUGUEL [MARÇO]"},  // brackets typed in a receipt print as typed
            {"Referente2", "SALA 2"},
            {"local", "SÃO PAULO"},
            {"Memo1", ","},
            {"data1", "05 de março de 2026"},
            {"Recebi", "PADARIA BOM PÃO"},
            {"cpfcnpjcliente", "12.345.678/0001-95"},
        };
        QCOMPARE(t, esperado);
        // The single-copy layout draws the issuer's logo once.
        QCOMPARE(picturesDrawn(FRrecibo->rptReport->prepared()), QStringList{"Picture1"});
        QCOMPARE(errors.texts(), QStringList());
    }

    // Two per sheet: both copies carry the same receipt, logo included.
    void twoPerSheetCarriesTheSameReceiptTwice() {
        mostrar();
        // `last` reaches the lowest number because of the descending order.
        Datamodule1->Recibos->last();  // receipt 1
        QCOMPARE(imprimir(FRrecibo->Image3), QStringList{"preview"});
        const PreparedReport& r = FRrecibo->rptReport1->prepared();
        QCOMPARE(r.pages.size(), 1);
        const QHash<QString, QString> t = textsByView(r);
        // Pairs each top-copy view with its bottom-copy view. This layout capitalises some names
        // differently from the single-copy one ("Emitente", "recebi"), and puts OBS in
        // "observacoes" views instead of a second referente line.
        const QList<std::pair<const char*, const char*>> copias = {
            {"Numero", "Numero2"}, {"Valor", "Valor2"}, {"Extenso", "Extenso2"}, {"referente", "referente2"},
            {"observacoes", "observacoes2"}, {"local", "Local2"}, {"data1", "data2"}, {"Emitente", "Emitente2"},
            {"cpfcnpjemitente", "cpfcnpjemitente2"}, {"recebi", "Recebi2"}, {"cpfcnpjcliente", "cpfcnpjcliente2"},
        };
        for (const auto& [de_cima, de_baixo] : copias) {
            // The top copy must be non-empty, so two empty texts cannot pass the equality check
            // below.
            QVERIFY2(!t.value(de_cima).isEmpty(), de_cima);
            QCOMPARE(t.value(de_baixo), t.value(de_cima));
        }
        QCOMPARE(t.value("referente2"), QStringLiteral("ALUGUEL [MARÇO]"));
        QCOMPARE(t.value("observacoes2"), QStringLiteral("SALA 2"));
        QCOMPARE(t.value("Emitente"), QStringLiteral("JOÃO DA SILVA"));
        QCOMPARE(t.value("recebi"), QStringLiteral("PADARIA BOM PÃO"));
        // Each copy draws its own logo, in drawing order.
        QCOMPARE(picturesDrawn(r), (QStringList{"Picture1", "Picture2"}));
    }

    // While a receipt is being written the print pictures are hidden.
    void noPrintingWhileEditing() {
        mostrar();
        QVERIFY(FRrecibo->Image2->isVisible() && FRrecibo->Image3->isVisible());
        // Entering edit mode hides both pictures; "Cancelar" brings the editor back to browsing.
        QTest::mouseClick(FRrecibo->BTalterar, Qt::LeftButton);
        QVERIFY(!FRrecibo->Image2->isVisible() && !FRrecibo->Image3->isVisible());
        QTest::mouseClick(FRrecibo->BTcancelar, Qt::LeftButton);
        QVERIFY(FRrecibo->Image2->isVisible());
    }

    // A receipt whose issuer name is in no issuer record (renamed, or made
    // elsewhere): it prints with its stored name and without any issuer's
    // CPF/CNPJ, city and logo, and the user is told so first.
    void unknownIssuerPrintsWithoutAnotherIssuersData() {
        // A second, differently filled issuer record makes the case show that the print does not
        // fall back to any issuer record, not only to the first one.
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 2}, {"EMITENTE", QStringLiteral("OFICINA DO ZÉ")},
                            {"CPFCNPJ", QStringLiteral("111.222.333-44")}, {"CIDADE", QStringLiteral("CAMPINAS")},
                            {"FOTO_MARC", testenv::pngBytes(QSize(40, 20), Qt::blue)}});
        // Receipt 3 names the issuer "EMITENTE ANTIGO", which matches no EMITENTE row, and stores
        // neither CPFCNPJEMITENTE nor LOCAL. Being the highest number, it is the receipt shown.
        testenv::execute(db(), QStringLiteral(
            "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, VALOREXTENSO, DATARECIBO, DATA, CLIENTE) VALUES "
            "(GEN_ID(GEN_RECIBOS_ID, 1), 'RECEBIMENTO', 'JOÃO DA SILVA', 10, 'Dez Reais.', '07 de março de 2026', "
            "'2026-03-07', 'EMITENTE ANTIGO')"));
        mostrar();
        // The editor keeps the receipt's own issuer name; it does not put the first issuer's in its place.
        QCOMPARE(Datamodule1->Recibos->fieldByName("CLIENTE").asString(), QStringLiteral("EMITENTE ANTIGO"));
        // Showing such a receipt must leave the dataset browsing, not editing.
        QCOMPARE(Datamodule1->Recibos->state(), db::Query::State::Browse);
        QCOMPARE(FRrecibo->DBcliente->text(), QStringLiteral("EMITENTE ANTIGO"));
        // Each print picture is paired with the report it prepares, and the same checks run for
        // both.
        for (auto [picture, report] : {std::pair{FRrecibo->Image2, FRrecibo->rptReport.get()},
                                       std::pair{FRrecibo->Image3, FRrecibo->rptReport1.get()}}) {
            QString told;
            testenv::ModalScript script([&](QWidget* modal) {
                // Only the message box's text is kept. Closing every modal lets printing go on to
                // the preview.
                if (auto* box = qobject_cast<QMessageBox*>(modal)) told = box->text();
                modal->close();
            });
            QTest::mouseClick(picture, Qt::LeftButton);
            // The notice must come before the preview, and printing still continues after it.
            QCOMPARE(script.seen(), (QStringList{"messageBox", "preview"}));
            QVERIFY2(told.contains(QStringLiteral("\"EMITENTE ANTIGO\"")) && told.contains(QStringLiteral("não está no cadastro")),
                     qPrintable(told));
            const QHash<QString, QString> t = textsByView(report->prepared());
            // The receiver's view is "Recebi" in the single-copy layout and "recebi" in the
            // two-copy one.
            QCOMPARE(t.value(report == FRrecibo->rptReport.get() ? "Recebi" : "recebi"), QStringLiteral("EMITENTE ANTIGO"));
            // A missing key means no text item was drawn at all, not merely an empty one.
            QVERIFY(!t.contains("cpfcnpjcliente"));
            QVERIFY(!t.contains("local"));
            // No drawn text may contain either stored issuer's CPF/CNPJ or city.
            for (const QString& text : t)
                for (const char* other : {"12.345.678/0001-95", "SÃO PAULO", "111.222.333-44", "CAMPINAS"})
                    QVERIFY2(!text.contains(QString::fromUtf8(other)), qPrintable(text));
            // Neither issuer's logo is drawn.
            QCOMPARE(picturesDrawn(report->prepared()), QStringList());
        }
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestImpressao)
#include "tst_impressao.moc"
