// pravolin-cli backup and restaurar: the files they write and print, their
// exit codes, and every refusal leaving the database as it was.
#include "backup/apoio.h"
#include "receipts/linhadecomando.h"
#include "support/testmain.h"

#include <QRegularExpression>

#include <sys/stat.h>

using linhadecomando::executar;

// In the sanitizer build, the leak checker's own tracer crashes at this
// process's end on a stale thread-local block left by the engine's modules
// after many attachments; this process's leaks go unchecked, while the
// pravolin-cli runs it makes, which are what it tests, keep their checks.
extern "C" int __lsan_is_turned_off() { return 1; }

// Runs pravolin-cli through linhadecomando::executar or QProcess against one sandbox made once.
// init rebuilds the database before each test. Results are checked with apoio's resumo, retrato,
// arquivos and contar.
class TestBackupCli : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString pasta() const { return sandbox->home() + QStringLiteral("/Pravolin"); }
    QString banco() const { return sandbox->databasePath(); }
    QDate hoje() const { return QDate::currentDate(); }
    // With the date ddMMyy, 5 March 2026 gives ~/Pravolin/CONTROLE050326.gbk.
    QString arquivoDeHoje() const {
        return pasta() + QStringLiteral("/CONTROLE") + hoje().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk");
    }

private slots:
    // One sandbox serves the whole program, so its HOME and config stay set for every test.
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    // Every test starts from a fresh CONTROLE.FDB alone in ~/Pravolin, with no pen drive folder.
    // The content written by apoio::preencher is what later counts 100 RECIBOS.
    void init() {
        QDir(pasta()).removeRecursively();
        QDir(sandbox->home() + QStringLiteral("/pendrive")).removeRecursively();
        // The tests rely on an empty [Configuracoes] placing the database at databasePath();
        // [Backup] gets the sandbox's default lines again.
        sandbox->writeIni({});
        sandbox->createDatabase();
        apoio::preencher(banco(), 100);
    }

    void backupEscreveECopia_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("pastaDaCopia");
        // In the first row no argument contains PENDRIVE, so the command stays "backup" and the
        // copy goes to the default ~/Pravolin/BACKUP.
        QTest::newRow("na pasta de backup") << QStringList{"backup"} << "Pravolin/BACKUP";
        QTest::newRow("no pen drive") << QStringList{"backup", "--destino", "PENDRIVE"} << "pendrive/copias";
    }

    void backupEscreveECopia() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, pastaDaCopia);
        const QString copias = sandbox->home() + '/' + pastaDaCopia;
        // Replaces PENDRIVE with the copy folder, so the data rows need no sandbox path.
        argumentos.replaceInStrings(QStringLiteral("PENDRIVE"), copias);
        const auto r = executar(argumentos);
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        // The copy is named BKP plus the date, while the file in ~/Pravolin is CONTROLE plus the
        // date.
        const QString copia = copias + QStringLiteral("/BKP") + hoje().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk");
        QCOMPARE(r.out, QStringLiteral("Backup conferido: %1\nCópia: %2\n").arg(arquivoDeHoje(), copia));
        QCOMPARE(apoio::resumo(copia), apoio::resumo(arquivoDeHoje()));
        QCOMPARE(apoio::resumo(copia + ".conferencia"), apoio::resumo(arquivoDeHoje() + ".conferencia"));
        // The listing of ~/Pravolin must be exactly these three names, in this order.
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB", QFileInfo(arquivoDeHoje()).fileName(),
                                                        QFileInfo(arquivoDeHoje()).fileName() + ".conferencia"}));
    }

    // Someone else planted links with the copy's names in a folder every
    // user may write: the copy replaces the links, never the files they point to.
    void linksPlantadosNoDestino() {
        // A folder in which anyone may create and replace entries.
        const QString publica = sandbox->home() + QStringLiteral("/publica");
        QVERIFY(QDir().mkpath(publica));
        QVERIFY(QFile::setPermissions(publica, QFileDevice::Permissions(0x7777)));  // rwx for all, no sticky bit
        const QString copia = publica + QStringLiteral("/BKP") + hoje().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".gbk");
        const QString alvo = sandbox->home() + QStringLiteral("/alvo.txt");
        const QString outroAlvo = sandbox->home() + QStringLiteral("/outro-alvo.txt");
        for (const QString& f : {alvo, outroAlvo}) {
            QFile a(f);
            QVERIFY(a.open(QIODevice::WriteOnly));
            a.write("texto do usuário");
        }
        // Both names of the copy begin as symbolic links to the user's files, so writing through
        // them would overwrite those files.
        QVERIFY(QFile::link(alvo, copia));
        QVERIFY(QFile::link(outroAlvo, copia + QStringLiteral(".conferencia")));
        const auto r = executar({"backup", "--destino", publica});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        // The linked files keep their text, so the backup did not write through the links.
        for (const QString& f : {alvo, outroAlvo}) {
            QFile a(f);
            QVERIFY(a.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), QByteArray("texto do usuário"));
        }
        QVERIFY(!QFileInfo(copia).isSymLink());
        QVERIFY(!QFileInfo(copia + QStringLiteral(".conferencia")).isSymLink());
        QCOMPARE(apoio::resumo(copia), apoio::resumo(arquivoDeHoje()));
        // Never readable by the others who may write in that folder.
        QCOMPARE(QFileInfo(copia).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    }

    // The process ends, as in a power cut, right after the database's file
    // gets its second name: the database is still there, whole.
    void restauracaoInterrompidaNaTroca() {
        // A backup is made first and then one more receipt is added, so the live database differs
        // from the backup and any restore that got through would show in retrato.
        QCOMPARE(executar({"backup"}).codigo, 0);
        apoio::acrescentarRecibo(banco());
        const QStringList vivo = apoio::retrato(banco());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // INTERROMPE_TROCA and PRAVOLIN_CLI are macros holding the library's and the program's
        // paths. The preloaded library sends SIGKILL right after a successful rename or link whose
        // source is banco().
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(INTERROMPE_TROCA));
        // The library compares this string with strcmp against the source of rename or link, so
        // only this exact spelling of the path triggers the kill.
        env.insert(QStringLiteral("PRAVOLIN_INTERROMPER_APOS"), banco());
        // Appends to any ASAN_OPTIONS already set. verify_asan_link_order=0 keeps the sanitizer
        // runtime from refusing to start because another library is preloaded before it.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PRAVOLIN_CLI), {"restaurar", "--arquivo", arquivoDeHoje()});
        QVERIFY(p.waitForFinished(60000));
        // SIGKILL shows as CrashExit, which proves the kill point was reached and the restore did
        // not just end on its own.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        // After the cut the path still holds the live database, receipt included, not the backup's
        // content; on failure the folder's listing is printed.
        QVERIFY2(QFileInfo::exists(banco()), qPrintable(apoio::arquivos(pasta()).join(", ")));
        QCOMPARE(apoio::retrato(banco()), vivo);
    }

    // caso picks how the state left by init is broken; motivo is a phrase stderr must contain.
    void backupQueFalha_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("banco que não existe") << "sem banco" << "não foi encontrado";
        QTest::newRow("banco danificado") << "danificado" << "O servidor não concluiu o backup.";
        QTest::newRow("banco aberto em outro programa") << "aberto" << "está aberto em outro programa";
        QTest::newRow("cópia impossível") << "copia" << "#Atenção# - Problema ao copiar o arquivo.";
    }

    // A non-zero exit and the reason; no backup file but a conferred one.
    void backupQueFalha() {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        if (caso == "sem banco") sandbox->dropDatabase();
        // danificarOLogo must report a positive count, or the row would test an undamaged
        // database.
        if (caso == "danificado") QVERIFY(apoio::danificarOLogo(banco()) > 0);
        // outro is declared outside the if, so the other program keeps the database open until the
        // test ends.
        std::unique_ptr<apoio::OutroPrograma> outro;
        if (caso == "aberto") {
            outro = std::make_unique<apoio::OutroPrograma>(banco());
            QVERIFY(outro->aberto());
        }
        QStringList argumentos{"backup"};
        // The database file given as --destino lets the backup succeed and only the copy fail.
        if (caso == "copia") argumentos << "--destino" << banco();  // a file, not a folder
        const auto r = executar(argumentos);
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.err.contains(motivo), qPrintable(r.err));
        // A failed copy still exits 1, but the backup was written and confirmed on stdout first.
        if (caso == "copia") {
            QVERIFY(QFileInfo::exists(arquivoDeHoje()));
            QCOMPARE(r.out, QStringLiteral("Backup conferido: %1\n").arg(arquivoDeHoje()));
        } else {
            // Every other failure starts stderr with the generic message, writes nothing to stdout
            // and leaves no backup file.
            QVERIFY2(r.err.startsWith(QStringLiteral("pravolin-cli: Erro no Backup ! Tente novamente\n")), qPrintable(r.err));
            QVERIFY(!QFileInfo::exists(arquivoDeHoje()));
            QCOMPARE(r.out, QString());
        }
    }

    // Each row is a misuse that must end with exit code 2 and a stderr that begins with this text.
    void usoErrado_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("backup --destino sem pasta") << QStringList{"backup", "--destino"} << "pravolin-cli: uso: ";
        QTest::newRow("backup --destino vazio") << QStringList{"backup", "--destino", ""} << "pravolin-cli: --destino está vazio.";
        QTest::newRow("backup --destino em branco") << QStringList{"backup", "--destino", "  "} << "pravolin-cli: --destino está vazio.";
        QTest::newRow("backup com opção desconhecida") << QStringList{"backup", "--pasta", "/tmp"} << "pravolin-cli: uso: ";
        QTest::newRow("restaurar sem origem") << QStringList{"restaurar"} << "pravolin-cli: uso: ";
        // --data and --arquivo together count as two sources, which is a usage error.
        QTest::newRow("restaurar com duas origens") << QStringList{"restaurar", "--data", "25/12/24", "--arquivo", "x.gbk"}
                                                    << "pravolin-cli: uso: ";
    }

    // Nothing is written, in the database's folder or in the current one.
    void usoErrado() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensagem);
        const QByteArray antes = apoio::resumo(banco());
        QProcess p;
        // A fresh, empty working folder catches any file written relative to the current folder.
        const QString aqui = sandbox->home() + QStringLiteral("/aqui");
        QDir(aqui).removeRecursively();
        QVERIFY(QDir().mkpath(aqui));
        p.setWorkingDirectory(aqui);
        // Started as a process here, so its working folder is aqui.
        p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(err.startsWith(mensagem), qPrintable(err));
        QCOMPARE(apoio::arquivos(aqui), QStringList());
        QCOMPARE(apoio::resumo(banco()), antes);
        // ~/Pravolin must still hold only the database, so nothing was written there either.
        QCOMPARE(apoio::arquivos(pasta()), QStringList({"CONTROLE.FDB"}));
    }

    // The day's backup brings back the database as it was; the database as
    // it is now is kept beside it, and printed.
    void restaurarPorData() {
        QCOMPARE(executar({"backup"}).codigo, 0);
        // The snapshot is taken between the backup and the added receipt, so it is what the
        // restore must bring back.
        const QStringList doBackup = apoio::retrato(banco());
        apoio::acrescentarRecibo(banco());
        // With dd/MM/yy, 5 March 2026 is 05/03/26, the same day as CONTROLE050326.gbk.
        const auto r = executar({"restaurar", "--data", hoje().toString(QStringLiteral("dd/MM/yy"))});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        // The output is exactly two lines: the source and the restored path, then where the
        // replaced database was kept.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Banco de dados restaurado de (.+): (.+)\nO banco de dados anterior foi guardado em: (.+)\n$"))
                                              .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        QCOMPARE(m.captured(1), arquivoDeHoje());
        QCOMPARE(m.captured(2), banco());
        // The kept file's name begins with CONTROLE-antes-da-restauracao-, the same prefix
        // tst_bancoausente's messages name.
        QVERIFY(QFileInfo(m.captured(3)).fileName().startsWith(QStringLiteral("CONTROLE-antes-da-restauracao-")));
        QCOMPARE(apoio::retrato(banco()), doBackup);
        // 101 is the 100 receipts from init plus the one added after the backup, so the kept file
        // is the database as it was just before the restore.
        QCOMPARE(apoio::contar(m.captured(3), "RECIBOS"), 101);
    }

    // A file named relative to the current folder, from a pen drive.
    void restaurarPorArquivo() {
        QCOMPARE(executar({"backup", "--destino", sandbox->home() + "/pendrive"}).codigo, 0);
        // Deleting every receipt makes the restore show as a count.
        testenv::execute(banco(), QStringLiteral("DELETE FROM RECIBOS"));
        QProcess p;
        p.setWorkingDirectory(sandbox->home() + QStringLiteral("/pendrive"));
        // A bare file name resolves against the working folder, ~/pendrive, where the copy named
        // BKP plus the date was written.
        p.start(QStringLiteral(PRAVOLIN_CLI), {"restaurar", "--arquivo", "BKP" + hoje().toString(QStringLiteral("ddMMyy")) + ".gbk"});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // 100 again, the count of the backup taken right after init.
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 100);
    }

    // CORTADO, BOM, PENDRIVE and FIFO in a row's arguments are replaced by paths the test makes.
    void restaurarRecusa_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("motivo");
        // 31/02/24 is not a real day. 01/01/20 is a real day with no backup, and its file name,
        // CONTROLE010120.gbk, appears in the reason.
        QTest::newRow("data impossível") << QStringList{"restaurar", "--data", "31/02/24"} << "A data 31/02/24 não existe";
        QTest::newRow("data vazia") << QStringList{"restaurar", "--data", ""} << "Digite a data do backup";
        QTest::newRow("dia sem backup") << QStringList{"restaurar", "--data", "01/01/20"} << "CONTROLE010120.gbk não existe";
        QTest::newRow("arquivo cortado") << QStringList{"restaurar", "--arquivo", "CORTADO"} << "está incompleto ou danificado";
        QTest::newRow("banco aberto em outro programa") << QStringList{"restaurar", "--arquivo", "BOM"} << "está aberto em outro programa";
        QTest::newRow("uma pasta") << QStringList{"restaurar", "--arquivo", "PENDRIVE"} << "não é um arquivo de backup: é uma pasta";
        QTest::newRow("um FIFO") << QStringList{"restaurar", "--arquivo", "FIFO"} << "é um canal de comunicação (FIFO)";
        // /dev/null is passed as it is: a character device.
        QTest::newRow("um dispositivo") << QStringList{"restaurar", "--arquivo", "/dev/null"} << "é um dispositivo";
    }

    void restaurarRecusa() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, motivo);
        QCOMPARE(executar({"backup"}).codigo, 0);
        QFile bom(arquivoDeHoje());
        QVERIFY(bom.open(QIODevice::ReadOnly));
        const QString cortado = sandbox->home() + QStringLiteral("/cortado.gbk");
        QFile saida(cortado);
        QVERIFY(saida.open(QIODevice::WriteOnly));
        // Cuts a third off the end. For example, a 300000-byte backup keeps its first 200000
        // bytes.
        saida.write(bom.readAll().chopped(int(bom.size() / 3)));
        saida.close();
        argumentos.replaceInStrings(QStringLiteral("CORTADO"), cortado);
        argumentos.replaceInStrings(QStringLiteral("BOM"), arquivoDeHoje());
        const QString pendrive = sandbox->home() + QStringLiteral("/pendrive");
        QVERIFY(QDir().mkpath(pendrive));
        argumentos.replaceInStrings(QStringLiteral("PENDRIVE"), pendrive);
        const QString fifo = sandbox->home() + QStringLiteral("/canal");
        // mkfifo fails when the name already exists, so a FIFO left by an earlier row is removed
        // first.
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        argumentos.replaceInStrings(QStringLiteral("FIFO"), fifo);
        std::unique_ptr<apoio::OutroPrograma> outro;
        // Only the row whose reason names another program keeps the database open while the
        // command runs.
        if (motivo.contains(QStringLiteral("outro programa"))) {
            outro = std::make_unique<apoio::OutroPrograma>(banco());
            QVERIFY(outro->aberto());
        }
        // The listing and resumo are taken after all the setup, right before the command, so only
        // the command's own effects count.
        const QStringList arquivos = apoio::arquivos(pasta());
        const QByteArray antes = apoio::resumo(banco());
        const auto r = executar(argumentos);
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.err.contains(motivo), qPrintable(r.err));
        // A refusal prints nothing on stdout and leaves the database and its folder as they were.
        QCOMPARE(r.out, QString());
        QCOMPARE(apoio::resumo(banco()), antes);
        QCOMPARE(apoio::arquivos(pasta()), arquivos);
    }
};

// Runs in a QCoreApplication without windows and ends the process through testenv::runTestProgram.
PRAVOLIN_GUILESS_TEST_MAIN(TestBackupCli)
#include "tst_backupcli.moc"
