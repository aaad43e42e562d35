// A database that is not there, beside the files the program leaves when it
// restores (the database as it was before, "CONTROLE-antes-da-restauracao-
// AAAAMMDD-HHMMSS.FDB"; a restore cut short before its last step,
// "CONTROLE.restauracao-XXXXXXXX.FDB") or backs up: every command that needs
// the database says which file holds the data and how to put it back, never
// to create a new database, and touches nothing.
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Only the exit code and stderr are kept; codigo is -1 when the program did not end normally.
struct Saida {
    int codigo = -1;
    QString err;
};

// Waits up to 60 s and then kills the run. A run that did not end normally answers -1, which no
// expected code matches.
Saida executar(const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestBancoAusente : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QByteArray banco;  // a real database's bytes, for the copies
    QString pasta() const { return sandbox->home() + QStringLiteral("/Pravolin"); }

private slots:
    // The database is created only so its bytes can be copied, since each test removes the folder
    // it lives in.
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        QFile f(sandbox->databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        banco = f.readAll();
    }

    void comandosSemBanco_data() {
        QTest::addColumn<QStringList>("arquivos");  // beside the missing database, oldest first
        QTest::addColumn<QStringList>("diz");       // what every command says
        // The date and time in this name, 20261201-101500, come back in the message as 01/12/2026
        // às 10:15.
        const QString antes = QStringLiteral("CONTROLE-antes-da-restauracao-20261201-101500.FDB");
        const QString interrompida = QStringLiteral("CONTROLE.restauracao-k7m2p9qa.FDB");
        QTest::newRow("o banco de antes de uma restauração")
            << QStringList{antes}
            << QStringList{antes + ": o banco de dados como estava antes da restauração de 01/12/2026 às 10:15",
                           "Os dados mais recentes estão em " + antes, "renomeie esse arquivo para CONTROLE.FDB"};
        QTest::newRow("uma restauração interrompida")
            << QStringList{interrompida}
            << QStringList{interrompida + ": o banco que uma restauração interrompida estava pondo no lugar",
                           "Os dados mais recentes estão em " + interrompida, "renomeie esse arquivo para CONTROLE.FDB"};
        // Interrupted between its two renames: the restored database is the newer one.
        QTest::newRow("as duas, a restauração por último")
            << QStringList{antes, interrompida}
            << QStringList{antes, "Os dados mais recentes estão em " + interrompida, "renomeie esse arquivo para CONTROLE.FDB"};
        // A backup newer than the old database still leaves the old database named as holding the
        // latest data; restoring the backup is offered as the alternative.
        QTest::newRow("um backup e um banco antigo")
            << QStringList{antes, "CONTROLE120326.gbk"}
            << QStringList{"CONTROLE120326.gbk: um backup", "Os dados mais recentes estão em " + antes,
                           "ou restaure um backup com \"pravolin-cli restaurar --arquivo PASTA/CONTROLE120326.gbk\""};
        // With only backups, the newest one, in BACKUP, is offered; PASTA is replaced later by the
        // folder's path.
        QTest::newRow("só backups, o da pasta BACKUP por último")
            << QStringList{"CONTROLE120326.gbk", "BACKUP/BKP130326.gbk"}
            << QStringList{"BACKUP/BKP130326.gbk: um backup",
                           "restaure o backup mais recente com \"pravolin-cli restaurar --arquivo PASTA/BACKUP/BKP130326.gbk\"",
                           "ou devolva o arquivo CONTROLE.FDB à pasta PASTA"};
    }

    void comandosSemBanco() {
        QFETCH(QStringList, arquivos);
        QFETCH(QStringList, diz);
        // Each row starts from a ~/Pravolin holding only an empty BACKUP folder, so CONTROLE.FDB
        // is absent.
        QDir(pasta()).removeRecursively();
        QDir().mkpath(pasta() + QStringLiteral("/BACKUP"));
        const QDateTime agora = QDateTime::currentDateTime();
        for (int i = 0; i < arquivos.size(); ++i) {
            QFile f(pasta() + '/' + arquivos[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(banco);
            f.close();
            // The file is reopened after closing, so no pending write can move the time set next.
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Times are spaced an hour apart, oldest first. With two files, the first is two hours
            // old and the second one hour.
            QVERIFY(f.setFileTime(agora.addSecs(-3600 * (arquivos.size() - i)), QFileDevice::FileModificationTime));
        }
        diz.replaceInStrings(QStringLiteral("PASTA"), pasta());
        // Hidden entries are included in this listing, so any file a command adds, removes or
        // renames shows in the comparison below.
        const QStringList antes = QDir(pasta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // One path serves as the target of both the PDF and the PNG commands.
        const QString pdf = sandbox->home() + QStringLiteral("/r.pdf");
        const QList<QStringList> comandos{
            {"recibo", "1", "--folha", "1", "--pdf", pdf},
            {"relatorio", "--tipo", "todos", "--de", "01/01/2026", "--ate", "31/12/2026", "--pdf", pdf},
            {"resumo", "--ano", "2026"},
            {"resumo", "--ano", "2026", "--png", pdf},
            {"backup"},
            {"verificar"},
        };
        for (const QStringList& comando : comandos) {
            const Saida s = executar(comando);
            const QString onde = comando.first() + QStringLiteral(": ") + s.err;
            // verificar exits 3 when the database is absent, and every other command exits 1.
            QVERIFY2(s.codigo == (comando.first() == QLatin1String("verificar") ? 3 : 1), qPrintable(onde));
            QVERIFY2(s.err.contains(QStringLiteral("O banco de dados %1 não foi encontrado").arg(sandbox->databasePath())), qPrintable(onde));
            for (const QString& frase : diz) QVERIFY2(s.err.contains(frase), qPrintable(frase + QStringLiteral("\n") + onde));
            // The message must warn against creating a new database and must never name
            // criar-banco.
            QVERIFY2(!s.err.contains(QLatin1String("criar-banco")), qPrintable(onde));
            QVERIFY2(s.err.contains(QStringLiteral("Não crie um banco novo")), qPrintable(onde));
            QCOMPARE(QDir(pasta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), antes);
            // No command writes its output file.
            QVERIFY(!QFileInfo::exists(pdf));
        }
    }

    // With nothing of the program's beside it, creating the database is the advice.
    void semNadaAoLado() {
        // With the folder itself gone, the message names no path and does advise criar-banco. The
        // attempt must not create the folder.
        QDir(pasta()).removeRecursively();
        const Saida s = executar({"recibo", "1", "--folha", "1", "--pdf", sandbox->home() + QStringLiteral("/r.pdf")});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(QStringLiteral("O banco de dados não foi encontrado.")), qPrintable(s.err));
        QVERIFY2(s.err.contains(QLatin1String("pravolin-cli criar-banco")), qPrintable(s.err));
        QVERIFY(!QFileInfo::exists(pasta()));
    }
};

// Runs in a QCoreApplication without windows, and each command runs as a separate pravolin-cli
// process.
PRAVOLIN_GUILESS_TEST_MAIN(TestBancoAusente)
#include "tst_bancoausente.moc"
