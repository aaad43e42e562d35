#pragma once
#include "widgets/form.h"

// SELECIONE O NOME DO EMITENTE
class TFRconsultaemitente : public widgets::Form {
    Q_OBJECT
public:
    TFRconsultaemitente();
};

extern TFRconsultaemitente* FRconsultaemitente;
