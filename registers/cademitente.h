#pragma once
// CADASTRO DO EMITENTE DO RECIBO - EMPRESA OU PROFISSIONAL: the issuer in
// whose name receipts are made out, its CPF/CNPJ, the city printed beside
// the date and its logo. Opened by the main window's "EMITENTE" and by the
// receipt editor's "Alterar Dados do Emitente"; works on the shared issuer query.
#include "widgets/editform.h"

class QLabel;
namespace widgets {
class DBEdit;
class DBImage;
class FlatButton;
}  // namespace widgets

class TFRcademitente : public widgets::EditForm {
    Q_OBJECT
public:
    TFRcademitente();

    widgets::DBEdit* DBEdit2;  // EMITENTE
    widgets::DBEdit* DBEdit3;  // CPFCNPJ
    widgets::DBEdit* DBEdit4;  // CIDADE
    widgets::DBImage* DBImage1;
    widgets::FlatButton* FlatSpeedButton1;  // "Alterar LOGOMARCA"

    void BTnovoClick() override;
    void BTalterarClick() override;
    void BTsalvarClick() override;
    void BTcancelarClick() override;
    // A single click on "Localizar Cadastro" does nothing; a double click looks up.
    void BTconsultarDblClick();
    void FlatSpeedButton1Click();
    // A double click in the logo frame does what "Alterar LOGOMARCA" does.
    void DBImage1DblClick();
    void DBEdit3Exit();

protected:
    void FormShow() override;
    // Closing while a row is being inserted or edited drops the change.
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFRcademitente* FRcademitente;
