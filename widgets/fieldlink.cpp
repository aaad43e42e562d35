/*
 * Ties one control to a column of a data source's query and merges the source's notices into the
 * single changed signal. bind comes first: until a source is set, query and text return nothing
 * and active is false.
 */
#include "widgets/fieldlink.h"

#include "db/datasource.h"
#include "db/query.h"

namespace widgets {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

db::Query* FieldLink::query() const { return source_ ? source_->dataSet() : nullptr; }

bool FieldLink::active() const {
    db::Query* q = query();
    return q && q->isOpen() && q->hasField(field_);
}

QString FieldLink::text() const { return active() ? query()->fieldByName(field_).asString() : QString(); }

void FieldLink::bind(db::DataSource* source, const QString& field) {
    // Rebinding drops the previous source's connections, so its notices stop reaching this link.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    field_ = field;
    if (!source) return;
    connect(source, &db::DataSource::dataChanged, this, &FieldLink::changed);
    connect(source, &db::DataSource::stateChanged, this, [this] {
        db::Query* q = query();
        // A state change that leaves the query editing sends no notice, so text being typed is not
        // overwritten.
        if (!q || !q->isEditing()) emit changed();
    });
    connect(source, &db::DataSource::fieldChanged, this, [this](int index) {
        db::Query* q = query();
        // Only a write to this link's own column counts.
        if (q && index == q->fieldIndex(field_)) emit changed();
    });
    connect(source, &db::DataSource::updateRecord, this, &FieldLink::updateRecord);
    // The control shows the new column at once, without waiting for the source's next notice.
    emit changed();
}

}  // namespace widgets
