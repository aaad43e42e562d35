// The search indexes of a database made before they were part of the
// schema: created when the program attaches with the account of the
// settings; when the engine refuses them the program goes on without them
// and says so once.
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "data/schema.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "widgets/textbox.h"
#include "support/testmain.h"

#include <QFile>
#include <QMessageBox>
#include <QtTest>

namespace {

// How many active indexes of the table start with the column, in that direction.
int indicesDe(const QString& db, const QString& table, const QString& column, bool descending = false) {
    return testenv::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON "
                                                  "S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE S.RDB$FIELD_POSITION = 0 "
                                                  "AND I.RDB$RELATION_NAME = '%1' AND S.RDB$FIELD_NAME = '%2' "
                                                  "AND COALESCE(I.RDB$INDEX_TYPE, 0) = %3")
                                       .arg(table, column)
                                       .arg(descending ? 1 : 0))
        .toInt();
}

}  // namespace

class TestIndices : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString db() const { return sandbox->databasePath(); }
    QString registro() const { return sandbox->configFolder() + QStringLiteral("/IndicesAvisados.txt"); }

    // A database as the program made it before: without the indexes on the
    // receipt's other party, on the issuer's name and on the receipt number
    // in descending order; the client names indexed under a name of its own.
    void bancoAntigo() {
        for (const char* ix : {"IX_RECIBOS_CLIENTE", "IX_EMITENTE_EMITENTE", "IX_RECIBOS_ID_RECIBO_DESC", "IX_CLIENTES_CLIENTE"})
            testenv::execute(db(), QStringLiteral("DROP INDEX %1").arg(QLatin1String(ix)));
        testenv::execute(db(), QStringLiteral("CREATE INDEX NOMES_DOS_CLIENTES ON CLIENTES (CLIENTE)"));
        testenv::execute(db(), QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO) VALUES (1, 'ANA', 'PADARIA', 'PAGAMENTO')"));
        testenv::execute(db(), QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO) VALUES (2, 'PAULO', 'ANA', 'RECEBIMENTO')"));
        QCOMPARE(indicesDe(db(), "RECIBOS", "CLIENTE"), 0);
    }

    // An account that may read and write every table but not change them.
    void contaSemDireitoDeAlterar() {
        for (const schema::Table& t : schema::tables()) {
            testenv::execute(db(), QStringLiteral("GRANT ALL ON %1 TO OUTRO").arg(t.name));
            if (!t.generator.isEmpty()) testenv::execute(db(), QStringLiteral("GRANT USAGE ON GENERATOR %1 TO OUTRO").arg(t.generator));
        }
        sandbox->writeIni({QStringLiteral("UsuarioBD=OUTRO")});
    }

    // The receipt lookup's rows for a typed text, by number.
    static QStringList recibosPara(const QString& typed) {
        FRconsultarec->EDlocalizar->setText(typed);
        db::Query* r = Datamodule1->Recibos;
        QStringList ids;
        for (int i = 0; i < r->recordCount(); ++i) ids << r->valueAt(i, r->fieldIndex("ID_RECIBO")).toString();
        return ids;
    }

