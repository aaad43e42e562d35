/*
 * The register of the receipt's issuer, with its name, CPF/CNPJ, city and logo bound through
 * DSemitente to the shared Emitente query. Deleting stays disabled for good, with a tooltip that
 * says why. The lookup opens on a double click or on the toolbar shortcut of the lookup button,
 * and the logo is changed through FRimagem, from its button or from a double click on the frame.
 * Saving posts, applies and commits retaining on Tra, without the duplicate check that the client
 * register makes. Leaving the CPF/CNPJ box lays the number out.
 */
#include "registers/cademitente.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "registers/cadastro.h"
#include "rules/cpfcnpj.h"
#include "registers/consultaemitente.h"
#include "registers/imagem.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/cpfcnpjbox.h"
#include "widgets/dbedit.h"
#include "widgets/dbimage.h"
#include "widgets/entermovesfocus.h"
#include "widgets/focushighlighter.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/step.h"

#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>

TFRcademitente* FRcademitente = nullptr;

namespace {

// The hint of "Excluir Cadastro", which stays disabled.
const QString kExcluirIndisponivel =
    QStringLiteral("Excluir Cadastro: não disponível. O emitente não pode ser excluído, porque os recibos emitidos em seu nome "
                   "buscam neste cadastro o CPF/CNPJ, a cidade e a logomarca para a impressão. Para mudar os dados, use Editar Cadastro.");

}  // namespace

using namespace widgets;

TFRcademitente::TFRcademitente()
    : EditForm(QStringLiteral("FRcademitente"), QRect(153, 55, 790, 546), {44, QSize(48, 42)}, kDicasDoCadastro) {
    setBackground(QColor(240, 240, 240));
    addEditHeader(QStringLiteral("CADASTRO DO EMITENTE DO RECIBO - EMPRESA OU PROFISSIONAL"));
    TDatamodule1* dm = Datamodule1;

    const QFont font = uiFont(QStringLiteral("Segoe UI"), 16);
    auto campo = [&](const QString& rotulo, const char* name, const QRect& place) {
        return placeLabelledBox<DBEdit>(this, rotulo, name, place, font);
    };
    DBEdit2 = campo(QStringLiteral("Nome ou Razão Social"), "DBEdit2", QRect(20, 80, 420, 28));
    // The label asks for bare digits; DBEdit3Exit adds the punctuation when the box is left.
    DBEdit3 = campo(QStringLiteral("CPF/CNPJ (Digite sem pontos e traços)"), "DBEdit3", QRect(20, 150, 300, 28));
    DBEdit4 = campo(QStringLiteral("Cidade (Impresso no Recibo junto com a data)"), "DBEdit4", QRect(20, 220, 420, 28));
    DBEdit2->setCharCase(CharCase::Upper);
    DBEdit3->setCharCase(CharCase::Lower);

    QLabel* rotuloDaLogomarca = placeLabel(this, QStringLiteral("Logomarca do Recibo (Opcional)"), QPoint(470, 58), font);
    DBImage1 = new DBImage(this);
    nameByLabel(DBImage1, rotuloDaLogomarca);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setGeometry(470, 80, 292, 197);
    DBImage1->setAutoFillBackground(true);
    DBImage1->setPalette(QPalette(Qt::white));
    FlatSpeedButton1 = new FlatButton(QStringLiteral("Alterar LOGOMARCA"), this);
    FlatSpeedButton1->setObjectName(QStringLiteral("FlatSpeedButton1"));
    FlatSpeedButton1->setGeometry(470, 280, 292, 25);
    FlatSpeedButton1->setFont(uiFont(QStringLiteral("Segoe UI"), 13, true));
    FlatSpeedButton1->setColors(kHeaderGrey, Qt::white);
    const QFont dica = uiFont(QStringLiteral("Segoe UI"), 13);
    // Two centred hint lines, as wide as the logo frame at 292 pixels, one under the other.
    for (const auto& [texto, top] : {std::pair{QStringLiteral("Clique no botão ALTERAR - duplo clique"), 312},
                                     std::pair{QStringLiteral("no quadro acima para alterar a logomarca"), 330}}) {
        QLabel* l = placeLabel(this, texto, QPoint(470, top), dica);
        l->setGeometry(470, top, 292, l->height());
        l->setAlignment(Qt::AlignHCenter);
    }

    DBEdit2->bind(dm->DSemitente, QStringLiteral("EMITENTE"));
    DBEdit3->bind(dm->DSemitente, QStringLiteral("CPFCNPJ"));
    DBEdit4->bind(dm->DSemitente, QStringLiteral("CIDADE"));
    DBImage1->bind(dm->DSemitente, QStringLiteral("FOTO_MARC"));

    for (QWidget* w : {static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit3), static_cast<QWidget*>(DBEdit4)})
        w->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(DBEdit2, DBEdit3);
    setTabOrder(DBEdit3, DBEdit4);
    // The logo frame is switched with the three text boxes between browsing and editing.
    setBoxes({DBEdit2, DBEdit3, DBEdit4, DBImage1});
    enableEnterMovesFocus(this);
    highlightFocus(this);

    // Receipts find their issuer's CPF/CNPJ, city and logo in this record by
    // its name when they are printed: an issuer is never deleted, and the
    // button says why instead of doing nothing.
    BTexcluir->setEnabled(false);
    BTexcluir->setToolTip(kExcluirIndisponivel);
    // Disabled while browsing, the frame still hears a double click: its
    // label offers it in either mode, as the button beside it works.
    DBImage1->installEventFilter(this);
    DBImage1->setToolTip(QStringLiteral("Duplo clique para alterar a logomarca"));
    // The lookup opens on a double click; the step runner wraps it as it does the other handlers.
    connect(BTconsultar, &ClickableArea::doubleClicked, this, [this] { runStep([this] { BTconsultarDblClick(); }); });
    // Its key opens the lookup as the double click does.
    if (QShortcut* f3 = toolbar().shortcut(BTconsultar)) {
        // Every connection the toolbar gave the shortcut is dropped first, so the key runs only
        // the handler below and no other action.
        disconnect(f3, nullptr, nullptr, nullptr);
        connect(f3, &QShortcut::activated, this, [this] {
            // The key works only while the lookup button is visible.
            if (BTconsultar->isVisible()) runStep([this] { BTconsultarDblClick(); });
        });
    }
    onClick(FlatSpeedButton1, this, [this] { FlatSpeedButton1Click(); });
    DBEdit3->onExit = [this] { DBEdit3Exit(); };
    warnOfInvalidCpfCnpj(DBEdit3);
    followQuery(dm->Emitente);

    modoConsulta();
}

