/*
 * Provides the base window: a frameless dialog of fixed client size. Its show, activation and
 * close hooks are virtual methods that subclasses override, and each runs through runStep. Esc and
 * Enter are kept from acting as a dialog's default keys. showModal puts the window back at its
 * designed area when its current geometry is not valid, then runs exec.
 */
#include "widgets/form.h"

#include "widgets/accessible.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"
#include "widgets/step.h"

#include <QKeyEvent>

namespace widgets {

Form::Form(const QString& name, const QRect& clientArea, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), designed_(clientArea) {
    setObjectName(name);
    setGeometry(clientArea);
    setFixedSize(clientArea.size());
    setSizeGripEnabled(false);
    installAccessibility();
}

int Form::showModal() {
    setGeometry(geometry().isValid() ? geometry() : designed_);
    return exec();
}

HeaderBar* Form::addHeaderBar(const QString& caption, int height, int captionPixelSize, const QString& captionFamily, bool bold) {
    auto* bar = new HeaderBar(caption, this, captionFamily, captionPixelSize, bold);
    // The header spans the full width at the top, and its close picture closes the window through
    // QDialog::close.
    bar->setGeometry(0, 0, width(), height);
    connect(bar, &HeaderBar::closeClicked, this, &QDialog::close);
    return bar;
}

QWidget* Form::addBottomBar(int height) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    // The bar is placed flush with the bottom using the window's height at this moment; the fixed
    // size keeps it there.
    bar->setGeometry(0, this->height() - height, width(), height);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, kHeaderGrey);
    bar->setPalette(pal);
    return bar;
}

void Form::setBackground(const QColor& color) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    announceIfAlert(this);
    // A spontaneous show event comes from the window system, so FormShow runs only when the
    // program itself shows the window.
    if (!event->spontaneous()) runStep([this] { FormShow(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    // A plain window: Esc does not close it unless the window says so.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the key passes it to the parent instead of QDialog's handler, which would
        // reject on Esc and press the default button on Enter.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) runStep([this] { FormActivate(); });
    return QDialog::event(event);
}

void Form::done(int result) {
    // FormClose runs before QDialog::done hides the window and ends exec.
    runStep([this] { FormClose(); });
    QDialog::done(result);
}

}  // namespace widgets
