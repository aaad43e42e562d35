/*
 * Builds the login window and checks an account against the USUARIO table. The user and password
 * boxes start with the saved login from the settings; lerContas reads the accounts with the
 * highest CODIGO first and empties both boxes when that account is not the saved one. The start
 * can be deferred: lerContasAposPintar stores a step in pendente_, and a paint queues
 * concluirInicio, which runs it once. Leaving the user box and logging in both call concluirInicio
 * first. A good login shows the main window modally, and a password still kept in the clear is
 * stored as a hash on its first good use.
 */
#include "app/usuario.h"

#include "app/avisomensais.h"
#include "app/backupautomatico.h"
#include "app/principal.h"
#include "data/datamodule.h"
#include "data/senha.h"
#include "platform/encerrar.h"
#include "platform/messages.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/entermovesfocus.h"
#include "widgets/fonts.h"
#include "widgets/pictures.h"
#include "widgets/placing.h"
#include "widgets/step.h"
#include "widgets/textbox.h"

#include <QLabel>
#include <QTimer>

TFRusuario* FRusuario = nullptr;

using namespace widgets;

namespace {
const QColor kGrey(128, 128, 128);

// A grey semibold caption placed at a point and sized to its text by adjustSize, so only its
// top-left corner is fixed.
QLabel* greyLabel(const QString& text, QWidget* parent, QPoint at, int px) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(QStringLiteral("Segoe UI Semibold"), px, true));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kGrey);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

// A borderless box; the 2 px grey Shape drawn just below each box stands in for its border.
TextBox* loginBox(QWidget* parent, const QRect& r) {
    auto* box = new TextBox(parent);
    box->setGeometry(r);
    box->setBorderless(true);
    box->setFont(uiFont(QStringLiteral("Segoe UI"), 17));
    QPalette p = box->palette();
    p.setColor(QPalette::Text, kGrey);
    p.setColor(QPalette::Base, Qt::white);
    box->setPalette(p);
    return box;
}
}  // namespace

