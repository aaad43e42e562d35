#pragma once
// CADASTRO DO EMITENTE DO RECIBO - EMPRESA OU PROFISSIONAL: the issuer in
// whose name receipts are made out, its CPF/CNPJ, the city printed beside
// the date and its logo. Opened by the main window's "EMITENTE" and by the
// receipt editor's "Alterar Dados do Emitente"; works on the shared issuer query.
#include "widgets/form.h"
#include "widgets/toolbar.h"

#include <QList>

class QLabel;
namespace widgets {
class DBEdit;
class DBImage;
class FlatButton;
class PictureButton;
}  // namespace widgets

class TFRcademitente : public widgets::Form {
    Q_OBJECT
public:
    TFRcademitente();

    widgets::DBEdit* DBEdit2;  // EMITENTE
    widgets::DBEdit* DBEdit3;  // CPFCNPJ
    widgets::DBEdit* DBEdit4;  // CIDADE
    widgets::DBImage* DBImage1;
    widgets::FlatButton* FlatSpeedButton1;  // "Alterar LOGOMARCA"
    widgets::PictureButton* BTnovo;
    widgets::PictureButton* BTalterar;
    widgets::PictureButton* BTexcluir;
    widgets::PictureButton* BTconsultar;
    widgets::PictureButton* BTsalvar;
    widgets::PictureButton* BTcancelar;

    void BTnovoClick();
    void BTalterarClick();
    void BTsalvarClick();
    void BTcancelarClick();
    void BTconsultarDblClick();
    void FlatSpeedButton1Click();
    void BTfecharClick() { close(); }
    void DBEdit3Exit();
    void restaura();

protected:
    void FormShow() override;
    // Closing while a row is being inserted or edited drops the change.
    void FormClose() override;

private:
    void modoConsulta();

    widgets::Toolbar barra_;
    QList<QWidget*> caixas_;  // the three boxes and the logo frame
};

extern TFRcademitente* FRcademitente;
