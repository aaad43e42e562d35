// The backup window on Qt's offscreen platform, against a real embedded
// database: its look, the connection it closes, the focus of the restore
// tab, every message of a backup and of a restore in its order, the program
// ending after them, and the refusals that leave the window open.
#include "apoio.h"

#include "support/dialogs.h"
#include "support/guitest.h"

#include "backup/automatico.h"
#include "backup/backup.h"
#include "backup/operacoes.h"
#include "backup/progresso.h"
#include "data/datamodule.h"
#include "data/settings.h"
#include "platform/profile.h"
#include "widgets/buttons.h"
#include "widgets/headerbar.h"
#include "widgets/textbox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

namespace {

// Button text of the question asked before a backup. The default answer list holds it, so a plain
// Respostas lets the backup go ahead. Tests that must decline swap the list for one holding "Não
// fazer agora".
const QString kFazerBackup = QStringLiteral("Fazer o backup e fechar");
// Default answer to the offer to open the backup folder after a backup. The "sem abrir a pasta"
// row drops it and answers "Não abrir" instead, which is why no open call is expected there.
const QString kAbrirPasta = QStringLiteral("Abrir a pasta");

// Answers every message box and file dialog that opens while it lives, as
// the user would, and records "kind: text" of each message box in order.
// The progress window and the backup window itself are left alone.
class Respostas {
public:
    // Runs on each file dialog seen, from a zero-delay call made while the dialog's own loop is
    // running. Left empty, the dialog is rejected, as in the Ctrl+E step of teclado.
    std::function<void(QFileDialog*)> escolher;
    // The buttons clicked in questions; a box with none of them gets "OK"
    // (a question without one is left unanswered and fails the test).
    QStringList respostas{QStringLiteral("Sim"), kFazerBackup, kAbrirPasta};

    // Polls every 10 ms rather than waiting for a signal, because message boxes run nested modal
    // loops that keep the test's own code from running. The timer still fires inside those loops.
    // The timer is a member, so answering ends when the Respostas goes out of scope; a block
    // around it bounds which boxes get answered.
    Respostas() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { responder(); });
        timer_.start(10);
    }
    // Returns a copy. Tests read it after the click that started the flow has returned, when every
    // nested modal loop has already closed.
    QStringList vistas() const { return vistas_; }

private:
    // Looks only at the active modal widget. The "respondida" property keeps a box from being
    // recorded twice, since the timer can fire again before the deferred click closes it. A modal
    // widget that is neither a QMessageBox nor a QFileDialog, like the progress window, falls
    // through both branches untouched.
    void responder() {
        QWidget* janela = QApplication::activeModalWidget();
        if (!janela || !janela->isVisible() || janela->property("respondida").toBool()) return;
        if (auto* caixa = qobject_cast<QMessageBox*>(janela)) {
            janela->setProperty("respondida", true);
            // The box's object name serves as its kind, so expected strings such as "questionBox:
            // …" or "errorBox: …" depend on the object name the program gives each box.
            vistas_ << caixa->objectName() + QStringLiteral(": ") + caixa->text();
            // Ok is only the fallback. The loop below lets any button whose text is listed replace
            // it, the last such button in the box's own order winning. With the default list, a
            // box offering "Sim" and "Não" gets "Sim"; with respostas set to {"Não"} it gets
            // "Não".
            QAbstractButton* botao = caixa->button(QMessageBox::Ok);
            for (QAbstractButton* b : caixa->buttons())
                if (respostas.contains(b->text())) botao = b;
            // The click is deferred so responder returns first: the click may open the next box,
            // whose modal loop would otherwise nest inside this timer call. With botao as context,
            // Qt drops the call if the button is destroyed first.
            QTimer::singleShot(0, botao, [botao] { botao->click(); });
        } else if (auto* dialogo = qobject_cast<QFileDialog*>(janela)) {
            // The dialog is marked before the deferred call, for the same reason as message boxes:
            // the next tick must not record it a second time.
            janela->setProperty("respondida", true);
            vistas_ << QStringLiteral("QFileDialog: ") + dialogo->windowTitle();
            // Deferred like the button click, so chooseFile or reject runs inside the dialog's
            // running loop and not inside this timer callback.
            QTimer::singleShot(0, dialogo, [this, dialogo] {
                if (escolher) escolher(dialogo);
                else dialogo->reject();
            });
        }
    }

    // Started in the constructor and never stopped by hand; its destruction with the Respostas is
    // what stops the answering.
    QTimer timer_;
    // Appended in the order the boxes become active, which is the order the tests compare against.
    QStringList vistas_;
};

// Recorded strings carry the kind prefix, so this must match exactly, including the spacing before
// the exclamation mark.
const QString kSucessoBackup = QStringLiteral("informationBox: Backup realizado com sucesso !");
// Last box of every backup that ran, whether it worked or failed, and never seen when the user
// declines.
const QString kFinalizado = QStringLiteral("messageBox: O sistema será finalizado automaticamente !!!");
// Kept without a kind prefix because avisos adds "messageBox: " itself. It is the second warning
// only when the date was typed; a chosen file or an automatic backup gets its own text there.
const QString kVerifiqueAData = QStringLiteral("Verifique a data correta do backup !!!");

