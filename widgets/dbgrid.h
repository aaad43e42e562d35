#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

namespace db {
class DataSource;
class Query;
}  // namespace db

namespace widgets {

struct GridColumn {
    QString field;
    QString title;  // empty: the column's name
    int width = 0;  // 0: the default width
};

// The rows of a query for a view: read as the view scrolls, never all at once.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryModel(db::DataSource* source, QList<GridColumn> columns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    db::Query* query() const;
    // Money as "#,##0.00", dates in the short format, other values as text.
    static QString displayText(db::Query* query, int row, int column);

private:
    void reset();

    QPointer<db::DataSource> source_;
    QList<GridColumn> columns_;
    int rows_ = 0;
};

// A read-only grid over a query through its data source: its current row
// is the query's current row.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    DBGrid(QWidget* parent);
    void bind(db::DataSource* source, const QList<GridColumn>& columns);
    QueryModel* queryModel() const { return model_; }

signals:
    // A double click anywhere on the grid, the title row and the empty area
    // below the rows included: it stands for the current row.
    void rowDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void followQuery();

    QueryModel* model_ = nullptr;
    QPointer<db::DataSource> source_;
    bool syncing_ = false;
};

}  // namespace widgets
