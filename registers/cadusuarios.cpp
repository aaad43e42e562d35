/*
 * Builds the user-account window and runs its browse and edit cycle on the shared Usuarios query.
 * Showing the window disables both boxes, clears the password box and reopens the query on the
 * accounts with CODIGO 1 or more, resting on the last one by code. ALTERAR calls restaura to swap
 * the buttons and enable the boxes, then puts the row in edit; SALVAR and CANCELAR each end in
 * restaura again, so the two button sets take turns. The password box is bound to no field: SALVAR
 * hands its text to escreverSenha, and every way out clears it.
 */
#include "registers/cadusuarios.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "platform/messages.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/dbedit.h"
#include "widgets/entermovesfocus.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/step.h"
#include "widgets/toolbar.h"

#include <QLabel>

TFRcadusuarios* FRcadusuarios = nullptr;

using namespace widgets;

namespace {

const QColor kGreyText(128, 128, 128);

// Grey text; the box with the focus silver, with black text and a red border.
// A disabled box has the program's disabled look.
const QString kBoxLook = QStringLiteral(
    "QLineEdit { color: #808080; background: white; border: 1px solid #a0a0a0; }"
    "QLineEdit:disabled { color: %1; background: %2; }"
    "QLineEdit:focus { color: black; background: silver; border: 1px solid red; }").arg(kDisabledBoxText.name(), kDisabledBox.name());

// Each bottom-bar button is 108 by 40 at the given left edge. The lefts used here, 11, 392 and
// 503, put ALTERAR alone at the left and SALVAR and CANCELAR side by side at the right, since 392
// + 108 = 500.
PanelButton* botao(QWidget* bar, const char* name, const QString& caption, const QString& glyph, int left) {
    auto* b = new PanelButton(caption, bar);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 4, 108, 40);
    b->setFont(uiFont(QStringLiteral("Segoe UI"), 13, true));
    b->setColors(QColor(96, 96, 96), Qt::white);
    b->setGradient(QColor(128, 128, 128), QColor(64, 64, 64));
    b->setGlyph(glyph);
    return b;
}

}  // namespace

TFRcadusuarios::TFRcadusuarios() : Form(QStringLiteral("FRcadusuarios"), QRect(155, 55, 617, 566)) {
    setBackground(QColor(240, 240, 240));
    HeaderBar* header = addHeaderBar(QStringLiteral("Cadastro de Usuário"), 32, 24, QStringLiteral("Segoe UI Semibold"));
    QWidget* bar = addBottomBar(47);

    const QFont font = uiFont(QStringLiteral("Segoe UI"), 16);
    // Only the user name is bound to a field, USUARIO. The password box stays a plain TextBox
    // whose text reaches the data only through BTsalvarClick.
    DBusuario = placeBoxFor<DBEdit>(placeLabel(this, QStringLiteral("Usuário (letras minúsculas)"), QPoint(40, 170), font, kGreyText),
                                    "DBusuario", QRect(40, 194, 353, 30), font);
    DBsenha = placeBoxFor<TextBox>(placeLabel(this, QStringLiteral("Senha (letras minúsculas)"), QPoint(40, 250), font, kGreyText),
                                   "DBsenha", QRect(40, 274, 185, 30), font);
    for (TextBox* box : {static_cast<TextBox*>(DBusuario), DBsenha}) {
        box->setCharCase(CharCase::Lower);
        box->setStyleSheet(kBoxLook);
        box->setFocusPolicy(Qt::StrongFocus);
    }
    // Shown as typed: the user must see the new password not to lock
    // themselves out; nothing stored is ever shown here.
    DBsenha->setMaxLength(kMaiorSenha);
    DBusuario->bind(Datamodule1->DSusuarios, QStringLiteral("USUARIO"));
    // Tab from the password box goes to the user name box.
    setTabOrder(DBsenha, DBusuario);

    BTalterar = botao(bar, "BTalterar", QStringLiteral("ALTERAR"), QStringLiteral("alterar"), 11);
    BTsalvar = botao(bar, "BTsalvar", QStringLiteral("SALVAR"), QStringLiteral("salvar"), 392);
    BTcancelar = botao(bar, "BTcancelar", QStringLiteral("CANCELAR"), QStringLiteral("cancelar"), 503);
    // The window starts in browse mode: only ALTERAR shows. Every restaura call from here on flips
    // this state.
    BTsalvar->hide();
    BTcancelar->hide();
    enableEnterMovesFocus(this);

    connect(header, &HeaderBar::closeClicked, this, [this] { runStep([this] { BTfecharClick(); }); });
    onClick(BTalterar, this, [this] { BTalterarClick(); });
    onClick(BTsalvar, this, [this] { BTsalvarClick(); });
    onClick(BTcancelar, this, [this] { BTcancelarClick(); });
    estadoinicial();
}

