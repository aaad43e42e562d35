// The automatic backup as the user meets it: at the close of the main
// window, behind its progress window and without a question, the program
// ending after it whether it worked or not; the second folder missing said
// once in a session; the reminder after the login, by the age of the newest
// verified backup, and its "Sim" making one at once.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/backupautomatico.h"
#include "app/principal.h"
#include "app/usuario.h"
#include "backup/automatico.h"
#include "backup/operacoes.h"
#include "data/datamodule.h"
#include "widgets/textbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

namespace {

const QDateTime kAgora(QDate(2026, 12, 14), QTime(18, 30, 0));

QStringList gbks(const QString& pasta) {
    return QDir(pasta).entryList({QStringLiteral("*.gbk")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestBackupAutomatico : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;
    QString db() const { return sandbox->databasePath(); }
    QString pastaAuto() const { return sandbox->home() + QStringLiteral("/Pravolin/BACKUP/automatico"); }
    QString pendrive() const { return sandbox->home() + QStringLiteral("/pendrive"); }

    void acrescentarRecibo() {
        testenv::execute(db(), QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'NOVO')"));
    }

    // What showed while `passo` ran: each message box's text ("kind: text"),
    // answered with `resposta`, and the stages the progress window painted.
    struct Visto {
        QStringList caixas;
        QStringList etapas;
    };
    Visto enquanto(const std::function<void()>& passo, const QString& resposta = QStringLiteral("Não")) {
        Visto visto;
        testenv::ErrorBoxCatcher erros;
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                visto.caixas << box->objectName() + QStringLiteral(": ") + box->text();
                QAbstractButton* botao = box->button(QMessageBox::Ok);
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == resposta) botao = b;
                if (botao) QTest::mouseClick(botao, Qt::LeftButton);
            } else if (modal == FRprincipal) {
                QTimer::singleShot(300, FRprincipal, [] { FRprincipal->close(); });
            }
        });
        testenv::PaintedLabels pintadas(QStringLiteral("frmProgresso"));
        passo();
        QTest::qWait(200);
        for (const QString& e : erros.texts()) visto.caixas << QStringLiteral("errorBox: ") + e;
        visto.etapas = pintadas.texts;
        return visto;
    }

    void ajustes(const QStringList& linhas) {
        sandbox->setBackupIni(linhas);
        sandbox->writeIni({});
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->writeIni({});
        sandbox->createDatabase();
        // Enough receipts that the copy lasts longer than the progress
        // window's pause between repaints: the table being copied is painted.
        testenv::execute(db(), QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 30000) DO BEGIN "
                                              "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, REFERENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), "
                                              "'CLIENTE ' || :i, LPAD('', 70, 'X')); i = i + 1; END END"));
        ends = std::make_unique<testenv::EndRecorder>();
        program = std::make_unique<testenv::Program>();
    }
    void cleanupTestCase() { program.reset(); }

    void init() {
        QDir(sandbox->home() + QStringLiteral("/Pravolin/BACKUP")).removeRecursively();
        QDir(pendrive()).removeRecursively();
        testenv::execute(db(), QStringLiteral("DELETE FROM BACKUP_AUTOMATICO"));
        ends->encerrar = 0;
    }

    // "Fechar" with the database changed: the backup behind its window,
    // no question, then the end; closing again with nothing changed shows
    // nothing and makes nothing.
    void atTheClose() {
        ajustes({QStringLiteral("Automatico=1"), QStringLiteral("IntervaloDias=0"), QStringLiteral("LembreteDias=0")});
        acrescentarRecibo();
        QVERIFY(testenv::showActive(FRprincipal));
        Visto visto = enquanto([] { QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton); });
        QCOMPARE(visto.caixas, QStringList());
        QVERIFY2(visto.etapas.contains(QStringLiteral("Fazendo o backup automático…")), qPrintable(visto.etapas.join('|')));
        QVERIFY2(visto.etapas.filter(QStringLiteral("Tabela ")).size() > 0, qPrintable(visto.etapas.join('|')));
        QCOMPARE(ends->encerrar, 1);
        QCOMPARE(gbks(pastaAuto()).size(), 1);
        QVERIFY(QFileInfo(pastaAuto() + QLatin1Char('/') + gbks(pastaAuto()).first() + QStringLiteral(".conferencia")).isFile());

        QVERIFY(testenv::showActive(FRprincipal));
        visto = enquanto([] { QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton); });
        QCOMPARE(visto.caixas, QStringList());
        QCOMPARE(visto.etapas, QStringList());
        QCOMPARE(ends->encerrar, 2);
        QCOMPARE(gbks(pastaAuto()).size(), 1);
    }

    // Off: nothing at the close, changed or not.
    void offAtTheClose() {
        ajustes({QStringLiteral("Automatico=0")});
        acrescentarRecibo();
        QVERIFY(!app::backupAoFechar(FRprincipal, kAgora));
        QVERIFY(!QFileInfo::exists(pastaAuto()));
    }

    // A backup that cannot be made is said, with what to do, and the
    // program ends all the same; nothing is left in the backup folder.
    void aFailureAtTheClose() {
        ajustes({QStringLiteral("Automatico=1"), QStringLiteral("LembreteDias=0")});
        acrescentarRecibo();
        QDir().mkpath(sandbox->home() + QStringLiteral("/Pravolin/BACKUP"));
        {
            QFile bloqueio(pastaAuto());  // a file where the folder should be
            QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        }
        QVERIFY(testenv::showActive(FRprincipal));
        const Visto visto = enquanto([] { QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton); });
        QCOMPARE(visto.caixas.size(), 1);
        QVERIFY2(visto.caixas[0].startsWith(QStringLiteral("errorBox: O backup automático não pôde ser feito; o sistema será fechado "
                                                           "assim mesmo. Faça um backup pela janela BACKUP")),
                 qPrintable(visto.caixas[0]));
        QVERIFY2(visto.caixas[0].contains(pastaAuto()), qPrintable(visto.caixas[0]));
        QCOMPARE(ends->encerrar, 1);
        QCOMPARE(QDir(sandbox->home() + QStringLiteral("/Pravolin/BACKUP")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("automatico")});
        QVERIFY(QFileInfo(pastaAuto()).isFile());
        // The row is let go: once the folder can be made, the next close makes the backup.
        QFile::remove(pastaAuto());
        QVERIFY(app::backupAoFechar(FRprincipal, kAgora));
    }

    // The pen drive not plugged in: the backup is made, the user told once
    // in the session, naming the folder.
    void theSecondFolderMissingIsSaidOnce() {
        ajustes({QStringLiteral("Automatico=1"), QStringLiteral("IntervaloDias=0"), QStringLiteral("SegundaPasta=") + pendrive()});
        acrescentarRecibo();
        Visto visto = enquanto([] { QVERIFY(app::backupAoFechar(FRprincipal, kAgora)); });
        QCOMPARE(visto.caixas.size(), 1);
        QVERIFY2(visto.caixas[0].startsWith(QStringLiteral("messageBox: A segunda cópia do backup automático não foi feita: a pasta ") +
                                            pendrive() + QStringLiteral(" não foi encontrada")),
                 qPrintable(visto.caixas[0]));
        acrescentarRecibo();
        visto = enquanto([] { QVERIFY(app::backupAoFechar(FRprincipal, kAgora.addSecs(60))); });
        QCOMPARE(visto.caixas, QStringList());
        QCOMPARE(gbks(pastaAuto()).size(), 1);  // the second of the day replaces the first in the rotation
        QVERIFY(!QFileInfo::exists(pendrive()));
    }

    // The reminder: none made yet; eight days old; two days old (none).
    // "Sim" makes one at once and the program goes on.
    void theReminder() {
        ajustes({QStringLiteral("LembreteDias=7")});
        const backup::Banco banco = backup::bancoConfigurado();
        Visto visto = enquanto([] { QVERIFY(app::lembrarBackup(FRprincipal, kAgora)); });
        QCOMPARE(visto.caixas, QStringList{QStringLiteral(
                                   "questionBox: Nenhum backup conferido deste banco de dados foi encontrado. Sem backup, um defeito "
                                   "no disco ou um computador perdido leva todos os recibos. Fazer um backup agora?")});
        backup::automatico::registrarBackupConferido(banco, kAgora.addDays(-8));
        visto = enquanto([] { QVERIFY(app::lembrarBackup(FRprincipal, kAgora)); });
        QCOMPARE(visto.caixas, QStringList{QStringLiteral("questionBox: O último backup conferido deste banco de dados foi feito há 8 "
                                                          "dias, em 06/12/2026. Fazer um backup agora?")});
        QVERIFY(!QFileInfo::exists(pastaAuto()));

        visto = enquanto([] { QVERIFY(app::lembrarBackup(FRprincipal, kAgora)); }, QStringLiteral("Sim"));
        QCOMPARE(visto.caixas.size(), 2);
        QCOMPARE(visto.caixas[1], QStringLiteral("informationBox: Backup feito e conferido: %1/AUTO-20261214-183000.gbk").arg(pastaAuto()));
        QVERIFY(visto.etapas.contains(QStringLiteral("Fazendo o backup automático…")));
        QCOMPARE(ends->encerrar, 0);
        QCOMPARE(ends->terminar, 0);

        backup::automatico::registrarBackupConferido(banco, kAgora.addDays(-2));
        QVERIFY(enquanto([] { QVERIFY(!app::lembrarBackup(FRprincipal, kAgora.addDays(2))); }).caixas.isEmpty());
        ajustes({QStringLiteral("LembreteDias=0")});
        QVERIFY(enquanto([] { QVERIFY(!app::lembrarBackup(FRprincipal, kAgora.addDays(400))); }).caixas.isEmpty());
    }

    // Through the login itself, over the main window.
    void theReminderAtTheLogin() {
        ajustes({QStringLiteral("Automatico=0"), QStringLiteral("LembreteDias=7")});
        QVERIFY(testenv::showActive(FRusuario));
        FRusuario->EDusuario->setText(QStringLiteral("veruzo"));
        FRusuario->EDsenha->setText(QStringLiteral("veruzo"));
        const Visto visto = enquanto([] { QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton); });
        QCOMPARE(visto.caixas.size(), 1);
        QVERIFY2(visto.caixas[0].startsWith(QStringLiteral("questionBox: Nenhum backup conferido")), qPrintable(visto.caixas[0]));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestBackupAutomatico)
#include "tst_backupautomatico.moc"
