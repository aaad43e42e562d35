#pragma once
#include "widgets/lookupform.h"

// SELECIONE O NOME DO EMITENTE: the issuer register's lookup; the issuer
// list stays as the last search left it, on the chosen issuer.
class TFRconsultaemitente : public widgets::LookupForm {
    Q_OBJECT
public:
    TFRconsultaemitente();

protected:
    QStringList showSql() const override;
    QStringList searchSql() const override;
};

extern TFRconsultaemitente* FRconsultaemitente;
