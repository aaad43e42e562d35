// Two users of one database, the program's data module and another
// connection, each saving or deleting a row the other has read: a save or a
// delete goes through only while the row is still what this program read,
// and changes exactly that one row; otherwise nothing is written, the query
// shows the row as stored now and the refusal says what happened. Embedded:
// both attachments live in this process.
#include "outraconexao.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "data/schema.h"
#include "db/error.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using State = db::Query::State;

// One table as a window edits it: its shared query, the row it reads, a
// column this user changes and one the other user changes.
struct Caso {
    QString tabela;
    QString chave;
    std::function<db::Query*()> consulta;
    QString inserir;        // the row both read (key 7)
    QString meuCampo;       // this user types...
    QVariant meuValor;      // ...this
    QString meuTexto;       // as the refusal shows it
    QString mudancaDoOutro; // SET clause of the other user's UPDATE
    QString textoDoOutro;   // how the refusal shows the stored value now
    bool exclui;            // the window deletes rows of this table
};

QList<Caso> casos() {
    return {
        {"CLIENTES", "ID_CLIENTE", [] { return Datamodule1->Clientes; },
         "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, TELEFONE, EMAIL, PADRAO, CLASSIFICACAO) "
         "VALUES (7, 'ANA', '(11) 1111-2222', NULL, 'N', 'FÍSICA')",
         "EMAIL", QStringLiteral("ana@exemplo.com.br"), "E-mail: ana@exemplo.com.br",
         "TELEFONE = '(11) 5555-0000'", "Telefone 1: (11) 5555-0000 (era (11) 1111-2222)", true},
        {"EMITENTE", "ID_EMITENTE", [] { return Datamodule1->Emitente; },
         "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CIDADE, FOTO_MARC) VALUES (7, 'PADARIA', 'SANTOS', 'logo antigo')",
         "CIDADE", QStringLiteral("CAMPINAS"), "Cidade: CAMPINAS",
         "FOTO_MARC = 'logo novo'", "Logomarca: outra imagem", true},
        {"RECIBOS", "ID_RECIBO", [] { return Datamodule1->Recibos; },
         "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, VALOR, DATA, HORA, TIPO) "
         "VALUES (7, 'JOSÉ', 100, '2026-03-05', '10:00:00', 'RECEBIMENTO')",
         "REFERENTE", QStringLiteral("ALUGUEL DE MARÇO"), "Referente à: ALUGUEL DE MARÇO",
         "VALOR = 250.5", "Valor: 250,50 (era 100,00)", true},
        {"USUARIO", "CODIGO", [] { return Datamodule1->Usuarios; },
         "INSERT INTO USUARIO (CODIGO, USUARIO, SENHA, SENHA_HASH) VALUES (7, 'carla', NULL, 'hash antigo')",
         "USUARIO", QStringLiteral("maria"), "Usuário: maria",
         "SENHA_HASH = 'hash novo'", "Senha: alterada", false},
    };
}

}  // namespace