// The three warnings, the second about the backup, and the question naming its file.
QStringList avisos(const QString& sobreOBackup, const QString& arquivo) {
    // Always four entries in this order, the fourth being the question whose answer decides
    // whether anything happens. Tests compare these with the first four recorded boxes, or with
    // entries 1 to 4 when a file dialog came first.
    return {QStringLiteral("messageBox: É altamente recomendável fazer um backup neste momento antes de restaurar os dados !!!"),
            QStringLiteral("messageBox: ") + sobreOBackup,
            QStringLiteral("messageBox: Dados podem ser perdidos caso não seja escolhida data correta !!!"),
            QStringLiteral("questionBox: Deseja restaurar os dados do arquivo %1?").arg(arquivo)};
}

}  // namespace

class TestJanelaBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Tests read terminar, and check terminar + encerrar is zero where the program must go on.
    std::unique_ptr<testenv::EndRecorder> fins;
    // Created after fins and destroyed before it in cleanup, the reverse order of creation.
    std::unique_ptr<testenv::Program> programa;
    std::unique_ptr<testenv::DesktopStandIn> desktop;  // the file manager the backup folder opens in

    QString pasta() const { return sandbox->home() + QStringLiteral("/Pravolin"); }
    QString banco() const { return sandbox->databasePath(); }
    // Two-digit day, month and year. On 13 December 2026 this gives "131226", the digits
    // digitarData types and the part that names CONTROLE131226.gbk.
    QString hoje() const { return QDate::currentDate().toString(QStringLiteral("ddMMyy")); }
    // The backup the window writes for today, in the data folder, e.g. CONTROLE131226.gbk.
    QString arquivoDeHoje() const { return pasta() + QStringLiteral("/CONTROLE") + hoje() + QStringLiteral(".gbk"); }
    // The copy goes to the BACKUP subfolder and takes the "BKP" prefix held in edtArquivo, e.g.
    // BACKUP/BKP131226.gbk.
    QString copiaDeHoje() const { return pasta() + QStringLiteral("/BACKUP/BKP") + hoje() + QStringLiteral(".gbk"); }
    // Asked before a backup starts: the end of the program, and where the files go.
    QString perguntaAntesDoBackup() const {
        // Compared whole with the first recorded box, so the line breaks and both paths must match
        // byte for byte.
        return QStringLiteral("questionBox: Ao terminar o backup, o sistema será finalizado automaticamente.\n\n"
                              "O arquivo de backup será gravado em:\n%1\ne uma cópia dele em:\n%2\n\nDeseja fazer o backup agora?")
            .arg(arquivoDeHoje(), copiaDeHoje());
    }

    // The tab is clicked at its rectangle's center so the change goes through the tab bar as a
    // user's would. The focus moves only after events are processed, hence QTRY_COMPARE.
    void mostrarRestauracao() {
        QVERIFY(testenv::showActive(frmBackup));
        QTabBar* abas = frmBackup->PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frmBackup->edtData));
    }

    // Setting the cursor to 0 makes the digits fill the mask from its first position. The typed
    // digits skip the separators, so "251224" shows as "25/12/24".
    void digitarData(const QString& digitos) {
        frmBackup->edtData->setFocus();
        frmBackup->edtData->setCursorPosition(0);
        QTest::keyClicks(frmBackup->edtData, digitos);
    }

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    // Each test gets an empty data folder, no pendrive folder, a default ini and a new database,
    // so files and counts from one test never reach the next.
    void init() {
        QDir(pasta()).removeRecursively();
        QDir(sandbox->home() + QStringLiteral("/pendrive")).removeRecursively();
        sandbox->writeIni({});
        sandbox->createDatabase();
        fins = std::make_unique<testenv::EndRecorder>();
        programa = std::make_unique<testenv::Program>();
        desktop = std::make_unique<testenv::DesktopStandIn>();
    }

    // Reverse of the creation order in init.
    void cleanup() {
        desktop.reset();
        programa.reset();
        fins.reset();
    }

    void aparencia() {
        QVERIFY(testenv::showActive(frmBackup));
        // Fixed position and size; this fails if the window is laid out or centered differently.
        QCOMPARE(frmBackup->geometry(), QRect(277, 220, 594, 351));
        QVERIFY(frmBackup->windowFlags() & Qt::FramelessWindowHint);
        auto* cabecalho = frmBackup->findChild<widgets::HeaderBar*>();
        QVERIFY(cabecalho);
        QCOMPARE(cabecalho->height(), 34);
        QCOMPARE(cabecalho->caption()->text(), QStringLiteral(" Backup / Restauração"));
        QCOMPARE(cabecalho->caption()->font().pixelSize(), 24);
        auto* fechar = frmBackup->findChild<widgets::PictureButton*>(QStringLiteral("Image6"));
        QVERIFY(fechar);
        QCOMPARE(fechar->toolTip(), QStringLiteral("Fechar"));

        QTabWidget* abas = frmBackup->PageControl1;
        // Three pages; the tests use their indexes directly: 1 in mostrarRestauracao and teclado,
        // 2 in abaAutomatico.
        QCOMPARE(abas->count(), 3);
        QCOMPARE(abas->tabText(0), QStringLiteral("Backup"));
        QCOMPARE(abas->tabText(1), QStringLiteral("Restauração"));
        QCOMPARE(abas->tabText(2), QStringLiteral("Automático"));
        // Only the first two tabs are checked for an icon.
        QVERIFY(!abas->tabIcon(0).isNull());
        QVERIFY(!abas->tabIcon(1).isNull());
        QCOMPARE(abas->currentIndex(), 0);

        // Only the two main action buttons are orange; the QCOMPARE below requires the other two
        // not to be.
        const QColor laranja(255, 128, 0);
        const QList<std::tuple<widgets::PanelButton*, QString, bool>> botoes{
            {frmBackup->BTfazerbackup, "Fazer Backup Geral Dados", true},
            {frmBackup->BTabrirpasta, "Abrir Pasta de Backup", false},
            {frmBackup->BTrestaurarbackup, "Restaurar Dados", true},
            {frmBackup->BTescolherarquivo, "Escolher arquivo…", false}};
        for (const auto& [botao, legenda, alaranjado] : botoes) {
            QCOMPARE(botao->caption(), legenda);
            QCOMPARE(botao->size(), QSize(225, 50));
            QCOMPARE(botao->textColor(), QColor(Qt::white));
            QCOMPARE(botao->background() == laranja, alaranjado);
            QCOMPARE(botao->font().pixelSize(), 16);
            QCOMPARE(botao->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(frmBackup->Label1->text(),
                 QStringLiteral("Depois de efetuar o BACKUP é altamente recomendável clicar em ABRIR PASTA DE BACKUP para "));
        QCOMPARE(frmBackup->Label2->text(),
                 QStringLiteral("verificar o arquivo gerado e, se possível, gravar em PENDRIVE ou outra mídia externa. "));
        QCOMPARE(frmBackup->Label3->text(), QStringLiteral("O importante é ter o arquivo para recuperar os dados, caso necessário."));
        // Each label's geometry must lie inside the first page's rectangle, so none of the three
        // lines is cut off at its edge.
        for (QLabel* l : {frmBackup->Label1, frmBackup->Label2, frmBackup->Label3})
            QVERIFY2(frmBackup->TabSheet1->rect().contains(l->geometry()), qPrintable(l->text()));

        // The two settings are there, out of sight.
        QVERIFY(!frmBackup->edtBanco->isVisible());
        // Hidden, but still read: edtBanco holds the configured database and edtArquivo the copy's
        // prefix.
        QVERIFY(!frmBackup->edtArquivo->isVisible());
        QCOMPARE(frmBackup->edtBanco->text(), banco());
        QCOMPARE(frmBackup->edtArquivo->text(), QStringLiteral("BKP"));

        QCOMPARE(frmBackup->Label4->text(), QStringLiteral("Data do Backup"));
        // The empty mask shows only its separators; its eight characters match the maxLength
        // checked next.
        QCOMPARE(frmBackup->edtData->displayText(), QStringLiteral("  /  /  "));
        QCOMPARE(frmBackup->edtData->maxLength(), 8);
        QVERIFY(frmBackup->edtData->font().bold());
        // Merely showing and inspecting the window must end nothing.
        QCOMPARE(fins->terminar + fins->encerrar, 0);
    }

    // Showing the window closes the program's connection; closing it leaves
    // it closed, and the next query that opens connects again.
    void mostrarFechaAConexao() {
        // Opening a query first makes sure there is a connection for showing the window to close.
        Datamodule1->Usuarios->open();
        QVERIFY(Datamodule1->Base->connected());
        QVERIFY(testenv::showActive(frmBackup));
        QVERIFY(!Datamodule1->Base->connected());
        QVERIFY(!Datamodule1->Usuarios->isOpen());
        // Image6 is the close button checked in aparencia.
        QTest::mouseClick(frmBackup->findChild<widgets::PictureButton*>(QStringLiteral("Image6")), Qt::LeftButton);
        QVERIFY(!frmBackup->isVisible());
        QVERIFY(!Datamodule1->Base->connected());
        // Any query opened after the window reconnects, and its transaction is active again.
        Datamodule1->Clientes->open();
        QVERIFY(Datamodule1->Base->connected());
        QVERIFY(Datamodule1->Tra->active());
    }

    void abaRestauracaoPoeOFocoNaData() {
        mostrarRestauracao();
        digitarData(QStringLiteral("251224"));
        // The mask shows the separators between the typed digits.
        QCOMPARE(frmBackup->edtData->displayText(), QStringLiteral("25/12/24"));
        // Shown again, the window starts on "Backup".
        frmBackup->close();
        QVERIFY(testenv::showActive(frmBackup));
        QCOMPARE(frmBackup->PageControl1->currentIndex(), 0);
    }

    // The progress window keeps every other window from input and cannot be
    // closed by the user: the server's job cannot be stopped halfway.
    void janelaDeProgresso() {
        QVERIFY(testenv::showActive(frmBackup));
        {
            // Built as a local, so it is gone at the end of the block, like any scope that runs a
            // server job.
            backup::ProgressWindow janela(frmBackup);
            QVERIFY(janela.isVisible());
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&janela));
            QCOMPARE(janela.geometry().center(), frmBackup->geometry().center());
            // progresso() returns a callable taking the stage and a detail; the two getters below
            // show what it stored.
            janela.progresso()(QStringLiteral("Fazendo backup…"), QStringLiteral("Tabela RECIBOS: 10.000 registros"));
            QCOMPARE(janela.etapa(), QStringLiteral("Fazendo backup…"));
            QCOMPARE(janela.detalhe(), QStringLiteral("Tabela RECIBOS: 10.000 registros"));
            // Neither Escape nor close() hides it; the isVisible check after both proves it.
            QTest::keyClick(&janela, Qt::Key_Escape);
            janela.close();
            QVERIFY(janela.isVisible());
            // Clicks on the window beneath do nothing meanwhile (sent as the
            // window system sends them, where modality applies).
            Respostas respostas;
            const QPoint botao = frmBackup->BTfazerbackup->mapTo(frmBackup, frmBackup->BTfazerbackup->rect().center());
            // Sent to the QWindow, not to the button widget, so it goes through the window system
            // path where Qt applies modality and drops the click.
            QTest::mouseClick(frmBackup->windowHandle(), Qt::LeftButton, {}, botao);
            // Ten ticks of the Respostas timer: time enough for a box to appear if the click had
            // got through.
            QTest::qWait(100);
            QCOMPARE(respostas.vistas(), QStringList());
        }
        // After the block the window is gone: no end recorded and no backup file written.
        QCOMPARE(fins->terminar, 0);
        QVERIFY(!QFileInfo::exists(arquivoDeHoje()));
    }

    void backupMensagensEmOrdem_data() {
        QTest::addColumn<bool>("abrir");
        QTest::newRow("abrindo a pasta") << true;
        QTest::newRow("sem abrir a pasta") << false;
    }

    // First the question saying that the program will close and where the
    // files go; then backup, wait, confer; only then "sucesso", the copy
    // named, the offer to open its folder, and the end.
    void backupMensagensEmOrdem() {
        QFETCH(bool, abrir);
        apoio::preencher(banco(), 300);
        // The BACKUP folder does not exist yet, so the backup run itself must create it for the
        // copy.
        QVERIFY(!QFileInfo::exists(pasta() + QStringLiteral("/BACKUP")));
        QVERIFY(testenv::showActive(frmBackup));
        Respostas respostas;
        // Keeps kFazerBackup so the backup still runs, and drops kAbrirPasta, so "Não abrir"
        // answers the folder question.
        if (!abrir) respostas.respostas = QStringList({kFazerBackup, QStringLiteral("Não abrir")});
        // Records the texts painted in the "etapa" label of the "frmProgresso" window, in order,
        // proving each stage was shown before the next.
        testenv::PaintedLabels pintadas(QStringLiteral("frmProgresso"), QStringLiteral("etapa"));
        // Returns only after the whole flow, since every box runs its modal loop inside this
        // click's handler.
        QTest::mouseClick(frmBackup->BTfazerbackup, Qt::LeftButton);
        QCOMPARE(respostas.vistas(),
                 QStringList({perguntaAntesDoBackup(), kSucessoBackup, QStringLiteral("messageBox: Arquivo copiado com sucesso para ") + copiaDeHoje(),
                              QStringLiteral("questionBox: Abrir a pasta de backup agora?"), kFinalizado}));
        QCOMPARE(fins->terminar, 1);
        QCOMPARE(pintadas.texts, QStringList({QStringLiteral("Lendo os dados…"), QStringLiteral("Fazendo backup…"),
                                               QStringLiteral("Conferindo o backup…")}));
        QVERIFY(QFileInfo::exists(arquivoDeHoje()));
        // The copy must have the same content as the backup it was made from.
        QCOMPARE(apoio::resumo(copiaDeHoje()), apoio::resumo(arquivoDeHoje()));
        // The folder is opened as a file URL ending in a slash.
        const QList<QStringList> pastaAberta{{QUrl::fromLocalFile(pasta() + QStringLiteral("/BACKUP/")).toString()}};
        if (abrir) QTRY_COMPARE(desktop->openCalls(), pastaAberta);
        // After the QTRY, or at once when not opening, this wait catches a late or second open
        // call.
        QTest::qWait(200);  // xdg-open is started, not waited for
        QCOMPARE(desktop->openCalls(), abrir ? pastaAberta : QList<QStringList>());
    }

    // Declined at the question: nothing is started, the program goes on.
    void backupRecusadoNaoFazNada() {
        // Twenty receipts so a started backup would leave a file for the checks below to see.
        apoio::preencher(banco(), 20);
        const QStringList antes = apoio::arquivos(pasta());
        QVERIFY(testenv::showActive(frmBackup));
        Respostas respostas;
        // Only "Não fazer agora" is listed, so that button is clicked on the first question.
        respostas.respostas = QStringList({QStringLiteral("Não fazer agora")});
        QTest::mouseClick(frmBackup->BTfazerbackup, Qt::LeftButton);
        QCOMPARE(respostas.vistas(), QStringList({perguntaAntesDoBackup()}));
        QCOMPARE(fins->terminar + fins->encerrar, 0);
        QVERIFY(frmBackup->isVisible());
        QCOMPARE(apoio::arquivos(pasta()), antes);
        QVERIFY(!QFileInfo::exists(arquivoDeHoje()));
    }

    // The keyboard alone: each button's key (named in its hint) turns to its
    // page and clicks it, Tab and Space reach and click a button, Esc closes.
    void teclado() {
        QVERIFY(testenv::showActive(frmBackup));
        // Each hint is the caption followed by the key in parentheses, e.g. "Fazer Backup Geral
        // Dados (Ctrl+B)".
        for (const auto& [botao, tecla] : {std::pair{frmBackup->BTfazerbackup, "Ctrl+B"}, {frmBackup->BTabrirpasta, "Ctrl+O"},
                                           {frmBackup->BTrestaurarbackup, "Ctrl+R"}, {frmBackup->BTescolherarquivo, "Ctrl+E"}})
            QCOMPARE(botao->toolTip(), QStringLiteral("%1 (%2)").arg(botao->caption(), QLatin1String(tecla)));
        {
            Respostas respostas;
            respostas.respostas = QStringList({QStringLiteral("Não fazer agora")});
            // Sent to the window, not the button: the shortcut must work from anywhere in it. QTRY
            // because the box can open after the key event returns.
            QTest::keyClick(frmBackup, Qt::Key_B, Qt::ControlModifier);
            QTRY_COMPARE(respostas.vistas(), QStringList({perguntaAntesDoBackup()}));
        }
        // Shown again, since the previous step may have left the window inactive or hidden.
        QVERIFY(testenv::showActive(frmBackup));
        {
            Respostas respostas;  // the file dialog is cancelled
            // escolher is unset, so the dialog is rejected; the page must still have moved to
            // restore.
            QTest::keyClick(frmBackup, Qt::Key_E, Qt::ControlModifier);
            QTRY_COMPARE(respostas.vistas(), QStringList({QStringLiteral("QFileDialog: Escolher arquivo de backup")}));
            QCOMPARE(frmBackup->PageControl1->currentIndex(), 1);
        }
        QVERIFY(testenv::showActive(frmBackup));
        // Back on the first page with focus on the backup button, so one Tab must land on the
        // folder button.
        frmBackup->PageControl1->setCurrentIndex(0);
        frmBackup->BTfazerbackup->setFocus(Qt::TabFocusReason);
        QTest::keyClick(frmBackup, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frmBackup->BTabrirpasta));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(desktop->openCalls().size(), 1);
        // The opened path must contain the backup folder's name.
        QVERIFY2(desktop->openCalls().value(0).join(' ').contains(QStringLiteral("BACKUP")), qPrintable(desktop->openCalls().value(0).join(' ')));
        QTest::keyClick(frmBackup, Qt::Key_Escape);
        QTRY_VERIFY(!frmBackup->isVisible());
        QCOMPARE(fins->terminar + fins->encerrar, 0);
    }

    // The copy fails (a file stands where the backup folder should be): the
    // backup itself stays, the user is told, the program ends.
    void copiaQueFalha() {
        // A plain file named BACKUP keeps the copy's folder from being made, while the backup
        // itself can still be written beside the database.
        QDir().mkpath(pasta());
        QFile estorvo(pasta() + QStringLiteral("/BACKUP"));
        QVERIFY(estorvo.open(QIODevice::WriteOnly));
        estorvo.close();
        QVERIFY(testenv::showActive(frmBackup));
        Respostas respostas;
        QTest::mouseClick(frmBackup->BTfazerbackup, Qt::LeftButton);
        QCOMPARE(respostas.vistas(), QStringList({perguntaAntesDoBackup(), kSucessoBackup,
                                                  QStringLiteral("messageBox: #Atenção# - Problema ao copiar o arquivo."), kFinalizado}));
        QCOMPARE(fins->terminar, 1);
        QVERIFY(QFileInfo::exists(arquivoDeHoje()));
        // A failed copy offers no folder to open.
        QCOMPARE(desktop->openCalls(), QList<QStringList>());
    }

    void backupQueFalha_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("banco que não existe") << "sem banco" << "não foi encontrado";
        // The message must hold the server's text for this case.
        QTest::newRow("banco danificado") << "danificado" << "O servidor não concluiu o backup.";
        QTest::newRow("conta recusada") << "conta" << "não pôde ser aberto e lido";
    }

    // The error with the server's text, then the end; never "sucesso".
    void backupQueFalha() {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        apoio::preencher(banco(), 20);
        // Three ways to make the server fail: no database file, a damaged one, or an account the
        // ini names instead of the default.
        if (caso == "sem banco") sandbox->dropDatabase();
        if (caso == "danificado") QVERIFY(apoio::danificarOLogo(banco()) > 0);
        if (caso == "conta") {
            sandbox->writeIni({"UsuarioBD=NINGUEM"});
            // Run again so the data module is set up again after the ini changes, before the
            // window opens.
            Datamodule1->DataModuleCreate();
        }
        const QStringList antes = apoio::arquivos(pasta());
        QVERIFY(testenv::showActive(frmBackup));
        Respostas respostas;
        QTest::mouseClick(frmBackup->BTfazerbackup, Qt::LeftButton);
        const QStringList vistas = respostas.vistas();
        // Exactly three boxes: the question, the error, the end. A fourth would be a success
        // wrongly shown.
        QCOMPARE(vistas.size(), 3);
        QCOMPARE(vistas[0], perguntaAntesDoBackup());
        QVERIFY2(vistas[1].startsWith(QStringLiteral("errorBox: Erro no Backup ! Tente novamente\n\n")), qPrintable(vistas[1]));
        QVERIFY2(vistas[1].contains(motivo), qPrintable(vistas[1]));
        QCOMPARE(vistas[2], kFinalizado);
        QCOMPARE(fins->terminar, 1);
        // The folder is as before, so a failed backup leaves no partial file behind.
        QCOMPARE(apoio::arquivos(pasta()), antes);
    }

    // The three warnings, the question, the restore, where the old database
    // went, and the end.
    void restauracaoMensagensEmOrdem() {
        apoio::preencher(banco(), 200);
        // Backup made with 200 receipts; the one added next leaves 201 in the live database, so
        // the counts below tell the restored database from the safety copy.
        backup::fazerBackup(backup::bancoConfigurado(), QDate::currentDate(), {});
        apoio::acrescentarRecibo(banco());
        mostrarRestauracao();
        digitarData(hoje());
        Respostas respostas;
        testenv::PaintedLabels pintadas(QStringLiteral("frmProgresso"), QStringLiteral("etapa"));
        QTest::mouseClick(frmBackup->BTrestaurarbackup, Qt::LeftButton);
        QStringList esperadas = avisos(kVerifiqueAData, arquivoDeHoje());
        esperadas << QStringLiteral("informationBox: Restauração realizada com sucesso !");
        // The safety copy's name carries a variable part, so it is found by pattern; exactly one
        // must exist.
        const QStringList seguranca = QDir(pasta()).entryList({QStringLiteral("CONTROLE-antes-da-restauracao-*.FDB")});
        QCOMPARE(seguranca.size(), 1);
        esperadas << QStringLiteral("messageBox: O banco de dados como estava antes da restauração foi guardado em:\n") + pasta() + '/' +
                         seguranca[0];
        esperadas << QStringLiteral("informationBox: O sistema será fechado para completar o processo !");
        QCOMPARE(respostas.vistas(), esperadas);
        QCOMPARE(fins->terminar, 1);
        // A restore paints a single stage.
        QCOMPARE(pintadas.texts, QStringList({QStringLiteral("Restaurando os dados…")}));
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 200);
        // The database as it was before, with 201 receipts, is kept in the safety copy.
        QCOMPARE(apoio::contar(pasta() + '/' + seguranca[0], "RECIBOS"), 201);
    }

    void naoNaPerguntaNaoMudaNada() {
        apoio::preencher(banco(), 20);
        backup::fazerBackup(backup::bancoConfigurado(), QDate::currentDate(), {});
        const QStringList arquivos = apoio::arquivos(pasta());
        mostrarRestauracao();
        digitarData(hoje());
        const QByteArray antes = apoio::resumo(banco());
        Respostas respostas;
        // "Não" answers the question; the three warnings before it have no listed button and get
        // Ok.
        respostas.respostas = QStringList({QStringLiteral("Não")});
        QTest::mouseClick(frmBackup->BTrestaurarbackup, Qt::LeftButton);
        // All four messages are seen and nothing after them.
        QCOMPARE(respostas.vistas(), avisos(kVerifiqueAData, arquivoDeHoje()));
        QCOMPARE(fins->terminar + fins->encerrar, 0);
        QVERIFY(frmBackup->isVisible());
        QCOMPARE(apoio::resumo(banco()), antes);
        QCOMPARE(apoio::arquivos(pasta()), arquivos);
    }

    void datasRecusadas_data() {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("vazia") << "" << "errorBox: Digite a data do backup a restaurar";
        // The incomplete date is quoted with the mask's blanks still in it.
        QTest::newRow("incompleta") << "2512" << "errorBox: A data \"25/12/  \" está incompleta";
        QTest::newRow("31 de fevereiro") << "310224" << "errorBox: A data 31/02/24 não existe";
        // Only the start is compared; the test checks the missing file's name separately.
        QTest::newRow("dia sem backup") << "010120" << "errorBox: Não há backup do dia 01/01/20: o arquivo ";
    }

    // Refused at once, before the warnings and the question: a clear
    // message, nothing changed, the window open; a second attempt with a
    // good date restores without restarting the program.
    void datasRecusadas() {
        QFETCH(QString, digitos);
        QFETCH(QString, mensagem);
        apoio::preencher(banco(), 20);
        backup::fazerBackup(backup::bancoConfigurado(), QDate::currentDate(), {});
        const QStringList arquivos = apoio::arquivos(pasta());
        mostrarRestauracao();
        digitarData(digitos);
        const QByteArray antes = apoio::resumo(banco());
        {
            // Made in a block so its answering stops before the second attempt gets its own
            // Respostas.
            Respostas respostas;
            QTest::mouseClick(frmBackup->BTrestaurarbackup, Qt::LeftButton);
            const QStringList vistas = respostas.vistas();
            QCOMPARE(vistas.size(), 1);
            QVERIFY2(vistas[0].startsWith(mensagem), qPrintable(vistas[0]));
            if (digitos == "010120") QVERIFY2(vistas[0].contains(pasta() + QStringLiteral("/CONTROLE010120.gbk")), qPrintable(vistas[0]));
        }
        QVERIFY(frmBackup->isVisible());
        QCOMPARE(fins->terminar, 0);
        QCOMPARE(apoio::resumo(banco()), antes);
        QCOMPARE(apoio::arquivos(pasta()), arquivos);

        // Cleared first, so today's digits do not mix with those typed for the row.
        frmBackup->edtData->clear();
        digitarData(hoje());
        Respostas respostas;
        QTest::mouseClick(frmBackup->BTrestaurarbackup, Qt::LeftButton);
        // Only the first four are compared: the safety copy's message and the end follow the
        // success message.
        QCOMPARE(respostas.vistas().mid(0, 4), avisos(kVerifiqueAData, arquivoDeHoje()));
        QVERIFY2(respostas.vistas().contains(QStringLiteral("informationBox: Restauração realizada com sucesso !")),
                 qPrintable(respostas.vistas().join('|')));
        QCOMPARE(fins->terminar, 1);
    }

    void escolherArquivo_data() {
        QTest::addColumn<bool>("comConferencia");
        QTest::newRow("com o arquivo de conferência") << true;
        QTest::newRow("sem ele, de uma versão antiga") << false;
    }

    // A backup on a pen drive, picked with "Escolher arquivo…": the warnings
    // name it and the day and hour it was written, not a typed date; one
    // without its check file is restored after a warning that it cannot be
    // checked.
    void escolherArquivo() {
        QFETCH(bool, comConferencia);
        apoio::preencher(banco(), 50);
        const QString noPendrive = sandbox->home() + QStringLiteral("/pendrive/copia.gbk");
        // The backup is named for 25/12/2024, and copiar brings its check file to the pendrive
        // beside it.
        backup::copiar(backup::fazerBackup(backup::bancoConfigurado(), QDate(2024, 12, 25), {}), noPendrive);
        // Removes the check file the copy brought, making a backup that cannot be checked.
        if (!comConferencia) QVERIFY(QFile::remove(noPendrive + QStringLiteral(".conferencia")));
        {
            QFile f(noPendrive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The file's modification time is set to 26/12/2024 18:30; the warning must show this
            // time, not the date in the backup's name.
            QVERIFY(f.setFileTime(QDateTime(QDate(2024, 12, 26), QTime(18, 30)), QFileDevice::FileModificationTime));
        }
        // Receipts emptied, so a count of 50 afterwards can only come from the restore.
        testenv::execute(banco(), QStringLiteral("DELETE FROM RECIBOS"));
        mostrarRestauracao();
        Respostas respostas;
        respostas.escolher = [&](QFileDialog* dialogo) { QVERIFY(testenv::chooseFile(dialogo, noPendrive)); };
        QTest::mouseClick(frmBackup->BTescolherarquivo, Qt::LeftButton);
        QStringList vistas = respostas.vistas();
        QCOMPARE(vistas.value(0), QStringLiteral("QFileDialog: Escolher arquivo de backup"));
        // Entry 0 is the file dialog, so the warnings are entries 1 to 4.
        QCOMPARE(vistas.mid(1, 4),
                 avisos(QStringLiteral("Verifique se este é o backup correto: o arquivo %1, gravado em 26/12/2024 18:30 !!!").arg(noPendrive),
                        noPendrive));
        if (!comConferencia) {
            QVERIFY2(vistas.value(5).startsWith(QStringLiteral("messageBox: Atenção: o backup ") + noPendrive +
                                                QStringLiteral(" não tem arquivo de conferência")),
                     qPrintable(vistas.value(5)));
            // The extra warning is removed so the success message sits at index 5 in both rows.
            vistas.removeAt(5);
        }
        QCOMPARE(vistas.value(5), QStringLiteral("informationBox: Restauração realizada com sucesso !"));
        QCOMPARE(fins->terminar, 1);
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 50);
    }

    // Another program has the database open: nothing is replaced.
    void bancoAbertoEmOutroPrograma() {
        apoio::preencher(banco(), 20);
        backup::fazerBackup(backup::bancoConfigurado(), QDate::currentDate(), {});
        mostrarRestauracao();
        digitarData(hoje());
        // Holds the database open for the rest of the test, like another program using it.
        apoio::OutroPrograma outro(banco());
        QVERIFY(outro.aberto());
        const QByteArray antes = apoio::resumo(banco());
        Respostas respostas;
        QTest::mouseClick(frmBackup->BTrestaurarbackup, Qt::LeftButton);
        const QStringList vistas = respostas.vistas();
        QCOMPARE(vistas.mid(0, 4), avisos(kVerifiqueAData, arquivoDeHoje()));
        // Exactly five: the four messages, then the error; no success and no end.
        QCOMPARE(vistas.size(), 5);
        QVERIFY2(vistas[4].startsWith(QStringLiteral("errorBox: O banco de dados ")) && vistas[4].contains("está aberto em outro programa"),
                 qPrintable(vistas[4]));
        QCOMPARE(fins->terminar, 0);
        QVERIFY(frmBackup->isVisible());
        QCOMPARE(apoio::resumo(banco()), antes);
    }

    // "Automático": the settings read from Arquivo.ini and written back as
    // the user changes them; the second folder chosen in a folder dialog or
    // dropped; the automatic backups of both folders listed, and one of them
    // restored with the same warnings as a chosen file.
    void abaAutomatico() {
        const QString pendrive = sandbox->home() + QStringLiteral("/pendrive");
        const QString outra = sandbox->home() + QStringLiteral("/nuvem");
        QDir().mkpath(pendrive);
        QDir().mkpath(outra);
        // Sets the automatic backup settings, then writes the default ini.
        sandbox->setBackupIni({QStringLiteral("Automatico=1"), QStringLiteral("IntervaloDias=3"),
                               QStringLiteral("SegundaPasta=") + pendrive, QStringLiteral("LembreteDias=10")});
        sandbox->writeIni({});
        apoio::preencher(banco(), 40);
        // A fixed moment, so the listed date is known: "10/12/2026 09:15".
        const QDateTime quando(QDate(2026, 12, 10), QTime(9, 15));
        const backup::automatico::Resultado feito =
            backup::automatico::fazer(backup::bancoConfigurado(), data::readBackupSettings(), quando, {});
        // With a second folder set, the automatic backup also leaves a copy there.
        QVERIFY(!feito.segundaCopia.isEmpty());

        QVERIFY(testenv::showActive(frmBackup));
        QTabBar* abas = frmBackup->PageControl1->tabBar();
        // Page 2; focus must land on the checkbox, as on the date field for the restore page.
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(2).center());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frmBackup->CBautomatico));
        QVERIFY(frmBackup->CBautomatico->isChecked());
        QCOMPARE(frmBackup->SEintervalo->value(), 3);
        QCOMPARE(frmBackup->SElembrete->value(), 10);
        QCOMPARE(frmBackup->edtSegundaPasta->text(), pendrive);
        QTableWidget* lista = frmBackup->GRautomaticos;
        // One row per folder, the data folder's automatic subfolder first, the pendrive second.
        QCOMPARE(lista->rowCount(), 2);
        for (int linha = 0; linha < 2; ++linha) QCOMPARE(lista->item(linha, 0)->text(), QStringLiteral("10/12/2026 09:15"));
        QCOMPARE(lista->item(0, 2)->text(), pasta() + QStringLiteral("/BACKUP/automatico"));
        QCOMPARE(lista->item(1, 2)->text(), pendrive);
        QVERIFY(lista->item(0, 1)->text().endsWith(QStringLiteral("kB")) || lista->item(0, 1)->text().endsWith(QStringLiteral("MB")));

        // Reads Arquivo.ini directly, section Backup, to see what the window wrote.
        const auto ini = [](const char* chave) {
            return platform::readProfileString(QStringLiteral("Arquivo.ini"), QStringLiteral("Backup"), QLatin1String(chave));
        };
        // Clicked eight pixels from the left, on the indicator box; the setting is written at
        // once.
        QTest::mouseClick(frmBackup->CBautomatico, Qt::LeftButton, {}, QPoint(8, frmBackup->CBautomatico->height() / 2));
        QCOMPARE(ini("Automatico"), QStringLiteral("0"));
        frmBackup->SEintervalo->setFocus();
        // All selected, so typing "5" replaces the 3 instead of adding to it.
        frmBackup->SEintervalo->selectAll();
        QTest::keyClicks(frmBackup->SEintervalo, QStringLiteral("5"));
        QCOMPARE(ini("IntervaloDias"), QStringLiteral("5"));
        frmBackup->SElembrete->setFocus();
        frmBackup->SElembrete->selectAll();
        QTest::keyClicks(frmBackup->SElembrete, QStringLiteral("999"));  // past the largest: the box keeps 365 at most
        QVERIFY(ini("LembreteDias").toInt() <= 365);

        // Clearing the second folder drops its row from the list.
        QTest::mouseClick(frmBackup->BTnenhuma, Qt::LeftButton);
        QCOMPARE(ini("SegundaPasta"), QString());
        QCOMPARE(frmBackup->edtSegundaPasta->text(), QStringLiteral("Nenhuma"));
        QCOMPARE(lista->rowCount(), 1);
        {
            Respostas respostas;
            // chooseFile is given a folder path, as the folder dialog expects.
            respostas.escolher = [&](QFileDialog* dialogo) { QVERIFY(testenv::chooseFile(dialogo, outra)); };
            QTest::mouseClick(frmBackup->BTescolherpasta, Qt::LeftButton);
            QCOMPARE(respostas.vistas(), QStringList{QStringLiteral("QFileDialog: Escolher a pasta da segunda cópia")});
        }
        QCOMPARE(ini("SegundaPasta"), outra);
        QCOMPARE(frmBackup->edtSegundaPasta->text(), outra);

        testenv::execute(banco(), QStringLiteral("DELETE FROM RECIBOS"));
        // Row 0 is the data folder's backup, so feito.arquivo is the file named in the question.
        lista->selectRow(0);
        Respostas respostas;
        QTest::mouseClick(frmBackup->BTrestaurareste, Qt::LeftButton);
        const QString arquivo = feito.arquivo;
        QCOMPARE(respostas.vistas().mid(0, 4),
                 avisos(QStringLiteral("Verifique se este é o backup correto: o backup automático de 10/12/2026 09:15 !!!"), arquivo));
        QCOMPARE(respostas.vistas().value(4), QStringLiteral("informationBox: Restauração realizada com sucesso !"));
        QCOMPARE(fins->terminar, 1);
        // Forty receipts again, after the earlier delete.
        QCOMPARE(apoio::contar(banco(), "RECIBOS"), 40);
    }
};

// Main that runs TestJanelaBackup.
PRAVOLIN_GUI_TEST_MAIN(TestJanelaBackup)
#include "tst_janelabackup.moc"
