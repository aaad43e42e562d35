#pragma once
#include "widgets/lookupform.h"

// CONSULTA DE CLIENTES: the client register's lookup; the chosen client is
// the current row of the shared client list when it closes.
class TFRconsultacli : public widgets::LookupForm {
    Q_OBJECT
public:
    TFRconsultacli();

protected:
    QStringList showSql() const override;
    QStringList searchSql() const override;
};

extern TFRconsultacli* FRconsultacli;

// The client list's two statements, shared by the client lookups.
QStringList todosOsClientes();
QStringList clientesQueComecamCom();
