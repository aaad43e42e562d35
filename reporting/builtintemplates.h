#pragma once
#include "templateloader.h"
#include <QStringList>

namespace reporting {

// The templates the program ships, kept as resources of this library under
// ":/pravolin/relatorios/<name>.json":
//   recibo1      one receipt per sheet (rptReport)
//   recibo2      the same receipt twice on one sheet (rptReport1)
//   recebimento  receipts of kind RECEBIMENTO in a period (rptEvento)
//   pagamento    receipts of kind PAGAMENTO in a period (rptEvento)
//   todos        every receipt in a period (rptEvento)
//   resumo       a year's months received and paid, chart and table (rptResumo)
QStringList builtInTemplateNames();

// Loads one of them by name (without the ".json"); an unknown name is
// answered with the loader's message about the missing file.
LoadResult loadBuiltInTemplate(const QString& name);

}  // namespace reporting
