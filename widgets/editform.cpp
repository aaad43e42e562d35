/*
 * Builds an editing window's bottom bar of six buttons with their keys and routes each click to
 * its Click method. modoConsulta puts the window into browsing: only the new, edit, delete and
 * query buttons show, the browse-only widgets appear and the boxes are disabled. restaura flips
 * the bar and both widget lists from one state to the other, and a row conflict reported by a
 * followed query forces browsing.
 */
#include "widgets/editform.h"

#include "db/query.h"
#include "widgets/buttons.h"
#include "widgets/headerbar.h"
#include "widgets/step.h"

#include <QShortcut>

namespace widgets {

// Buttons are centred vertically: a bar 40 high with buttons 30 high leaves (40 - 30) / 2 = 5
// above them.
EditForm::EditForm(const QString& name, const QRect& clientArea, const Bar& bar, const Hints& hints)
    : Form(name, clientArea), barra_(addBottomBar(bar.height), bar.buttonSize, 48, 8, (bar.height - bar.buttonSize.height()) / 2) {
    // The same keys in every editing window; Esc cancels an edit, or closes
    // the window while browsing.
    BTnovo = barra_.add("BTnovo", QStringLiteral("novo"), hints.novo, Qt::Key_Insert);
    BTalterar = barra_.add("BTalterar", QStringLiteral("alterar"), hints.alterar, Qt::Key_F2);
    BTexcluir = barra_.add("BTexcluir", QStringLiteral("excluir"), hints.excluir, Qt::CTRL | Qt::Key_Delete);
    BTconsultar = barra_.add("BTconsultar", QStringLiteral("consultar"), hints.consultar, Qt::Key_F3);
    BTsalvar = barra_.add("BTsalvar", QStringLiteral("salvar"), hints.salvar, Qt::CTRL | Qt::Key_S);
    // Esc is not given to the button as its key; the window shortcut below decides between
    // cancelling and closing.
    BTcancelar = barra_.add("BTcancelar", QStringLiteral("cancelar"), hints.cancelar);
    BTcancelar->setHint(hints.cancelar, Qt::Key_Escape);
    QShortcut* esc = windowKey(this, Qt::Key_Escape);
    connect(esc, &QShortcut::activated, this, [this] {
        // Whether Cancel is visible tells editing from browsing.
        if (BTcancelar->isVisible()) BTcancelar->click();
        else runStep([this] { BTfecharClick(); });
    });
    onClick(BTnovo, this, [this] { BTnovoClick(); });
    onClick(BTalterar, this, [this] { BTalterarClick(); });
    onClick(BTexcluir, this, [this] { BTexcluirClick(); });
    onClick(BTconsultar, this, [this] { BTconsultarClick(); });
    onClick(BTsalvar, this, [this] { BTsalvarClick(); });
    onClick(BTcancelar, this, [this] { BTcancelarClick(); });
}

HeaderBar* EditForm::addEditHeader(const QString& caption) {
    HeaderBar* header = addHeaderBar(caption);
    // The header's own close handling is replaced, so closing from the header goes through
    // BTfecharClick, as Esc does while browsing.
    disconnect(header, &HeaderBar::closeClicked, this, nullptr);
    connect(header, &HeaderBar::closeClicked, this, [this] { runStep([this] { BTfecharClick(); }); });
    return header;
}

void EditForm::modoConsulta() {
    barra_.showOnly({BTnovo, BTalterar, BTexcluir, BTconsultar});
    for (QWidget* w : soConsulta_) w->setVisible(true);
    for (QWidget* w : caixas_) w->setEnabled(false);
}

void EditForm::followQuery(db::Query* query) { connect(query, &db::Query::rowConflict, this, [this] { modoConsulta(); }); }

void EditForm::restaura() {
    barra_.flip();
    flipVisible(soConsulta_);
    flipEnabled(caixas_);
}

}  // namespace widgets