// settings_ is read once here; its saved user and password fill the boxes below.
TFRusuario::TFRusuario() : Form(QStringLiteral("FRusuario"), QRect(317, 132, 626, 409)), settings_(data::readSettings()) {
    setBackground(Qt::white);
    setWindowTitle(QStringLiteral("PRAVOLIN - Acesso ao sistema"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 328, 409);
    Panel1->setAutoFillBackground(true);
    QPalette pp = Panel1->palette();
    pp.setColor(QPalette::Window, QColor(240, 240, 240));
    Panel1->setPalette(pp);
    auto* icon = new QLabel(Panel1);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(60, 78, 182, 190);
    icon->setPixmap(picture(QStringLiteral("pravolin"), 182));
    icon->setAlignment(Qt::AlignCenter);
    greyLabel(QStringLiteral("PRAVOLIN"), Panel1, QPoint(88, 48), 17)->setObjectName(QStringLiteral("Label1"));

    Label3 = greyLabel(QStringLiteral("Usuário"), this, QPoint(362, 74), 17);
    Label3->setObjectName(QStringLiteral("Label3"));
    EDusuario = loginBox(this, QRect(362, 102, 215, 27));
    EDusuario->setObjectName(QStringLiteral("EDusuario"));
    EDusuario->setText(settings_.usuarioLogin);
    nameByLabel(EDusuario, Label3);
    Shape1 = new Shape(kGrey, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // The user box covers rows 102 to 128, so this line sits 1 px below it; Shape2 sits at 199,
    // below 171 + 27.
    Shape1->setGeometry(362, 130, 215, 2);

    Label4 = greyLabel(QStringLiteral("Senha"), this, QPoint(362, 149), 17);
    Label4->setObjectName(QStringLiteral("Label4"));
    EDsenha = loginBox(this, QRect(362, 171, 215, 27));
    EDsenha->setObjectName(QStringLiteral("EDsenha"));
    EDsenha->setPasswordChar('*');
    EDsenha->setText(settings_.senhaLogin);
    nameByLabel(EDsenha, Label4);
    Shape2 = new Shape(kGrey, this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(362, 199, 215, 2);

    BTacessar = new PanelButton(QStringLiteral("Acessar Sistema"), this);
    BTacessar->setObjectName(QStringLiteral("BTacessar"));
    BTacessar->setGeometry(362, 233, 215, 42);
    BTacessar->setFont(uiFont(QStringLiteral("Segoe UI Semibold"), 17, true));
    BTacessar->setColors(kLoginBlue, Qt::white);
    BTacessar->setTabStop(true);

    BTsair = new PanelButton(QStringLiteral("X"), this);
    BTsair->setObjectName(QStringLiteral("BTsair"));
    // 44 px wide at 582, so the button ends exactly at the form's right edge, 626.
    BTsair->setGeometry(582, 0, 44, 44);
    BTsair->setFont(uiFont(QStringLiteral("Segoe UI Semibold"), 23, true));
    BTsair->setColors(Qt::white, kGrey);
    // The caption is only "X", so screen readers are given the word instead.
    BTsair->setAccessibleName(QStringLiteral("Sair"));

    // Tab moves from the button to the user box, then to the password box.
    setTabOrder(BTacessar, EDusuario);
    setTabOrder(EDusuario, EDsenha);
    enableEnterMovesFocus(this);

    EDusuario->onExit = [this] { EDusuarioExit(); };
    EDsenha->onExit = [this] { EDsenhaExit(); };
    onClick(BTacessar, this, [this] { BTacessarClick(); });
    onClick(BTsair, this, [this] { BTsairClick(); });
}

void TFRusuario::FormShow() {
    EDusuario->setReadOnly(false);
    EDsenha->setReadOnly(false);
    EDusuario->setFocus(Qt::OtherFocusReason);
    // showLoginFirst sets adiar_ before the first show, when Datamodule1 and the database do not
    // exist yet; that show skips lerContas, and the deferred step reads the accounts after the
    // paint. Later shows read them again.
    if (adiar_) {
        adiar_ = false;
        return;
    }
    lerContas();
}

// Must be called before the first show so that FormShow finds adiar_ set. antes may be empty, and
// runs before the accounts are read.
void TFRusuario::lerContasAposPintar(std::function<void()> antes) {
    adiar_ = true;
    pendente_ = [this, antes = std::move(antes)] {
        if (antes) antes();
        lerContas();
    };
}

// Every paint while a step is pending queues one more call; the extra calls find pendente_ empty
// and return at once.
void TFRusuario::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    // Queued, so that the painted window reaches the screen first.
    if (pendente_) QTimer::singleShot(0, this, [this] { runStep([this] { concluirInicio(); }); });
}

void TFRusuario::concluirInicio() {
    if (!pendente_) return;
    const std::function<void()> passo = std::move(pendente_);
    // A moved-from std::function is left valid but unspecified, so it is cleared explicitly.
    // Clearing it before the call means a paint or focus change during passo finds nothing to run
    // a second time.
    pendente_ = nullptr;
    passo();
}

void TFRusuario::lerContas() {
    db::Query* usuarios = Datamodule1->Usuarios;
    usuarios->close();
    usuarios->setSql({QStringLiteral("SELECT * FROM USUARIO"), QStringLiteral("ORDER BY CODIGO desc")});
    usuarios->open();
    // Rows come by CODIGO descending, so first() stands on the highest code. With saved login
    // "ana" and highest-coded account "bia", both boxes are cleared and the cursor stays on "bia".
    usuarios->first();
    if (usuarios->fieldByName(QStringLiteral("USUARIO")).asString() != settings_.usuarioLogin) {
        EDusuario->clear();
        EDsenha->clear();
    }
}

void TFRusuario::EDusuarioExit() {
    concluirInicio();
    // Moves the cursor to the typed account; acessar then compares that row's USUARIO with the
    // box.
    Datamodule1->Usuarios->locate(QStringLiteral("USUARIO"), EDusuario->text());
}

void TFRusuario::acessar() {
    concluirInicio();
    db::Query* usuarios = Datamodule1->Usuarios;
    bool confere = false;
    try {
        // && keeps a wrong user name from reaching senhaConfere, so no hash is written for that
        // row.
        confere = usuarios->fieldByName(QStringLiteral("USUARIO")).asString() == EDusuario->text() && senhaConfere(EDsenha->text());
    } catch (const db::RowChanged&) {
        // The account changed (perhaps its password) between reading and
        // storing the hash: nothing was written; the user enters again
        // against the account as stored now.
        platform::showMessage(QStringLiteral("Outro usuário alterou esta conta enquanto você entrava, e nada foi gravado. "
                                             "Digite o usuário e a senha de novo."));
    }
    if (confere) {
        // Over the main window, once its modal loop runs.
        QTimer::singleShot(0, FRprincipal, [] {
            runStep([] {
                app::lembrarBackup(FRprincipal, QDateTime::currentDateTime());
                app::avisarMensais(QDate::currentDate());
            });
        });
        FRprincipal->showModal();
        hide();
        return;
    }
    // Every failure, including the RowChanged case, empties both boxes and puts the focus back in
    // the user box.
    EDusuario->clear();
    EDsenha->clear();
    EDusuario->setFocus(Qt::OtherFocusReason);
}

bool TFRusuario::senhaConfere(const QString& typed) {
    db::Query* usuarios = Datamodule1->Usuarios;
    // A SENHA_HASH column that is missing, or empty for this row, falls through to the clear-text
    // SENHA check.
    if (usuarios->hasField(QStringLiteral("SENHA_HASH"))) {
        const QString hash = usuarios->fieldByName(QStringLiteral("SENHA_HASH")).asString();
        if (!hash.isEmpty()) return data::confereSenha(hash, typed);
    }
    // An account kept in the clear (a database made elsewhere): checked once
    // as it is, then stored as a hash.
    if (usuarios->fieldByName(QStringLiteral("SENHA")).asString() != typed) return false;
    guardarHash(typed);
    return true;
}

void TFRusuario::guardarHash(const QString& typed) {
    db::Query* usuarios = Datamodule1->Usuarios;
    // The hash column is ensured before edit(). Then post, applyUpdates and commitRetaining store
    // the hash and keep the transaction context open for the still-open query.
    Datamodule1->ensurePasswordHashColumn();
    usuarios->edit();
    Datamodule1->escreverSenha(typed);
    usuarios->post();
    usuarios->applyUpdates();
    Datamodule1->Tra->commitRetaining();
}

// Closing the login window ends the whole application.
void TFRusuario::FormClose() { platform::terminarAplicacao(); }
