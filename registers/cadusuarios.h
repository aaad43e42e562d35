#pragma once
// Cadastro de Usuário: changes the name and the password the program is
// entered with. It edits the account with the highest number (1 or more) of
// the shared account query; passwords are stored only as hashes, so the
// password box starts empty and a new password is typed in full.
#include "widgets/form.h"

#include <QList>

namespace widgets {
class DBEdit;
class PanelButton;
class TextBox;
}  // namespace widgets

class TFRcadusuarios : public widgets::Form {
    Q_OBJECT
public:
    TFRcadusuarios();

    widgets::DBEdit* DBusuario;   // USUARIO
    widgets::TextBox* DBsenha;    // a new password; empty keeps the current one
    widgets::PanelButton* BTalterar;
    widgets::PanelButton* BTsalvar;
    widgets::PanelButton* BTcancelar;

    void BTalterarClick();
    void BTsalvarClick();
    void BTcancelarClick();
    void BTfecharClick() { close(); }
    void estadoinicial();
    void restaura();

    static constexpr int kMaiorSenha = 10;

protected:
    void FormShow() override;
    void FormActivate() override;
    // Closing in edit mode drops the change and returns to browse mode.
    void FormClose() override;

private:
    void voltarAoModoConsulta();
};

extern TFRcadusuarios* FRcadusuarios;
