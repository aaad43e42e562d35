#pragma once
// Placing the labels and boxes of a window at their designed places: the
// editing windows (receipt editor, registers) build their faces with these.
#include <QColor>
#include <QLabel>
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace widgets {

// A label with its text at a place, sized to its text.
QLabel* placeLabel(QWidget* parent, const QString& text, QPoint at, const QFont& font, const QColor& color = Qt::black);

// The label names the box to a screen reader (and is its buddy).
void nameByLabel(QWidget* box, QLabel* label);

// A control of type Box, named, at its place, in the font.
template <typename Box>
Box* placeBox(QWidget* parent, const char* name, const QRect& place, const QFont& font) {
    auto* box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setFont(font);
    return box;
}

// A box placed beside the label that names it, in the label's parent.
template <typename Box>
Box* placeBoxFor(QLabel* label, const char* name, const QRect& place, const QFont& font) {
    Box* box = placeBox<Box>(label->parentWidget(), name, place, font);
    nameByLabel(box, label);
    return box;
}

// A box with its label above it, the label's top 22 pixels over the box's.
template <typename Box>
Box* placeLabelledBox(QWidget* parent, const QString& label, const char* name, const QRect& place, const QFont& font) {
    return placeBoxFor<Box>(placeLabel(parent, label, place.topLeft() - QPoint(0, 22), font), name, place, font);
}

}  // namespace widgets
