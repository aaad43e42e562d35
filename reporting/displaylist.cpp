#include "displaylist.h"
#include "reporttemplate.h"
#include <QPainter>

namespace reporting {

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const DrawItem& d : items)
        if (d.kind == DrawItem::Kind::Text)
            out << d.text;
    return out;
}

namespace {

QPen penOf(const DrawItem& d)
{
    QPen pen(d.color);
    pen.setWidthF(d.penWidth);
    pen.setCapStyle(Qt::FlatCap);
    if (d.penStyle == Qt::CustomDashLine)
        pen.setDashPattern({1.0, 1.0});
    else
        pen.setStyle(d.penStyle);
    return pen;
}

}  // namespace

void renderPage(QPainter& painter, const PreparedPage& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawItem& d : page.items) {
        switch (d.kind) {
        case DrawItem::Kind::Fill:
            painter.fillRect(d.rect, d.color);
            break;
        case DrawItem::Kind::Text:
            painter.save();
            painter.setClipRect(d.rect, Qt::IntersectClip);
            painter.setFont(d.font);
            painter.setPen(d.color);
            painter.drawText(d.origin, d.text);
            painter.restore();
            break;
        case DrawItem::Kind::Picture:
            painter.drawImage(d.rect, d.image);
            break;
        case DrawItem::Kind::Line:
            painter.setPen(penOf(d));
            painter.drawLine(d.from, d.to);
            break;
        case DrawItem::Kind::Rect:
            painter.setPen(penOf(d));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(d.rect);
            break;
        }
    }
    painter.restore();
}

QImage renderPageImage(const PreparedPage& page, double scale)
{
    const double pxPerMm = kPixelsPerMm * scale;
    QImage image(qMax(1, qRound(page.widthMm * pxPerMm)), qMax(1, qRound(page.heightMm * pxPerMm)),
                 QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    renderPage(painter, page);
    return image;
}

}  // namespace reporting
