/*
 * Adapts an unowned database query to the row interface the report engine walks. Every call first
 * checks that a query is set and open, so a missing or closed query behaves as a set with no rows.
 * Each value is converted by the field's declared type before the engine formats it.
 */
#include "queryrowsource.h"
#include "db/query.h"

namespace reporting {

void QueryRowSource::first()
{
    if (query_ && query_->isOpen())
        query_->first();
}

bool QueryRowSource::eof() const
{
    return !query_ || !query_->isOpen() || query_->eof();
}

void QueryRowSource::next()
{
    // Stepping past the last row, or on a closed query, does nothing.
    if (!eof())
        query_->next();
}

int QueryRowSource::fieldIndex(const QString& name) const
{
    if (!query_ || !query_->isOpen())
        return -1;
    for (int i = 0; i < query_->fieldCount(); ++i)
        if (query_->fieldInfo(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryRowSource::fieldAt(int index) const
{
    if (!query_ || !query_->isOpen() || index < 0 || index >= query_->fieldCount())
        return QVariant();
    db::Field f = query_->field(index);
    if (f.isNull())
        return QVariant();
    switch (query_->fieldInfo(index).type) {
    case db::FieldType::Numeric:
        // Goes through the exact integer cents before dividing, so the double carries no extra
        // binary digits from the stored value.
        return double(f.asMoney().cents()) / 100.0;
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return f.asDate();
    default:
        return f.value();
    }
}

}  // namespace reporting
