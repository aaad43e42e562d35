/*
 * Paints prepared pages. renderPage walks a page's items in their stored order and draws each one
 * on the given painter. renderPageImage sizes a white picture from the page's millimetres, scales
 * a painter on it and calls renderPage, so screen pictures and other devices share one drawing
 * path. PreparedPage::texts collects only the Text items.
 */
#include "displaylist.h"
#include "reporttemplate.h"
#include <QPainter>

#include <optional>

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

// Builds the pen for a Line or Rect item. The flat cap stops a line at its end points instead of
// running past them. The square dots are a one-on, one-off dash pattern, measured in pen widths.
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
    // The painter's whole state is saved first, so the caller gets back its pen, brush, font and
    // hints however many items changed them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Every change of pen, brush or font is written into a PDF's page and
    // redone by a printer: each is set only when it differs from the last.
    // A clipped text is drawn between save and restore, which give back the
    // pen and font that were set before it.
    std::optional<QPen> pen;
    std::optional<QFont> font;
    // The brush is cleared only once, before the first rectangle, so every outline is drawn
    // hollow. Fills use fillRect with a colour, and text and pictures ignore the brush.
    bool brushless = false;
    auto usePen = [&](const QPen& wanted) {
        if (!pen || *pen != wanted) {
            painter.setPen(wanted);
            pen = wanted;
        }
    };
    auto useFont = [&](const QFont& wanted) {
        if (!font || *font != wanted) {
            painter.setFont(wanted);
            font = wanted;
        }
    };
    for (const DrawItem& d : page.items) {
        switch (d.kind) {
        // A fill takes its colour directly and does not touch the tracked pen.
        case DrawItem::Kind::Fill:
            painter.fillRect(d.rect, d.color);
            break;
        case DrawItem::Kind::Text:
            if (d.clip) {
                painter.save();
                painter.setClipRect(d.rect, Qt::IntersectClip);
                painter.setFont(d.font);
                painter.setPen(d.color);
                painter.drawText(d.origin, d.text);
                painter.restore();
                break;
            }
            useFont(d.font);
            // Unclipped text uses a plain pen of its colour. A text that follows a line of another
            // width or style therefore counts as a pen change.
            usePen(QPen(d.color));
            painter.drawText(d.origin, d.text);
            break;
        case DrawItem::Kind::Picture:
            // The picture is scaled to fill the item's target rectangle.
            painter.drawImage(d.rect, d.image);
            break;
        case DrawItem::Kind::Line:
            usePen(penOf(d));
            painter.drawLine(d.from, d.to);
            break;
        case DrawItem::Kind::Rect:
            usePen(penOf(d));
            if (!brushless) {
                painter.setBrush(Qt::NoBrush);
                brushless = true;
            }
            painter.drawRect(d.rect);
            break;
        }
    }
    painter.restore();
}

QImage renderPageImage(const PreparedPage& page, double scale)
{
    // Pixels per millimetre at this scale. The header gives 1.0 as 96 dpi, about 3.78 px/mm, so an
    // A4 page at scale 1 comes to about 794 × 1123 pixels. Each side is at least 1.
    const double pxPerMm = kPixelsPerMm * scale;
    QImage image(qMax(1, qRound(page.widthMm * pxPerMm)), qMax(1, qRound(page.heightMm * pxPerMm)),
                 QImage::Format_RGB32);
    // When the picture cannot be allocated, the null image goes back unpainted.
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scaling the painter lets renderPage keep drawing in engine pixels whatever the picture's
    // size.
    painter.scale(scale, scale);
    renderPage(painter, page);
    return image;
}

}  // namespace reporting
