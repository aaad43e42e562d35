/*
 * Builds small fixed-text modal windows from a Design that gives the name, height, panel place,
 * face, text lines and their tops, kind and placement. TMensagem lays out the panel, white labels
 * and one or two flat buttons, centres itself when shown and maps Enter and Esc. The delete
 * confirmations override the "Sim" click to delete through Datamodule1, commit, then show
 * FRmensagem8. That notice closes whichever confirmation is still visible beneath it.
 */
#include "dialogs/mensagens.h"

#include "data/datamodule.h"
#include "widgets/accessible.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/fonts.h"
#include "widgets/mainform.h"
#include "widgets/step.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

// These globals stay null until the windows are created, which is why FRmensagem8 tests for null
// before closing a confirmation.
TFRmensagem1* FRmensagem1 = nullptr;
TFRmensagem5* FRmensagem5 = nullptr;
TFRmensagem6* FRmensagem6 = nullptr;
TFRmensagem8* FRmensagem8 = nullptr;
TFRmensagem9* FRmensagem9 = nullptr;
TFRmensagem10* FRmensagem10 = nullptr;
TFRmensagem12* FRmensagem12 = nullptr;

using widgets::FlatButton;

namespace {

// adjustSize runs after the font is set so the label fits the 29-point text.
QLabel* whiteLabel(const QString& text, QWidget* parent, QPoint at) {
    auto* l = new QLabel(text, parent);
    l->setFont(widgets::uiFont(QStringLiteral("Segoe UI"), 29));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

FlatButton* dialogButton(const QString& caption, QWidget* parent, QPoint at) {
    auto* b = new FlatButton(caption, parent);
    b->setGeometry(QRect(at, QSize(105, 41)));
    b->setFont(widgets::uiFont(QStringLiteral("Segoe UI"), 16, true));
    b->setColors(widgets::kDialogGrey.lighter(130), Qt::white);
    b->setEdgeColor(Qt::white);
    return b;
}

}  // namespace

TMensagem::TMensagem(const Design& d)
    : Form(QLatin1String(d.name), QRect(0, 0, 439, d.height)), placement_(d.placement), kind_(d.kind) {
    setWindowOpacity(240.0 / 255.0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, widgets::kDialogGrey);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFont(widgets::uiFont(QStringLiteral("Segoe UI"), 12));

    FlatPanel1 = new QWidget(this);
    FlatPanel1->setObjectName(QStringLiteral("FlatPanel1"));
    FlatPanel1->setGeometry(QRect(d.panelAt, QSize(409, 273)));
    // Confirmations indent their text to 40, notices to 24.
    const int textLeft = d.kind == Kind::Confirmation ? 40 : 24;
    // The face is always Label1 and the text lines Label2 onward, so line names do not shift when
    // a design has no face.
    if (d.faceTop >= 0) whiteLabel(QStringLiteral(":)"), FlatPanel1, QPoint(24, d.faceTop))->setObjectName(QStringLiteral("Label1"));
    for (int i = 0; i < d.lines.size(); ++i)
        whiteLabel(d.lines[i], FlatPanel1, QPoint(textLeft, d.lineTops.value(i)))->setObjectName(QStringLiteral("Label%1").arg(i + 2));
    // A notice has one "OK" button at (280,200); a confirmation puts "Sim" left and "Não" right,
    // both at row 152.
    if (d.kind == Kind::Notice) {
        FlatButton1 = dialogButton(QStringLiteral("OK"), FlatPanel1, QPoint(280, 200));
    } else {
        FlatButton1 = dialogButton(QStringLiteral("Sim"), FlatPanel1, QPoint(24, 152));
        FlatButton2 = dialogButton(QStringLiteral("Não"), FlatPanel1, QPoint(280, 152));
        FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
        widgets::onClick(FlatButton2, this, [this] { FlatButton2Click(); });
        // Enter alone answers nothing; Tab reaches the answers for the keyboard.
        FlatButton1->setTabStop(true);
        FlatButton2->setTabStop(true);
        setTabOrder(FlatButton1, FlatButton2);
        // ClickFocus lets the window itself take the focus in showEvent instead of a button.
        setFocusPolicy(Qt::ClickFocus);
    }
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    widgets::onClick(FlatButton1, this, [this] { FlatButton1Click(); });
    // Lines joined and simplified: "O Nome/Razão Social é" and "obrigatório !!!" become one
    // sentence, and the trailing spaces of "Deseja excluir o Registro ?   " are dropped.
    widgets::announceAsAlert(this, d.lines.join(QLatin1Char(' ')).simplified());
}

void TMensagem::showEvent(QShowEvent* event) {
    QRect area;
    QWidget* owner = widgets::mainForm();
    // Placement MainForm without a main form falls back to the primary screen.
    if (placement_ == Placement::MainForm && owner) area = owner->geometry();
    else if (QScreen* s = QGuiApplication::primaryScreen()) area = s->geometry();
    // Equal margins on both sides (QRect::center() lies half a pixel left of
    // and above the middle of an even-sized area).
    if (area.isValid()) move(area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2));
    // On a 1920×1080 area a 439×306 window lands at (740,387).
    Form::showEvent(event);
    // A question opens with no answer chosen: the window itself holds the
    // focus, so that Enter answers nothing until Tab reaches an answer.
    if (FlatButton2) setFocus(Qt::OtherFocusReason);
}

