#pragma once
#include "widgets/form.h"

// SELECIONE O NOME NO CADASTRO PARA O RECIBO
class TFRconsultacli2 : public widgets::Form {
    Q_OBJECT
public:
    TFRconsultacli2();
};

extern TFRconsultacli2* FRconsultacli2;
