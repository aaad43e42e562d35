#pragma once
#include "reportdata.h"

#include <QHash>

namespace db {
class Query;
}

namespace reporting {

// The rows of a database query, for a master data band. The query is not
// owned and must be open while the report is prepared; first() goes to its
// first row. Field names compare without regard to letter case.
//
// Values: NULL gives an invalid QVariant; money and other scaled numerics
// give a double of the exact cents (1250.5 for 1.250,50); dates a QDate;
// everything else the query's own value.
class QueryRowSource : public RowSource {
public:
    explicit QueryRowSource(db::Query* query) : query_(query) {}
    void first() override;
    bool eof() const override;
    void next() override;
    QVariant field(const QString& name, bool* found) const override;

private:
    db::Query* query_;
    mutable QHash<QString, int> indexes_;  // column of each name asked for
};

}  // namespace reporting
