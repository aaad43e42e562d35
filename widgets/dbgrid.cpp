/*
 * Presents a query's rows in a read-only table. QueryModel counts only the rows the query has
 * fetched and asks it for 64 more each time the view calls fetchMore, so a large result is read as
 * the view scrolls. DBGrid binds a data source, builds a fresh model for it, and keeps the view's
 * current row and the query's current row in step in both directions, with syncing_ stopping the
 * echo. Column widths start from the configured width and are then widened to fit the widest date
 * or amount, or, for other columns without a width, the widest text fetched so far.
 */
#include "widgets/dbgrid.h"

#include "db/datasource.h"
#include "db/money.h"
#include "db/query.h"
#include "widgets/step.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>

#include <cmath>
#include <QLocale>
#include <QMouseEvent>

namespace widgets {

QueryModel::QueryModel(db::DataSource* source, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
    // Any change of the source's state discards the model and counts the fetched rows again.
    connect(source, &db::DataSource::stateChanged, this, &QueryModel::reset);
    connect(source, &db::DataSource::dataChanged, this, [this] {
        db::Query* q = query();
        const int now = q && q->isOpen() ? q->fetchedCount() : 0;
        // A changed fetched count needs a reset, since the model cannot tell which rows came or
        // went; an unchanged count only repaints every row the model holds.
        if (now != rows_) reset();
        else if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    });
    connect(source, &db::DataSource::fieldChanged, this, [this] {
        db::Query* q = query();
        // Only the query's current row is repainted, and only when that row is among the rows the
        // model has already announced to the view.
        if (q && q->currentIndex() >= 0 && q->currentIndex() < rows_)
            emit dataChanged(index(q->currentIndex(), 0), index(q->currentIndex(), columnCount() - 1));
    });
    reset();
}

db::Query* QueryModel::query() const { return source_ ? source_->dataSet() : nullptr; }

void QueryModel::reset() {
    beginResetModel();
    db::Query* q = query();
    // rows_ is the count the view knows of; it can lag the query's fetched count until fetchMore
    // or a reset catches up.
    rows_ = q && q->isOpen() ? q->fetchedCount() : 0;
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int QueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

bool QueryModel::canFetchMore(const QModelIndex& parent) const {
    db::Query* q = query();
    // More is offered while the query has rows left to read, or has already fetched rows beyond
    // rows_ by some path other than this model.
    return !parent.isValid() && q && (q->canFetchMore() || q->fetchedCount() > rows_);
}

void QueryModel::fetchMore(const QModelIndex& parent) {
    db::Query* q = query();
    if (parent.isValid() || !q) return;
    // Pages of 64 rows. When nothing new arrived the view is told of no rows; otherwise, with
    // rows_ at 64 and 128 now fetched, rows 64 to 127 are inserted.
    q->fetchMore(64);
    const int now = q->fetchedCount();
    if (now <= rows_) return;
    beginInsertRows({}, rows_, now - 1);
    rows_ = now;
    endInsertRows();
}

QString QueryModel::displayText(db::Query* q, int row, int column) {
    const QVariant v = q->valueAt(row, column);
    if (!v.isValid()) return {};
    const db::FieldInfo& f = q->fieldInfo(column);
    switch (f.type) {
    // Numeric columns hold scaled integers: the raw value and the column's scale rebuild the
    // amount before it is formatted.
    case db::FieldType::Numeric: return db::Money::fromScaled(v.toLongLong(), f.scale).format();
    case db::FieldType::Date: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case db::FieldType::Blob: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    db::Query* q = query();
    if (!q || !index.isValid() || index.row() >= rows_) return {};
    // Grid columns are matched to the query's fields by name on every call; a name the query lacks
    // gives an empty cell.
    const int column = q->fieldIndex(columns_.at(index.column()).field);
    if (column < 0) return {};
    if (role == Qt::DisplayRole) return displayText(q, index.row(), column);
    if (role == Qt::TextAlignmentRole && q->fieldInfo(column).type == db::FieldType::Numeric)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    const GridColumn& c = columns_.at(section);
    // An empty title falls back to the field name.
    return c.title.isEmpty() ? c.field : c.title;
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(14);  // the row indicator
    horizontalHeader()->setHighlightSections(false);
    // Double clicks on the header's viewport go to eventFilter, so a click on the titles also
    // reports the current row.
    horizontalHeader()->viewport()->installEventFilter(this);
}

void DBGrid::bind(db::DataSource* source, const QList<GridColumn>& columns) {
    source_ = source;
    columns_ = columns;
    // Each bind builds a new model over the new columns; the previous model is deleted.
    delete model_;
    model_ = new QueryModel(source, columns, this);
    setModel(model_);
    // A width of 0 or less leaves the view's default width.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0) setColumnWidth(i, columns[i].width);
    // A row the user makes current moves the query; syncing_ ignores the moves followQuery makes
    // itself, so the query is not moved back by its own echo.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (syncing_ || !current.isValid()) return;
        db::Query* q = model_->query();
        if (q && q->isOpen() && q->currentIndex() != current.row()) runStep([q, &current] { q->setCurrentIndex(current.row()); });
    });
    connect(source, &db::DataSource::dataChanged, this, &DBGrid::followQuery);
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::followQuery);
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::fitTypedColumns);
    followQuery();
    fitTypedColumns();
}

