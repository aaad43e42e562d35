#include "registers/consultaemitente.h"

#include "data/datamodule.h"
#include "registers/consultacli2.h"
#include "widgets/prefixsearch.h"

TFRconsultaemitente* FRconsultaemitente = nullptr;

TFRconsultaemitente::TFRconsultaemitente()
    : LookupForm(aparenciaDeSelecao(QStringLiteral("FRconsultaemitente"), QStringLiteral("SELECIONE O NOME DO EMITENTE")),
                 Datamodule1->Emitente, Datamodule1->DSemitente,
                 {{QStringLiteral("EMITENTE"), QString(), 0},
                  {QStringLiteral("CPFCNPJ"), QStringLiteral("CPFCNPJ"), 186},
                  {QStringLiteral("CIDADE"), QString(), 0}}) {}

QStringList TFRconsultaemitente::showSql() const { return {QStringLiteral("SELECT * FROM EMITENTE")}; }

// The rows come in the table's own order either way: through the index the
// server reads the few matching rows in storage order too.
QStringList TFRconsultaemitente::searchSql() const {
    const widgets::Reach reach = Datamodule1->prefixReach(QStringLiteral("EMITENTE"), {QStringLiteral("EMITENTE")}, localizar());
    return {QStringLiteral("SELECT * FROM EMITENTE WHERE"), widgets::prefixCondition(QStringLiteral("EMITENTE"), reach)};
}
