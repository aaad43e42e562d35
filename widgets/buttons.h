#pragma once
#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace widgets {

// The keys of the windows' buttons. A hint names its button's key after the
// text, "Salvar Cadastro (Ctrl+S)", with the key's name as a keyboard shows
// it ("Insert", "Ctrl+Delete", "F3", "Esc").
QString hintWithKey(const QString& hint, const QKeySequence& key);

// Base of the clickable pictures and panels: hand cursor, hint, a click on
// release inside. It takes no focus by clicking; a panel used as a button may
// take it by the keyboard (setTabStop).
class ClickableArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickableArea(QWidget* parent);
    void setTabStop(bool on);
    // The caption the area draws inside its contents rectangle, and the font
    // it draws it with: its own, or smaller when the caption would not fit
    // (fittingFont). A picture has no caption.
    virtual QString caption() const { return {}; }
    QFont captionFont() const;
    // What a click does, from the keyboard: nothing while the area is
    // hidden or disabled.
    void click();
    // The hint shown on hovering, naming the key that also clicks the area
    // when there is one. A screen reader hears the hint as the area's name
    // when it has no caption, and the key as the press action's key.
    void setHint(const QString& hint, const QKeySequence& key = {});
    QString hint() const { return hint_.isEmpty() ? toolTip() : hint_; }
    QKeySequence key() const { return key_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hovered() const { return hovered_; }

private:
    bool pressed_ = false;
    bool hovered_ = false;
    QString hint_;
    QKeySequence key_;
};

// Runs step, through runStep, at each click of the area.
void onClick(ClickableArea* area, QObject* context, std::function<void()> step);

// A picture with a hint that acts as a button ("Fechar", "Novo Recibo").
class PictureButton : public ClickableArea {
    Q_OBJECT
public:
    PictureButton(const QString& picture, const QString& hint, QWidget* parent);
    void setPicture(const QString& picture);
    QString pictureName() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
};

// A flat coloured panel with a centred caption, used as a button
// ("Acessar Sistema", "Incluir no Cadastro", "Visualizar").
class PanelButton : public ClickableArea {
    Q_OBJECT
public:
    PanelButton(const QString& caption, QWidget* parent);
    void setCaption(const QString& caption) { caption_ = caption; update(); }
    QString caption() const override { return caption_; }
    void setColors(const QColor& background, const QColor& text);
    // A vertical gradient from top to bottom instead of the plain background.
    void setGradient(const QColor& top, const QColor& bottom);
    // A picture at the left end; the caption is centred in the rest.
    void setGlyph(const QString& picture);
    QColor background() const { return background_; }
    QColor textColor() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The glyph's side at the button's height; the caption's room starts after it.
    int glyphSide() const;
    void placeCaption();

    QString caption_;
    QColor background_ = Qt::gray;
    QColor text_ = Qt::white;
    QColor gradientTop_, gradientBottom_;
    QString glyph_;
};

// A panel button of the editing windows: named, at its place, white bold
// caption on the colour.
PanelButton* placePanelButton(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                              const QColor& color, const QFont& font);

// A flat button with a caption and an optional picture above it: the menu
// buttons and the large picture buttons of the main window, the buttons of
// the message dialogs. Highlight and shadow colours draw its edge.
class FlatButton : public ClickableArea {
    Q_OBJECT
public:
    FlatButton(const QString& caption, QWidget* parent);
    void setCaption(const QString& caption) { caption_ = caption; update(); }
    QString caption() const override { return caption_; }
    void setPicture(const QString& picture, int side = 90, int gap = 18);
    void setColors(const QColor& background, const QColor& text);
    void setEdgeColor(const QColor& edge) { edge_ = edge; update(); }
    QColor background() const { return background_; }
    QColor textColor() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A button that takes the focus (a question's answers, reached by Tab)
    // answers Space and Enter as a click, and shows the focus.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString caption_;
    QString picture_;
    int pictureSide_ = 0;
    int gap_ = 0;
    QColor background_ = Qt::white;
    QColor text_ = Qt::black;
    QColor edge_;
};

// A filled rectangle: the lines under the login boxes.
class Shape : public QWidget {
public:
    Shape(const QColor& color, QWidget* parent);
};

}  // namespace widgets
