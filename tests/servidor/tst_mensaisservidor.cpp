// Two computers issuing the same month's monthly receipts at once through a
// Firebird server on localhost (PRAVOLIN_TEST_SERVER_*): two `pravolin-cli
// mensais` processes, and every monthly receipt gets exactly one receipt of
// each month due, whichever process issued it.
#include "support/testenv.h"
#include "support/testmain.h"

#include "data/settings.h"
#include "db/error.h"
#include "db/firebird.h"
#include "receipts/mensais.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kMensais = 50;

struct Processo {
    int codigo = -1;
    QString out, err;
};

// The receipts a `mensais` run says it issued.
QList<qint64> numerosEmitidos(const QString& out) {
    QList<qint64> numeros;
    static const QRegularExpression linha(QStringLiteral("^Recibo nº (\\d+) - "), QRegularExpression::MultilineOption);
    for (auto it = linha.globalMatch(out); it.hasNext();) numeros << it.next().captured(1).toLongLong();
    return numeros;
}

}  // namespace

class TestMensaisServidor : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QString banco;

    QString valor(const QString& sql) const { return testenv::queryValue(banco, sql); }
    int contar(const QString& sql) const { return valor(sql).toInt(); }

    void apagarBanco() { QVERIFY2(testenv::dropConfiguredDatabase(), "the server did not drop the test's database"); }

    // Statements of the other attachments waiting to write a month's record.
    int esperando() const {
        return contar(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                     "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                     "AND MON$SQL_TEXT CONTAINING 'insert into RECIBOS_MENSAIS_EMITIDOS'"));
    }

private slots:
    void initTestCase() {
        const QString servidor = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (servidor.isEmpty()) {
            QVERIFY2(qEnvironmentVariable("PRAVOLIN_REQUIRE_SERVER").isEmpty(), "no Firebird server was started");
            QSKIP("no Firebird server on localhost: run the tests through scripts/test");
        }
        sandbox = std::make_unique<testenv::Sandbox>();
        // A database of its own beside the server test's.
        banco = servidor.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/MENSAIS.FDB");
        sandbox->writeIni({"CaminhoBD=" + banco, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        apagarBanco();  // left by a run that was cut short
    }

    // 50 monthly receipts, half of them made in February (March and April
    // due by April), half in March (April due): 75 receipts to issue.
    void init() {
        sandbox->createDatabase();
        testenv::execute(banco, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO, REFERENTE) VALUES ("
            "GEN_ID(GEN_RECIBOS_ID, 1), 'INQUILINO ' || LPAD(:i, 2, '0'), 'IMOBILIÁRIA', 1000 + :i, "
            "IIF(MOD(:i, 2) = 0, DATE '2024-02-10', DATE '2024-03-10'), 'RECEBIMENTO', 'ALUGUEL'); "
            "i = i + 1; END END").arg(kMensais));
        testenv::SecondConnection conexao(banco);
        for (int numero = 1; numero <= kMensais; ++numero)
            mensais::repetir(&conexao.connection, numero, {10, QStringLiteral("ALUGUEL DE {MÊS}/{ANO}"), {}});
        conexao.connection.close();
    }

    void cleanup() { apagarBanco(); }

    // "at once": both started together, whatever overlap the machine gives.
    // "both hold the same list": a third desk holds the first month's record
    // (written, not committed) until both processes wait on it, so both read
    // the whole list before either commits; then it gives up its record.
    void twoIssuesOfTheSameMonth_data() {
        QTest::addColumn<bool>("segurar");
        QTest::newRow("at once") << false;
        QTest::newRow("both hold the same list") << true;
    }
    void twoIssuesOfTheSameMonth() {
        QFETCH(bool, segurar);
        const int devidos = kMensais / 2 * 2 + kMensais / 2;
        const int recibosAntes = contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS"));

        std::unique_ptr<testenv::SecondConnection> outraMesa;
        if (segurar) {
            outraMesa = std::make_unique<testenv::SecondConnection>(banco);
            const QList<mensais::Devido> lista = mensais::devidos(&outraMesa->connection, mensal::Mes{4, 2024});
            QCOMPARE(lista.size(), devidos);
            outraMesa->connection.execute(QStringLiteral("INSERT INTO RECIBOS_MENSAIS_EMITIDOS (ID_RECIBO, ID_MENSAL, MES) VALUES (-1, %1, %2)")
                                              .arg(lista[0].mensal.id)
                                              .arg(lista[0].mes.aaaamm()));
        }
        QProcess a, b;
        const QStringList argumentos{QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024")};
        a.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
        b.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
        if (segurar) {
            // Each waits up to its lock timeout (10 s) for the record: both
            // are seen waiting long before.
            QElapsedTimer relogio;
            relogio.start();
            while (esperando() < 2 && relogio.elapsed() < 8000) QThread::msleep(50);
            const int vistos = esperando();
            outraMesa->transaction.rollback();
            outraMesa->connection.close();
            QCOMPARE(vistos, 2);
        }
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        const Processo pa{a.exitCode(), QString::fromUtf8(a.readAllStandardOutput()), QString::fromUtf8(a.readAllStandardError())};
        const Processo pb{b.exitCode(), QString::fromUtf8(b.readAllStandardOutput()), QString::fromUtf8(b.readAllStandardError())};
        QVERIFY2(pa.codigo == 0 && a.exitStatus() == QProcess::NormalExit, qPrintable(pa.err));
        QVERIFY2(pb.codigo == 0 && b.exitStatus() == QProcess::NormalExit, qPrintable(pb.err));

        // Exactly one receipt per monthly receipt and month, no receipt
        // without its month's record, and what each process said it issued
        // is what is stored.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS")), devidos);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ID_MENSAL, MES FROM RECIBOS_MENSAIS_EMITIDOS)")), devidos);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS WHERE MES = 202404")), kMensais);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")), recibosAntes + devidos);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS R WHERE R.ID_RECIBO > %1 AND NOT EXISTS "
                                       "(SELECT 1 FROM RECIBOS_MENSAIS_EMITIDOS X WHERE X.ID_RECIBO = R.ID_RECIBO)")
                     .arg(kMensais)),
                 0);
        const QList<qint64> deA = numerosEmitidos(pa.out), deB = numerosEmitidos(pb.out);
        QSet<qint64> todos(deA.begin(), deA.end());
        for (const qint64 n : deB) QVERIFY2(!todos.contains(n), "a receipt printed by both processes");
        todos.unite(QSet<qint64>(deB.begin(), deB.end()));
        QCOMPARE(todos.size(), devidos);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_RECIBO IN (%1)")
                     .arg([&] {
                         QStringList n;
                         for (const qint64 x : todos) n << QString::number(x);
                         return n.join(QLatin1Char(','));
                     }())),
                 devidos);
        // Each receipt went out whole from one process or the other; the one
        // that found its months issued says so or issued what was left.
        for (const Processo* p : {&pa, &pb})
            if (numerosEmitidos(p->out).isEmpty()) QCOMPARE(p->out, QStringLiteral("Nenhum recibo mensal a emitir em 04/2024.\n"));
        if (segurar) QVERIFY2(deA.isEmpty() != deB.isEmpty(), "both waited on one record: one issues all, the other none");
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestMensaisServidor)
#include "tst_mensaisservidor.moc"
