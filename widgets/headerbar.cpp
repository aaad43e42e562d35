/*
 * Draws the top bar of a window: a grey background, a white caption label and the "Fechar" picture
 * button, whose click is re-emitted as closeClicked. Both children are placed in resizeEvent, so
 * they follow the bar's size.
 */
#include "widgets/headerbar.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/fonts.h"

#include <QLabel>

namespace widgets {

HeaderBar::HeaderBar(const QString& caption, QWidget* parent, const QString& family, int pixelSize, bool bold)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FlatPanel1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kHeaderGrey);
    setPalette(pal);
    caption_ = new QLabel(caption, this);
    caption_->setObjectName(QStringLiteral("headerCaption"));
    caption_->setFont(uiFont(family, pixelSize, bold));
    QPalette cp = caption_->palette();
    cp.setColor(QPalette::WindowText, Qt::white);
    caption_->setPalette(cp);
    close_ = new PictureButton(QStringLiteral("fechar"), QStringLiteral("Fechar"), this);
    close_->setObjectName(QStringLiteral("BTfechar"));
    connect(close_, &PictureButton::clicked, this, &HeaderBar::closeClicked);
}

void HeaderBar::setCloseGeometry(const QRect& r) {
    // Kept so that every later resize puts the picture back at this place.
    closeAt_ = r;
    close_->setGeometry(r);
}

void HeaderBar::resizeEvent(QResizeEvent*) {
    // The picture is at most 32 pixels square and at least a pixel clear of each edge. A 34-pixel
    // bar gives a 32-pixel picture at y 1; a 20-pixel bar gives 18 pixels at y 1.
    const int side = std::min(32, height() - 2);
    close_->setGeometry(closeAt_.isValid() ? closeAt_ : QRect(width() - side - 1, (height() - side) / 2, side, side));
    // The caption starts 8 pixels in and stops short of the computed picture size, even when
    // setCloseGeometry has placed the picture elsewhere.
    caption_->setGeometry(8, 0, width() - side - 16, height());
}

}  // namespace widgets
