#pragma once
#include "widgets/form.h"

// EMITIR RECIBOS
class TFRrecibo : public widgets::Form {
    Q_OBJECT
public:
    TFRrecibo();
};

extern TFRrecibo* FRrecibo;
