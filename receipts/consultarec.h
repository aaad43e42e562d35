#pragma once
#include "widgets/form.h"

// CONSULTA DE RECIBOS
class TFRconsultarec : public widgets::Form {
    Q_OBJECT
public:
    TFRconsultarec();
};

extern TFRconsultarec* FRconsultarec;
