#pragma once
// Placing the labels and boxes of a window at their designed places: the
// editing windows (receipt editor, registers) build their faces with these.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace widgets {

// A label with its text at a place, sized to its text.
QLabel* placeLabel(QWidget* parent, const QString& text, QPoint at, const QFont& font, const QColor& color = Qt::black);

// A control of type Box, named, at its place, in the font.
template <typename Box>
Box* placeBox(QWidget* parent, const char* name, const QRect& place, const QFont& font) {
    auto* box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setFont(font);
    return box;
}

}  // namespace widgets
