// The shared queries of the data module as the windows use them: states and
// the notices of the data sources, keys from generators, commit retaining,
// locate, delete, lock conflicts with another program, and closing the
// connection. Everything runs on a real embedded Firebird database.
#include "outraconexao.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using State = db::Query::State;

// The helpers below read the current row of any query, so each test can check which row a call
// left current.
qint64 idRecibo(db::Query* q) { return q->fieldByName("ID_RECIBO").asInteger(); }
QString emitente(db::Query* q) { return q->fieldByName("EMITENTE").asString(); }

// The EMITENTE of every row of the query, from the first, leaving it on the last.
QStringList emitentes(db::Query* q) {
    // The walk starts with first(), so the result does not depend on where the query stood before.
    // Callers that go on using the query find it moved.
    QStringList out;
    for (q->first(); !q->eof(); q->next()) out << emitente(q);
    return out;
}

// A value for a column, of its type, different for each version.
QVariant exemplo(const db::FieldInfo& f, int versao) {
    // The value for version 1 differs from the value for version 2 in every column type, so a
    // second write changes each column. For example, Integer gives 71 and then 72, and FixedText
    // gives "N" for version 1 and "S" for version 2. Numeric gives 1234.56 and then a negative
    // -0.05. Any other type gets an invalid QVariant.
    switch (f.type) {
    case db::FieldType::Integer: return 70 + versao;
    // The text carries non-ASCII letters and is cut to the column's declared length, so the value
    // fits the column it is written to.
    case db::FieldType::Text: return QStringLiteral("ção %1 %2").arg(f.name).arg(versao).left(f.length);
    case db::FieldType::FixedText: return QStringLiteral("SN").mid(versao % 2, 1);
    case db::FieldType::Numeric: return QVariant::fromValue(db::Money::fromCents(versao == 1 ? 123456 : -5));
    case db::FieldType::Date: return QDate(2023, 7, 14).addDays(versao);
    case db::FieldType::Time: return QTime(13, 45, 30).addSecs(versao);
    // The byte count is given explicitly because the literal begins with a zero byte, and without
    // a size the array would stop there. The column name and the digit '1' or '2' are appended
    // after the three bytes.
    case db::FieldType::Blob: return QByteArray("\0\x01\xff", 3) + f.name.toLatin1() + char('0' + versao);
    default: return {};
    }
}

// Reads a field back as the same QVariant type that exemplo builds for that column, so conferir
// compares like with like. Text and fixed text both fall to asString.
QVariant lido(const db::Field& c) {
    switch (c.info().type) {
    case db::FieldType::Integer: return c.asInteger();
    case db::FieldType::Numeric: return QVariant::fromValue(c.asMoney());
    case db::FieldType::Date: return c.asDate();
    case db::FieldType::Time: return c.asTime();
    case db::FieldType::Blob: return c.asBytes();
    default: return c.asString();
    }
}

}  // namespace

// Every test gets a new TDatamodule1 from init, over one sandbox database created once for the
// whole run. The tests check the server through valor. As the commit-retaining test shows, valor
// sees only committed data, so it tells what another program would read.
class TestDados : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString banco() const { return sandbox->databasePath(); }
    QString valor(const QString& sql) const { return testenv::queryValue(banco(), sql); }
    // GEN_ID with a step of 0 returns the generator's current value without advancing it, so
    // reading it here never uses up a number.
    qint64 gerador(const char* nome) const {
        return valor(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(nome))).toLongLong();
    }
    // Receipts written and committed by another program, with keys far above
    // what the generator gives in these tests.
    void semearRecibos(const QList<QPair<int, QString>>& linhas) {
        // Each pair becomes one INSERT with an explicit key. executarEConfirmar runs them all on
        // the database file and commits.
        QStringList cmds;
        for (const auto& [id, nome] : linhas)
            cmds << QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (%1, %2)").arg(id).arg(literal(nome));
        executarEConfirmar(banco(), cmds);
    }
    // Recibos re-queried in key order, as a window does.
    db::Query* recibosPorId() {
        // The query is closed first because setSql throws on an open query, as
        // linesOfTheSqlTextFormOneStatement shows.
        db::Query* r = Datamodule1->Recibos;
        r->close();
        r->setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO"});
        r->open();
        return r;
    }
    // A new receipt posted and committed the way the receipt editor saves one.
    qint64 gravarRecibo(const QString& nome) {
        // The sequence is insert, set, edit, post, applyUpdates, commitRetaining. The edit while
        // inserting keeps the Insert state, and the key is taken from the generator at post. After
        // the commit the new row is still current, so idRecibo returns its generated key.
        db::Query* r = Datamodule1->Recibos;
        r->insert();
        r->fieldByName("EMITENTE").setAsString(nome);
        r->edit();
        r->post();
        r->applyUpdates();
        Datamodule1->Tra->commitRetaining();
        return idRecibo(r);
    }

