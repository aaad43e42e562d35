#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

namespace reporting {

// One thing to draw on a prepared page, in engine pixels from the sheet's corner.
struct DrawItem {
    enum class Kind { Fill, Text, Picture, Line, Rect };
    Kind kind = Kind::Fill;
    QRectF rect;            // Fill, Picture (target), Rect; the clip of Text
    QPointF from, to;       // Line
    QPointF origin;         // Text: left end of the baseline
    QString text;
    QFont font;             // pixel-sized, in engine pixels
    QColor color;           // fill, text, line or outline colour
    double penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;  // Qt::CustomDashLine stands for square dots
    QImage image;
    QString viewName;       // the view this item comes from
};

struct PreparedPage {
    double widthMm = 210, heightMm = 297;
    QList<DrawItem> items;
    // Texts on this page in drawing order (for tests and searching).
    QStringList texts() const;
};

struct PreparedReport {
    QList<PreparedPage> pages;
};

// The one renderer: paints a page onto any painter whose coordinates are engine
// pixels (scale the painter first for other devices).
void renderPage(QPainter& painter, const PreparedPage& page);

// The page on a white picture, `scale` times its size in engine pixels
// (1.0 is 96 dpi); null when there is no memory for it.
QImage renderPageImage(const PreparedPage& page, double scale);

}  // namespace reporting
