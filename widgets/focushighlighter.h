#pragma once
#include <QColor>

class QWidget;

namespace widgets {

// Paints the box or list that has the focus in the window with a background
// colour (silver in most windows); font colour and border stay.
void highlightFocus(QWidget* window, const QColor& color = QColor(192, 192, 192));

}  // namespace widgets
