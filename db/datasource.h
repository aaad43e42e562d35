#pragma once
#include "db/query.h"

#include <QObject>
#include <QPointer>

namespace db {

// The binding between a query and the controls that show its current row:
// it tells them of every change of row, of a column's value and of the
// query's state, and asks them to write what they show before a post.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    void setDataSet(Query* query);
    Query* dataSet() const { return query_; }

signals:
    void dataChanged();
    void fieldChanged(int index);
    void stateChanged();
    void updateRecord();

private:
    QPointer<Query> query_;
    QList<QMetaObject::Connection> links_;
};

}  // namespace db