QString DBGrid::widestValue(const db::FieldInfo& field) {
    switch (field.type) {
    case db::FieldType::Date: {
        // The short date format with every digit a zero: "00/00/0000".
        QString sample = QLocale().toString(QDate(2000, 10, 20), QLocale::ShortFormat);
        for (QChar& c : sample)
            if (c.isDigit()) c = QLatin1Char('0');
        return sample;
    }
    case db::FieldType::Numeric:
        return db::Money::fromCents(99999999).format();  // the largest amount a receipt takes, 999.999,99
    default:
        return {};
    }
}

int DBGrid::widthFor(const QString& text) const {
    // The item delegate keeps a margin of the focus frame plus one pixel on
    // each side of the text; the grid line takes one more.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Example: a text 60.3 px wide with a focus-frame margin of 2 gives a margin of 3, so 61 + 6 +
    // 1 = 68 px.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 2 * margin + 1;
}

void DBGrid::fitTypedColumns() {
    db::Query* q = model_ ? model_->query() : nullptr;
    // Before the query opens its fields are unknown; the reset at opening calls this again.
    if (!q || !q->isOpen()) return;
    for (int i = 0; i < columns_.size(); ++i) {
        const int field = q->fieldIndex(columns_[i].field);
        if (field < 0) continue;
        QString widest = widestValue(q->fieldInfo(field));
        // A column without a width of its own is as wide as the widest of
        // the rows read so far (the first page: a large table is not read
        // for it); it only ever widens.
        if (widest.isEmpty() && columns_[i].width <= 0) {
            int widestWidth = 0;
            for (int row = 0; row < model_->rowCount(); ++row) {
                const QString text = QueryModel::displayText(q, row, field);
                if (const int w = widthFor(text); w > widestWidth) {
                    widestWidth = w;
                    widest = text;
                }
            }
        }
        // Dates and amounts widen even past a configured width; a column already wide enough keeps
        // its width.
        if (!widest.isEmpty() && columnWidth(i) < widthFor(widest)) setColumnWidth(i, widthFor(widest));
    }
}

// A double click on a row: the press made it current. The view's own
// doubleClicked is not relied on, since the press may renew the rows (the
// query reads ahead when its current row moves).
void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first, so whatever the press changed is settled before the signal goes
    // out.
    QTableView::mouseDoubleClickEvent(event);
    emit rowDoubleClicked();
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit rowDoubleClicked();
        // Returning true keeps the header from handling the double click itself.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void DBGrid::followQuery() {
    db::Query* q = model_ ? model_->query() : nullptr;
    // A current row the model has not yet fetched is left unselected.
    if (!q || !q->isOpen() || q->currentIndex() < 0 || q->currentIndex() >= model_->rowCount()) return;
    syncing_ = true;
    const QModelIndex i = model_->index(q->currentIndex(), 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

}  // namespace widgets
