/*
 * Keeps a decoded picture of a blob column and paints it over the label. The FieldLink's changed
 * signal calls refresh, which decodes the current row's bytes again; paintEvent draws the label
 * first, then the picture scaled to the contents rectangle.
 */
#include "widgets/dbimage.h"

#include "widgets/fieldlink.h"
#include "db/query.h"

#include <QPainter>

namespace widgets {

DBImage::DBImage(QWidget* parent) : QLabel(parent), link_(new FieldLink(this)) {
    connect(link_, &FieldLink::changed, this, &DBImage::refresh);
}

void DBImage::bind(db::DataSource* source, const QString& field) { link_->bind(source, field); }

void DBImage::refresh() {
    picture_ = QPixmap();
    if (link_->active()) picture_.loadFromData(link_->query()->fieldByName(link_->field()).asBytes());
    update();
}

void DBImage::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawPixmap(contentsRect(), picture_);
}

}  // namespace widgets
