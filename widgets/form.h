#pragma once
#include <QDialog>
#include <QRect>

namespace widgets {

class HeaderBar;

// A window of the application: borderless, at its designed place and client
// size, created once and hidden, shown modally by the code that opens it;
// closing it hides it and keeps its controls' contents. Its steps (FormShow,
// FormClose, FormActivate, FormKeyPress) run through runStep.
class Form : public QDialog {
    Q_OBJECT
public:
    Form(const QString& name, const QRect& clientArea, QWidget* parent = nullptr);

    // Shows the window modally; returns when it closes.
    int showModal();
    QRect designedGeometry() const { return designed_; }

protected:
    virtual void FormShow() {}
    virtual void FormClose() {}
    virtual void FormActivate() {}
    // Adds the dark grey header bar with a white caption and the "Fechar"
    // picture at its right end, which closes the window.
    HeaderBar* addHeaderBar(const QString& caption, int height = 34, int captionPixelSize = 16,
                            const QString& captionFamily = QStringLiteral("Segoe UI"), bool bold = true);
    // The dark grey bar along the bottom that carries the toolbar.
    QWidget* addBottomBar(int height);
    void setBackground(const QColor& color);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    QRect designed_;
};

}  // namespace widgets
