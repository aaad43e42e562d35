// Ending processes by the name of their executable: which entries match a
// name, that every running copy of a name ends, others do not, and that a
// process ending its own name ends itself last with exit code 0.
#include "platform/processes.h"
#include "support/testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// A name no other process on the machine carries.
QString uniqueName(const char* prefix) {
    // Prefix, this process's pid, "x", then a random 32-bit number as 8 zero-padded hex digits.
    // For example, "dorme", pid 4321 and 0x1a2b give "dorme4321x00001a2b".
    return QStringLiteral("%1%2x%3").arg(QLatin1String(prefix)).arg(getpid()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Copies an executable into folder under a new name.
QString copyAs(const QString& program, const QTemporaryDir& folder, const QString& name) {
    // QFile::copy fails if the source is missing or the target already exists; the empty string
    // then returned is what the tests check.
    const QString copy = folder.filePath(name);
    if (!QFile::copy(program, copy)) return {};
    // Owner read, write and execute, so the copy can be run.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

// Waits up to 10 s for the start. On failure it returns null, which the tests check with QVERIFY.
std::unique_ptr<QProcess> start(const QString& program, const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->start(program, args);
    if (!p->waitForStarted(10000)) return nullptr;
    return p;
}

// Ends what a test left running.
void stop(QProcess* p) {
    // Kills only a process still running. The tests call stop before their checks, so a failing
    // check, which returns from the test, leaves nothing running.
    if (p && p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
    }
}

}  // namespace

class TestProcessos : public QObject {
    Q_OBJECT

private slots:
    // The whole file name or the whole path matches, with case ignored. Part of a path, a folder
    // of that name, a longer or shorter name, or a trailing space does not match.
    void matchesExecutable_data() {
        QTest::addColumn<QString>("exeFile");
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<bool>("matches");

        QTest::newRow("nome do arquivo") << "/usr/bin/pravolin" << "pravolin" << true;
        QTest::newRow("nome em maiúsculas") << "/usr/bin/pravolin" << "PRAVOLIN" << true;
        QTest::newRow("arquivo em letras mistas") << "/opt/app/PraVolin" << "pRAVOLIn" << true;
        QTest::newRow("caminho completo") << "/opt/app/pravolin" << "/opt/app/pravolin" << true;
        QTest::newRow("caminho completo em maiúsculas") << "/opt/app/pravolin" << "/OPT/APP/PRAVOLIN" << true;
        QTest::newRow("parte do caminho") << "/opt/app/pravolin" << "app/pravolin" << false;
        QTest::newRow("pasta com o nome") << "/opt/pravolin/outro" << "pravolin" << false;
        QTest::newRow("nome mais longo") << "/usr/bin/pravolin-cli" << "pravolin" << false;
        QTest::newRow("nome mais curto") << "/usr/bin/pravolin" << "pravolinx" << false;
        QTest::newRow("espaço no fim") << "/usr/bin/pravolin " << "pravolin" << false;
        QTest::newRow("sem pasta") << "pravolin" << "PRAVOLIN" << true;
        // Only "a" to "z" change case; other letters are compared as they are.
        QTest::newRow("acento igual") << "/usr/bin/relatório" << "RELATóRIO" << true;
        // "Ó" and "ó" are different letters here because only a to z are folded.
        QTest::newRow("acento em maiúscula") << "/usr/bin/relatório" << "RELATÓRIO" << false;
        QTest::newRow("acento em minúscula") << "/usr/bin/RELATÓRIO" << "relatório" << false;
        // "ß" lies outside a-z and is equal as it stands.
        QTest::newRow("letras fora de a-z") << "/usr/bin/straße" << "STRAßE" << true;
    }

    void matchesExecutable() {
        QFETCH(QString, exeFile);
        QFETCH(QString, exeName);
        QFETCH(bool, matches);
        QCOMPARE(platform::matchesExecutable(exeFile, exeName), matches);
    }

    // The snapshot must list this process with its canonical executable path and real uid, and the
    // child with the canonical path of its copy. canonicalFilePath resolves links in the temporary
    // folder's path.
    void retrato() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString sleeper = copyAs(QStringLiteral("/bin/sleep"), folder, uniqueName("dorme"));
        QVERIFY(!sleeper.isEmpty());
        auto p = start(sleeper, {"600"});
        QVERIFY(p);

        bool self = false, child = false;
        for (const platform::ProcessEntry& e : platform::processSnapshot()) {
            // No exeFile in the snapshot is longer than 260 characters.
            QVERIFY(e.exeFile.size() <= 260);
            if (e.pid == getpid())
                self = e.exeFile == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath() &&
                       e.uid == qint64(::getuid());
            if (e.pid == p->processId()) child = e.exeFile == QFileInfo(sleeper).canonicalFilePath();
        }
        QVERIFY(self);
        QVERIFY(child);
        // The test binary's file name, without its folder.
        QCOMPARE(platform::ownExecutableName(), QStringLiteral("tst_processos"));
        stop(p.get());
    }

    void finaliza_data() {
        QTest::addColumn<QString>("how");  // how the name is given
        QTest::newRow("nome do arquivo") << "nome";
        QTest::newRow("nome em maiúsculas") << "maiusculas";
        QTest::newRow("caminho completo") << "caminho";
    }

    // Every copy of the name ends; a program of another name runs on.
    void finaliza() {
        QFETCH(QString, how);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = uniqueName("dorme");
        const QString sleeper = copyAs(QStringLiteral("/bin/sleep"), folder, name);
        // The suffix makes a longer name that starts with the real one, like the "nome mais longo"
        // row above, so it must not match.
        const QString otherSleeper = copyAs(QStringLiteral("/bin/sleep"), folder, name + "-outro");
        QVERIFY(!sleeper.isEmpty() && !otherSleeper.isEmpty());

        auto first = start(sleeper, {"600"});
        auto second = start(sleeper, {"600"});
        auto other = start(otherSleeper, {"600"});
        QVERIFY(first && second && other);

        // "nome" gives the bare name, "maiusculas" the name in capitals, and "caminho" the
        // canonical full path of the copy.
        const QString given = how == "nome" ? name : how == "maiusculas" ? name.toUpper() : QFileInfo(sleeper).canonicalFilePath();
        const bool answer = platform::finalizarprocessos(given);

        // The results are read before stop, because stop kills whatever still runs and would hide
        // a copy the call left alive.
        const bool firstEnded = first->waitForFinished(10000);
        const bool secondEnded = second->waitForFinished(10000);
        const bool otherRunning = other->state() == QProcess::Running;
        stop(first.get());
        stop(second.get());
        stop(other.get());
        QVERIFY(answer);
        QVERIFY(firstEnded);
        QVERIFY(secondEnded);
        // The process was ended by a signal, so it did not exit normally.
        QCOMPARE(first->exitStatus(), QProcess::CrashExit);  // ended by the call, not by itself
        QCOMPARE(second->exitStatus(), QProcess::CrashExit);
        QVERIFY(otherRunning);
    }

    // A copy run by another user of the machine runs on, even when this
    // process could end it (root); this user's copy ends.
    void copiaDeOutroUsuarioContinua() {
        // Only root can start a child under another uid.
        if (::geteuid() != 0) QSKIP("a process of another user can only be started by root");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder and the copy are opened to others for reading and execution, so the child can
        // still run the copy after switching to kNobody.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        const QString name = uniqueName("dorme");
        const QString sleeper = copyAs(QStringLiteral("/bin/sleep"), folder, name);
        QVERIFY(!sleeper.isEmpty());
        QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

        constexpr uid_t kNobody = 65534;
        QProcess alheio;
        // Runs in the child before exec. setgid comes before setuid because a process can no
        // longer change its group once it has given up root; on failure, _exit(126) keeps it from
        // running as root.
        alheio.setChildProcessModifier([] {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        });
        alheio.start(sleeper, {"600"});
        QVERIFY(alheio.waitForStarted(10000));
        auto meu = start(sleeper, {"600"});
        QVERIFY(meu);
        // Waits up to 5 s until the snapshot shows alheio under kNobody, so the call below meets
        // it as another user's process.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const platform::ProcessEntry& e : platform::processSnapshot())
                    if (e.pid == alheio.processId()) return e.uid == kNobody;
                return false;
            }(),
            5000);

        const bool answer = platform::finalizarprocessos(name);
        const bool meuEnded = meu->waitForFinished(10000);
        // alheio counts as still running if it has not finished within 1 s.
        const bool alheioRunning = !alheio.waitForFinished(1000);
        stop(meu.get());
        stop(&alheio);
        QVERIFY(answer);
        QVERIFY(meuEnded);
        QVERIFY(alheioRunning);
    }

    // A name that no process carries makes the call answer false.
    void nenhumProcesso() { QVERIFY(!platform::finalizarprocessos(uniqueName("ninguem"))); }

    // A program ending its own name ends every other copy, whether the
    // snapshot lists it before or after them, then itself with exit code 0:
    // the call does not return.
    void proprioProcessoPorUltimo_data() {
        QTest::addColumn<int>("copiesBefore");  // started before the one that ends them all
        QTest::addColumn<int>("copiesAfter");
        QTest::newRow("sozinho") << 0 << 0;
        QTest::newRow("cópias antes e depois") << 1 << 2;
    }

    void proprioProcessoPorUltimo() {
        QFETCH(int, copiesBefore);
        QFETCH(int, copiesAfter);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The helper is copied under a unique name, so ownExecutableName inside it matches only
        // these copies.
        const QString helper = copyAs(QStringLiteral(FINALIZA_AUXILIAR), folder, uniqueName("fim"));
        QVERIFY(!helper.isEmpty());

        std::vector<std::unique_ptr<QProcess>> copies;
        // Copies are started both before and after the ender.
        for (int i = 0; i < copiesBefore; ++i) copies.push_back(start(helper, {"dorme"}));
        auto ender = start(helper, {"finaliza"});
        for (int i = 0; i < copiesAfter; ++i) copies.push_back(start(helper, {"dorme"}));
        QVERIFY(ender);
        for (auto& c : copies) QVERIFY(c);

        // The helper blocks on getchar, so it calls finalizarprocessos only after every copy has
        // started.
        ender->write("\n");
        ender->closeWriteChannel();
        // Up to 30 s, since the ender must first end every copy before it ends itself.
        const bool ended = ender->waitForFinished(30000);
        QList<bool> copiesEnded;
        for (auto& c : copies) copiesEnded << c->waitForFinished(10000);
        stop(ender.get());
        for (auto& c : copies) stop(c.get());

        QVERIFY(ended);
        // A normal exit with code 0. Code 3 would mean finalizarprocessos returned.
        QCOMPARE(ender->exitStatus(), QProcess::NormalExit);
        QCOMPARE(ender->exitCode(), 0);
        for (size_t i = 0; i < copies.size(); ++i) {
            QVERIFY2(copiesEnded[qsizetype(i)], qPrintable(QStringLiteral("copy %1 runs on").arg(i)));
            QCOMPARE(copies[i]->exitStatus(), QProcess::CrashExit);
        }
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestProcessos)
#include "tst_processos.moc"
