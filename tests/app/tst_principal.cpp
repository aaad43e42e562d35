// The main window: it fills the screen, its menu strip switches the four
// panels, its picture buttons open the working windows modally, and closing
// it ends every copy of the program.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "widgets/buttons.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

namespace {

// Exact text colours of the menu captions: the chosen menu is compared with kOrange and every
// other menu with kLight3D, so a one-unit change in either component fails the comparisons.
const QColor kOrange(255, 128, 0);
const QColor kLight3D(227, 227, 227);
// The two lists are paired by index: the menu at position i shows the panel at position i, and
// menu() relies on this when it looks up a panel's menu through indexOf; the panel names must
// match the object names exactly as spelled.
const QStringList kMenus{"MenuLivrocaixa", "MenuCadastro", "MenuConfiguracoes", "MenuRelatorios"};
const QStringList kPanels{"PainelLivrocaixa", "PainelCadastro", "PaInelConfiguracoes", "PainelRelatorios"};

template <typename T = QWidget>
T* part(const QString& name) {
    // findChild searches the whole tree under the main window, so a button that sits inside a
    // panel is found by name alone; when nothing matches, a warning names the part and null is
    // returned.
    T* w = FRprincipal->findChild<T*>(name);
    if (!w) qWarning("no part named %s", qPrintable(name));
    return w;
}

// Everything the menu strip may change: which panel shows where, and the
// captions' colours and sizes.
QStringList menuState() {
    // Each panel adds one line such as "PainelCadastro hidden 165,59 818x246", so any change in a
    // panel's visibility, position or size changes the list.
    QStringList state;
    for (const QString& p : kPanels) {
        QWidget* panel = part(p);
        state << QStringLiteral("%1 %2 %3,%4 %5x%6")
                     .arg(p)
                     .arg(panel->isVisible() ? "visible" : "hidden")
                     .arg(panel->x())
                     .arg(panel->y())
                     .arg(panel->width())
                     .arg(panel->height());
    }
    for (const QString& m : kMenus) {
        auto* menu = part<widgets::FlatButton>(m);
        // Each menu adds a line such as "MenuLivrocaixa #ff8000 12pt", since kOrange's name() is
        // #ff8000; comparing two lists therefore also catches colour or font-size changes.
        state << QStringLiteral("%1 %2 %3pt").arg(m, menu->textColor().name()).arg(menu->font().pointSize());
    }
    return state;
}

void escrever(const QString& path) {
    // The parent folders are created first because the copy's folder under the sandbox home may
    // not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY in a void helper records the failure and returns only from escrever, while the
    // calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html>manual</html>");
}

// Whether what the user sees at the panel's centre is the panel.
bool onTop(QWidget* panel) {
    // The centre is mapped into main-window coordinates because childAt works in those coordinates
    // and returns the deepest visible widget at that point.
    const QPoint centre = panel->mapTo(FRprincipal, panel->rect().center());
    QWidget* at = FRprincipal->childAt(centre);
    // A label or button inside the panel also counts as the panel, but a sibling widget covering
    // that point makes the result false.
    return at && (at == panel || panel->isAncestorOf(at));
}

}  // namespace

