#pragma once
#include "widgets/form.h"

// CONSULTA DE CLIENTES
class TFRconsultacli : public widgets::Form {
    Q_OBJECT
public:
    TFRconsultacli();
};

extern TFRconsultacli* FRconsultacli;
