#pragma once
// RECIBOS MENSAIS: the list of monthly receipts with "Alterar",
// "Pausar/Retomar" and "Excluir", and "Emitir os recibos do mês", the window
// that issues a month's receipts together and shows them in the preview to
// print, export or send each to its client. The main window's RECIBOS panel
// and the notice at the login open them.
#include "receipts/mensais.h"
#include "widgets/form.h"

class QLabel;
class QRadioButton;
class QTableWidget;
namespace widgets {
class PanelButton;
class TextBox;
}  // namespace widgets

class TFRmensais : public widgets::Form {
    Q_OBJECT
public:
    TFRmensais();

    QTableWidget* TBmensais;
    widgets::PanelButton* BTalterar;
    widgets::PanelButton* BTpausar;  // "Pausar", or "Retomar" on a paused one
    widgets::PanelButton* BTexcluir;
    widgets::PanelButton* BTemitir;

    void BTalterarClick();
    void BTpausarClick();
    void BTexcluirClick();
    void BTemitirClick();
    // Reads the list again, keeping the chosen monthly receipt when it is still there.
    void ler();
    // Shows the window with "Emitir os recibos do mês" opened over it at once.
    void mostrarEmitindo();

protected:
    void FormShow() override;

private:
    const mensais::Mensal* escolhido() const;
    void mostrarBotoes();

    QList<mensais::Mensal> lista_;
    bool emitirAoMostrar_ = false;
};

class TFRemitirmensais : public widgets::Form {
    Q_OBJECT
public:
    TFRemitirmensais();

    widgets::TextBox* EDmes;
    QTableWidget* TBdevidos;
    QLabel* Ltotal;
    QRadioButton* RBuma;
    QRadioButton* RBduas;
    widgets::PanelButton* BTemitir;
    widgets::PanelButton* BTfechar;

    // Lists what is due up to the month typed; every issuable one checked.
    void listar();
    void BTemitirClick();

protected:
    void FormShow() override;

private:
    void somar();
    QList<mensais::Devido> marcados() const;

    QList<mensais::Devido> devidos_;
    mensal::Mes mes_;
};

extern TFRmensais* FRmensais;
extern TFRemitirmensais* FRemitirmensais;