// The sandbox and its database are built once for all tests, while init and cleanup give every
// test function, and every data row, a fresh program and a fresh end recorder.
class TestPrincipal : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Counts calls to encerrar and terminar; most tests require the sum to stay 0, and only fechar
    // expects one encerrar.
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->writeIni({});  // no automatic backup when the main window closes
        // importarClientes expects CLIENTES to stay empty, so no test here may insert clients into
        // this shared database.
        sandbox->createDatabase();
    }

    void init() {
        // The recorder is made before the program, and cleanup destroys them in reverse order, so
        // the recorder still exists while the program is torn down.
        ends = std::make_unique<testenv::EndRecorder>();
        program = std::make_unique<testenv::Program>();
        // A failure in init skips the test function, so no test runs unless the main window is
        // shown and active.
        QVERIFY(testenv::showActive(FRprincipal));
    }

    void cleanup() {
        program.reset();
        ends.reset();
    }

    void preencheATela() {
        // availableGeometry leaves out the desktop's panels; because the window has no frame, its
        // geometry and its frame geometry must both equal that area.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(FRprincipal->geometry(), screen);
        QCOMPARE(FRprincipal->frameGeometry(), screen);
        QVERIFY(FRprincipal->windowFlags() & Qt::FramelessWindowHint);

        QWidget* title = FRprincipal->FlatPanel1;
        // The title bar is 58 pixels high across the full width, and the menu column and the
        // panels are placed just below it.
        QCOMPARE(title->geometry(), QRect(0, 0, screen.width(), 58));
        QLabel* caption = title->findChild<QLabel*>();
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("  PRAVOLIN - EMISSOR DE RECIBOS"));
        // "Fechar" rightmost at the title bar's right end, "Minimizar" just before it.
        QCOMPARE(FRprincipal->BTfechar->toolTip(), QStringLiteral("Fechar"));
        QCOMPARE(FRprincipal->BTminimizar->toolTip(), QStringLiteral("Minimizar"));
        QVERIFY(title->rect().contains(FRprincipal->BTfechar->geometry()));
        QVERIFY(title->rect().contains(FRprincipal->BTminimizar->geometry()));
        // The close picture must end within 20 pixels of the title bar's right edge.
        QVERIFY(FRprincipal->BTfechar->geometry().right() >= title->width() - 20);
        QVERIFY(FRprincipal->BTminimizar->geometry().right() < FRprincipal->BTfechar->geometry().left());
        QVERIFY(FRprincipal->BTfechar->isVisible());

        // The menu column is 164 pixels wide and fills the screen's height below the title bar.
        QCOMPARE(FRprincipal->FlatGroupBox1->geometry(), QRect(0, 58, 164, screen.height() - 58));
        // Each entry gives a menu's object name, its caption and its y position inside the column.
        const QList<std::pair<QString, std::pair<QString, int>>> menus{{"MenuLivrocaixa", {"RECIBOS", 15}},
                                                                        {"MenuCadastro", {"CADASTROS", 114}},
                                                                        {"MenuConfiguracoes", {"RECURSOS", 213}},
                                                                        {"MenuRelatorios", {"RELATÓRIOS", 374}}};
        for (const auto& [name, captionAndTop] : menus) {
            auto* menu = part<widgets::FlatButton>(name);
            QVERIFY(menu);
            QCOMPARE(menu->caption(), captionAndTop.first);
            QCOMPARE(menu->y(), captionAndTop.second);
            QCOMPARE(menu->size(), QSize(151, 86));
            QVERIFY(menu->isVisible());
            // At start only "RECIBOS" counts as chosen: orange text at 17 pixels, while the other
            // three use the light colour at 13 pixels.
            const bool chosen = name == QLatin1String("MenuLivrocaixa");
            QCOMPARE(menu->textColor(), chosen ? kOrange : kLight3D);
            QCOMPARE(menu->font().pixelSize(), chosen ? 17 : 13);
        }

        // At start only the "RECIBOS" panel shows, at its designed place.
        const QStringList titles{"RECIBOS", "CADASTROS", "RECURSOS", "RELATÓRIOS"};
        // Index i ties each panel to its title in titles, which must keep the kPanels order.
        for (int i = 0; i < kPanels.size(); ++i) {
            QWidget* panel = part(kPanels[i]);
            QVERIFY(panel);
            QCOMPARE(panel->geometry(), QRect(165, 59, 818, 246));
            QCOMPARE(panel->isVisible(), i == 0);
            bool titled = false;
            // Any one label in the panel is enough: its trimmed text must equal the title and it
            // must fill the top 818 by 22 pixels.
            for (QLabel* l : panel->findChildren<QLabel*>())
                titled = titled || (l->text().trimmed() == titles[i] && l->geometry() == QRect(0, 0, 818, 22));
            QVERIFY2(titled, qPrintable(titles[i]));
        }
        // Being visible is not enough; onTop checks that no other widget covers the panel's
        // centre.
        QVERIFY(onTop(FRprincipal->PainelLivrocaixa));
    }

    // Each row lists the menus to click in order and the panel that must be showing afterwards,
    // which is the panel of the last menu clicked.
    void menu_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("panel");

        QTest::newRow("CADASTROS depois RECIBOS") << QStringList{"MenuCadastro", "MenuLivrocaixa"} << "PainelLivrocaixa";
        QTest::newRow("CADASTROS") << QStringList{"MenuCadastro"} << "PainelCadastro";
        QTest::newRow("RECURSOS") << QStringList{"MenuConfiguracoes"} << "PaInelConfiguracoes";
        QTest::newRow("RELATÓRIOS") << QStringList{"MenuRelatorios"} << "PainelRelatorios";
        QTest::newRow("RECIBOS, o que já aparece") << QStringList{"MenuLivrocaixa"} << "PainelLivrocaixa";
        QTest::newRow("os quatro, depois RECURSOS")
            << QStringList{"MenuLivrocaixa", "MenuCadastro", "MenuConfiguracoes", "MenuRelatorios", "MenuConfiguracoes"}
            << "PaInelConfiguracoes";
    }

    void menu() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, panel);

        // part returns a plain QWidget, and mouseClick presses at that widget's centre.
        for (const QString& m : clicks) QTest::mouseClick(part(m), Qt::LeftButton);

        // For example, "PainelRelatorios" is at index 3, so the chosen menu is "MenuRelatorios".
        const QString chosen = kMenus.at(kPanels.indexOf(panel));
        for (const QString& p : kPanels) {
            QWidget* w = part(p);
            QCOMPARE(w->isVisible(), p == panel);
            if (p == panel) {
                // After any menu click the shown panel sits at 153,55, not at the 165,59 it has at
                // start.
                QCOMPARE(w->geometry(), QRect(153, 55, 818, 246));
                QVERIFY(onTop(w));
            }
        }
        // Counting the orange captions confirms that exactly one menu looks chosen, apart from the
        // per-menu comparisons.
        int orange = 0;
        for (const QString& m : kMenus) {
            auto* menu = part<widgets::FlatButton>(m);
            orange += menu->textColor() == kOrange;
            QCOMPARE(menu->textColor(), m == chosen ? kOrange : kLight3D);
            QCOMPARE(menu->font().pointSize(), m == chosen ? 12 : 9);
        }
        QCOMPARE(orange, 1);

        // Clicking the menu of the panel shown changes nothing.
        const QStringList before = menuState();
        // A screenshot is taken as well as the state list, so a repaint that changes pixels but no
        // geometry or colour still fails the comparison.
        const QImage look = FRprincipal->grab().toImage();
        QTest::mouseClick(part(chosen), Qt::LeftButton);
        QCOMPARE(menuState(), before);
        QVERIFY(FRprincipal->grab().toImage() == look);
        // No menu click may end the program.
        QCOMPARE(ends->encerrar + ends->terminar, 0);
    }

    void botoes_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("window");

        // Each row gives the menu that shows the button, the button's name and caption, its place
        // inside the panel, and the object name of the window it opens.
        QTest::newRow("EMITIR RECIBOS") << "MenuLivrocaixa" << "FlatButton1" << "EMITIR RECIBOS" << QRect(179, 65, 172, 136) << "FRrecibo";
        QTest::newRow("RECIBOS MENSAIS") << "MenuLivrocaixa" << "FlatButton20" << "RECIBOS MENSAIS" << QRect(474, 65, 172, 136) << "FRmensais";
        QTest::newRow("CADASTROS") << "MenuCadastro" << "FlatButton4" << "CADASTROS" << QRect(50, 65, 172, 136) << "FRcadastro";
        QTest::newRow("EMITENTE") << "MenuCadastro" << "FlatButton6" << "EMITENTE" << QRect(319, 65, 172, 136) << "FRcademitente";
        QTest::newRow("TROCAR SENHA") << "MenuConfiguracoes" << "FlatButton18" << "TROCAR SENHA" << QRect(50, 65, 161, 136)
                                      << "FRcadusuarios";
        QTest::newRow("BACKUP") << "MenuConfiguracoes" << "FlatButton3" << "BACKUP" << QRect(588, 65, 172, 136) << "frmBackup";
        // RELATÓRIOS: four buttons spread evenly over the panel's 818 pixels.
        QTest::newRow("TODOS OS RECIBOS") << "MenuRelatorios" << "FlatButton19" << "TODOS OS RECIBOS" << QRect(26, 65, 172, 136)
                                          << "FRabrerecibos3";
        QTest::newRow("RECIBOS PAGAMENTO") << "MenuRelatorios" << "FlatButton8" << "RECIBOS PAGAMENTO" << QRect(224, 65, 172, 136)
                                           << "FRabrerecibos2";
        QTest::newRow("RECIBOS RECEBIMENTO") << "MenuRelatorios" << "FlatButton11" << "RECIBOS RECEBIMENTO"
                                             << QRect(422, 65, 172, 136) << "FRabrerecibos1";
        QTest::newRow("RESUMO DO ANO") << "MenuRelatorios" << "FlatButton22" << "RESUMO DO ANO" << QRect(620, 65, 172, 136)
                                       << "FRresumo";
    }

    void botoes() {
        QFETCH(QString, menu);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(QString, window);

        // The menu is clicked first so that the button's panel is the one showing.
        QTest::mouseClick(part(menu), Qt::LeftButton);
        auto* b = part<widgets::FlatButton>(button);
        QVERIFY(b);
        QVERIFY(b->isVisible());
        QCOMPARE(b->caption(), caption);
        QCOMPARE(b->geometry(), place);
        const QStringList before = menuState();

        bool modal = false, mainBeneath = false;
        // Collects the texts of error boxes raised during the click; none are allowed.
        testenv::ErrorBoxCatcher errors;
        // The callback runs for each modal window while it is open: it records whether that window
        // is the active modal one with the main window still visible, then closes it so the click
        // can return.
        testenv::ModalScript script([&](QWidget* w) {
            modal = w->isModal() && QApplication::activeModalWidget() == w;
            mainBeneath = FRprincipal->isVisible();
            w->close();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        // The click returns when the window it opened has closed.
        QCOMPARE(script.seen(), QStringList({window}));
        QVERIFY(modal);
        QVERIFY(mainBeneath);
        QWidget* opened = nullptr;
        // The window is found among the top-level widgets by object name; if several match, the
        // last one is kept.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == window) opened = w;
        QVERIFY(opened);
        // The window must still exist after the click but must be hidden, having been closed by
        // the script.
        QVERIFY(!opened->isVisible());
        QCOMPARE(errors.texts(), QStringList());

        // The main window is as it was, with the same panel showing.
        QVERIFY(FRprincipal->isVisible());
        QCOMPARE(menuState(), before);
        QCOMPARE(ends->encerrar + ends->terminar, 0);
    }

    // "IMPORTAR CLIENTES", the third of the CADASTROS panel, asks for the
    // file first and then shows its preview modally over the main window;
    // a cancelled choice opens nothing.
    void importarClientes_data() {
        // escolhe decides whether the file dialog returns the spreadsheet or is cancelled.
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("a file chosen") << true;
        QTest::newRow("the choice cancelled") << false;
    }

    void importarClientes() {
        QFETCH(bool, escolhe);
        // The temporary folder and the spreadsheet in it are removed when the test function
        // returns.
        QTemporaryDir pasta;
        const QString planilha = pasta.filePath("clientes.csv");
        {
            QFile f(planilha);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One header line and one semicolon-separated record with CRLF line ends; the expected
            // preview summary counts that single record as new.
            f.write("Nome;E-mail\r\nLuiza Campos;luiza@exemplo.com.br\r\n");
        }
        QTest::mouseClick(FRprincipal->MenuCadastro, Qt::LeftButton);
        auto* b = FRprincipal->FlatButton21;
        QVERIFY(b->isVisible());
        QCOMPARE(b->caption(), QStringLiteral("IMPORTAR CLIENTES"));
        QCOMPARE(b->geometry(), QRect(588, 65, 172, 136));
        QCOMPARE(b->parentWidget(), FRprincipal->PainelCadastro);
        const QStringList before = menuState();

        QString dialogo, resumo;
        bool modal = false, mainBeneath = false;
        testenv::ErrorBoxCatcher errors;
        testenv::ModalScript script([&](QWidget* w) {
            // For the file dialog, the title is recorded and chooseFile picks the spreadsheet or,
            // given an empty path, cancels; the early return leaves the closing to chooseFile.
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                dialogo = d->windowTitle();
                QVERIFY(testenv::chooseFile(d, escolhe ? planilha : QString()));
                return;
            }
            // Any other modal window is the preview: its modality and summary label are recorded
            // before it is closed.
            modal = w->isModal() && QApplication::activeModalWidget() == w;
            mainBeneath = FRprincipal->isVisible();
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("Lresumo"))) resumo = l->text();
            w->close();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(dialogo, QStringLiteral("Escolher o arquivo de clientes"));
        // With a file chosen the script sees the dialog and then the preview; when cancelled it
        // sees only the dialog, and value(1) gives an empty string.
        QCOMPARE(script.seen().size(), escolhe ? 2 : 1);
        QCOMPARE(script.seen().value(1), escolhe ? QStringLiteral("FRimportar") : QString());
        QCOMPARE(modal, escolhe);
        QCOMPARE(mainBeneath, escolhe);
        QCOMPARE(resumo, escolhe ? QStringLiteral("1 novo, 0 já cadastrados, 0 com erro") : QString());
        QCOMPARE(errors.texts(), QStringList());
        // The preview only shows counts, so the CLIENTES table stays empty after it closes.
        QCOMPARE(testenv::queryValue(sandbox->databasePath(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("0"));
        QVERIFY(FRprincipal->isVisible());
        QCOMPARE(menuState(), before);
        QCOMPARE(ends->encerrar + ends->terminar, 0);
    }

    // "MANUAL DO SISTEMA" opens the installed manual's first page in the
    // desktop's browser, the copy's in ~/Pravolin/MANUAL when the
    // installation lacks it, and says where it looked when neither is there;
    // the main window stays as it was.
    void manualDoSistema_data() {
        QTest::addColumn<bool>("instalado");
        QTest::addColumn<bool>("copia");
        QTest::addColumn<QString>("aberta");  // "instalado", "copia" or "" (the message)
        QTest::newRow("the installed manual") << true << true << "instalado";
        QTest::newRow("the copy when the installed one is missing") << false << true << "copia";
        QTest::newRow("neither: the message") << false << false << "";
    }

    void manualDoSistema() {
        QFETCH(bool, instalado);
        QFETCH(bool, copia);
        QFETCH(QString, aberta);
        QTemporaryDir manual;
        const QString paginaInstalada = manual.filePath("index.html");
        // The copy's location is built from the sandbox home, so the copy written here never
        // touches the real home folder.
        const QString paginaDaCopia = sandbox->home() + "/Pravolin/MANUAL/index.html";
        if (instalado) escrever(paginaInstalada);
        if (copia) escrever(paginaDaCopia);
        // The guard removes the copy's folder even when a comparison fails and returns early, so
        // the next row starts without a copy.
        const auto removeCopy = qScopeGuard([&] { QDir(sandbox->home() + "/Pravolin/MANUAL").removeRecursively(); });
        // The main window looks for the installed manual in the temporary folder, which holds
        // index.html only when instalado is true.
        FRprincipal->pastaDoManual = manual.path();

        QTest::mouseClick(FRprincipal->MenuConfiguracoes, Qt::LeftButton);
        QVERIFY(FRprincipal->FlatButton2->isVisible());
        QCOMPARE(FRprincipal->FlatButton2->caption(), QStringLiteral("MANUAL DO SISTEMA"));
        QCOMPARE(FRprincipal->FlatButton2->geometry(), QRect(319, 65, 162, 136));
        const QStringList before = menuState();
        // Records the calls that would open a URL in the desktop's browser, so no real browser
        // starts.
        testenv::DesktopStandIn desktop;
        testenv::ErrorBoxCatcher errors;
        testenv::ModalScript script([](QWidget* w) { w->close(); });
        QTest::mouseClick(FRprincipal->FlatButton2, Qt::LeftButton);
        if (aberta.isEmpty()) {
            // When neither page exists the message names both places, the installed page first and
            // the copy second.
            QTRY_COMPARE(errors.texts(), QStringList(QStringLiteral(
                "O manual do sistema não foi encontrado: ele foi procurado em %1 e em %2. "
                "Reinstale o Pravolin para que o manual volte.").arg(paginaInstalada, paginaDaCopia)));
        } else {
            const QString pagina = aberta == "instalado" ? paginaInstalada : paginaDaCopia;
            // Exactly one open call is expected, carrying the chosen page as a file URL.
            QTRY_COMPARE(desktop.openCalls(), QList<QStringList>{{QUrl::fromLocalFile(pagina).toString()}});
        }
        QTest::qWait(200);  // xdg-open is started, not waited for
        // After the wait the counts must still be exact, so a second open call or a second message
        // also fails.
        QCOMPARE(desktop.openCalls().size(), aberta.isEmpty() ? 0 : 1);
        QCOMPARE(errors.texts().size(), aberta.isEmpty() ? 1 : 0);
        // The button opens no modal window of its own in any of the three cases.
        QCOMPARE(script.seen(), QStringList());
        QVERIFY(FRprincipal->isVisible());
        QCOMPARE(menuState(), before);
    }

    void minimizar() {
        // FRusuario is shown as well, so the test can check that minimizing the main window also
        // minimizes it.
        QVERIFY(testenv::showActive(FRusuario));
        QVERIFY(testenv::showActive(FRprincipal));
        QTest::mouseClick(FRprincipal->BTminimizar, Qt::LeftButton);
        // The window system minimizes asynchronously, so QTRY polls until the state changes or the
        // timeout expires.
        QTRY_VERIFY(FRprincipal->isMinimized());
        QTRY_VERIFY(FRusuario->isMinimized());
        QCOMPARE(ends->encerrar + ends->terminar, 0);
    }

    void fechar_data() {
        // Both rows must end the program the same way: by clicking the close picture, or by
        // closing the native window as the system's close command would.
        QTest::addColumn<bool>("byPicture");
        QTest::newRow("imagem Fechar") << true;
        QTest::newRow("comando de fechar do sistema") << false;
    }

    void fechar() {
        QFETCH(bool, byPicture);
        if (byPicture) QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton);
        else FRprincipal->windowHandle()->close();
        // Closing the main window calls encerrar exactly once and never terminar.
        QCOMPARE(ends->encerrar, 1);
        QCOMPARE(ends->terminar, 0);
        QVERIFY(!FRprincipal->isVisible());
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
