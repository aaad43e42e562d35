#pragma once
#include <QString>

namespace db {
class Query;
}

namespace widgets {

// A search of the names that begin with what the user typed. The typed text
// is a LIKE pattern ("%" and "_" act as wildcards) and reaches the server as
// a parameter, so an apostrophe is an ordinary letter. The literal part
// before the first wildcard also goes to STARTING WITH, which lets the
// server use the column's index.

// "COLUMN STARTING WITH :PREFIXO AND COLUMN LIKE :PADRAO"
QString prefixCondition(const QString& column);
// Gives the parameters of prefixCondition their values for the typed text.
void setPrefixParams(db::Query* query, const QString& typed);

}  // namespace widgets