void TMensagem::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // On a confirmation Enter is accepted yet runs nothing, so it cannot reach a focused window or
    // answer "Sim".
    if (key == Qt::Key_Escape || enter) {
        event->accept();
        if (kind_ == Kind::Notice) widgets::runStep([this] { FlatButton1Click(); });
        else if (key == Qt::Key_Escape) widgets::runStep([this] { FlatButton2Click(); });
        return;
    }
    // Any other key goes to the base form unchanged.
    Form::keyPressEvent(event);
}

// Reading the design: height 306, panel at (16,16), face at top 72, one line at top 136.
TFRmensagem1::TFRmensagem1()
    : TMensagem({"FRmensagem1", 306, {16, 16}, 72, {QStringLiteral("Cadastro Salvo")}, {136}, Kind::Notice, Placement::MainForm}) {}

TFRmensagem5::TFRmensagem5()
    : TMensagem({"FRmensagem5", 306, {16, 16}, 16, {QStringLiteral("O Nome/Razão Social é"), QStringLiteral("obrigatório !!!")},
                 {72, 128}, Kind::Notice, Placement::Screen}) {}

TFRmensagem6::TFRmensagem6()
    : TMensagem({"FRmensagem6", 306, {16, 16}, -1, {QStringLiteral("Deseja excluir o Registro ?   ")}, {56},
                 Kind::Confirmation, Placement::Screen}) {}

namespace {
// A deletion refused because another user changed or deleted the row
// meanwhile closes the question, whose answer was given for a row that is no
// longer there as it was; the refusal's message then says what is stored.
template <typename Step>
void excluirOuFechar(TMensagem* pergunta, Step excluir) {
    // Only RowChanged closes the question; any other error propagates with the question still
    // open. The exception is rethrown either way.
    try {
        excluir();
    } catch (const db::RowChanged&) {
        pergunta->close();
        throw;
    }
}
}  // namespace

// If the deletion throws, neither the commit nor the "Registro excluído" notice happens.
void TFRmensagem6::FlatButton1Click() {
    excluirOuFechar(this, [] { Datamodule1->Clientes->deleteRow(); });
    Datamodule1->Tra->commitRetaining();
    FRmensagem8->showModal();
}

TFRmensagem8::TFRmensagem8()
    : TMensagem({"FRmensagem8", 306, {8, 16}, 40, {QStringLiteral("Registro excluído !!!")}, {112}, Kind::Notice, Placement::Screen}) {}

// Both confirmations share this notice, so it closes whichever one is visible before closing
// itself.
void TFRmensagem8::FlatButton1Click() {
    for (TMensagem* confirmation : {static_cast<TMensagem*>(FRmensagem6), static_cast<TMensagem*>(FRmensagem10)})
        if (confirmation && confirmation->isVisible()) confirmation->close();
    close();
}

TFRmensagem9::TFRmensagem9()
    : TMensagem({"FRmensagem9", 306, {8, 16}, 40, {QStringLiteral("Configuração Salva !!!")}, {112}, Kind::Notice, Placement::Screen}) {}

TFRmensagem10::TFRmensagem10()
    : TMensagem({"FRmensagem10", 306, {16, 16}, -1, {QStringLiteral("Deseja excluir o Registro ?   ")}, {56},
                 Kind::Confirmation, Placement::MainForm}) {}

void TFRmensagem10::FlatButton1Click() {
    db::Query* recibos = Datamodule1->Recibos;
    // A closed or empty receipts query makes "Sim" do nothing.
    if (!recibos->isOpen() || recibos->isEmpty()) return;  // nothing to delete: the question stays open
    excluirOuFechar(this, [recibos] { recibos->deleteRow(); });
    Datamodule1->Tra->commitRetaining();
    FRmensagem8->showModal();
}

// This design is one pixel shorter than the others, 305.
TFRmensagem12::TFRmensagem12()
    : TMensagem({"FRmensagem12", 305, {8, 16}, 40, {QStringLiteral("Recibo Gravado !!!")}, {112}, Kind::Notice, Placement::MainForm}) {}
