#pragma once
#include "data/settings.h"
#include "widgets/form.h"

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

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void EDusuarioExit();
    void EDsenhaExit() { acessar(); }
    void BTacessarClick() { acessar(); }
    void BTsairClick() { close(); }
    // Checks the typed password against the current account.
    bool senhaConfere(const QString& typed);
    void guardarHash(const QString& typed);

    data::Settings settings_;
};

extern TFRusuario* FRusuario;
