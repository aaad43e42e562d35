#include "widgets/placing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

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

void nameByLabel(QWidget* box, QLabel* label) {
    label->setBuddy(box);
    // The buddy names the box only where the label stands beside it in the
    // same parent; elsewhere the name is the label's text.
    if (label->parentWidget() != box->parentWidget()) box->setAccessibleName(label->text());
    // The text box inside a list that takes typing holds the focus: it is
    // what a screen reader announces, under the same name.
    if (auto* lista = qobject_cast<QComboBox*>(box); lista && lista->lineEdit())
        lista->lineEdit()->setAccessibleName(label->text());
}

}  // namespace widgets
