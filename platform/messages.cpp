#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

void showInformation(const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("informationBox"));
    box.exec();
}

bool askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), text, QMessageBox::NoButton, owner());
    box.setObjectName(QStringLiteral("questionBox"));
    // The captions are the program's own, whatever translation Qt has.
    QPushButton* sim = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* nao = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    box.setDefaultButton(nao);
    box.setEscapeButton(nao);
    box.exec();
    return box.clickedButton() == sim;
}

void beep() { QApplication::beep(); }

}  // namespace platform
