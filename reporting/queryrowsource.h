#pragma once
#include "reportdata.h"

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
    int fieldIndex(const QString& name) const override;
    QVariant fieldAt(int index) const override;

private:
    db::Query* query_;
};

}  // namespace reporting
