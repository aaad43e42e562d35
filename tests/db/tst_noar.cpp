// Opening a database that is shut down: tried again until it is back
// online, refused with the engine's text once the patience is over; other
// failures at once. The database is shut down and brought online by gfix,
// as an administrator does it, between two tries (gfix and this process's
// embedded engine cannot hold the file at the same time).
#include "support/testenv.h"

#include "db/online.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

class TestNoAr : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    void gfix(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("gfix"), args + QStringList{sandbox->databasePath(), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
    void desligar() { gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}); }
    void ligar() { gfix({QStringLiteral("-online")}); }

private slots:
    void init() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
    }
    void cleanup() { sandbox.reset(); }

    void opensOnceTheDatabaseIsBackOnline() {
        desligar();
        int tentativas = 0;
        db::whenOnline([&] {
            ++tentativas;
            try {
                testenv::attachAndDetach(sandbox->databasePath());
            } catch (const db::Error&) {
                if (tentativas == 2) ligar();  // back online between the second try and the third
                throw;
            }
        });
        QCOMPARE(tentativas, 3);
    }

    void aDatabaseLeftShutDownIsRefusedAfterThePatience() {
        desligar();
        QElapsedTimer relogio;
        relogio.start();
        int tentativas = 0;
        try {
            db::whenOnline([&] {
                ++tentativas;
                testenv::attachAndDetach(sandbox->databasePath());
            }, 500);
            QFAIL("a shut-down database opened");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("shutdown")), qPrintable(e.message()));
        }
        QVERIFY(relogio.elapsed() >= 500);
        QVERIFY(tentativas >= 3);
        ligar();
    }

    void otherFailuresGoThroughAtOnce() {
        int tentativas = 0;
        QVERIFY_THROWS_EXCEPTION(db::Error, db::whenOnline([&] {
            ++tentativas;
            testenv::attachAndDetach(sandbox->home() + QStringLiteral("/NAO-EXISTE.FDB"));
        }));
        QCOMPARE(tentativas, 1);
    }
};

PRAVOLIN_TEST_MAIN(TestNoAr)
#include "tst_noar.moc"
