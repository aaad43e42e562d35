// Monthly receipts in a real database: a receipt made to repeat, the months
// due, the issue of a month (once, all or none), and the window's changes
// on a row another user changed.
#include "support/testenv.h"
#include "support/testmain.h"

#include "db/error.h"
#include "db/query.h"
#include "platform/userlocale.h"
#include "receipts/mensais.h"
#include "rules/extens.h"

#include <QtTest>

using mensal::Mes;
using mensais::Devido;

// QtTest runs these slots in the order they are declared, against one database that is never
// emptied between them. Receipts and monthly receipts from earlier slots stay in place, so counts
// are taken before and after, and due lists are filtered by id.
class TestMensais : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // The mensais functions run on this connection and its transaction, which is rolled back in
    // cleanupTestCase. Setup rows and checks go through the testenv helpers given the database
    // path; in the concurrency tests those helpers act as the other user.
    std::unique_ptr<testenv::SecondConnection> base;
    QString db() const { return sandbox->databasePath(); }
    db::Connection* conexao() { return &base->connection; }

    // Reads the first value of a query as an int; used for before-and-after row counts.
    int contar(const QString& sql) { return testenv::queryValue(db(), sql).toInt(); }

    // A receipt as the editor saves it; answers its number.
    qint64 recibo(const QString& outro, const QDate& data, db::Money valor = db::Money::fromCents(125000),
                  const QString& emitente = QStringLiteral("IMOBILIÁRIA CENTRAL")) {
        // The number is drawn from the receipts' generator, the same one issued receipts use, so
        // later ids never collide with this one. initTestCase sets that generator to 5100.
        const qint64 numero = testenv::queryValue(db(), "SELECT GEN_ID(GEN_RECIBOS_ID, 1) FROM RDB$DATABASE").toLongLong();
        // outro fills EMITENTE and emitente fills CLIENTE. The default value of 125000 cents is
        // the 1250.0 that issuingAMonthOnce spells out. REFERENTE is always the March 2024 text,
        // whatever the date.
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", numero}, {"EMITENTE", outro}, {"CPFCNPJEMITENTE", QStringLiteral("111.444.777-35")},
                            {"CLIENTE", emitente}, {"VALOR", QVariant::fromValue(valor)}, {"DATA", data}, {"TIPO", QStringLiteral("RECEBIMENTO")},
                            {"REFERENTE", QStringLiteral("ALUGUEL DE MARÇO/2024")}, {"OBS", QStringLiteral("RUA DAS FLORES, 10")}});
        return numero;
    }

    // Passes the day, the reference model and the end month. The default end is an empty Mes,
    // which the tests use for a receipt that goes on with no last month.
    qint64 repetir(qint64 numero, int dia, const QString& referente = QStringLiteral("ALUGUEL DE {MÊS}/{ANO}"), Mes ate = {}) {
        return mensais::repetir(conexao(), numero, {dia, referente, ate});
    }

    // mensais::devidos answers for every monthly receipt in the shared database, so only those of
    // idMensal are kept, in the order it returned them.
    QList<Devido> devidosDe(qint64 idMensal, const Mes& ate) {
        QList<Devido> lista;
        for (const Devido& d : mensais::devidos(conexao(), ate))
            if (d.mensal.id == idMensal) lista << d;
        return lista;
    }