// Only a left double click on the logo frame is taken, and consumed; every other event goes on to
// the edit form.
bool TFRcademitente::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBImage1 && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runStep([this] { DBImage1DblClick(); });
        return true;
    }
    return EditForm::eventFilter(watched, event);
}

// Unlike the client register, the SQL is not set again here.
void TFRcademitente::FormShow() {
    modoConsulta();
    // An open issuer query keeps its text and its row: the register shows
    // the issuer that was current.
    Datamodule1->Emitente->open();
}

void TFRcademitente::FormClose() {
    db::Query* emitente = Datamodule1->Emitente;
    if (emitente->isEditing()) emitente->cancel();
    modoConsulta();
}

void TFRcademitente::BTnovoClick() {
    Datamodule1->Emitente->insert();
    restaura();
    focusBox(DBEdit2);
}

void TFRcademitente::BTalterarClick() {
    Datamodule1->Emitente->edit();
    restaura();
    focusBox(DBEdit2);
}

void TFRcademitente::DBEdit3Exit() {
    const QString formatted = cpfcnpj::formatar(DBEdit3->text());
    // The box is rewritten only when formatting changes its text, so leaving an untouched box does
    // not change the row.
    if (formatted != DBEdit3->text()) DBEdit3->setTypedText(formatted);
}

// Nothing in the boxes is checked before posting.
void TFRcademitente::BTsalvarClick() {
    db::Query* emitente = Datamodule1->Emitente;
    emitente->edit();
    emitente->post();
    emitente->applyUpdates();
    Datamodule1->Tra->commitRetaining();
    FRmensagem9->showModal();
    restaura();
}

void TFRcademitente::BTcancelarClick() {
    Datamodule1->Emitente->cancel();
    restaura();
}

void TFRcademitente::BTconsultarDblClick() { FRconsultaemitente->showModal(); }
void TFRcademitente::FlatSpeedButton1Click() { FRimagem->showModal(); }
// A double click on the frame does exactly what the button beside it does.
void TFRcademitente::DBImage1DblClick() { FlatSpeedButton1Click(); }
