// Start-up: the data module and every window come into being once each, in
// their fixed order and hidden; the login window is the main form and is the
// first to touch the database. The two orderly ends of the program, run in a
// process of their own.
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "backup/backup.h"
#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "receipts/consultarec.h"
#include "receipts/janelamensais.h"
#include "receipts/recibo.h"
#include "receipts/repetir.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "registers/cadusuarios.h"
#include "registers/consultacli.h"
#include "registers/consultacli2.h"
#include "registers/consultaemitente.h"
#include "registers/imagem.h"
#include "registers/importar.h"
#include "reports/abrerecibos.h"
#include "reports/janelaresumo.h"
#include "widgets/form.h"
#include "widgets/mainform.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Instance {
    const char* name;
    const char* className;
    std::function<QObject*()> object;
};

// The program's instances in the order they come into being.
const QList<Instance>& instances() {
    static const QList<Instance> list{
        {"FRusuario", "TFRusuario", [] { return FRusuario; }},
        {"FRprincipal", "TFRprincipal", [] { return FRprincipal; }},
        {"frmBackup", "TfrmBackup", [] { return frmBackup; }},
        {"Datamodule1", "TDatamodule1", [] { return Datamodule1; }},
        {"FRrecibo", "TFRrecibo", [] { return FRrecibo; }},
        {"FRrepetir", "TFRrepetir", [] { return FRrepetir; }},
        {"FRmensais", "TFRmensais", [] { return FRmensais; }},
        {"FRemitirmensais", "TFRemitirmensais", [] { return FRemitirmensais; }},
        {"FRabrerecibos1", "TFRabrerecibos1", [] { return FRabrerecibos1; }},
        {"FRabrerecibos2", "TFRabrerecibos2", [] { return FRabrerecibos2; }},
        {"FRabrerecibos3", "TFRabrerecibos3", [] { return FRabrerecibos3; }},
        {"FRresumo", "TFRresumo", [] { return FRresumo; }},
        {"FRcadastro", "TFRcadastro", [] { return FRcadastro; }},
        {"FRcademitente", "TFRcademitente", [] { return FRcademitente; }},
        {"FRconsultacli", "TFRconsultacli", [] { return FRconsultacli; }},
        {"FRconsultarec", "TFRconsultarec", [] { return FRconsultarec; }},
        {"FRimagem", "TFRimagem", [] { return FRimagem; }},
        {"FRconsultacli2", "TFRconsultacli2", [] { return FRconsultacli2; }},
        {"FRmensagem5", "TFRmensagem5", [] { return FRmensagem5; }},
        {"FRmensagem6", "TFRmensagem6", [] { return FRmensagem6; }},
        {"FRmensagem8", "TFRmensagem8", [] { return FRmensagem8; }},
        {"FRmensagem10", "TFRmensagem10", [] { return FRmensagem10; }},
        {"FRmensagem9", "TFRmensagem9", [] { return FRmensagem9; }},
        {"FRmensagem12", "TFRmensagem12", [] { return FRmensagem12; }},
        {"FRmensagem1", "TFRmensagem1", [] { return FRmensagem1; }},
        {"FRconsultaemitente", "TFRconsultaemitente", [] { return FRconsultaemitente; }},
        {"FRcadusuarios", "TFRcadusuarios", [] { return FRcadusuarios; }},
        {"FRimportar", "TFRimportar", [] { return FRimportar; }},
    };
    return list;
}

// Notes the order in which top-level objects come into being: a window when
// its widget is created, an object without a parent when it adopts its first
// child (the data module adopts its connection first thing).
class BirthRecorder : public QObject {
public:
    QList<const QObject*> births;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool windowBorn = event->type() == QEvent::Create && watched->isWidgetType() &&
                                !static_cast<QWidget*>(watched)->parentWidget();
        const bool objectAdopts = event->type() == QEvent::ChildAdded && !watched->isWidgetType() && !watched->parent();
        if ((windowBorn || objectAdopts) && !births.contains(watched)) births << watched;
        return false;
    }
};

