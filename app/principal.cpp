/*
 * Builds and runs the main window: a title bar across the top, a strip of four menu buttons down
 * the left and four white panels of picture buttons, one shown at a time. The constructor creates
 * every widget at a fixed place and records the menu buttons and panels in menus_ and panels_ in
 * creation order. FormShow then stretches the window, title bar and strip to the screen's free
 * area, and mostrarPainel restyles the menus and swaps the panel on each menu click. Most picture
 * buttons open one of the program's global windows with showModal; closing the window runs the
 * automatic backup and then ends the program's processes.
 */
#include "app/principal.h"

#include "app/backupautomatico.h"
#include "app/primeirouso.h"

#include "backup/backup.h"
#include "platform/encerrar.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "receipts/janelamensais.h"
#include "receipts/recibo.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "registers/cadusuarios.h"
#include "registers/importar.h"
#include "reports/abrerecibos.h"
#include "reports/janelaresumo.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/fonts.h"
#include "widgets/step.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

// Null until the window is created elsewhere; the login window shows the main window through this
// pointer after a good login.
TFRprincipal* FRprincipal = nullptr;

using namespace widgets;

namespace {

// The primary screen's area without the space reserved for task bars and docks; with no primary
// screen a 1024 × 768 rectangle at the origin is used, so the window still gets a size.
QRect screenArea() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A child widget painted in one flat colour: autoFillBackground makes Qt fill it with the
// palette's Window role, which is set here.
QWidget* filledPanel(QWidget* parent, const QColor& color) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    return w;
}

}  // namespace

QColor TFRprincipal::light3D() { return QColor(227, 227, 227); }

