#pragma once
#include "widgets/lookupform.h"

// CONSULTA DE RECIBOS: the receipt editor's receipt lookup; the chosen
// receipt is the current row of the shared receipt query when it closes.
class TFRconsultarec : public widgets::LookupForm {
    Q_OBJECT
public:
    TFRconsultarec();

protected:
    QStringList showSql() const override;
    QStringList searchSql() const override;
    void choose() override;
};

extern TFRconsultarec* FRconsultarec;
