/*
 * Forwards a Query's four signals through a DataSource; setDataSet drops the previous links before
 * linking the new query, so a source follows one at a time, then emits dataChanged.
 */
#include "db/datasource.h"

namespace db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

void DataSource::setDataSet(Query* query) {
    for (const auto& c : links_) disconnect(c);
    links_.clear();
    query_ = query;
    if (!query) return;
    links_ << connect(query, &Query::dataChanged, this, &DataSource::dataChanged)
           << connect(query, &Query::fieldChanged, this, &DataSource::fieldChanged)
           << connect(query, &Query::stateChanged, this, &DataSource::stateChanged)
           << connect(query, &Query::updateRecord, this, &DataSource::updateRecord);
    emit dataChanged();
}

}  // namespace db
