#pragma once
#include "widgets/form.h"

// Backup / Restauração
class TfrmBackup : public widgets::Form {
    Q_OBJECT
public:
    TfrmBackup();
};

extern TfrmBackup* frmBackup;
