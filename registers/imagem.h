#pragma once
#include "widgets/form.h"

// ESCOLHER IMAGEM DA LOGOMARCA
class TFRimagem : public widgets::Form {
    Q_OBJECT
public:
    TFRimagem();
};

extern TFRimagem* FRimagem;