private slots:
    void init() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
    }
    void cleanup() { sandbox.reset(); }

    void aNewDatabaseHasEveryIndex() {
        for (const schema::Index& i : schema::indexes()) QCOMPARE(indicesDe(db(), i.table, i.column, i.descending), 1);
        QCOMPARE(indicesDe(db(), "RECIBOS", "CLIENTE"), 1);
    }

    void anOldDatabaseGetsItsIndexesAtAttach() {
        bancoAntigo();
        {
            testenv::Program program;
            QVERIFY(!Datamodule1->indexed("RECIBOS", "CLIENTE") || !Datamodule1->Base->connected());
            Datamodule1->Base->open();
            QVERIFY(Datamodule1->indexed("RECIBOS", "CLIENTE"));
            QCOMPARE(Datamodule1->indexNotice(), QString());
            QCOMPARE(recibosPara("AN"), QStringList({"1", "2"}));
        }
        for (const schema::Index& i : schema::indexes()) QCOMPARE(indicesDe(db(), i.table, i.column, i.descending), 1);
        // The index the database had under a name of its own is not made twice.
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTES_CLIENTE'"),
                 QStringLiteral("0"));
        QVERIFY(!QFile::exists(registro()));
    }

    // A database made before the monthly receipts: the schema check accepts
    // it (a backup of it restores), and the first attach adds both tables,
    // their keys, the one-issue-a-month constraint and the generator.
    void anOldDatabaseGetsTheNewTablesAtAttach() {
        testenv::execute(db(), QStringLiteral("DROP TABLE RECIBOS_MENSAIS_EMITIDOS"));
        testenv::execute(db(), QStringLiteral("DROP TABLE RECIBOS_MENSAIS"));
        testenv::execute(db(), QStringLiteral("DROP GENERATOR GEN_RECIBOS_MENSAIS_ID"));
        const QString tabelas = QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('RECIBOS_MENSAIS', 'RECIBOS_MENSAIS_EMITIDOS')");
        QCOMPARE(testenv::queryValue(db(), tabelas), QStringLiteral("0"));
        {
            testenv::Program program;
            Datamodule1->Base->open();
            QCOMPARE(schema::differences(*Datamodule1->Base), QStringList());
            QCOMPARE(Datamodule1->missingTables(), QStringList());
        }
        QCOMPARE(testenv::queryValue(db(), tabelas), QStringLiteral("2"));
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_RECIBOS_MENSAIS_ID'"),
                 QStringLiteral("1"));
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'UNIQUE' "
                                           "AND RDB$RELATION_NAME = 'RECIBOS_MENSAIS_EMITIDOS'"),
                 QStringLiteral("1"));
        for (const schema::Index& i : schema::indexes()) QCOMPARE(indicesDe(db(), i.table, i.column, i.descending), 1);
    }

    // Refused for want of rights: the lookups work as before, the user is
    // told once what happened and what to do, and the next attaches, in
    // this process or in a later one, say nothing more.
    void aRefusedIndexIsDoneWithoutAndToldOnce() {
        bancoAntigo();
        contaSemDireitoDeAlterar();
        QStringList avisos;
        auto anotar = [&avisos](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) avisos << box->text();
            modal->close();
        };
        {
            testenv::Program program;
            {
                testenv::ModalScript script(anotar);
                QVERIFY(testenv::showActive(FRrecibo));  // the editor's first query attaches
                QTRY_COMPARE(avisos.size(), 1);
            }
            QVERIFY(avisos.at(0).startsWith(QStringLiteral("Não foi possível criar no banco de dados %1 os índices").arg(db())));
            QVERIFY2(avisos.at(0).contains(QStringLiteral("SYSDBA")), qPrintable(avisos.at(0)));
            QVERIFY2(avisos.at(0).contains(QStringLiteral("ALTER"), Qt::CaseInsensitive), qPrintable(avisos.at(0)));
            QCOMPARE(Datamodule1->indexNotice(), avisos.at(0));
            QVERIFY(!Datamodule1->indexed("RECIBOS", "CLIENTE"));
            QVERIFY(Datamodule1->indexed("RECIBOS", "EMITENTE"));
            QCOMPARE(Datamodule1->prefixReach("RECIBOS", {"CLIENTE", "EMITENTE"}, "AN"), widgets::Reach::Scan);
            QCOMPARE(recibosPara("AN"), QStringList({"1", "2"}));
            QCOMPARE(recibosPara("PA"), QStringList({"1", "2"}));

            // Attaching again in the same process.
            testenv::ModalScript script(anotar);
            FRrecibo->hide();
            Datamodule1->Base->close();
            QVERIFY(testenv::showActive(FRrecibo));
            QTest::qWait(100);
            FRrecibo->hide();
        }
        {
            testenv::Program program;  // a later start
            testenv::ModalScript script(anotar);
            QVERIFY(testenv::showActive(FRrecibo));
            QTest::qWait(100);
            QVERIFY(!Datamodule1->indexNotice().isEmpty());
            FRrecibo->hide();
        }
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(indicesDe(db(), "RECIBOS", "CLIENTE"), 0);
        QFile f(registro());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), db() + '\n');
    }

    // With no window on the screen (the command line) the notice goes to
    // the error output, once.
    void refusedWithoutAWindowGoesToTheErrorOutput() {
        bancoAntigo();
        contaSemDireitoDeAlterar();
        testenv::Program program;
        static QStringList avisos;
        avisos.clear();
        const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.contains(QStringLiteral("índices"))) avisos << text;
        });
        Datamodule1->Base->open();
        Datamodule1->Base->close();
        Datamodule1->Base->open();
        Datamodule1->Base->close();
        qInstallMessageHandler(anterior);
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.at(0), Datamodule1->indexNotice());
        QVERIFY(avisos.at(0).contains(QStringLiteral("SYSDBA")));
        QVERIFY(!QFile::exists(registro()));  // the screen has not said it yet
    }
};

PRAVOLIN_TEST_MAIN(TestIndices)
#include "tst_indices.moc"