QList<db::Query*> sharedQueries() {
    auto* dm = Datamodule1;
    return {dm->Clientes, dm->Emitente, dm->Recibos, dm->Usuarios, dm->Tipo, dm->Tipo2, dm->Configuracao, dm->Agendamentos};
}

struct Run {
    QProcess::ExitStatus status;
    int exitCode;
    QString out;
    QString err;
};

// How to run a program in a process namespace of its own, where ending
// "every pravolin" reaches nothing but that program: the unshare command, or
// nothing when this machine does not allow it.
QStringList isolation() {
    static const QStringList prefix = [] {
        for (const QStringList& p : {QStringList{"unshare", "--pid", "--fork", "--kill-child", "--mount-proc"},
                                     QStringList{"unshare", "--user", "--map-root-user", "--pid", "--fork", "--kill-child", "--mount-proc"}}) {
            QProcess probe;
            probe.start(p.first(), p.mid(1) << "true");
            if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) return p;
        }
        return QStringList();
    }();
    return prefix;
}

// Runs the helper in a namespace of its own; it makes its HOME under
// tempFolder, which goes away with the test even when the helper ends
// itself without cleaning up.
Run runHelper(const QString& program, const QString& mode, const QString& tempFolder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempFolder);
    // Firebird's lock folder, of its own: the engine's lock table names
    // processes by their numbers, which differ between namespaces.
    const QString lock = tempFolder + QStringLiteral("/firebird-lock");
    QDir().mkpath(lock);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
    p.setProcessEnvironment(env);
    const QStringList prefix = isolation();
    p.start(prefix.first(), prefix.mid(1) << program << mode);
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus(), p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestInicio : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
    }

    void cleanup() { app::destroyInstances(); }

    void instanciasNaOrdemOcultas() {
        BirthRecorder recorder;
        qApp->installEventFilter(&recorder);
        app::createInstances();
        qApp->removeEventFilter(&recorder);
        QTest::qWait(50);  // whatever the creation left queued has run

        QStringList expectedOrder, order;
        QMultiMap<qsizetype, QString> byBirth;
        for (const Instance& i : instances()) {
            expectedOrder << QLatin1String(i.name);
            QObject* o = i.object();
            QVERIFY2(o, i.name);
            QCOMPARE(o->objectName(), QLatin1String(i.name));
            QCOMPARE(o->metaObject()->className(), i.className);
            QVERIFY2(recorder.births.contains(o), i.name);
            byBirth.insert(recorder.births.indexOf(o), QLatin1String(i.name));
            if (auto* w = qobject_cast<QWidget*>(o)) {
                QVERIFY2(!w->isVisible(), i.name);
                QVERIFY2(w->isWindow(), i.name);
            }
        }
        order = byBirth.values();
        QCOMPARE(order, expectedOrder);
        QCOMPARE(widgets::mainForm(), static_cast<QWidget*>(FRusuario));

        // Exactly one window of each kind: the windows of the application are
        // the 25 instances and nothing else.
        QSet<QWidget*> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<widgets::Form*>(w)) forms << w;
        QSet<QWidget*> expected;
        for (const Instance& i : instances())
            if (auto* w = qobject_cast<QWidget*>(i.object())) expected << w;
        QCOMPARE(expected.size(), instances().size() - 1);
        QCOMPARE(forms, expected);
    }

    void loginNaPosicaoDesenhada() {
        app::createInstances();
        const QRect designed(317, 132, 626, 409);
        QCOMPARE(FRusuario->geometry(), designed);
        QVERIFY(FRusuario->windowFlags() & Qt::FramelessWindowHint);
        FRusuario->show();
        QVERIFY(QTest::qWaitForWindowExposed(FRusuario));
        QCOMPARE(FRusuario->geometry(), designed);
        QCOMPARE(FRusuario->frameGeometry(), designed);
    }

    void bancoSoAoMostrarOLogin() {
        app::createInstances();
        QTest::qWait(50);
        QVERIFY(!Datamodule1->Base->connected());
        QVERIFY(!Datamodule1->Tra->active());
        for (db::Query* q : sharedQueries()) QVERIFY2(!q->isOpen(), qPrintable(q->objectName()));
        QCOMPARE(Datamodule1->Base->databaseName(), sandbox->databasePath());

        FRusuario->show();
        QVERIFY(QTest::qWaitForWindowActive(FRusuario));
        QVERIFY(Datamodule1->Base->connected());
        QVERIFY(Datamodule1->Tra->active());
        QVERIFY(Datamodule1->Usuarios->isOpen());
        QCOMPARE(Datamodule1->Usuarios->sql(), QStringList({"SELECT * FROM USUARIO", "ORDER BY CODIGO desc"}));
        QCOMPARE(Datamodule1->Usuarios->fieldByName("USUARIO").asString(), QStringLiteral("veruzo"));
        // Only the login window's query is open.
        for (db::Query* q : sharedQueries())
            if (q != Datamodule1->Usuarios) QVERIFY2(!q->isOpen(), qPrintable(q->objectName()));
    }

    // The program itself, in a process of its own, ended by the user.
    void encerramento_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("executableName");
        QTest::addColumn<bool>("mainWindowShown");
        QTest::addColumn<QStringList>("endSteps");  // which ways to end ran, in order
        QTest::addColumn<bool>("loopEnded");

        const QStringList terminar{"terminarAplicacao"}, encerrar{"encerrarProcessos"};
        // Closing the login window: the message loop ends, the process exits normally.
        QTest::newRow("X do login") << "login" << "" << false << terminar << true;
        // Closing the main window of a program not named "pravolin": it still ends, through its loop.
        QTest::newRow("Fechar da principal, outro nome") << "principal" << "" << true << encerrar << true;
        // Named "pravolin": the process ends itself at once, code 0; nothing runs after.
        QTest::newRow("Fechar da principal, pravolin") << "principal" << platform::kExecutableName << true << encerrar << false;
        // The application told to terminate (as the backup window does) while
        // the main window is up: the modal showing ends without the main
        // window's close step, which would end every copy of the program.
        QTest::newRow("término com a principal aberta") << "terminar" << "" << true << terminar << true;
        QTest::newRow("término com a principal aberta, pravolin") << "terminar" << platform::kExecutableName << true << terminar << true;
    }

    void encerramento() {
        QFETCH(QString, mode);
        QFETCH(QString, executableName);
        QFETCH(bool, mainWindowShown);
        QFETCH(QStringList, endSteps);
        QFETCH(bool, loopEnded);

        // The program's way to end reaches every process named "pravolin" on
        // the machine; another test's, or a user's, must not be among them.
        if (isolation().isEmpty()) QSKIP("no process namespace on this machine");
        QString program = QStringLiteral(ENCERRAMENTO_AUXILIAR);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (!executableName.isEmpty()) {
            const QString copy = folder.filePath(executableName);
            QVERIFY(QFile::copy(program, copy));
            QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
            program = copy;
        }

        const Run run = runHelper(program, mode, folder.path());
        QVERIFY2(run.status == QProcess::NormalExit, qPrintable(run.err));
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.out.contains(QLatin1String("login exibido")), qPrintable(run.out + run.err));
        QCOMPARE(run.out.contains(QLatin1String("principal exibida")), mainWindowShown);
        QCOMPARE(run.out.contains(QLatin1String("fim do laco 0")), loopEnded);
        QStringList steps;
        for (const QString& line : run.out.split('\n'))
            if (line == QLatin1String("terminarAplicacao") || line == QLatin1String("encerrarProcessos")) steps << line;
        QCOMPARE(steps, endSteps);
        QVERIFY2(!run.out.contains(QLatin1String("erro")), qPrintable(run.out));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestInicio)
#include "tst_inicio.moc"
