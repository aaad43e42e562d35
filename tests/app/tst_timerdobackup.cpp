// The systemd user timer of the automatic backup, as the build folder holds
// it for installation: each setting the daily backup relies on, and the pair
// accepted by systemd-analyze verify with the service pointing at the
// pravolin-cli just built (verify checks that the program is there).
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kServico = QStringLiteral("pravolin-backup.service");
const QString kTimer = QStringLiteral("pravolin-backup.timer");

QString ler(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

bool gravar(const QString& arquivo, const QString& texto) {
    QFile f(arquivo);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto.toUtf8()) == texto.toUtf8().size();
}

// A unit file's settings: section -> key -> every value given, in order.
using Unidade = QMap<QString, QMap<QString, QStringList>>;
Unidade unidade(const QString& texto) {
    Unidade u;
    QString secao;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')) || linha.startsWith(QLatin1Char(';'))) continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            secao = linha.mid(1, linha.size() - 2);
            u[secao];
            continue;
        }
        const int igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0) u[secao][linha.left(igual).trimmed()] << linha.mid(igual + 1).trimmed();
    }
    return u;
}

}  // namespace

class TestTimerDoBackup : public QObject {
    Q_OBJECT

    static QString instalado(const QString& nome) { return ler(QStringLiteral(PRAVOLIN_UNIDADES "/") + nome); }

private slots:
    // Each setting once, with the value the daily, quiet, catch-up backup needs.
    void eachSettingAsTheBackupNeedsIt_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::newRow("service: description") << kServico << "Unit" << "Description" << QStringLiteral("Backup automático do Pravolin");
        QTest::newRow("service: manual page") << kServico << "Unit" << "Documentation" << "man:pravolin-cli(1)";
        QTest::newRow("service: runs once and ends") << kServico << "Service" << "Type" << "oneshot";
        QTest::newRow("service: the installed command")
            << kServico << "Service" << "ExecStart" << QStringLiteral(PRAVOLIN_BINDIR "/pravolin-cli backup --automatico");
        QTest::newRow("service: low CPU priority") << kServico << "Service" << "Nice" << "10";
        QTest::newRow("service: disk only when idle") << kServico << "Service" << "IOSchedulingClass" << "idle";
        QTest::newRow("timer: description") << kTimer << "Unit" << "Description" << QStringLiteral("Backup automático diário do Pravolin");
        QTest::newRow("timer: daily") << kTimer << "Timer" << "OnCalendar" << "daily";
        QTest::newRow("timer: a day missed runs at the next start") << kTimer << "Timer" << "Persistent" << "true";
        QTest::newRow("timer: spread over a quarter of an hour") << kTimer << "Timer" << "RandomizedDelaySec" << "15min";
        QTest::newRow("timer: enabled into timers.target") << kTimer << "Install" << "WantedBy" << "timers.target";
    }
    void eachSettingAsTheBackupNeedsIt() {
        QFETCH(QString, arquivo);
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        const QString texto = instalado(arquivo);
        QVERIFY2(!texto.isEmpty(), qPrintable(arquivo));
        QCOMPARE(unidade(texto).value(secao).value(chave), QStringList{valor});
    }

    // The timer starts the service of its own name, and only the timer is
    // enabled: the service has no [Install] of its own, so enabling it alone
    // cannot be mistaken for turning the daily backup on.
    void theTimerStartsTheService() {
        const Unidade servico = unidade(instalado(kServico)), timer = unidade(instalado(kTimer));
        QVERIFY(servico.contains(QStringLiteral("Service")));
        QVERIFY(!servico.contains(QStringLiteral("Install")));
        QVERIFY(timer.value(QStringLiteral("Timer")).value(QStringLiteral("Unit")).isEmpty());
        QVERIFY(QStringLiteral(PRAVOLIN_BINDIR).startsWith(QLatin1Char('/')));
    }

    // systemd-analyze verify (as a user's manager would load them) accepts
    // the pair as installed, the command pointing at the built program and
    // the manual page at the built page; the same with a program that is not
    // there, a key systemd does not know or a manual page that does not
    // exist is refused, so the check can fail here.
    void systemdAcceptsThem_data() {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("queixa");  // empty: accepted
        QTest::newRow("as installed") << QString() << QString() << QString();
        QTest::newRow("a program that is not there") << "ExecStart=" PRAVOLIN_CLI << "ExecStart=/nao/existe/pravolin-cli"
                                                     << "/nao/existe/pravolin-cli";
        QTest::newRow("a key systemd does not know") << "Persistent=" << "Persistente=" << "Persistente";
        if (!QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
            QTest::newRow("a manual page that is not there") << "man:pravolin-cli(1)" << "man:pravolin-nenhum(1)" << "pravolin-nenhum";
    }
    void systemdAcceptsThem() {
        QFETCH(QString, de);
        QFETCH(QString, para);
        QFETCH(QString, queixa);
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty()) QSKIP("systemd-analyze is not installed (package systemd)");

        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QDir dir(pasta.path());
        // The built program in place of the installed one.
        QString servico = instalado(kServico);
        const QString instaladoCli = QStringLiteral("ExecStart=" PRAVOLIN_BINDIR "/pravolin-cli ");
        QVERIFY(servico.contains(instaladoCli));
        servico.replace(instaladoCli, QStringLiteral("ExecStart=" PRAVOLIN_CLI " "));
        QString timer = instalado(kTimer);
        if (!de.isEmpty()) {
            QVERIFY(servico.contains(de) || timer.contains(de));
            servico.replace(de, para);
            timer.replace(de, para);
        }
        QVERIFY(gravar(dir.filePath(kServico), servico));
        QVERIFY(gravar(dir.filePath(kTimer), timer));
        // The manual page where man looks for it; the user's manager wants a
        // runtime folder, which a build machine may not give.
        QVERIFY(dir.mkpath(QStringLiteral("man/man1")) && dir.mkpath(QStringLiteral("run")));
        QVERIFY(QFile::copy(QStringLiteral(PRAVOLIN_CLI_MAN), dir.filePath(QStringLiteral("man/man1/pravolin-cli.1.gz"))));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        ambiente.insert(QStringLiteral("MANPATH"), dir.filePath(QStringLiteral("man")));
        QStringList argumentos{QStringLiteral("--user"), QStringLiteral("verify")};
        if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty()) argumentos << QStringLiteral("--man=no");
        argumentos << dir.filePath(kServico) << dir.filePath(kTimer);
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(analyze, argumentos);
        QVERIFY(p.waitForFinished(60000));
        // A key it does not know is only a warning: anything said is a complaint.
        const QString dito = QString::fromUtf8(p.readAll()).trimmed();
        const bool aceito = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && dito.isEmpty();
        if (queixa.isEmpty()) {
            QVERIFY2(aceito, qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(dito)));
        } else {
            QVERIFY2(!aceito, qPrintable(queixa));
            QVERIFY2(dito.contains(queixa), qPrintable(dito));
        }
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestTimerDoBackup)
#include "tst_timerdobackup.moc"
