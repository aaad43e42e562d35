#pragma once
#include "widgets/editform.h"

#include <QList>
#include <memory>

class QKeyEvent;
class QLabel;
namespace db {
class Query;
}
namespace reporting {
class Report;
}
namespace impressao {
enum class Folha;
}
namespace widgets {
class DBEdit;
class DBImage;
class DBLookupCombo;
class PanelButton;
class PictureButton;
}  // namespace widgets

// The receipt editor: every box is bound to the current row of the shared
// receipt, issuer, client and kind queries.
class TFRrecibo : public widgets::EditForm {
    Q_OBJECT
public:
    TFRrecibo();
    ~TFRrecibo() override;

    QLabel* Lrecebi;
    widgets::DBLookupCombo* DBtipo;
    widgets::DBEdit* DBEdit1;
    widgets::DBEdit* DBemitente;
    widgets::DBEdit* DBcpfcnpjemitente;
    widgets::DBEdit* DBreferente;
    widgets::DBEdit* DBreferente2;
    widgets::DBEdit* DBdata;
    widgets::DBEdit* DBdatarecibo;
    widgets::DBEdit* DBvalor;
    widgets::DBEdit* DBvalorextenso;
    widgets::DBLookupCombo* DBcliente;
    widgets::DBEdit* DBcpfcnpjcliente;
    widgets::DBEdit* DBlocal;
    widgets::DBImage* DBImage1;
    widgets::PanelButton* Panel1;  // "Selecionar do Cadastro"
    widgets::PanelButton* Panel2;  // "Alterar Dados do Emitente"
    widgets::PanelButton* Panel4;  // "Incluir no Cadastro"
    widgets::PictureButton* Image2;
    widgets::PictureButton* Image3;
    widgets::PanelButton* BTrepetir;  // "REPETIR TODO MÊS"
    // The name-completion query, on the shared connection and transaction.
    db::Query* Query1;
    // The two printed layouts: one receipt per sheet, and two per sheet.
    std::unique_ptr<reporting::Report> rptReport;
    std::unique_ptr<reporting::Report> rptReport1;

    void BTnovoClick() override;
    void BTalterarClick() override;
    void BTsalvarClick() override;
    void BTcancelarClick() override;
    void BTexcluirClick() override;
    void BTconsultarClick() override;
    void Panel1Click();
    void Panel2Click();
    void Panel4Click();
    void Image2Click();
    void Image3Click();
    void BTrepetirClick();
    void estadoinicial();
    // The caption of the party label by the receipt kind.
    void legenda();
    // "05 de março de 2013": day, the locale's full month name, year.
    static QString dataPorExtenso(const QDate& date);

protected:
    void FormShow() override;
    void FormActivate() override { legenda(); }

private:
    void DBemitenteKeyUp(const QKeyEvent* key);
    void DBcpfcnpjemitenteExit();
    void DBdataExit();
    void DBvalorExit();
    void DBclienteKeyDown();
    void reabrir(db::Query* query, const QStringList& sql);
    void imprimir(reporting::Report& layout, impressao::Folha folha);

};

extern TFRrecibo* FRrecibo;
