#pragma once
// CADASTRO DE CLIENTES E FORNECEDORES: the register of the people and
// companies receipts are made out to. Every box is bound to the current row
// of the shared client query; the main window's "CADASTROS" opens it.
#include "widgets/editform.h"

namespace widgets {
class DBEdit;
class DBLookupCombo;
}  // namespace widgets

class TFRcadastro : public widgets::EditForm {
    Q_OBJECT
public:
    TFRcadastro();

    widgets::DBEdit* DBEdit1;         // ID_CLIENTE, never typed in
    widgets::DBEdit* DBEdit2;         // CLIENTE
    widgets::DBLookupCombo* DBtipo;   // CLASSIFICACAO, from TIPO2
    widgets::DBEdit* DBEdit14;        // CPF
    widgets::DBEdit* DBEdit4;         // CNPJ
    widgets::DBEdit* DBEdit3;         // EMAIL
    widgets::DBEdit* DBEdit13;        // DATANASCIMENTO
    widgets::DBEdit* DBEdit5;         // TELEFONE
    widgets::DBEdit* DBEdit6;         // TELEFONE2
    widgets::DBEdit* DBEdit8;         // ENDERECO
    widgets::DBEdit* DBEdit9;         // BAIRRO
    widgets::DBEdit* DBEdit11;        // CIDADE
    widgets::DBEdit* DBEdit12;        // UF
    widgets::DBEdit* DBEdit10;        // CEP
    widgets::DBEdit* DBEdit7;         // OBS

    void BTnovoClick() override;
    void BTalterarClick() override;
    void BTsalvarClick() override;
    void BTcancelarClick() override;
    void BTexcluirClick() override;
    void BTconsultarClick() override;
    void DBtipoExit();
    // The question asked before saving a client whose CPF, CNPJ or name
    // another client already has ("Já existe um cadastro com este CPF: …
    // Gravar assim mesmo?"); empty when none has.
    QString perguntaDeDuplicado();

    // The one classification the program knows: a natural person, who has a
    // CPF; every other classification is a company, which has a CNPJ.
    static QString fisica() { return QStringLiteral("FÍSICA"); }

protected:
    void FormShow() override;
    // Closing while a row is being inserted or edited drops the change, so
    // that the shared client query is left clean for the other windows.
    void FormClose() override;
};

extern TFRcadastro* FRcadastro;

// The hints of the registers' toolbars ("Novo Cadastro" ... "Cancelar Cadastro").
extern const widgets::EditForm::Hints kDicasDoCadastro;
