#pragma once
#include "widgets/form.h"

// Cadastro de Usuário
class TFRcadusuarios : public widgets::Form {
    Q_OBJECT
public:
    TFRcadusuarios();
};

extern TFRcadusuarios* FRcadusuarios;