private slots:
    void initTestCase() {
        // One database serves every test. Generators are never reset between tests, so the tests
        // compare keys to a value read at their own start rather than to fixed numbers.
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
    }

    void init() {
        // The tables are emptied and committed before each test, and the data module is created
        // new. Its connection starts out closed, since opening a query is what connects.
        executarEConfirmar(banco(), {"DELETE FROM RECIBOS", "DELETE FROM CLIENTES", "DELETE FROM EMITENTE"});
        Datamodule1 = new TDatamodule1;
    }

    void cleanup() {
        // Tests that replace Datamodule1 midway leave the global pointing at the newest module, so
        // this frees that one. Setting it to null keeps a stale pointer from reaching the next
        // init.
        delete Datamodule1;
        Datamodule1 = nullptr;
    }

    // ------------------------------------------------------------ states

    void statesAndDataSourceNotices() {
        // Known keys 1001 to 1003 let each step name the row it expects to be current.
        semearRecibos({{1001, "PRIMEIRO"}, {1002, "SEGUNDO"}, {1003, "TERCEIRO"}});
        db::Query* q = Datamodule1->Recibos;
        // Nothing is connected before the first open: the connection and the transaction start
        // lazily.
        QVERIFY(!Datamodule1->Base->connected());
        QVERIFY(!Datamodule1->Tra->active());
        QCOMPARE(q->state(), State::Inactive);
        q->setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO"});

        struct Passo {
            const char* nome;
            std::function<void()> acao;
            State estado;
            qint64 id;         // ID_RECIBO of the current row afterwards, 0 for none
            bool avisaLinha;   // the data source reports a new current row or new values
        };
        // Each step starts where the step before left the query.
        const std::vector<Passo> passos = {
            {"open", [&] { q->open(); }, State::Browse, 1001, true},
            {"next", [&] { q->next(); }, State::Browse, 1002, true},
            {"last", [&] { q->last(); }, State::Browse, 1003, true},
            {"prior", [&] { q->prior(); }, State::Browse, 1002, true},
            {"first", [&] { q->first(); }, State::Browse, 1001, true},
            {"next", [&] { q->next(); }, State::Browse, 1002, true},
            {"insert", [&] { q->insert(); }, State::Insert, 0, true},
            {"cancel insert", [&] { q->cancel(); }, State::Browse, 1002, true},
            {"edit", [&] { q->edit(); }, State::Edit, 1002, false},
            {"edit while editing", [&] { q->edit(); }, State::Edit, 1002, false},
            {"cancel edit", [&] { q->cancel(); }, State::Browse, 1002, true},
            {"open while open", [&] { q->open(); }, State::Browse, 1002, false},
            {"close", [&] { q->close(); }, State::Inactive, 0, true},
        };
        // New spies for each step count only the signals of that step. stateChanged must fire
        // exactly when the state differs, so "edit while editing" and "open while open" must not
        // emit it. A false avisaLinha does not require the absence of dataChanged.
        for (const Passo& p : passos) {
            const State antes = q->state();
            QSignalSpy linha(Datamodule1->DSrecibos, &db::DataSource::dataChanged);
            QSignalSpy estado(Datamodule1->DSrecibos, &db::DataSource::stateChanged);
            p.acao();
            QVERIFY2(q->state() == p.estado, p.nome);
            QVERIFY2(q->isOpen() == (p.estado != State::Inactive), p.nome);
            QVERIFY2((estado.count() > 0) == (antes != p.estado), p.nome);
            if (p.avisaLinha) QVERIFY2(linha.count() > 0, p.nome);
            // A closed query has no current row, so there are no fields to check.
            if (p.estado == State::Inactive) continue;
            if (p.id) {
                QVERIFY2(idRecibo(q) == p.id, p.nome);
            } else {
                // The row created by insert has every field null, the key included, since the key
                // is only taken at post.
                for (int i = 0; i < q->fieldCount(); ++i) QVERIFY2(q->field(i).isNull(), p.nome);
            }
        }
        // The first open connected and started the transaction; closing the query ends neither.
        QVERIFY(Datamodule1->Base->connected());
        QVERIFY(Datamodule1->Tra->active());
    }

    void fieldWritesAndPostNotifyBoundControls() {
        // init emptied RECIBOS, so this opens an empty query ready for an insert.
        db::Query* q = recibosPorId();
        db::DataSource* ds = Datamodule1->DSrecibos;
        QSignalSpy campo(ds, &db::DataSource::fieldChanged);

        // Writing needs inserting or editing.
        QVERIFY_THROWS_EXCEPTION(db::Error, q->fieldByName("EMITENTE").setAsString("FORA DE EDIÇÃO"));
        // A refused write emits no fieldChanged, so bound controls see nothing.
        QCOMPARE(campo.count(), 0);

        q->insert();
        for (const char* nome : {"EMITENTE", "VALOR", "DATA"}) {
            // The spy is cleared for each column. Each write must then emit exactly one
            // fieldChanged, whose first argument is that column's index.
            campo.clear();
            if (QByteArray(nome) == "VALOR") q->fieldByName(nome).setAsMoney(db::Money::fromCents(1050));
            else if (QByteArray(nome) == "DATA") q->fieldByName(nome).setAsDate(QDate(2024, 2, 29));
            else q->fieldByName(nome).setAsString("MARIA");
            QCOMPARE(campo.count(), 1);
            QCOMPARE(campo.at(0).at(0).toInt(), q->fieldIndex(nome));
        }

        // A bound control writes what it shows when the post asks for it.
        int pedidos = 0;
        // The handler runs inside post, and the value it sets is stored with the row, as the final
        // SELECT checks.
        const auto link = connect(ds, &db::DataSource::updateRecord, this, [&] {
            ++pedidos;
            q->fieldByName("CLIENTE").setAsString("DIGITADO NA CAIXA");
        });
        q->post();
        // The lambda captures pedidos and q by reference. Disconnecting it here keeps a later
        // updateRecord, while the data source lives on until cleanup, from reaching locals of a
        // returned function.
        disconnect(link);
        QCOMPARE(pedidos, 1);
        QCOMPARE(q->state(), State::Browse);
        Datamodule1->Tra->commitRetaining();
        // 1050 cents is expected back as 10.50, and the leap day as 2024-02-29. The columns are
        // joined with '|' in one string, in the order CLIENTE, EMITENTE, VALOR, DATA.
        QCOMPARE(valor(QStringLiteral("SELECT CLIENTE || '|' || EMITENTE || '|' || VALOR || '|' || DATA FROM RECIBOS WHERE ID_RECIBO = %1")
                           .arg(idRecibo(q))),
                 QStringLiteral("DIGITADO NA CAIXA|MARIA|10.50|2024-02-29"));
    }

    void editOnAnEmptyQueryStartsAnInsert() {
        // init emptied EMITENTE, so the query opens with no rows.
        db::Query* e = Datamodule1->Emitente;  // the issuer register opens it with its initial text
        e->open();
        QVERIFY(e->isEmpty());
        // The generator is read before the save, so the expected key is antes + 1 whatever earlier
        // tests consumed.
        const qint64 antes = gerador("GEN_EMITENTE_ID");
        // The save step: edit, post, apply updates, commit retaining.
        e->edit();
        QCOMPARE(e->state(), State::Insert);
        e->fieldByName("EMITENTE").setAsString("PADARIA SÃO JOÃO");
        // A second edit while inserting keeps Insert, which is what lets the editor's fixed save
        // sequence also serve a new row.
        e->edit();
        QCOMPARE(e->state(), State::Insert);
        e->post();
        e->applyUpdates();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(e->fieldByName("ID_EMITENTE").asInteger(), antes + 1);
        QCOMPARE(valor(QStringLiteral("SELECT EMITENTE FROM EMITENTE WHERE ID_EMITENTE = %1").arg(antes + 1)),
                 QStringLiteral("PADARIA SÃO JOÃO"));
    }

    void closeDropsWhatWasNotPosted_data() {
        // The same unposted change is dropped by close whether it began as a new row or as an edit
        // of row 1001.
        QTest::addColumn<bool>("inserindo");
        QTest::newRow("insert") << true;
        QTest::newRow("edit") << false;
    }

    void closeDropsWhatWasNotPosted() {
        QFETCH(bool, inserindo);
        semearRecibos({{1001, "ORIGINAL"}});
        db::Query* q = recibosPorId();
        if (inserindo) q->insert();
        else q->edit();
        q->fieldByName("EMITENTE").setAsString("NÃO GRAVADO");
        // Close discards the pending insert or edit without posting it. The following
        // commitRetaining and reopen show only the seeded row.
        q->close();
        QCOMPARE(q->state(), State::Inactive);
        Datamodule1->Tra->commitRetaining();
        q->open();
        QCOMPARE(emitentes(q), QStringList{"ORIGINAL"});
        Datamodule1->Base->close();  // commits: still nothing of it
        // LIST over the single remaining row yields just its text, so any kept change would show
        // as a second item.
        QCOMPARE(valor("SELECT LIST(EMITENTE) FROM RECIBOS"), QStringLiteral("ORIGINAL"));
    }

    // ------------------------------------------------------------ keys

    void keyIsTakenAtPostAndNotAtInsert() {
        db::Query* q = recibosPorId();
        const qint64 g = gerador("GEN_RECIBOS_ID");

        q->insert();
        // insert takes no key: the field is null and the generator has not moved.
        QVERIFY(q->fieldByName("ID_RECIBO").isNull());
        QCOMPARE(gerador("GEN_RECIBOS_ID"), g);
        q->fieldByName("EMITENTE").setAsString("DESISTIU");
        q->cancel();
        QCOMPARE(gerador("GEN_RECIBOS_ID"), g);  // a cancelled insert takes no number

        QSignalSpy campo(Datamodule1->DSrecibos, &db::DataSource::fieldChanged);
        QCOMPARE(gravarRecibo("PRIMEIRO"), g + 1);
        // QSignalSpy stores one argument list per emission, so this checks that some fieldChanged
        // during the save carried the key column's index.
        QVERIFY(campo.contains(QVariantList{q->fieldIndex("ID_RECIBO")}));  // the key box shows the number
        QCOMPARE(gravarRecibo("SEGUNDO"), g + 2);
        QCOMPARE(gerador("GEN_RECIBOS_ID"), g + 2);
        // Ordering by key in the subquery makes LIST give "g+1=PRIMEIRO,g+2=SEGUNDO" in that
        // order.
        QCOMPARE(valor(QStringLiteral("SELECT LIST(ID_RECIBO || '=' || EMITENTE) FROM (SELECT * FROM RECIBOS ORDER BY ID_RECIBO)")),
                 QStringLiteral("%1=PRIMEIRO,%2=SEGUNDO").arg(g + 1).arg(g + 2));
    }

    void failedInsertKeepsItsKeyForTheNextPost_data() {
        // The two rows differ in the error post meets. A committed row under the key violates the
        // primary key, while an uncommitted one holds a lock. The check accepts either message.
        QTest::addColumn<bool>("confirmado");  // the other program's row is committed
        QTest::newRow("a committed row under the next number") << true;
        QTest::newRow("a row under the next number not committed yet") << false;
    }

    void failedInsertKeepsItsKeyForTheNextPost() {
        QFETCH(bool, confirmado);
        db::Query* q = recibosPorId();
        const qint64 g = gerador("GEN_RECIBOS_ID");
        // Another program stores a receipt under the next number.
        auto outro = std::make_unique<OutraConexao>(banco());
        // The other connection takes g + 1, the number the generator hands out next.
        outro->executar(QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (%1, 'DO OUTRO')").arg(g + 1));
        if (confirmado) outro->transacao.commit();

        q->insert();
        q->fieldByName("EMITENTE").setAsString("MEU RECIBO");
        try {
            q->post();
            QFAIL("two rows were stored under one key");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains("PRIMARY") || e.message().contains("lock conflict"), qPrintable(e.message()));
        }
        // After the failed post the query still holds the new row, with the number g + 1 it took
        // and the typed text.
        QCOMPARE(q->state(), State::Insert);
        QCOMPARE(idRecibo(q), g + 1);
        QCOMPARE(emitente(q), QStringLiteral("MEU RECIBO"));

        // The other program gives the number up; the same post goes through with it.
        if (confirmado) outro->executar(QStringLiteral("DELETE FROM RECIBOS WHERE ID_RECIBO = %1").arg(g + 1));
        if (confirmado) outro->transacao.commit();
        else outro->transacao.rollback();
        outro.reset();
        // The retry reuses g + 1. The generator staying at g + 1 proves no second number was
        // drawn.
        q->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(idRecibo(q), g + 1);
        QCOMPARE(gerador("GEN_RECIBOS_ID"), g + 1);  // no second number was taken
        QCOMPARE(valor(QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = %1").arg(g + 1)), QStringLiteral("MEU RECIBO"));
    }

    void numbersOfDeletedRowsAreNotGivenAgain() {
        db::Query* q = recibosPorId();
        // gravarRecibo leaves the row it saved current, so deleteRow removes B, the highest key. C
        // then gets ultimo + 1, not ultimo. For example, if B took 8, C takes 9.
        gravarRecibo("A");
        const qint64 ultimo = gravarRecibo("B");
        q->deleteRow();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(gravarRecibo("C"), ultimo + 1);
    }

    void writeStatementsCoverEveryColumn_data() {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("gerador");
        // consulta is the object name of the data module's query, found by findChild. tabela,
        // chave and gerador name its table, key column and generator.
        QTest::newRow("Clientes") << "Clientes" << "CLIENTES" << "ID_CLIENTE" << "GEN_CLIENTES_ID";
        QTest::newRow("Emitente") << "Emitente" << "EMITENTE" << "ID_EMITENTE" << "GEN_EMITENTE_ID";
        QTest::newRow("Recibos") << "Recibos" << "RECIBOS" << "ID_RECIBO" << "GEN_RECIBOS_ID";
    }

    void writeStatementsCoverEveryColumn() {
        QFETCH(QString, consulta);
        QFETCH(QString, tabela);
        QFETCH(QString, chave);
        QFETCH(QString, gerador);
        // The QFETCH local named gerador hides the member function, so the member is called
        // through this.
        const qint64 g = this->gerador(qPrintable(gerador));
        auto abrir = [&] {
            db::Query* q = Datamodule1->findChild<db::Query*>(consulta);
            q->close();
            q->setSql({"SELECT * FROM " + tabela, "ORDER BY " + chave});
            q->open();
            return q;
        };
        // Every column but the key gets the version's value. The key is left to the generator on
        // insert and must stay unchanged on edit. edit is a no-op state change here, since the
        // query is already inserting or editing.
        auto escrever = [&](db::Query* q, int versao) {
            for (int i = 0; i < q->fieldCount(); ++i)
                if (q->fieldInfo(i).name != chave) q->field(i).setValue(exemplo(q->fieldInfo(i), versao));
            q->edit();
            q->post();
            q->applyUpdates();
            Datamodule1->Tra->commitRetaining();
        };
        // Read back on a new connection, as at the next start of the program.
        auto conferir = [&](int versao) {
            // Deleting the data module closes the first connection, so the read goes through a new
            // one. The old query pointer dies with it, which is why the test looks the query up
            // again after each check.
            delete Datamodule1;
            Datamodule1 = new TDatamodule1;
            db::Query* q = abrir();
            // The row written in this test has key g + 1, since the table was emptied and the
            // generator read just before.
            QVERIFY(q->locate(chave, g + 1));
            for (int i = 0; i < q->fieldCount(); ++i)
                if (q->fieldInfo(i).name != chave)
                    QVERIFY2(lido(q->field(i)) == exemplo(q->fieldInfo(i), versao), qPrintable(q->fieldInfo(i).name));
        };

        db::Query* q = abrir();
        q->insert();
        escrever(q, 1);
        QCOMPARE(q->fieldByName(chave).asInteger(), g + 1);
        conferir(1);
        // A failed QVERIFY inside conferir only leaves the lambda, so the test stops here itself.
        if (QTest::currentTestFailed()) return;
        // conferir left the new module's query on the row found by locate, so this edit changes
        // that same row.
        q = Datamodule1->findChild<db::Query*>(consulta);
        q->edit();
        escrever(q, 2);
        conferir(2);
        if (QTest::currentTestFailed()) return;
        q = Datamodule1->findChild<db::Query*>(consulta);
        q->deleteRow();
        Datamodule1->Tra->commitRetaining();
        // Only the row of this test existed, so deleting it leaves the table empty.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)), QStringLiteral("0"));
    }

    void accountsAreOnlyChanged() {
        // init does not clear USUARIO, and the test expects exactly one row there, with CODIGO 1.
        db::Query* u = Datamodule1->Usuarios;
        u->open();
        QVERIFY(u->locate("CODIGO", 1));
        u->edit();
        u->fieldByName("USUARIO").setAsString(QStringLiteral("joão"));
        u->fieldByName("SENHA_HASH").setAsString("outro hash");
        u->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(valor("SELECT USUARIO || '|' || SENHA_HASH FROM USUARIO WHERE CODIGO = 1"), QStringLiteral("joão|outro hash"));

        // There is no statement to add or remove one: the query refuses and keeps its state.
        u->insert();
        u->fieldByName("USUARIO").setAsString("novo");
        // post on the new row throws and keeps Insert, so what was typed is not lost.
        QVERIFY_THROWS_EXCEPTION(db::Error, u->post());
        QCOMPARE(u->state(), State::Insert);
        // After cancel the located row is current again. Its deletion is refused as well, and the
        // count stays at one.
        u->cancel();
        QVERIFY_THROWS_EXCEPTION(db::Error, u->deleteRow());
        QCOMPARE(u->fieldByName("USUARIO").asString(), QStringLiteral("joão"));
        QCOMPARE(valor("SELECT COUNT(*) FROM USUARIO"), QStringLiteral("1"));
    }

    // ------------------------------------------------------------ transaction

    void commitRetainingKeepsTransactionQueriesAndRows() {
        semearRecibos({{1001, "UM"}, {1002, "DOIS"}, {1003, "TRES"}});
        db::Query* q = recibosPorId();
        q->next();
        q->edit();
        q->fieldByName("EMITENTE").setAsString("DOIS ALTERADO");
        q->post();
        // Only part of the result has been fetched. The later next reaching 1003 shows the commit
        // left the cursor open.
        QVERIFY(q->canFetchMore());  // the third row is still on the server

        const QString sql = QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = 1002");
        // Posted but not committed, the change is not yet seen by the separate read.
        QCOMPARE(valor(sql), QStringLiteral("DOIS"));  // not committed yet
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(valor(sql), QStringLiteral("DOIS ALTERADO"));

        QVERIFY(Datamodule1->Tra->active());
        QCOMPARE(q->state(), State::Browse);
        QCOMPARE(idRecibo(q), 1002);
        QCOMPARE(emitente(q), QStringLiteral("DOIS ALTERADO"));
        q->next();  // the cursor is still usable
        QCOMPARE(idRecibo(q), 1003);
        // Back on the row already read and committed, which can be edited and committed once more.
        q->prior();
        q->edit();  // and so are the rows already read
        q->fieldByName("EMITENTE").setAsString("DOIS DE NOVO");
        q->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(valor(sql), QStringLiteral("DOIS DE NOVO"));
    }

    void closingTheConnectionCommitsAndTheNextOpenReconnects() {
        semearRecibos({{1001, "EXISTENTE"}});
        // One query ends with a posted but uncommitted row, the other with an insert never posted,
        // so closing the connection is tested on both.
        db::Query* r = recibosPorId();
        db::Query* c = Datamodule1->Clientes;
        c->open();
        r->insert();
        r->fieldByName("EMITENTE").setAsString("POSTADO SEM COMMIT");
        r->post();
        c->insert();
        c->fieldByName("CLIENTE").setAsString("NUNCA POSTADO");
        QSignalSpy estado(Datamodule1->DSrecibos, &db::DataSource::stateChanged);

        // Closing the connection closes every query on it and commits. The posted receipt is
        // stored and the unposted client is dropped.
        Datamodule1->Base->close();
        QVERIFY(!Datamodule1->Base->connected());
        QVERIFY(!Datamodule1->Tra->active());
        QCOMPARE(r->state(), State::Inactive);
        QCOMPARE(c->state(), State::Inactive);
        QVERIFY(estado.count() > 0);
        QCOMPARE(valor("SELECT COUNT(*) FROM RECIBOS WHERE EMITENTE = 'POSTADO SEM COMMIT'"), QStringLiteral("1"));
        QCOMPARE(valor("SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("0"));

        // Twice: the second connection must be as good as the first.
        for (int volta = 0; volta < 2; ++volta) {
            // Opening any query reconnects and starts a new transaction. A query closed by the
            // connection stays closed until opened itself.
            c->open();
            QVERIFY(Datamodule1->Base->connected());
            QVERIFY(Datamodule1->Tra->active());
            QCOMPARE(r->state(), State::Inactive);  // re-opened by its window, not by the connection
            r->open();
            QCOMPARE(emitentes(r), (QStringList{"POSTADO SEM COMMIT", "EXISTENTE"}));  // generated keys are low
            QVERIFY(r->locate("EMITENTE", "EXISTENTE"));
            r->edit();
            r->fieldByName("OBS").setAsString(QStringLiteral("volta %1").arg(volta));
            r->post();
            // Each round commits its OBS by closing the connection, and the second round shows the
            // reconnection works again.
            Datamodule1->Base->close();
            QCOMPARE(valor("SELECT OBS FROM RECIBOS WHERE ID_RECIBO = 1001"), QStringLiteral("volta %1").arg(volta));
        }
    }

    // ------------------------------------------------------------ locate

    void locate_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("achado");  // ID_CLIENTE found, 0 for no match

        // 'Ana Souza' finds 2002 and not 2001 'ANA SOUZA', so values compare exactly by letter
        // case. The column name is matched in any case, as the last row shows. Trailing blanks
        // count as well: "MARIA" misses 2004.
        QTest::newRow("exact text") << "CLIENTE" << QVariant("Ana Souza") << 2002;
        QTest::newRow("other letter case") << "CLIENTE" << QVariant("ana souza") << 0;
        QTest::newRow("accents matter") << "CLIENTE" << QVariant("JOAO") << 0;
        QTest::newRow("accented") << "CLIENTE" << QVariant("JOÃO") << 2003;
        QTest::newRow("stored with a trailing blank") << "CLIENTE" << QVariant("MARIA ") << 2004;
        QTest::newRow("not trimmed") << "CLIENTE" << QVariant("MARIA") << 0;
        QTest::newRow("leading blank") << "CLIENTE" << QVariant(" JOÃO") << 0;
        QTest::newRow("prefix only") << "CLIENTE" << QVariant("ANA") << 0;
        // Two rows hold REPETIDO, and the first in key order, 2005, is the one found.
        QTest::newRow("first of two equal rows") << "CLIENTE" << QVariant("REPETIDO") << 2005;
        QTest::newRow("as long as the column") << "CLIENTE" << QVariant(QString(50, 'X')) << 2007;
        QTest::newRow("longer than the column") << "CLIENTE" << QVariant(QString(51, 'X')) << 0;
        QTest::newRow("by key") << "ID_CLIENTE" << QVariant(2003) << 2003;
        QTest::newRow("by key, no such row") << "ID_CLIENTE" << QVariant(9999) << 0;
        QTest::newRow("column name in other case") << "cliente" << QVariant("JOÃO") << 2003;
    }

    void locate() {
        QFETCH(QString, coluna);
        QFETCH(QVariant, valor);
        QFETCH(int, achado);
        executarEConfirmar(banco(), {
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2001, 'ANA SOUZA')",
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2002, 'Ana Souza')",
            QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2003, 'JOÃO')"),
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2004, 'MARIA ')",
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2005, 'REPETIDO')",
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2006, 'REPETIDO')",
            QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (2007, '%1')").arg(QString(50, 'X')),
        });
        db::Query* c = Datamodule1->Clientes;
        c->setSql({"SELECT * FROM CLIENTES", "ORDER BY ID_CLIENTE"});
        c->open();
        // Standing on 2007 first also lets a failed search be checked to leave the current row
        // where it was.
        c->last();  // the search starts at the first row, wherever the query stands
        QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), 2007);

        QCOMPARE(c->locate(coluna, valor), achado != 0);
        // On no match, the current row stays 2007.
        QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), achado ? achado : 2007);
        QCOMPARE(c->state(), State::Browse);
    }

    void locateReadsRowsNotFetchedYet() {
        // 600 clients from another program, in one block.
        executarEConfirmar(banco(), {
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
            "  WHILE (I < 600) DO BEGIN "
            "    INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (:I + 3000, 'CLIENTE ' || LPAD(:I, 3, '0')); "
            "    I = I + 1; "
            "  END "
            "END"});
        db::Query* c = Datamodule1->Clientes;
        c->setSql({"SELECT * FROM CLIENTES", "ORDER BY CLIENTE"});
        c->open();
        c->next();
        // After open and one next only part of the result is on the client, so locate must fetch
        // further to reach 'CLIENTE 598'.
        QVERIFY(c->fetchedCount() < 600);
        QVERIFY(c->locate("CLIENTE", "CLIENTE 598"));
        QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), 3598);
        c->next();
        QCOMPARE(c->fieldByName("CLIENTE").asString(), QStringLiteral("CLIENTE 599"));
        // A failed search reads to the end, so all 600 rows are counted, and it leaves the current
        // row at 3599.
        QVERIFY(!c->locate("CLIENTE", "CLIENTE 600"));
        QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), 3599);
        QCOMPARE(c->recordCount(), 600);
    }

    // A forward-only result lets go of the rows passed; going back runs the
    // statement again and finds the same rows.
    void forwardOnlyWalkLetsRowsGoAndComesBack() {
        semearRecibos({{1001, "PRIMEIRO"}, {1002, "SEGUNDO"}, {1003, "TERCEIRO"}});
        // A query built here, not from the data module, shares its connection and transaction.
        // Forward-only is set before open.
        db::Query q;
        q.setDatabase(Datamodule1->Base);
        q.setTransaction(Datamodule1->Tra);
        q.setForwardOnly(true);
        q.setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO"});
        q.open();
        QStringList walked;
        for (q.first(); !q.eof(); q.next()) walked << q.fieldByName("EMITENTE").asString();
        QCOMPARE(walked, (QStringList{"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
        // Row 0 has no value left after the walk.
        QVERIFY(!q.valueAt(0, q.fieldIndex("EMITENTE")).isValid());  // let go
        // The walk leaves the last row current, so prior asks for the second row, one that was
        // already let go.
        q.prior();
        QCOMPARE(q.fieldByName("EMITENTE").asString(), QStringLiteral("SEGUNDO"));
        // first also clears eof, so a second full walk is possible and yields all three rows.
        q.first();
        QCOMPARE(q.fieldByName("ID_RECIBO").asInteger(), 1001);
        QVERIFY(!q.eof());
        walked.clear();
        for (q.first(); !q.eof(); q.next()) walked << q.fieldByName("EMITENTE").asString();
        QCOMPARE(walked.size(), 3);
    }

    // ------------------------------------------------------------ delete

    void deleteMakesTheFollowingRowCurrent_data() {
        QTest::addColumn<int>("linha");       // ID_RECIBO of the current row when delete is called
        QTest::addColumn<QString>("antes");   // "insert" or "edit" called on it first, with a change
        QTest::addColumn<int>("atual");       // the current row afterwards
        QTest::addColumn<QStringList>("resto");
        // The cases are deleting a row, deleting while editing, where the change is discarded and
        // the row deleted, and deleting a new unposted row, which only drops it. The last case
        // leaves 1002 current and the table whole.
        QTest::newRow("first, the next one not read yet") << 1001 << "" << 1002 << QStringList{"DOIS", "TRES"};
        QTest::newRow("middle") << 1002 << "" << 1003 << QStringList{"UM", "TRES"};
        QTest::newRow("last: the new last") << 1003 << "" << 1002 << QStringList{"UM", "DOIS"};
        QTest::newRow("being edited: deleted as read") << 1002 << "edit" << 1003 << QStringList{"UM", "TRES"};
        QTest::newRow("a new row not posted: only dropped") << 1002 << "insert" << 1002 << QStringList{"UM", "DOIS", "TRES"};
    }

    void deleteMakesTheFollowingRowCurrent() {
        QFETCH(int, linha);
        QFETCH(QString, antes);
        QFETCH(int, atual);
        QFETCH(QStringList, resto);
        semearRecibos({{1001, "UM"}, {1002, "DOIS"}, {1003, "TRES"}});
        db::Query* q = recibosPorId();
        // The query opens on 1001, so the other rows are located first.
        if (linha != 1001) QVERIFY(q->locate("ID_RECIBO", linha));
        if (antes == "insert") q->insert();
        if (antes == "edit") q->edit();
        if (!antes.isEmpty()) q->fieldByName("EMITENTE").setAsString("MUDADO");
        // The spy is made after the edit or insert, so it counts only what the delete reports.
        QSignalSpy aviso(Datamodule1->DSrecibos, &db::DataSource::dataChanged);
        q->deleteRow();
        Datamodule1->Tra->commitRetaining();
        QVERIFY(aviso.count() > 0);
        QCOMPARE(q->state(), State::Browse);
        QCOMPARE(idRecibo(q), atual);
        // recordCount drops by one only when a stored row was deleted.
        QCOMPARE(q->recordCount(), resto.size());

        // The program ends at once: the row does not come back.
        delete Datamodule1;
        // A new data module reads from the server, so the check sees what was committed, not what
        // the old query held.
        Datamodule1 = new TDatamodule1;
        QCOMPARE(emitentes(recibosPorId()), resto);
    }

    void deletingTheOnlyRowLeavesTheQueryEmpty() {
        semearRecibos({{1001, "SOZINHO"}});
        db::Query* q = recibosPorId();
        // The query opens on its only row, so deleteRow takes that one.
        q->deleteRow();
        Datamodule1->Tra->commitRetaining();
        QVERIFY(q->isEmpty());
        QVERIFY(q->eof());
        QCOMPARE(q->recordCount(), 0);
        QCOMPARE(valor("SELECT COUNT(*) FROM RECIBOS"), QStringLiteral("0"));
    }

    // ------------------------------------------------------------ SQL text

    void linesOfTheSqlTextFormOneStatement() {
        semearRecibos({{1001, "UM"}, {1002, "DOIS"}, {1003, "TRES"}});
        db::Query* q = Datamodule1->Recibos;
        // The lines form one statement. With DESC the rows come in reverse key order.
        q->setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO DESC"});
        q->open();
        QCOMPARE(emitentes(q), (QStringList{"TRES", "DOIS", "UM"}));

        // The text of an open query stays as it is.
        QVERIFY_THROWS_EXCEPTION(db::Error, q->setSql({"SELECT * FROM CLIENTES"}));
        // A refused setSql leaves the text exactly as it was, line for line.
        QCOMPARE(q->sql(), (QStringList{"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO DESC"}));

        // Built line by line, as the lookups do.
        q->close();
        // The text can change only while closed. clearSql empties it and each addSql appends one
        // line.
        q->clearSql();
        q->addSql("SELECT * FROM RECIBOS");
        // LIKE 'D%' matches only DOIS.
        q->addSql("WHERE EMITENTE LIKE '" + QStringLiteral("D") + "%'");
        q->addSql("ORDER BY EMITENTE");
        q->open();
        QCOMPARE(emitentes(q), QStringList{"DOIS"});
    }

    // A lookup switches its query between a few texts at every keystroke;
    // each text keeps its own statement, columns, parameters and rows, however
    // the texts follow one another (more texts than are kept prepared too).
    void textsTakenInTurnKeepTheirOwnStatements() {
        semearRecibos({{1001, "ANA"}, {1002, "BIA"}, {1003, "ANTONIO"}});
        db::Query* q = Datamodule1->Recibos;
        struct Texto {
            QStringList sql;
            QString coluna;  // a column of this text's result, absent from the first one's
            QStringList linhas;
        };
        // Text 0 alone has REFERENTE. Text 1 with P = 'AN' gives ANA and ANTONIO, while text 4,
        // needing an exact 'AN', gives no rows.
        const QList<Texto> textos = {
            {{"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO DESC"}, "REFERENTE", {"ANTONIO", "BIA", "ANA"}},
            {{"SELECT EMITENTE, 1 AS UM FROM RECIBOS WHERE EMITENTE STARTING WITH :P ORDER BY ID_RECIBO"}, "UM", {"ANA", "ANTONIO"}},
            {{"SELECT EMITENTE, 2 AS DOIS FROM RECIBOS ORDER BY EMITENTE DESC"}, "DOIS", {"BIA", "ANTONIO", "ANA"}},
            {{"SELECT EMITENTE, 3 AS TRES FROM RECIBOS WHERE ID_RECIBO > 1001 ORDER BY 1"}, "TRES", {"ANTONIO", "BIA"}},
            {{"SELECT EMITENTE, 4 AS QUATRO FROM RECIBOS WHERE EMITENTE = :P"}, "QUATRO", {}},
        };
        // The parameter is set once and each text that uses :P must still find it after the
        // switches.
        q->setParam("P", "AN");
        // The first order visits every text and returns to each. The second repeats a text back to
        // back.
        for (const QList<int>& ordem : {QList<int>{0, 1, 0, 1, 2, 1, 3, 4, 0, 4, 2, 3, 1}, QList<int>{4, 4, 3, 3, 0}}) {
            for (int i : ordem) {
                const Texto& t = textos.at(i);
                q->close();
                q->setSql(t.sql);
                q->open();
                QVERIFY2(q->hasField(t.coluna), qPrintable(t.sql.join(' ')));
                // Columns of the previous text must not linger in the next one.
                QCOMPARE(q->hasField("REFERENTE"), i == 0);
                QCOMPARE(emitentes(q), t.linhas);
            }
        }
    }

    // A query moved to another connection prepares its text there: the
    // statements it had belong to the first connection, which may be gone.
    void aQueryMovedToAnotherConnectionPreparesAgain() {
        semearRecibos({{1001, "ANA"}, {1002, "BIA"}});
        // The query first runs on a separate connection of its own.
        auto primeira = std::make_unique<OutraConexao>(banco());
        db::Query q;
        q.setDatabase(&primeira->conexao);
        q.setTransaction(&primeira->transacao);
        q.setSql({"SELECT EMITENTE FROM RECIBOS ORDER BY ID_RECIBO"});
        q.open();
        QCOMPARE(emitentes(&q), (QStringList{"ANA", "BIA"}));
        // Open, it stays where it is.
        QVERIFY_THROWS_EXCEPTION(db::Error, q.setDatabase(Datamodule1->Base));
        q.close();
        q.setDatabase(Datamodule1->Base);
        q.setTransaction(Datamodule1->Tra);
        // The first connection is gone before the reopen, so the open must prepare on the data
        // module's connection.
        primeira.reset();  // the first connection detaches
        q.open();
        QCOMPARE(emitentes(&q), (QStringList{"ANA", "BIA"}));
    }

    // Letting go of the prepared statements lets their table be altered; the
    // query then shows the table as it has become.
    void unprepareLetsTheTableChange() {
        db::Query* q = Datamodule1->Tipo;
        q->setSql({"SELECT * FROM TIPO"});
        q->open();
        QVERIFY(!q->hasField("NOVA"));
        q->close();
        q->setSql({"SELECT * FROM TIPO"});
        // With the query closed, unprepare drops its statements before the ALTER TABLE, and the
        // reopen shows the new column.
        q->unprepare();
        Datamodule1->Base->execute("ALTER TABLE TIPO ADD NOVA INTEGER");
        Datamodule1->Tra->commitRetaining();
        q->open();
        QVERIFY(q->hasField("NOVA"));
        q->close();
        // The column is dropped again because the sandbox database is shared by every later test.
        q->unprepare();
        Datamodule1->Base->execute("ALTER TABLE TIPO DROP NOVA");
        Datamodule1->Tra->commitRetaining();
    }

    void aBrokenStatementLeavesTheQueryClosed() {
        db::Query* c = Datamodule1->Clientes;
        // The single quote inside D'AVILA ends the string early, so the statement is malformed.
        c->setSql({"SELECT * FROM CLIENTES WHERE CLIENTE LIKE 'D'AVILA%'"});
        try {
            c->open();
            QFAIL("the server accepted a broken statement");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains("Token unknown") || e.message().contains("syntax"), qPrintable(e.message()));
        }
        // The failed open leaves the query Inactive, and the doubled quote then opens normally.
        QCOMPARE(c->state(), State::Inactive);
        c->setSql({"SELECT * FROM CLIENTES WHERE CLIENTE LIKE 'D''AVILA%'"});
        c->open();
        QCOMPARE(c->state(), State::Browse);
    }

    // ------------------------------------------------------------ other programs

    void aRowLockedByAnotherProgram_data() {
        // Delete with rollback is not among the rows.
        QTest::addColumn<bool>("apagando");   // delete instead of post
        QTest::addColumn<bool>("confirma");   // the other program commits instead of rolling back
        QTest::newRow("post, the other commits") << false << true;
        QTest::newRow("post, the other rolls back") << false << false;
        QTest::newRow("delete, the other commits") << true << true;
    }

    void aRowLockedByAnotherProgram() {
        QFETCH(bool, apagando);
        QFETCH(bool, confirma);
        semearRecibos({{1001, "ORIGINAL"}, {1002, "OUTRO"}});
        db::Query* q = recibosPorId();
        if (!apagando) {
            // Only the post case has an edit pending before the conflict. The delete case stays in
            // Browse.
            q->edit();
            q->fieldByName("EMITENTE").setAsString("DIGITADO AQUI");
        }

        auto outro = std::make_unique<OutraConexao>(banco());
        // Left uncommitted, this update holds row 1001 against the data module's transaction.
        outro->executar("UPDATE RECIBOS SET OBS = 'TRAVADO' WHERE ID_RECIBO = 1001");

        try {
            if (apagando) q->deleteRow();
            else q->post();
            QFAIL("the write went through a row another transaction holds");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains("update conflicts with concurrent update") || e.message().contains("deadlock"),
                     qPrintable(e.message()));
            QCOMPARE(e.gdsCode(), 335544336L);  // isc_deadlock
        }
        // After the refusal a post keeps Edit with the typed text, while a delete leaves the row
        // in place.
        QCOMPARE(q->state(), apagando ? State::Browse : State::Edit);
        QCOMPARE(idRecibo(q), 1001);
        QCOMPARE(emitente(q), apagando ? QStringLiteral("ORIGINAL") : QStringLiteral("DIGITADO AQUI"));

        if (confirma) outro->transacao.commit();
        else outro->transacao.rollback();
        outro.reset();

        // Once the other change is committed, the row no longer matches what was read. The retry
        // throws RowChanged, not a deadlock, and reloads the row from the server.
        if (confirma) {
            // The other program's change is stored: the row is no longer what
            // was read, and the next try is refused with the row shown as stored.
            try {
                if (apagando) q->deleteRow();
                else q->post();
                QFAIL("the other program's committed change was written over");
            } catch (const db::RowChanged& e) {
                QVERIFY(!e.deleted());
            }
            // The refusal drops the edit, so the text must be typed again before the final post.
            QCOMPARE(q->state(), State::Browse);
            QCOMPARE(q->fieldByName("OBS").asString(), QStringLiteral("TRAVADO"));
            if (!apagando) {
                q->edit();
                q->fieldByName("EMITENTE").setAsString("DIGITADO AQUI");
            }
        }
        // With the other transaction ended, this attempt goes through.
        if (apagando) q->deleteRow();
        else q->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(valor("SELECT LIST(EMITENTE) FROM RECIBOS"), apagando ? QStringLiteral("OUTRO") : QStringLiteral("DIGITADO AQUI,OUTRO"));
        // COALESCE turns a NULL OBS into an empty string, which is what is left when the other
        // program rolled back.
        if (!apagando) QCOMPARE(valor("SELECT COALESCE(OBS, '') FROM RECIBOS WHERE ID_RECIBO = 1001"), confirma ? QStringLiteral("TRAVADO") : QString());
    }

    void readsSeeWhatOtherProgramsCommitted() {
        semearRecibos({{1001, "ORIGINAL"}});
        db::Query* q = recibosPorId();
        // The other connection lives on the stack until the test ends, still holding its committed
        // changes afterwards.
        OutraConexao outro(banco());
        outro.executar("UPDATE RECIBOS SET EMITENTE = 'MUDADO' WHERE ID_RECIBO = 1001");
        outro.executar("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (1002, 'NOVO')");

        // Not committed yet: the reading neither waits nor sees it.
        q->close();
        q->open();
        QCOMPARE(emitentes(q), QStringList{"ORIGINAL"});

        // Committed: the next reading of the same transaction sees it.
        outro.transacao.commit();
        // After the commit, a new run in the still-active transaction sees both the update and the
        // insert, in key order.
        q->close();
        q->open();
        QCOMPARE(emitentes(q), (QStringList{"MUDADO", "NOVO"}));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestDados)
#include "tst_dados.moc"