// The manual's folder is looked up once, when the window is made, and kept in pastaDoManual for
// every later click of "MANUAL DO SISTEMA".
TFRprincipal::TFRprincipal() : Form(QStringLiteral("FRprincipal"), screenArea()), pastaDoManual(app::manualInstalado()) {
    // Lifts every size limit, from 0 × 0 up to Qt's largest, before FormShow fixes the size to the
    // screen's free area.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setBackground(kWindowGrey);
    QPalette pal = palette();
    // White becomes the default text colour for children that set no palette of their own, such as
    // the title label.
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    FlatPanel1 = filledPanel(this, kHeaderGrey);
    FlatPanel1->setObjectName(QStringLiteral("FlatPanel1"));
    auto* title = new QLabel(QStringLiteral("  PRAVOLIN - EMISSOR DE RECIBOS"), FlatPanel1);
    title->setObjectName(QStringLiteral("Titulo"));
    title->setFont(uiFont(QStringLiteral("Segoe UI"), 25));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWindowTitle(title->text().trimmed());  // the window's name, in the task bar and to a screen reader
    BTminimizar = new PictureButton(QStringLiteral("minimizar"), QStringLiteral("Minimizar"), FlatPanel1);
    BTminimizar->setObjectName(QStringLiteral("BTminimizar"));
    BTfechar = new PictureButton(QStringLiteral("fechar"), QStringLiteral("Fechar"), FlatPanel1);
    BTfechar->setObjectName(QStringLiteral("BTfechar"));
    onClick(BTminimizar, this, [this] { BTminimizarClick(); });
    onClick(BTfechar, this, [this] { BTfecharClick(); });

    FlatGroupBox1 = filledPanel(this, kHeaderGrey);
    FlatGroupBox1->setObjectName(QStringLiteral("FlatGroupBox1"));
    // Tops 15, 114 and 213 are 99 apart: an 86 px button and a 13 px gap. RELATÓRIOS, at 374,
    // leaves a wider gap of 374 − 299 = 75 px.
    MenuLivrocaixa = makeMenuButton("MenuLivrocaixa", QStringLiteral("RECIBOS"), 15);
    MenuCadastro = makeMenuButton("MenuCadastro", QStringLiteral("CADASTROS"), 114);
    MenuConfiguracoes = makeMenuButton("MenuConfiguracoes", QStringLiteral("RECURSOS"), 213);
    MenuRelatorios = makeMenuButton("MenuRelatorios", QStringLiteral("RELATÓRIOS"), 374);
    // Before the first click the chosen caption is 17 px, the others 13 px.
    for (FlatButton* m : menus_) {
        const bool chosen = m == MenuLivrocaixa;
        m->setFont(uiFont(QStringLiteral("Segoe UI"), chosen ? 17 : 13, true));
        m->setColors(kMenuGrey, chosen ? kOrange : light3D());
    }
    onClick(MenuLivrocaixa, this, [this] { MenuLivrocaixaClick(); });
    onClick(MenuCadastro, this, [this] { MenuCadastroClick(); });
    onClick(MenuConfiguracoes, this, [this] { MenuConfiguracoesClick(); });
    onClick(MenuRelatorios, this, [this] { MenuRelatoriosClick(); });

    // Each panel starts at (165, 59); the first menu click moves the chosen panel to (153, 55).
    PainelLivrocaixa = makePanel("PainelLivrocaixa", QStringLiteral("RECIBOS"));
    // Two buttons, each in the middle of its half of the panel.
    FlatButton1 = makePictureButton(PainelLivrocaixa, "FlatButton1", QStringLiteral("EMITIR RECIBOS"), QStringLiteral("recibo"), 179, 172);
    FlatButton20 = makePictureButton(PainelLivrocaixa, "FlatButton20", QStringLiteral("RECIBOS MENSAIS"), QStringLiteral("mensal"), 474, 172);
    PainelCadastro = makePanel("PainelCadastro", QStringLiteral("CADASTROS"));
    // Three buttons, at the places of the three of "RECURSOS".
    FlatButton4 = makePictureButton(PainelCadastro, "FlatButton4", QStringLiteral("CADASTROS"), QStringLiteral("cadastro"), 50, 172);
    FlatButton6 = makePictureButton(PainelCadastro, "FlatButton6", QStringLiteral("EMITENTE"), QStringLiteral("emitente"), 319, 172);
    FlatButton21 = makePictureButton(PainelCadastro, "FlatButton21", QStringLiteral("IMPORTAR CLIENTES"), QStringLiteral("importar"), 588, 172);
    PaInelConfiguracoes = makePanel("PaInelConfiguracoes", QStringLiteral("RECURSOS"));
    // Three buttons spread over the panel.
    FlatButton18 = makePictureButton(PaInelConfiguracoes, "FlatButton18", QStringLiteral("TROCAR SENHA"), QStringLiteral("senha"), 50, 161);
    FlatButton2 = makePictureButton(PaInelConfiguracoes, "FlatButton2", QStringLiteral("MANUAL DO SISTEMA"), QStringLiteral("manual"), 319, 162);
    FlatButton3 = makePictureButton(PaInelConfiguracoes, "FlatButton3", QStringLiteral("BACKUP"), QStringLiteral("backup"), 588, 172);
    PainelRelatorios = makePanel("PainelRelatorios", QStringLiteral("RELATÓRIOS"));
    // Four buttons spread evenly, 26 px between them and at either end; the
    // year's summary last, after the reports it leads to.
    FlatButton19 = makePictureButton(PainelRelatorios, "FlatButton19", QStringLiteral("TODOS OS RECIBOS"), QStringLiteral("relatorio"), 26, 172);
    // Steps of 198 px: a 172 px button plus a 26 px gap. The last button ends at 620 + 172 = 792,
    // leaving 26 px to the panel's 818.
    FlatButton8 = makePictureButton(PainelRelatorios, "FlatButton8", QStringLiteral("RECIBOS PAGAMENTO"), QStringLiteral("pagamento"), 224, 172);
    FlatButton11 = makePictureButton(PainelRelatorios, "FlatButton11", QStringLiteral("RECIBOS RECEBIMENTO"), QStringLiteral("recebimento"), 422, 172);
    FlatButton22 = makePictureButton(PainelRelatorios, "FlatButton22", QStringLiteral("RESUMO DO ANO"), QStringLiteral("resumo"), 620, 172);
    // Only PainelLivrocaixa starts visible, which matches MenuLivrocaixa being drawn as the chosen
    // menu above.
    for (QWidget* p : panels_) p->setVisible(p == PainelLivrocaixa);

    onClick(FlatButton1, this, [this] { FlatButton1Click(); });
    onClick(FlatButton20, this, [this] { FlatButton20Click(); });
    onClick(FlatButton4, this, [this] { FlatButton4Click(); });
    onClick(FlatButton6, this, [this] { FlatButton6Click(); });
    onClick(FlatButton21, this, [this] { FlatButton21Click(); });
    onClick(FlatButton18, this, [this] { FlatButton18Click(); });
    onClick(FlatButton2, this, [this] { FlatButton2Click(); });
    onClick(FlatButton3, this, [this] { FlatButton3Click(); });
    onClick(FlatButton19, this, [this] { FlatButton19Click(); });
    onClick(FlatButton8, this, [this] { FlatButton8Click(); });
    onClick(FlatButton11, this, [this] { FlatButton11Click(); });
    onClick(FlatButton22, this, [this] { FlatButton22Click(); });
}

// Adds a button to the left strip and to menus_, which the constructor's styling loop and
// mostrarPainel walk on each click.
FlatButton* TFRprincipal::makeMenuButton(const char* name, const QString& caption, int top) {
    auto* b = new FlatButton(caption, FlatGroupBox1);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(6, top, 151, 86);
    menus_ << b;
    return b;
}

