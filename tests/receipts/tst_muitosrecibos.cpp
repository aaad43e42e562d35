// The receipt and issuer lookups and the editor's cancel on tables large
// enough that a typed text can match many rows: whichever way the server is
// asked, the rows listed and their order are those of the plain search.
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "registers/consultaemitente.h"
#include "widgets/dbedit.h"
#include "widgets/prefixsearch.h"
#include "widgets/textbox.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Every row of the query, each as its values joined.
QStringList linhas(db::Query* q) {
    QStringList out;
    const int n = q->recordCount();
    for (int i = 0; i < n; ++i) {
        QStringList values;
        for (int c = 0; c < q->fieldCount(); ++c) values << q->valueAt(i, c).toString();
        out << values.join('|');
    }
    return out;
}

// The rows the plain search finds: the statement the lookups ran for every text.
QStringList pesquisaSimples(const QStringList& sql, const QString& typed) {
    db::Query q;
    q.setDatabase(Datamodule1->Base);
    q.setTransaction(Datamodule1->Tra);
    q.setSql(sql);
    widgets::setPrefixParams(&q, typed);
    q.open();
    return linhas(&q);
}

}  // namespace

class TestMuitosRecibos : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;

    QString db() const { return sandbox->databasePath(); }

    static void tabelaDeTextos() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fewMatches");
        QTest::newRow("nothing typed") << "" << false;
        QTest::newRow("dense, half the rows") << "JO" << false;
        QTest::newRow("dense, accented") << QStringLiteral("JOÃ") << false;
        QTest::newRow("rare") << "PEDRO 77" << true;
        QTest::newRow("one row") << "PEDRO 4999" << true;
        QTest::newRow("none") << "XYZ" << true;
        QTest::newRow("rare, accented") << QStringLiteral("ÁGUA") << true;
        QTest::newRow("both sides, overlapping") << "MARIA" << true;
        QTest::newRow("other party only") << "JOANA" << true;
        QTest::newRow("wildcard after a dense prefix") << "JO%9" << false;
        QTest::newRow("wildcard first") << "_ARIA" << false;
        QTest::newRow("apostrophe") << "D'" << true;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // 5,000 receipts: half of them by JOÃO, a fifth by MARIA, the rest by
        // PEDRO; the other party mostly PADARIA, every seventh JOANA, some
        // MARIA (some of them receipts both sides of the search find), one ÁGUA VIVA,
        // some without names. Numbers are given out of order.
        testenv::execute(db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 5000) DO BEGIN "
            "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR) VALUES ("
            "IIF(MOD(:i, 2) = 0, :i + 1, 10000 - :i), "
            "IIF(MOD(:i, 997) = 5, NULL, IIF(MOD(:i, 2) = 0, 'JOÃO ' || :i, IIF(MOD(:i, 5) = 1, 'MARIA ' || :i, "
            "IIF(:i = 1234, 'D''ÁVILA', 'PEDRO ' || :i)))), "
            "IIF(MOD(:i, 7) = 0, 'JOANA', IIF(MOD(:i, 50) IN (3, 11), 'MARIA', IIF(:i = 777, 'ÁGUA VIVA', "
            "IIF(MOD(:i, 501) = 9, NULL, 'PADARIA')))), "
            "IIF(MOD(:i, 2) = 0, 'RECEBIMENTO', 'PAGAMENTO'), MOD(:i, 300) + 0.25); i = i + 1; END END"));
        // 5,000 issuers stored out of name and number order, a hole left by
        // deleted rows filled again.
        testenv::execute(db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 5000) DO BEGIN "
            "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES (5000 - :i, "
            "IIF(MOD(:i, 2) = 0, 'JOÃO ' || :i, IIF(MOD(:i, 3) = 0, 'MARIA ' || :i, IIF(:i = 777, 'ÁGUA VIVA', "
            "IIF(:i = 1001, 'D''ÁVILA', 'PEDRO ' || :i)))), :i, 'SANTOS'); i = i + 1; END END"));
        testenv::execute(db(), QStringLiteral("DELETE FROM EMITENTE WHERE ID_EMITENTE BETWEEN 1500 AND 1600"));
        testenv::execute(db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 50) DO BEGIN "
            "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CIDADE) VALUES (6000 + :i, 'JOÃO NOVO ' || :i, 'SANTOS'); "
            "i = i + 1; END END"));
        program = std::make_unique<testenv::Program>();
        QVERIFY(testenv::showActive(FRrecibo));
    }

    void cleanupTestCase() {
        if (Datamodule1->Recibos->isEditing()) Datamodule1->Recibos->cancel();
        FRrecibo->hide();
        program.reset();
    }

    void receiptLookupListsWhatThePlainSearchDid_data() { tabelaDeTextos(); }
    void receiptLookupListsWhatThePlainSearchDid() {
        QFETCH(QString, typed);
        QFETCH(bool, fewMatches);
        const QStringList esperado = pesquisaSimples(
            {"SELECT * FROM RECIBOS WHERE",
             "(CLIENTE STARTING WITH :PREFIXO AND CLIENTE LIKE :PADRAO) OR (EMITENTE STARTING WITH :PREFIXO AND EMITENTE LIKE :PADRAO)",
             "ORDER BY ID_RECIBO"},
            typed);
        FRconsultarec->EDlocalizar->setText(QStringLiteral("OLD"));  // a change of text, even to an empty one
        FRconsultarec->EDlocalizar->setText(typed);
        QCOMPARE(FRconsultarec->localizar(), typed);
        // Both ways of asking are exercised by the table.
        QCOMPARE(Datamodule1->Recibos->sql().join(' ').contains("UNION"), fewMatches);
        QCOMPARE(linhas(Datamodule1->Recibos), esperado);
        if (typed == "XYZ") QVERIFY(esperado.isEmpty());
        if (typed == "JO") QVERIFY(esperado.size() > 2500);
    }

    void issuerLookupListsWhatThePlainSearchDid_data() { tabelaDeTextos(); }
    void issuerLookupListsWhatThePlainSearchDid() {
        QFETCH(QString, typed);
        // The plain search read the table in its stored order.
        const QStringList esperado = pesquisaSimples(
            {"SELECT * FROM EMITENTE WHERE EMITENTE STARTING WITH :PREFIXO AND EMITENTE LIKE :PADRAO", "PLAN (EMITENTE NATURAL)"},
            typed);
        FRconsultaemitente->EDlocalizar->setText(QStringLiteral("OLD"));
        FRconsultaemitente->EDlocalizar->setText(typed);
        QCOMPARE(linhas(Datamodule1->Emitente), esperado);
    }

    // The oldest receipt is shown after a cancel, reached without reading
    // the receipts before it.
    void cancelShowsTheOldestWithoutReadingEveryReceipt() {
        FRrecibo->hide();
        QVERIFY(testenv::showActive(FRrecibo));
        db::Query* r = Datamodule1->Recibos;
        QCOMPARE(r->fieldByName("ID_RECIBO").asInteger(), 9999);
        FRrecibo->BTalterarClick();
        FRrecibo->DBemitente->setFocus();
        testenv::typeText(QStringLiteral(" MUDADO"));
        FRrecibo->BTcancelarClick();
        QCOMPARE(FRrecibo->DBEdit1->text(), QStringLiteral("1"));
        QCOMPARE(FRrecibo->DBemitente->text(), QStringLiteral("JOÃO 0"));
        QCOMPARE(r->fieldByName("CLIENTE").asString().trimmed(), QStringLiteral("JOANA"));
        QCOMPARE(r->state(), db::Query::State::Browse);
        QVERIFY2(r->fetchedCount() < 100, qPrintable(QString::number(r->fetchedCount())));
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM RECIBOS WHERE EMITENTE LIKE '%MUDADO'"), QStringLiteral("0"));
        // Deleting it then leaves the next oldest, as walking the newest-first list did.
        r->deleteRow();
        QCOMPARE(r->fieldByName("ID_RECIBO").asInteger(), 3);
    }
};

PRAVOLIN_TEST_MAIN(TestMuitosRecibos)
#include "tst_muitosrecibos.moc"