class TestConcorrencia : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString banco() const { return sandbox->databasePath(); }
    QString valor(const QString& sql) const { return testenv::queryValue(banco(), sql); }

    // The shared query on the row of key 7, as a window reads it.
    static db::Query* lerLinha(const Caso& c) {
        db::Query* q = c.consulta();
        q->close();
        q->setSql({QStringLiteral("SELECT * FROM %1").arg(c.tabela), QStringLiteral("ORDER BY %1").arg(c.chave)});
        q->open();
        q->locate(c.chave, 7);
        return q;
    }

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    void init() {
        sandbox->createDatabase();
        Datamodule1 = new TDatamodule1;
    }

    void cleanup() {
        delete Datamodule1;
        Datamodule1 = nullptr;
        sandbox->dropDatabase();
    }

    // Each table, each order: the other user changes or deletes the row
    // after this program read it, then this program saves or deletes it.
    void aRowChangedMeanwhileIsNotOverwritten_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<bool>("outroExclui");
        QTest::addColumn<bool>("euExcluo");
        const QList<Caso> todos = casos();
        for (int i = 0; i < todos.size(); ++i) {
            const QByteArray t = todos[i].tabela.toUtf8();
            QTest::newRow(t + ": changed, then saved") << i << false << false;
            QTest::newRow(t + ": deleted, then saved") << i << true << false;
            if (!todos[i].exclui) continue;
            QTest::newRow(t + ": changed, then deleted") << i << false << true;
            QTest::newRow(t + ": deleted, then deleted") << i << true << true;
        }
    }

    void aRowChangedMeanwhileIsNotOverwritten() {
        QFETCH(int, caso);
        QFETCH(bool, outroExclui);
        QFETCH(bool, euExcluo);
        const Caso c = casos().at(caso);
        testenv::execute(banco(), c.inserir);
        const QString comoEstava = valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 7").arg(c.meuCampo, c.tabela, c.chave));
        db::Query* q = lerLinha(c);
        QCOMPARE(q->fieldByName(c.chave).asInteger(), 7);
        if (!euExcluo) {
            q->edit();
            q->fieldByName(c.meuCampo).setValue(c.meuValor);
        }

        executarEConfirmar(banco(), {outroExclui ? QStringLiteral("DELETE FROM %1 WHERE %2 = 7").arg(c.tabela, c.chave)
                                                 : QStringLiteral("UPDATE %1 SET %2 WHERE %3 = 7").arg(c.tabela, c.mudancaDoOutro, c.chave)});

        QSignalSpy conflito(q, &db::Query::rowConflict);
        const int linhas = q->recordCount();
        try {
            if (euExcluo) q->deleteRow();
            else q->post();
            QFAIL("the row another user had changed was written over");
        } catch (const db::RowChanged& e) {
            QCOMPARE(e.deleted(), outroExclui);
            const QString m = e.message();
            QVERIFY2(m.startsWith(QStringLiteral("Outro usuário")), qPrintable(m));
            QVERIFY2(m.contains(outroExclui ? QStringLiteral("xclu") : QStringLiteral("alterou")), qPrintable(m));
            QVERIFY2(m.contains(QStringLiteral("A janela mostra")), qPrintable(m));
            if (!outroExclui) QVERIFY2(m.contains(c.textoDoOutro), qPrintable(m));
            if (!euExcluo) QVERIFY2(m.contains(c.meuTexto), qPrintable(m));  // what was typed is not lost
            QVERIFY2(!m.contains(QStringLiteral("hash")), qPrintable(m));    // secrets are never shown
        }
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(conflito.count(), 1);
        QCOMPARE(q->state(), State::Browse);

        // Nothing of this user's reached the table; the other user's work stands.
        const QString linhaGravada = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 7").arg(c.tabela, c.chave);
        QCOMPARE(valor(linhaGravada), outroExclui ? QStringLiteral("0") : QStringLiteral("1"));
        if (outroExclui) {
            QCOMPARE(q->recordCount(), linhas - 1);  // the row left the query too
            QVERIFY(!q->locate(c.chave, 7));
            return;
        }
        QCOMPARE(valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 7").arg(c.meuCampo, c.tabela, c.chave)), comoEstava);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 7 AND %3").arg(c.tabela, c.chave, c.mudancaDoOutro)),
                 QStringLiteral("1"));
        // The query shows the row as stored now, and the next save of it goes through.
        QCOMPARE(q->fieldByName(c.chave).asInteger(), 7);
        QCOMPARE(q->fieldByName(c.meuCampo).asString(), comoEstava);
        if (euExcluo) {
            q->deleteRow();
            Datamodule1->Tra->commitRetaining();
            QCOMPARE(valor(linhaGravada), QStringLiteral("0"));
        } else {
            q->edit();
            q->fieldByName(c.meuCampo).setValue(c.meuValor);
            q->post();
            Datamodule1->Tra->commitRetaining();
            QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 7 AND %3").arg(c.tabela, c.chave, c.mudancaDoOutro)),
                     QStringLiteral("1"));
            QCOMPARE(valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 7").arg(c.meuCampo, c.tabela, c.chave)), c.meuValor.toString());
        }
    }

    // Saving again and again what this program itself stored is never taken
    // for another user's change, whatever the column holds: accents, a
    // padded CHAR, money, a date and a time, a picture, nothing at all.
    void ownSavesAreNeverRefused() {
        testenv::execute(banco(), "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (7, 'ANA')");
        testenv::execute(banco(), "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (7, 'JOSÉ')");
        testenv::execute(banco(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE) VALUES (7, 'PADARIA')");
        const QByteArray logo = testenv::pngBytes(QSize(40, 20), Qt::red);
        const QList<QPair<const char*, QList<QPair<const char*, QVariant>>>> escritas = {
            {"CLIENTES",
             {{"CLIENTE", QStringLiteral("JOÃO D'ÁVILA ")}, {"PADRAO", QStringLiteral("S")}, {"DATANASCIMENTO", QDate(1980, 2, 29)},
              {"FOTO_MARC", logo}, {"OBS", QString()}, {"CEP", QStringLiteral("01310-100")}}},
            {"RECIBOS",
             {{"VALOR", QVariant::fromValue(db::Money::fromCents(123456789))}, {"DATA", QDate(2026, 12, 31)},
              {"HORA", QTime(23, 59, 58, 125)}, {"OBS", QStringLiteral("ÇÃO")}, {"REFERENTE", QString()}}},
            {"EMITENTE", {{"FOTO_MARC", logo}, {"CIDADE", QStringLiteral("SÃO PAULO")}, {"FOTO_MARC", QVariant()}}},
        };
        for (const auto& [tabela, colunas] : escritas) {
            const Caso* c = nullptr;
            const QList<Caso> todos = casos();
            for (const Caso& k : todos)
                if (k.tabela == QLatin1String(tabela)) c = &k;
            db::Query* q = lerLinha(*c);
            for (const auto& [coluna, novo] : colunas) {
                q->edit();
                q->fieldByName(QLatin1String(coluna)).setValue(novo);
                q->post();
                Datamodule1->Tra->commitRetaining();
                // A picture shown by a window is read once and kept beside its id.
                if (q->hasField(QStringLiteral("FOTO_MARC"))) q->fieldByName(QStringLiteral("FOTO_MARC")).asBytes();
                q->edit();
                q->post();  // unchanged: the row is still as this program wrote it
                Datamodule1->Tra->commitRetaining();
            }
            q->deleteRow();
            Datamodule1->Tra->commitRetaining();
            QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))), QStringLiteral("0"));
        }
    }

    // A picture stored by this program and left as it is: a save of the
    // other columns keeps it, and so does one made after another user
    // stored the same picture again under a new id.
    void anUnchangedLogoStaysAndIsComparedByItsBytes() {
        const QByteArray logo = testenv::pngBytes(QSize(40, 20), Qt::blue);
        testenv::insertRow(banco(), "EMITENTE", {{"ID_EMITENTE", 7}, {"EMITENTE", "PADARIA"}, {"FOTO_MARC", logo}});
        db::Query* q = lerLinha(casos().at(1));
        QCOMPARE(q->fieldByName("FOTO_MARC").asBytes(), logo);
        {
            OutraConexao outra(banco());
            db::UpdateSql escrita = schema::updateSql(schema::table("EMITENTE"));
            db::Query o;
            o.setDatabase(&outra.conexao);
            o.setTransaction(&outra.transacao);
            o.setUpdateSql(&escrita);
            o.setSql({"SELECT * FROM EMITENTE"});
            o.open();
            o.edit();
            o.fieldByName("FOTO_MARC").setAsBytes(logo);  // the same picture, chosen again
            o.post();
            outra.transacao.commit();
        }
        q->edit();
        q->fieldByName("CIDADE").setAsString("SANTOS");
        q->post();
        Datamodule1->Tra->commitRetaining();
        QCOMPARE(valor("SELECT CIDADE FROM EMITENTE"), QStringLiteral("SANTOS"));
        QCOMPARE(valor("SELECT OCTET_LENGTH(FOTO_MARC) FROM EMITENTE").toInt(), logo.size());
    }

    // Where the table has no primary key and two rows share a key, neither
    // is changed or deleted, and the user is told why.
    void twoRowsUnderOneKeyAreNeitherChanged() {
        testenv::execute(banco(), "ALTER TABLE RECIBOS DROP CONSTRAINT PK_RECIBOS");
        testenv::execute(banco(), "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (7, 'JOSÉ')");
        testenv::execute(banco(), "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (7, 'JOSÉ')");
        db::Query* q = lerLinha(casos().at(2));
        q->edit();
        q->fieldByName("EMITENTE").setAsString("MARIA");
        for (bool excluir : {false, true}) {
            try {
                if (excluir) q->deleteRow();
                else q->post();
                QFAIL("a row sharing its key with another was written");
            } catch (const db::RowChanged&) {
                QFAIL("two rows under one key taken for another user's change");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(QStringLiteral("Há 2 registros com o mesmo código")), qPrintable(e.message()));
            }
            Datamodule1->Tra->commitRetaining();
            QCOMPARE(valor("SELECT COUNT(*) FROM RECIBOS WHERE ID_RECIBO = 7 AND EMITENTE = 'JOSÉ'"), QStringLiteral("2"));
        }
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestConcorrencia)
#include "tst_concorrencia.moc"
