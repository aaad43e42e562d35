#include "widgets/placing.h"

#include <QLabel>

namespace widgets {

QLabel* placeLabel(QWidget* parent, const QString& text, QPoint at, const QFont& font, const QColor& color) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

}  // namespace widgets
