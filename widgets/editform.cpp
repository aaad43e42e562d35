#include "widgets/editform.h"

#include "db/query.h"
#include "widgets/buttons.h"
#include "widgets/headerbar.h"
#include "widgets/step.h"

namespace widgets {

EditForm::EditForm(const QString& name, const QRect& clientArea, const Bar& bar, const Hints& hints)
    : Form(name, clientArea), barra_(addBottomBar(bar.height), bar.buttonSize, 48, 8, (bar.height - bar.buttonSize.height()) / 2) {
    BTnovo = barra_.add("BTnovo", QStringLiteral("novo"), hints.novo);
    BTalterar = barra_.add("BTalterar", QStringLiteral("alterar"), hints.alterar);
    BTexcluir = barra_.add("BTexcluir", QStringLiteral("excluir"), hints.excluir);
    BTconsultar = barra_.add("BTconsultar", QStringLiteral("consultar"), hints.consultar);
    BTsalvar = barra_.add("BTsalvar", QStringLiteral("salvar"), hints.salvar);
    BTcancelar = barra_.add("BTcancelar", QStringLiteral("cancelar"), hints.cancelar);
    onClick(BTnovo, this, [this] { BTnovoClick(); });
    onClick(BTalterar, this, [this] { BTalterarClick(); });
    onClick(BTexcluir, this, [this] { BTexcluirClick(); });
    onClick(BTconsultar, this, [this] { BTconsultarClick(); });
    onClick(BTsalvar, this, [this] { BTsalvarClick(); });
    onClick(BTcancelar, this, [this] { BTcancelarClick(); });
}

HeaderBar* EditForm::addEditHeader(const QString& caption) {
    HeaderBar* header = addHeaderBar(caption);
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