// A white 818 × 246 panel with a 22 px title bar across its full width, in light orange on menu
// grey. It is appended to panels_, which FormShow raises and mostrarPainel shows or hides.
QWidget* TFRprincipal::makePanel(const char* name, const QString& title) {
    QWidget* panel = filledPanel(this, Qt::white);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(165, 59, 818, 246);
    auto* bar = new QLabel(QStringLiteral("  ") + title, panel);
    bar->setObjectName(QStringLiteral("titulo"));
    bar->setGeometry(0, 0, 818, 22);
    bar->setAutoFillBackground(true);
    bar->setFont(uiFont(QStringLiteral("Segoe UI"), 13, true));
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, kMenuGrey);
    p.setColor(QPalette::WindowText, kLightOrange);
    bar->setPalette(p);
    panels_ << panel;
    return panel;
}

// Every picture button sits 65 px below its panel's top and is 136 px high, so it ends at 201 of
// the panel's 246; only left and width differ between buttons. Captions use the application
// palette's text colour on white, with an orange edge.
FlatButton* TFRprincipal::makePictureButton(QWidget* panel, const char* name, const QString& caption, const QString& pic,
                                            int left, int width) {
    auto* b = new FlatButton(caption, panel);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 65, width, 136);
    b->setPicture(pic, 90, 18);
    b->setFont(uiFont(QStringLiteral("Segoe UI"), 16));
    b->setColors(Qt::white, QApplication::palette().color(QPalette::WindowText));
    b->setEdgeColor(kOrange);
    return b;
}

void TFRprincipal::FormShow() {
    // Fills the screen whether or not a window manager maximises it.
    const QRect area = screenArea();
    setFixedSize(area.size());
    setGeometry(area);
    FlatPanel1->setGeometry(0, 0, width(), 58);
    // The title label leaves the last 100 px free for the two 40 px buttons at width − 92 and
    // width − 48. On a 1920 px screen these are 1828 and 1872, and the second ends 8 px from the
    // right edge.
    FlatPanel1->findChild<QLabel*>(QStringLiteral("Titulo"))->setGeometry(0, 0, width() - 100, 58);
    BTminimizar->setGeometry(width() - 92, 9, 40, 40);
    BTfechar->setGeometry(width() - 48, 9, 40, 40);
    // The menu strip runs from under the 58 px title bar to the bottom, 164 px wide.
    FlatGroupBox1->setGeometry(0, 58, 164, height() - 58);
    // A shown panel sits at (153, 55), overlapping the strip (0 to 164) and the title bar (0 to
    // 58); raising keeps every panel drawn above both.
    for (QWidget* p : panels_) p->raise();
}

// The chosen menu gets a 12 pt orange caption and the others 9 pt in light3D(). The panel is shown
// at (153, 55), and only then is every other panel hidden.
void TFRprincipal::mostrarPainel(FlatButton* menu, QWidget* panel) {
    for (FlatButton* m : menus_) {
        QFont f = m->font();
        f.setPointSize(m == menu ? 12 : 9);
        m->setFont(f);
        m->setColors(kMenuGrey, m == menu ? kOrange : light3D());
    }
    panel->setVisible(true);
    panel->move(153, 55);
    for (QWidget* p : panels_)
        if (p != panel) p->setVisible(false);
}

void TFRprincipal::FlatButton1Click() { FRrecibo->showModal(); }
void TFRprincipal::FlatButton20Click() { FRmensais->showModal(); }
void TFRprincipal::FlatButton4Click() { FRcadastro->showModal(); }
void TFRprincipal::FlatButton6Click() { FRcademitente->showModal(); }
void TFRprincipal::FlatButton21Click() { FRimportar->abrir(); }
void TFRprincipal::FlatButton18Click() { FRcadusuarios->showModal(); }
// The installed manual is the one of this version of the program; the copy
// in ~/Pravolin/MANUAL stands in when the installation lacks it.
void TFRprincipal::FlatButton2Click() {
    QString mensagem;
    const QString pagina = app::paginaDoManual(pastaDoManual, &mensagem);
    // paginaDoManual fills mensagem only when it finds no page; that text, which says where it
    // looked, goes to the error box.
    if (pagina.isEmpty()) platform::showErrorBox(mensagem);
    else platform::openInDesktop(pagina);
}
void TFRprincipal::FlatButton3Click() { frmBackup->showModal(); }
void TFRprincipal::FlatButton19Click() { FRabrerecibos3->showModal(); }
void TFRprincipal::FlatButton8Click() { FRabrerecibos2->showModal(); }
void TFRprincipal::FlatButton11Click() { FRabrerecibos1->showModal(); }
void TFRprincipal::FlatButton22Click() { FRresumo->showModal(); }

// Minimises each top-level window that is visible, so a modal window open over the main one goes
// down with it; hidden windows are skipped and so stay hidden.
void TFRprincipal::BTminimizarClick() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->showMinimized();
}

// The automatic backup comes before the end: its window is the last one shown.
void TFRprincipal::FormClose() {
    // The current time is passed in, and encerrarProcessos runs only after backupAoFechar has
    // returned.
    app::backupAoFechar(this, QDateTime::currentDateTime());
    platform::encerrarProcessos();
}
