/*
 * Builds the prefix-search condition and fills its two parameters from the typed text.
 */
#include "widgets/prefixsearch.h"

#include "db/query.h"

#include <QRegularExpression>

namespace widgets {

QString prefixCondition(const QString& column, Reach reach) {
    if (reach == Reach::Scan) return QStringLiteral("%1 || '' STARTING WITH :PREFIXO AND %1 LIKE :PADRAO").arg(column);
    return QStringLiteral("%1 STARTING WITH :PREFIXO AND %1 LIKE :PADRAO").arg(column);
}

void setPrefixParams(db::Query* query, const QString& typed) {
    static const QRegularExpression wildcards(QStringLiteral("[%_]"));
    const int wildcard = int(typed.indexOf(wildcards));
    // For "SA_T" the prefix is "SA" and the pattern "SA_T%". With no wildcard the prefix is the
    // whole text, and empty text gives the pattern "%".
    query->setParam(QStringLiteral("PREFIXO"), wildcard < 0 ? typed : typed.left(wildcard));
    query->setParam(QStringLiteral("PADRAO"), typed + QLatin1Char('%'));
}

}  // namespace widgets
