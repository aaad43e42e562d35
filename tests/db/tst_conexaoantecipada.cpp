// A connection started ahead in a thread of its own (the program's and the
// command line's start): the next open of the same database with the same
// account takes it and works as any other, Windows-1252 texts included; an
// open with other settings does not take it; one never taken is detached by
// dropAhead; one that failed leaves the open to attach again and report the
// engine's own error.
#include "support/testenv.h"

#include "data/settings.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/firebird.h"
#include "db/query.h"
#include "support/testmain.h"

#include <QtTest>

#include <memory>

namespace {

// Attachments to the database other than the connection's own, system ones left out.
qint64 outrasConexoes(db::Connection& c, db::Transaction& t) {
    db::Query q;
    q.setDatabase(&c);
    q.setTransaction(&t);
    q.setSql({QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                             "MON$ATTACHMENT_ID <> CURRENT_CONNECTION")});
    q.open();
    const qint64 n = q.field(0).asInteger();
    q.close();
    t.commit();  // the monitoring tables keep one picture per transaction
    return n;
}

struct Conexao {
    explicit Conexao(const db::fb::AttachParams& alvo) {
        connection.setDatabaseName(alvo.database);
        connection.setParams({"user_name=" + alvo.user, "password=" + alvo.password, "lc_ctype=" + alvo.charset});
        connection.setDefaultTransaction(&transaction);
        transaction.setConnection(&connection);
    }
    db::Connection connection;
    db::Transaction transaction;
};

}  // namespace

class TestConexaoAntecipada : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    db::fb::AttachParams alvo() const { return data::attachParams(data::readSettings()); }

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }
    void init() { sandbox->createDatabase(); }
    void cleanup() { sandbox->dropDatabase(); }

    void mesmoBancoLevaAConexao() {
        db::fb::attachAhead(alvo());
        Conexao c(alvo());
        c.connection.open();
        QCOMPARE(outrasConexoes(c.connection, c.transaction), 0);
        // Accented texts go in and come back as they were.
        const QString nome = QStringLiteral("JOÃO DA CONCEIÇÃO – AÇÚCAR & CAFÉ Ñ ü ª º");
        c.connection.execute(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), '%1')").arg(nome));
        c.transaction.commitRetaining();
        db::Query r;
        r.setDatabase(&c.connection);
        r.setTransaction(&c.transaction);
        r.setSql({QStringLiteral("SELECT CLIENTE FROM CLIENTES")});
        r.open();
        QCOMPARE(r.field(0).asString(), nome);
        r.close();
        c.connection.close();
    }

    void outraContaNaoLeva() {
        db::fb::AttachParams outra = alvo();
        outra.password = QStringLiteral("outra senha");
        db::fb::attachAhead(outra);
        {
            Conexao c(alvo());
            c.connection.open();
            // The connection started ahead comes up beside this one and waits for its own open.
            QTRY_COMPARE_WITH_TIMEOUT(outrasConexoes(c.connection, c.transaction), 1, 30000);
            c.connection.close();
        }
        Conexao d(outra);
        d.connection.open();
        QCOMPARE(outrasConexoes(d.connection, d.transaction), 0);
        d.connection.close();
    }

    // One never taken is detached by dropAhead, which the programs call before they end.
    void naoLevadaEDesligada() {
        db::fb::attachAhead(alvo());
        db::fb::dropAhead();
        Conexao c(alvo());
        c.connection.open();
        QCOMPARE(outrasConexoes(c.connection, c.transaction), 0);
        c.connection.close();
    }

    void bancoQueFaltaDaOErroDoMotor() {
        db::fb::AttachParams falta = alvo();
        falta.database = sandbox->home() + QStringLiteral("/nao/existe/CONTROLE.FDB");
        const auto erroAoAbrir = [&falta] {
            try {
                Conexao c(falta);
                c.connection.open();
            } catch (const db::Error& e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        const QString semAntecipar = erroAoAbrir();
        QVERIFY(!semAntecipar.isEmpty());
        db::fb::attachAhead(falta);
        const QString antecipada = erroAoAbrir();
        QCOMPARE(antecipada, semAntecipar);
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestConexaoAntecipada)
#include "tst_conexaoantecipada.moc"
