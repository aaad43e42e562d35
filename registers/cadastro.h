#pragma once
#include "widgets/form.h"

// CADASTRO DE CLIENTES E FORNECEDORES
class TFRcadastro : public widgets::Form {
    Q_OBJECT
public:
    TFRcadastro();
};

extern TFRcadastro* FRcadastro;
