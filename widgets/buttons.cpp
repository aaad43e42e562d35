/*
 * Draws and drives the program's own buttons. ClickableArea turns a left press and release inside
 * it into clicked and keeps the hover state the painters read. It also stores the hint and key
 * that the tooltip and the accessible interface both use, and it installs accessibility when
 * constructed. PictureButton, PanelButton and FlatButton add their painting, and the two with
 * captions add keyboard clicking and size the caption with captionFont. onClick ties a click to a
 * step run through runStep, and Shape is a plain coloured fill.
 */
#include "widgets/buttons.h"

#include "widgets/accessible.h"
#include "widgets/fonts.h"
#include "widgets/pictures.h"
#include "widgets/step.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

void onClick(ClickableArea* area, QObject* context, std::function<void()> step) {
    // The connection is tied to context, so it ends when context is destroyed; the step is moved
    // into the lambda and runs through runStep at each click.
    QObject::connect(area, &ClickableArea::clicked, context, [step = std::move(step)] { runStep(step); });
}

ClickableArea::ClickableArea(QWidget* parent) : QWidget(parent) {
    // Installed before Qt can ask for this area's interface, so the factory is in place when it
    // does.
    installAccessibility();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint the area as the mouse enters and leaves, alongside the hovered_ flag kept
    // by the enter and leave handlers.
    setAttribute(Qt::WA_Hover);
}

QString hintWithKey(const QString& hint, const QKeySequence& key) {
    QString name = key.toString(QKeySequence::PortableText);
    // PortableText spells these keys short, so the ending is completed: with the Insert key, a
    // hint "Salvar Cadastro" reads "Salvar Cadastro (Insert)", and "Ctrl+Del" becomes
    // "Ctrl+Delete".
    if (name.endsWith(QLatin1String("Ins"))) name += QLatin1String("ert");
    else if (name.endsWith(QLatin1String("Del"))) name += QLatin1String("ete");
    return QStringLiteral("%1 (%2)").arg(hint, name);
}

void ClickableArea::setHint(const QString& hint, const QKeySequence& key) {
    hint_ = hint;
    key_ = key;
    // An empty key leaves the tooltip as the bare hint.
    setToolTip(key.isEmpty() ? hint : hintWithKey(hint, key));
}

void ClickableArea::setTabStop(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

void ClickableArea::click() {
    // Keyboard and accessibility presses come through here, so a hidden or disabled area ignores
    // them.
    if (isVisible() && isEnabled()) emit clicked();
}

QFont ClickableArea::captionFont() const { return fittingFont(font(), caption(), contentsRect().width()); }

// A caption stays this far from the edges of its button.
constexpr int kCaptionMargin = 4;

void ClickableArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void ClickableArea::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press that began on this area and a release that lands inside its
    // rectangle; dragging off before letting go cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on every release, so a later release without a fresh press cannot click.
    pressed_ = false;
    if (click) emit clicked();
}

void ClickableArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt sends this event in place of the second press, so setting pressed_ lets the release
        // that follows emit clicked too: a double-click gives two clicks and one doubleClicked.
        pressed_ = true;
        emit doubleClicked();
    }
}

void ClickableArea::enterEvent(QEnterEvent*) { hovered_ = true; update(); }
void ClickableArea::leaveEvent(QEvent*) { hovered_ = false; update(); }

PictureButton::PictureButton(const QString& picture, const QString& hint, QWidget* parent)
    : ClickableArea(parent), picture_(picture) {
    setHint(hint);
}

void PictureButton::setPicture(const QString& picture) {
    picture_ = picture;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The light overlay shows hovering only on an enabled button.
    if (hovered() && isEnabled()) p.fillRect(rect(), QColor(255, 255, 255, 40));
    // A button that cannot be used says so by its look, not only by its hint.
    if (!isEnabled()) p.setOpacity(0.3);
    // The picture is a square the size of the smaller side, centred: a 40 by 30 button draws it 30
    // wide at x 5, y 0.
    const int side = std::min(width(), height());
    p.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), picture(picture_, side));
}

PanelButton* placePanelButton(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                              const QColor& color, const QFont& font) {
    auto* b = new PanelButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setFont(font);
    b->setColors(color, Qt::white);
    return b;
}

PanelButton::PanelButton(const QString& caption, QWidget* parent) : ClickableArea(parent), caption_(caption) {
    setContentsMargins(kCaptionMargin, 0, kCaptionMargin, 0);
}

void PanelButton::setColors(const QColor& background, const QColor& text) {
    background_ = background;
    text_ = text;
    update();
}

void PanelButton::setGradient(const QColor& top, const QColor& bottom) {
    gradientTop_ = top;
    gradientBottom_ = bottom;
    update();
}

