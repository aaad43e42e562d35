#pragma once
#include "widgets/lookupform.h"

// SELECIONE O NOME NO CADASTRO PARA O RECIBO: the receipt editor's client
// lookup; a double click copies the client's name and tax number into the
// receipt being written.
class TFRconsultacli2 : public widgets::LookupForm {
    Q_OBJECT
public:
    TFRconsultacli2();

protected:
    QStringList showSql() const override;
    QStringList searchSql() const override;
    void choose() override;
};

extern TFRconsultacli2* FRconsultacli2;

// The look shared by the receipt editor's and the issuer register's lookups.
widgets::LookupLook aparenciaDeSelecao(const QString& name, const QString& caption);
