#pragma once
#include <QColor>

class QWidget;

namespace widgets {

// Paints the box or list that has the focus in the window with a background
// colour (silver in most windows); font colour and border stay.
void highlightFocus(QWidget* window, const QColor& color = QColor(192, 192, 192));
// Every disabled box and list of the program grey (kDisabledBox), so that an
// empty disabled box does not look like one waiting to be filled.
void applyDisabledBoxLook();

}  // namespace widgets
