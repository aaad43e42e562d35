#pragma once
#include "widgets/form.h"

// CADASTRO DO EMITENTE DO RECIBO - EMPRESA OU PROFISSIONAL
class TFRcademitente : public widgets::Form {
    Q_OBJECT
public:
    TFRcademitente();
};

extern TFRcademitente* FRcademitente;
