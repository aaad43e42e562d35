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
    if (!eof())
        query_->next();
}

QVariant QueryRowSource::field(const QString& name, bool* found) const
{
    if (found)
        *found = false;
    if (!query_ || !query_->isOpen())
        return QVariant();
    // The column found last time for this name, while it still is that column.
    int index = indexes_.value(name, -1);
    if (index < 0 || index >= query_->fieldCount()
        || query_->fieldInfo(index).name.compare(name, Qt::CaseInsensitive) != 0) {
        index = -1;
        for (int i = 0; i < query_->fieldCount() && index < 0; ++i)
            if (query_->fieldInfo(i).name.compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        indexes_.insert(name, index);
    }
    if (index < 0)
        return QVariant();
    if (found)
        *found = true;
    db::Field f = query_->field(index);
    if (f.isNull())
        return QVariant();
    switch (query_->fieldInfo(index).type) {
    case db::FieldType::Numeric:
        return double(f.asMoney().cents()) / 100.0;
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return f.asDate();
    default:
        return f.value();
    }
}

}  // namespace reporting