void TFRcadusuarios::estadoinicial() {
    DBusuario->setEnabled(false);
    DBsenha->setEnabled(false);
}

// Toggles between browse mode and edit mode by flipping both the buttons and the boxes. Calls must
// pair up: one to enter edit mode and one to leave it. voltarAoModoConsulta reads the mode from
// whether SALVAR is hidden.
void TFRcadusuarios::restaura() {
    flipVisible({BTalterar, BTcancelar, BTsalvar});
    flipEnabled({DBusuario, DBsenha});
}

void TFRcadusuarios::FormShow() {
    estadoinicial();
    DBsenha->clear();
    db::Query* usuarios = Datamodule1->Usuarios;
    usuarios->close();
    // The WHERE clause leaves out accounts with CODIGO below 1. The ORDER BY, together with last()
    // below, makes the current row the account with the highest code.
    usuarios->setSql({QStringLiteral("SELECT * FROM USUARIO"), QStringLiteral("where CODIGO>=1"), QStringLiteral("ORDER BY CODIGO")});
    Datamodule1->ensurePasswordHashColumn();
    usuarios->last();
}

// Puts the window back at the origin given in the constructor each time it is activated.
void TFRcadusuarios::FormActivate() { move(155, 55); }

void TFRcadusuarios::BTalterarClick() {
    restaura();
    db::Query* usuarios = Datamodule1->Usuarios;
    // With no account, the query is not put in edit here, yet the boxes are still enabled for
    // typing.
    if (usuarios->recordCount() > 0) usuarios->edit();
    focusBox(DBusuario);
}

void TFRcadusuarios::BTsalvarClick() {
    db::Query* usuarios = Datamodule1->Usuarios;
    try {
        usuarios->edit();
        // An empty box leaves the stored password untouched; only a typed password is passed on to
        // be stored.
        if (!DBsenha->text().isEmpty()) Datamodule1->escreverSenha(DBsenha->text());
        // The row is posted, then its updates are applied, then the transaction is committed with
        // its context kept. An exception in any of these steps skips the rest.
        usuarios->post();
        usuarios->applyUpdates();
        Datamodule1->Tra->commitRetaining();
    } catch (const db::RowChanged& e) {
        // Another user changed or deleted the account meanwhile: nothing was
        // written, the boxes show the stored account, the message says what.
        platform::showMessage(e.message());
    } catch (const db::Error&) {
        // Every db::Error other than RowChanged is shown as a duplicate user code, and the edit is
        // dropped.
        platform::showMessage(QStringLiteral("Código de usuário já cadastrado!"));
        usuarios->cancel();
    } catch (const std::exception&) {
        platform::showMessage(QStringLiteral("Não foi possível completar a operação!"));
        usuarios->cancel();
    }
    // Runs on success and on every caught failure alike, so the window always returns to browse
    // mode with the password box empty.
    DBsenha->clear();
    restaura();
}

void TFRcadusuarios::BTcancelarClick() {
    Datamodule1->Usuarios->cancel();
    DBsenha->clear();
    restaura();
}

void TFRcadusuarios::voltarAoModoConsulta() {
    // Does nothing when already in browse mode, so restaura cannot push the window into edit mode.
    if (!BTsalvar->isHidden()) restaura();
}

void TFRcadusuarios::FormClose() {
    db::Query* usuarios = Datamodule1->Usuarios;
    if (usuarios->isEditing()) usuarios->cancel();
    DBsenha->clear();
    voltarAoModoConsulta();
}