void PanelButton::setGlyph(const QString& glyph) {
    glyph_ = glyph;
    // The caption's left margin depends on whether there is a glyph, so it is placed again.
    placeCaption();
    update();
}

int PanelButton::glyphSide() const { return std::max(8, height() - 14); }

void PanelButton::placeCaption() {
    // With a glyph, the caption's room starts past the 6-pixel inset, the glyph and the margin: at
    // height 30 the glyph is 16 and the left margin 26; at height 20 the glyph stays at its floor
    // of 8, giving 18.
    const int left = glyph_.isEmpty() ? kCaptionMargin : 6 + glyphSide() + kCaptionMargin;
    setContentsMargins(left, 0, kCaptionMargin, 0);
}

void PanelButton::resizeEvent(QResizeEvent* event) {
    ClickableArea::resizeEvent(event);
    // glyphSide follows the height, so each resize must move the caption's room.
    placeCaption();
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A valid top colour selects the gradient; otherwise the plain background fills the panel.
    if (gradientTop_.isValid()) {
        QLinearGradient g(0, 0, 0, height());
        // lighter(112) brightens each colour by 12% while the mouse is over the panel.
        g.setColorAt(0, hovered() ? gradientTop_.lighter(112) : gradientTop_);
        g.setColorAt(1, hovered() ? gradientBottom_.lighter(112) : gradientBottom_);
        p.fillRect(rect(), g);
    } else {
        p.fillRect(rect(), hovered() ? background_.lighter(112) : background_);
    }
    if (!glyph_.isEmpty()) {
        const int side = glyphSide();
        p.drawPixmap(QRect(6, (height() - side) / 2, side, side), picture(glyph_, side));
    }
    p.setPen(text_);
    p.setFont(captionFont());
    // The contents rectangle already leaves out the glyph's room, so the caption centres in what
    // is left.
    p.drawText(contentsRect(), Qt::AlignCenter, caption_);
    if (hasFocus()) {
        QPen pen(text_, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void PanelButton::keyPressEvent(QKeyEvent* event) {
    // Only Space clicks a panel, emitting clicked directly; every other key goes to the base
    // class.
    if (event->key() == Qt::Key_Space) emit clicked();
    else ClickableArea::keyPressEvent(event);
}

FlatButton::FlatButton(const QString& caption, QWidget* parent) : ClickableArea(parent), caption_(caption) {
    setContentsMargins(kCaptionMargin, 0, kCaptionMargin, 0);
}

void FlatButton::setPicture(const QString& picture, int side, int gap) {
    picture_ = picture;
    pictureSide_ = side;
    gap_ = gap;
    update();
}

void FlatButton::setColors(const QColor& background, const QColor& text) {
    background_ = background;
    text_ = text;
    update();
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), hovered() ? background_.lighter(108) : background_);
    if (edge_.isValid()) {
        p.setPen(QPen(edge_, hovered() ? 2 : 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QFont font = captionFont();
    p.setFont(font);
    p.setPen(text_);
    const QRect room = contentsRect();
    if (!picture_.isEmpty()) {
        // The picture keeps its place whatever size the caption is drawn at.
        const int captionHeight = QFontMetrics(this->font()).height();
        // The picture, the gap and one line of caption form a block centred vertically: side 90,
        // gap 18 and a 20-pixel line make 128, so in a 200-high button the picture spans 36 to 126
        // and the caption row starts at 144.
        const int total = pictureSide_ + gap_ + captionHeight;
        const int top = (height() - total) / 2;
        p.drawPixmap(QRect((width() - pictureSide_) / 2, top, pictureSide_, pictureSide_), picture(picture_, pictureSide_));
        p.drawText(QRect(room.left(), top + pictureSide_ + gap_, room.width(), captionHeight), Qt::AlignCenter, caption_);
    } else {
        // Without a picture, the caption may wrap over several lines within the contents
        // rectangle.
        p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, caption_);
    }
    if (hasFocus()) {
        p.setPen(QPen(text_, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Accepted so the key does not also reach the parent window.
        event->accept();
        click();
        return;
    }
    ClickableArea::keyPressEvent(event);
}

void FlatButton::focusInEvent(QFocusEvent* event) {
    ClickableArea::focusInEvent(event);
    // Repaints so the dotted focus rectangle appears or goes.
    update();
}

void FlatButton::focusOutEvent(QFocusEvent* event) {
    ClickableArea::focusOutEvent(event);
    update();
}

Shape::Shape(const QColor& color, QWidget* parent) : QWidget(parent) {
    // The fill comes from the palette's Window colour, which is painted because auto-fill is on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

}  // namespace widgets
