#pragma once
#include "data/settings.h"
#include "widgets/form.h"

#include <functional>

class QLabel;
namespace widgets {
class TextBox;
class PanelButton;
class Shape;
}  // namespace widgets

// The login window, the application's main form.
class TFRusuario : public widgets::Form {
    Q_OBJECT
public:
    TFRusuario();

    QWidget* Panel1;
    QLabel* Label3;
    QLabel* Label4;
    widgets::TextBox* EDusuario;
    widgets::TextBox* EDsenha;
    widgets::Shape* Shape1;
    widgets::Shape* Shape2;
    widgets::PanelButton* BTacessar;
    widgets::PanelButton* BTsair;

    void acessar();
    // The program's own start: `antes` (the other windows' creation) and the
    // reading of the accounts run just after the window's first paint rather
    // than before it, so that the window shows while the database opens. A
    // step that needs the accounts earlier runs them first.
    void lerContasAposPintar(std::function<void()> antes);
    // Runs now what lerContasAposPintar left for after the paint, if it has not run.
    void concluirInicio();

protected:
    void FormShow() override;
    void FormClose() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The database part of showing: the account of the highest CODIGO, and
    // the boxes emptied when it is not the one of the settings.
    void lerContas();
    void EDusuarioExit();
    void EDsenhaExit() { acessar(); }
    void BTacessarClick() { acessar(); }
    void BTsairClick() { close(); }
    // Checks the typed password against the current account.
    bool senhaConfere(const QString& typed);
    void guardarHash(const QString& typed);

    data::Settings settings_;
    bool adiar_ = false;
    std::function<void()> pendente_;
};

extern TFRusuario* FRusuario;
