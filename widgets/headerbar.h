#pragma once
#include <QWidget>

class QLabel;

namespace widgets {

class PictureButton;

// The dark grey bar along the top of a window: a white caption and, at the
// right end, the close picture "Fechar".
class HeaderBar : public QWidget {
    Q_OBJECT
public:
    HeaderBar(const QString& caption, QWidget* parent, const QString& family = QStringLiteral("Segoe UI"),
              int pixelSize = 16, bool bold = true);
    QLabel* caption() const { return caption_; }
    PictureButton* closeButton() const { return close_; }
    // A fixed place for the close picture instead of the right end.
    void setCloseGeometry(const QRect& r);

signals:
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* caption_;
    PictureButton* close_;
    QRect closeAt_;
};

}  // namespace widgets
