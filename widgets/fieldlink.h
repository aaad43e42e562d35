#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

namespace db {
class DataSource;
class Field;
class Query;
}  // namespace db

namespace widgets {

// What every control bound to one column of a query's current row shares:
// the data source and the column, and one notice whenever what the control
// shows may have changed (the row moved, the column was written, the query
// opened, closed or left editing). Entering an edit changes no value, so it
// sends no notice: a box being typed into keeps what was typed.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent);
    void bind(db::DataSource* source, const QString& field);
    QString field() const { return field_; }
    db::Query* query() const;
    // The query is open and has the column.
    bool active() const;
    // The column's value as text; empty when not active.
    QString text() const;

signals:
    void changed();
    // Sent before the row is posted: write what is shown into the column.
    void updateRecord();

private:
    QPointer<db::DataSource> source_;
    QString field_;
};

}  // namespace widgets
