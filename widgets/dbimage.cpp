#include "widgets/dbimage.h"

#include "db/datasource.h"
#include "db/query.h"

#include <QPainter>

namespace widgets {

DBImage::DBImage(QWidget* parent) : QLabel(parent) {}

void DBImage::bind(db::DataSource* source, const QString& field) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    field_ = field;
    connect(source, &db::DataSource::dataChanged, this, &DBImage::refresh);
    connect(source, &db::DataSource::stateChanged, this, &DBImage::refresh);
    connect(source, &db::DataSource::fieldChanged, this, &DBImage::refresh);
    refresh();
}

void DBImage::refresh() {
    picture_ = QPixmap();
    db::Query* q = source_ ? source_->dataSet() : nullptr;
    if (q && q->isOpen() && q->hasField(field_)) picture_.loadFromData(q->fieldByName(field_).asBytes());
    update();
}

void DBImage::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawPixmap(contentsRect(), picture_);
}

}  // namespace widgets
