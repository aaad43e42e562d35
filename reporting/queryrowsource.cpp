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
    for (int i = 0; i < query_->fieldCount(); ++i) {
        const db::FieldInfo& info = query_->fieldInfo(i);
        if (info.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            *found = true;
        db::Field f = query_->fieldByName(info.name);
        if (f.isNull())
            return QVariant();
        switch (info.type) {
        case db::FieldType::Numeric:
            return double(f.asMoney().cents()) / 100.0;
        case db::FieldType::Date:
        case db::FieldType::Timestamp:
            return f.asDate();
        default:
            return f.value();
        }
    }
    return QVariant();
}

}  // namespace reporting
