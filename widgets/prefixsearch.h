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

// How the server is to find the names: through the column's index, or by
// reading the rows in the order the statement asks for (the index left
// aside), which is the faster way when many rows match.
enum class Reach { Index, Scan };

// "COLUMN STARTING WITH :PREFIXO AND COLUMN LIKE :PADRAO"; with Reach::Scan
// the STARTING WITH test is on "COLUMN || ''", the same value, which no index serves.
QString prefixCondition(const QString& column, Reach reach = Reach::Index);
// Gives the parameters of prefixCondition their values for the typed text.
void setPrefixParams(db::Query* query, const QString& typed);

}  // namespace widgets
