#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

static QWidget* owner() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

void showErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("errorBox"));
    box.exec();
}

void showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

void beep() { QApplication::beep(); }

}  // namespace platform