private slots:
    // Runs once before any test. Client 1 and emitente 1 are registered here, so that repetir can
    // link the parties by name; aReceiptStartsRepeating finds both ids as 1.
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        platform::applyUserLocale();
        testenv::execute(db(), "SET GENERATOR GEN_RECIBOS_ID TO 5100");
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("IMOBILIÁRIA CENTRAL")}, {"CIDADE", QStringLiteral("SANTOS")}});
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 1}, {"CLIENTE", QStringLiteral("MARIA DA SILVA")}, {"CPF", QStringLiteral("529.982.247-25")},
                            {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
        // The second connection opens only after the setup rows are written.
        base = std::make_unique<testenv::SecondConnection>(db());
    }

    // The transaction is rolled back before the connection is closed and the object is dropped.
    void cleanupTestCase() {
        base->transaction.rollback();
        base->connection.close();
        base.reset();
    }

    // The receipt's parties are linked to their registers; its month is the
    // one after which months are due.
    void aReceiptStartsRepeating() {
        // The receipt is dated March 2024, so PRIMEIRO_MES is 202403, its own month. The first
        // month due is April.
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 3, 10));
        const qint64 id = repetir(numero, 10, QStringLiteral("ALUGUEL DE {MÊS}/{ANO}"), Mes{12, 2024});
        QVERIFY(id > 0);
        const QString onde = QStringLiteral(" FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(id);
        // The links cross over. The receipt's EMITENTE, MARIA DA SILVA, is found in CLIENTES as id
        // 1. Its CLIENTE, IMOBILIÁRIA CENTRAL, is found in EMITENTE as id 1. Values come back as
        // text, hence the string comparisons.
        QCOMPARE(testenv::queryValue(db(), "SELECT ID_CLIENTE" + onde), QStringLiteral("1"));
        QCOMPARE(testenv::queryValue(db(), "SELECT ID_EMITENTE" + onde), QStringLiteral("1"));
        QCOMPARE(testenv::queryValue(db(), "SELECT PRIMEIRO_MES" + onde), QStringLiteral("202403"));
        QCOMPARE(testenv::queryValue(db(), "SELECT ULTIMO_MES" + onde), QStringLiteral("202412"));
        QCOMPARE(testenv::queryValue(db(), "SELECT ID_RECIBO" + onde), QString::number(numero));
        QCOMPARE(testenv::queryValue(db(), "SELECT OBS" + onde), QStringLiteral("RUA DAS FLORES, 10"));

        const QList<Devido> abril = devidosDe(id, Mes{4, 2024});
        QCOMPARE(abril.size(), 1);
        QCOMPARE(abril[0].mes, (Mes{4, 2024}));
        QCOMPARE(abril[0].referente(), QStringLiteral("ALUGUEL DE ABRIL/2024"));
        // March, the receipt's own month, is not due. Asked through June 2025, the list stops at
        // December 2024: April to December makes 9 months.
        QVERIFY(devidosDe(id, Mes{3, 2024}).isEmpty());
        // Never past its last month.
        QCOMPARE(devidosDe(id, Mes{6, 2025}).size(), 9);
    }

    // Each row gives a day, a model, an end month as MM/YYYY text and a piece of the refusal
    // message. An empty end reads as an empty Mes.
    void refusals_data() {
        QTest::addColumn<int>("dia");
        QTest::addColumn<QString>("referente");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("day 0") << 0 << "ALUGUEL" << "" << "de 1 a 31";
        QTest::newRow("day 32") << 32 << "ALUGUEL" << "" << "de 1 a 31";
        QTest::newRow("no text") << 5 << "  " << "" << "Referente à";
        // 70 letters plus the longest month name, FEVEREIRO with 9 letters, make 79 characters.
        // The message checked names 78.
        QTest::newRow("too long in February")
            << 5 << QString(70, QLatin1Char('A')) + "{MÊS}" << "" << "cabem 78";
        // The receipt is dated 03/2024, so an end of 03/2024 is refused; the end must come after
        // the first month.
        QTest::newRow("ends before it starts") << 5 << "ALUGUEL" << "03/2024" << "deve ser depois de 03/2024";
    }
    void refusals() {
        QFETCH(int, dia);
        QFETCH(QString, referente);
        QFETCH(QString, ate);
        QFETCH(QString, mensagem);
        // A fresh receipt per row, so each refusal is judged on its own. RECIBOS grows, but
        // RECIBOS_MENSAIS must not.
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 3, 10));
        const int antes = contar("SELECT COUNT(*) FROM RECIBOS_MENSAIS");
        try {
            mensais::repetir(conexao(), numero, {dia, referente, Mes::ler(ate)});
            QFAIL("accepted");
        } catch (const mensais::Recusa& r) {
            QVERIFY2(r.texto().contains(mensagem), qPrintable(r.texto()));
        }
        QCOMPARE(contar("SELECT COUNT(*) FROM RECIBOS_MENSAIS"), antes);
    }

    void aReceiptThatIsNotThere() {
        // 999999 is far above the numbers the generator hands out from 5100 here. A missing
        // receipt raises Recusa, the same type as the refusals above.
        QVERIFY_THROWS_EXCEPTION(mensais::Recusa, mensais::repetir(conexao(), 999999, {5, QStringLiteral("X"), {}}));
    }

    // An ordinary receipt per month, as the editor makes one; day 31 falls
    // on the last day of shorter months; a second issue finds nothing due
    // and a second run of the same list is refused with nothing written.
    void issuingAMonthOnce() {
        // Dated 31 January with day 31. February 2024 then falls on the 29th, a leap year, and
        // April on the 30th.
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 1, 31));
        const qint64 id = repetir(numero, 31);
        const QList<Devido> ate = devidosDe(id, Mes{4, 2024});
        // Devido rows are checked by month only.
        QCOMPARE(ate.size(), 3);  // February, March, April: oldest first
        QCOMPARE(ate[0].mes, (Mes{2, 2024}));
        QCOMPARE(ate[2].mes, (Mes{4, 2024}));

        const int recibosAntes = contar("SELECT COUNT(*) FROM RECIBOS");
        const QList<mensais::Emitido> feitos = mensais::emitir(conexao(), ate);
        QCOMPARE(feitos.size(), 3);
        QCOMPARE(contar("SELECT COUNT(*) FROM RECIBOS"), recibosAntes + 3);
        // Issued receipts take new numbers from the generator, above the source receipt's.
        QVERIFY(feitos[0].idRecibo > numero);  // from the generator
        const QString abril = QStringLiteral(" FROM RECIBOS WHERE ID_RECIBO = %1").arg(feitos[2].idRecibo);
        QCOMPARE(testenv::queryValue(db(), "SELECT DATA" + abril), QStringLiteral("30/04/2024"));
        QCOMPARE(testenv::queryValue(db(), "SELECT DATARECIBO" + abril), QStringLiteral("30 de abril de 2024"));
        QCOMPARE(testenv::queryValue(db(), "SELECT REFERENTE" + abril), QStringLiteral("ALUGUEL DE ABRIL/2024"));
        // The spelled-out value is built with the same Extens call for 1250.0, the 125000 cents of
        // recibo's default.
        QCOMPARE(testenv::queryValue(db(), "SELECT VALOREXTENSO" + abril), Extens::escrever(1250.0).texto);
        QCOMPARE(testenv::queryValue(db(), "SELECT EMITENTE" + abril), QStringLiteral("MARIA DA SILVA"));
        // The document number comes from the CLIENTES register (529.982.247-25), not from the
        // 111.444.777-35 written on the source receipt.
        QCOMPARE(testenv::queryValue(db(), "SELECT CPFCNPJEMITENTE" + abril), QStringLiteral("529.982.247-25"));
        QCOMPARE(testenv::queryValue(db(), "SELECT CLIENTE" + abril), QStringLiteral("IMOBILIÁRIA CENTRAL"));
        QCOMPARE(testenv::queryValue(db(), "SELECT TIPO" + abril), QStringLiteral("RECEBIMENTO"));
        const QString fevereiro = QStringLiteral(" FROM RECIBOS WHERE ID_RECIBO = %1").arg(feitos[0].idRecibo);
        QCOMPARE(testenv::queryValue(db(), "SELECT DATA" + fevereiro), QStringLiteral("29/02/2024"));

        // After the issue nothing is due through April. The same list passed again raises
        // Concorrencia, writes no receipt, and leaves exactly 3 rows in RECIBOS_MENSAIS_EMITIDOS.
        QVERIFY(devidosDe(id, Mes{4, 2024}).isEmpty());
        try {
            mensais::emitir(conexao(), ate);
            QFAIL("issued twice");
        } catch (const mensais::Concorrencia& c) {
            QVERIFY2(c.texto().contains(QStringLiteral("já foi emitido")), qPrintable(c.texto()));
        }
        QCOMPARE(contar("SELECT COUNT(*) FROM RECIBOS"), recibosAntes + 3);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_MENSAL = %1").arg(id)), 3);
    }

    // A month left out (unchecked, or the program not opened) stays due,
    // each month apart, oldest first, also after later months were issued.
    void skippedMonthsStayDue() {
        // Dated 5 January, so February, March and April are due through April. Issuing April alone
        // leaves February and March due, and asking through May adds May after them.
        const qint64 id = repetir(recibo(QStringLiteral("JOÃO PEREIRA"), QDate(2024, 1, 5)), 5);
        QList<Devido> lista = devidosDe(id, Mes{4, 2024});
        QCOMPARE(lista.size(), 3);
        mensais::emitir(conexao(), {lista[2]});  // April only
        lista = devidosDe(id, Mes{5, 2024});
        QCOMPARE(lista.size(), 3);
        QCOMPARE(lista[0].mes, (Mes{2, 2024}));
        QCOMPARE(lista[1].mes, (Mes{3, 2024}));
        QCOMPARE(lista[2].mes, (Mes{5, 2024}));
    }

    // All or none: a batch that fails in its middle leaves none of its receipts.
    void aFailureInTheMiddleLeavesNone() {
        // Two receipts dated May 2024 with day 1, each owing June, make a batch of 2. The first's
        // Devido is listed before the second's.
        const qint64 primeiro = repetir(recibo(QStringLiteral("ANA SOUZA"), QDate(2024, 5, 1)), 1);
        const qint64 segundo = repetir(recibo(QStringLiteral("BRUNO LIMA"), QDate(2024, 5, 1)), 1);
        QList<Devido> lote = devidosDe(primeiro, Mes{6, 2024}) + devidosDe(segundo, Mes{6, 2024});
        QCOMPARE(lote.size(), 2);
        // Another computer deletes the second one after the list was read.
        testenv::execute(db(), QStringLiteral("DELETE FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(segundo));
        // The deletion happens after the batch was read. emitir raises Concorrencia, and the first
        // receipt, though earlier in the list, is not written either.
        const int recibosAntes = contar("SELECT COUNT(*) FROM RECIBOS");
        QVERIFY_THROWS_EXCEPTION(mensais::Concorrencia, mensais::emitir(conexao(), lote));
        QCOMPARE(contar("SELECT COUNT(*) FROM RECIBOS"), recibosAntes);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_MENSAL = %1").arg(primeiro)), 0);
        // Changed elsewhere: refused too.
        lote = devidosDe(primeiro, Mes{6, 2024});
        // The list is read again before the change, so only a change made after reading is what
        // refuses it.
        testenv::execute(db(), QStringLiteral("UPDATE RECIBOS_MENSAIS SET VALOR = 99 WHERE ID_MENSAL = %1").arg(primeiro));
        QVERIFY_THROWS_EXCEPTION(mensais::Concorrencia, mensais::emitir(conexao(), lote));
        QCOMPARE(contar("SELECT COUNT(*) FROM RECIBOS"), recibosAntes);
    }

    // January is the receipt's own month. Paused on 1 February 2024, nothing is due through June.
    // Resumed on 3 June 2024, only June is due; February to May are not owed.
    void aPausedOneIsNotDueAndResumesWithTheCurrentMonth() {
        const qint64 id = repetir(recibo(QStringLiteral("CARLA DIAS"), QDate(2024, 1, 15)), 15);
        mensais::Mensal lido;
        for (const mensais::Mensal& m : mensais::listar(conexao()))
            if (m.id == id) lido = m;
        QCOMPARE(lido.id, id);
        mensais::pausar(conexao(), lido, true, QDate(2024, 2, 1));
        QVERIFY(devidosDe(id, Mes{6, 2024}).isEmpty());
        // lido is read again before resuming. pausar checks the row against what was read, as
        // changesOnARowChangedElsewhere shows with db::RowChanged.
        for (const mensais::Mensal& m : mensais::listar(conexao()))
            if (m.id == id) lido = m;
        QVERIFY(lido.pausado);
        mensais::pausar(conexao(), lido, false, QDate(2024, 6, 3));
        const QList<Devido> lista = devidosDe(id, Mes{6, 2024});
        QCOMPARE(lista.size(), 1);  // the months it stood paused are not owed
        QCOMPARE(lista[0].mes, (Mes{6, 2024}));
    }

    // The next receipt takes the registered data; a deleted party is listed
    // as such and not issued until the monthly receipt is changed.
    void aRenamedAndADeletedClient() {
        // Client 20 has a CNPJ and client 21 no document. After their receipts are repeated, 20 is
        // renamed and 21 deleted in the register.
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 20}, {"CLIENTE", QStringLiteral("LOJA AZUL LTDA")}, {"CNPJ", QStringLiteral("11.222.333/0001-81")},
                            {"CLASSIFICACAO", QStringLiteral("JURÍDICA")}});
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 21}, {"CLIENTE", QStringLiteral("PEDRO ALVES")}, {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
        const qint64 loja = repetir(recibo(QStringLiteral("LOJA AZUL LTDA"), QDate(2024, 8, 1)), 1);
        const qint64 pedro = repetir(recibo(QStringLiteral("PEDRO ALVES"), QDate(2024, 8, 1)), 1);
        testenv::execute(db(), "UPDATE CLIENTES SET CLIENTE = 'LOJA AZUL COMÉRCIO LTDA' WHERE ID_CLIENTE = 20");
        testenv::execute(db(), "DELETE FROM CLIENTES WHERE ID_CLIENTE = 21");

        // The due entry shows the current register name and CNPJ, not the ones on the source
        // receipt, and the issued receipt carries the new name.
        const QList<Devido> daLoja = devidosDe(loja, Mes{9, 2024});
        QCOMPARE(daLoja.size(), 1);
        QCOMPARE(daLoja[0].mensal.outroNome, QStringLiteral("LOJA AZUL COMÉRCIO LTDA"));
        QCOMPARE(daLoja[0].mensal.outroCpfCnpj, QStringLiteral("11.222.333/0001-81"));
        const QList<mensais::Emitido> feitos = mensais::emitir(conexao(), daLoja);
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = %1").arg(feitos[0].idRecibo)),
                 QStringLiteral("LOJA AZUL COMÉRCIO LTDA"));

        const QList<Devido> doPedro = devidosDe(pedro, Mes{9, 2024});
        QCOMPARE(doPedro.size(), 1);
        // A party gone from the register makes the entry not issuable and marks its name in the
        // list. emitir refuses it with Recusa and writes nothing.
        QVERIFY(!doPedro[0].mensal.emitivel());
        QCOMPARE(doPedro[0].mensal.outroParaLista(), QStringLiteral("PEDRO ALVES (excluído do cadastro)"));
        const int recibosAntes = contar("SELECT COUNT(*) FROM RECIBOS");
        QVERIFY_THROWS_EXCEPTION(mensais::Recusa, mensais::emitir(conexao(), doPedro));
        QCOMPARE(contar("SELECT COUNT(*) FROM RECIBOS"), recibosAntes);

        // Given another registered client, it is issued to that one.
        mensais::alterar(conexao(), doPedro[0].mensal,
                         {{1, QStringLiteral("ALUGUEL DE {MÊS}/{ANO}"), {}}, db::Money::fromCents(90000), QStringLiteral("MARIA DA SILVA"), {}});
        // After alterar gives day 1, 900.00 and MARIA DA SILVA, the entry is issuable and carries
        // the new name and value. value(0) yields a default Devido if the list came back empty, so
        // the checks fail instead of crashing.
        const QList<Devido> agora = devidosDe(pedro, Mes{9, 2024});
        QVERIFY(agora.value(0).mensal.emitivel());
        QCOMPARE(agora.value(0).mensal.outroNome, QStringLiteral("MARIA DA SILVA"));
        QCOMPARE(agora.value(0).mensal.valor, db::Money::fromCents(90000));
    }

    // The login's count: the current month's receipts whose day has come,
    // neither issued nor paused nor ended.
    void theCountForTheLogin() {
        // July 2031 is far from the other tests' months, but their receipts with no end may still
        // count, hence the baseline. Day 5 has passed and day 10 is today, so both count. Day 20
        // has not come yet, the one ending June is over, and the issued one is done, so the total
        // rises by 2.
        const QDate hoje(2031, 7, 10);
        const int antes = mensais::aEmitirHoje(conexao(), hoje);
        repetir(recibo(QStringLiteral("DIA 5"), QDate(2031, 5, 5)), 5);
        repetir(recibo(QStringLiteral("DIA 10"), QDate(2031, 5, 10)), 10);
        repetir(recibo(QStringLiteral("DIA 20"), QDate(2031, 5, 20)), 20);
        // First month May 2031, last month June 2031.
        repetir(recibo(QStringLiteral("ATÉ JUNHO"), QDate(2031, 5, 1)), 1, QStringLiteral("X"), Mes{6, 2031});
        const qint64 emitido = repetir(recibo(QStringLiteral("JÁ EMITIDO"), QDate(2031, 5, 1)), 1);
        // June and July are issued, so July is no longer owed.
        mensais::emitir(conexao(), devidosDe(emitido, Mes{7, 2031}));
        QCOMPARE(mensais::aEmitirHoje(conexao(), hoje), antes + 2);
        // On the month's last day, a day past its end has come too.
        const int dia29 = mensais::aEmitirHoje(conexao(), QDate(2031, 9, 29));
        const int dia30 = mensais::aEmitirHoje(conexao(), QDate(2031, 9, 30));
        repetir(recibo(QStringLiteral("DIA 31"), QDate(2031, 8, 31)), 31);
        QCOMPARE(mensais::aEmitirHoje(conexao(), QDate(2031, 9, 29)), dia29);
        QCOMPARE(mensais::aEmitirHoje(conexao(), QDate(2031, 9, 30)), dia30 + 1);
    }

    // The window's changes check the row is still what it read.
    void changesOnARowChangedElsewhere() {
        // lido holds DIA as read. Changing DIA elsewhere makes both pausar and excluir raise
        // db::RowChanged. PAUSADO stays null, which comes back as an empty QString.
        const qint64 id = repetir(recibo(QStringLiteral("EDUARDO REIS"), QDate(2024, 2, 2)), 2);
        mensais::Mensal lido;
        for (const mensais::Mensal& m : mensais::listar(conexao()))
            if (m.id == id) lido = m;
        testenv::execute(db(), QStringLiteral("UPDATE RECIBOS_MENSAIS SET DIA = 3 WHERE ID_MENSAL = %1").arg(id));
        QVERIFY_THROWS_EXCEPTION(db::RowChanged, mensais::pausar(conexao(), lido, true, QDate(2024, 3, 1)));
        QVERIFY_THROWS_EXCEPTION(db::RowChanged, mensais::excluir(conexao(), lido));
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT PAUSADO FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(id)), QString());

        // Read again, it is deleted; the receipts issued stay.
        for (const mensais::Mensal& m : mensais::listar(conexao()))
            if (m.id == id) lido = m;
        // Dated February with DIA now 3, March is the one month due through March.
        const QList<mensais::Emitido> feitos = mensais::emitir(conexao(), devidosDe(id, Mes{3, 2024}));
        QCOMPARE(feitos.size(), 1);
        // excluir is given the row as listed after the issue.
        for (const mensais::Mensal& m : mensais::listar(conexao()))
            if (m.id == id) lido = m;
        mensais::excluir(conexao(), lido);
        // The monthly row is gone, but the receipt issued from it remains in RECIBOS.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(id)), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS WHERE ID_RECIBO = %1").arg(feitos[0].idRecibo)), 1);
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestMensais)
#include "tst_mensais.moc"
