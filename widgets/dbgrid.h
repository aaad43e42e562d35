#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

namespace db {
class DataSource;
class Query;
struct FieldInfo;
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
    // The widest value a column of dates or amounts shows ("00/00/0000",
    // "999.999,99"); empty for other columns.
    static QString widestValue(const db::FieldInfo& field);
    // The width a column needs to show `text` whole in the grid's font.
    int widthFor(const QString& text) const;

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
    // Widens the columns of dates and amounts that are narrower than their
    // widest value, once the query's columns are known, and the columns
    // without a width of their own to the widest text of the rows read.
    void fitTypedColumns();

    QueryModel* model_ = nullptr;
    QList<GridColumn> columns_;
    QPointer<db::DataSource> source_;
    bool syncing_ = false;
};

}  // namespace widgets
