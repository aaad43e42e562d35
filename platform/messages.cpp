/*
 * Wraps QMessageBox for the program's alerts and questions. Each box is built on the stack, titled
 * with kApplicationTitle, parented to the window in front and run modally with exec(), so the call
 * returns only once the user has closed it.
 */
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

// A modal dialog in front comes first, so a box raised from inside a dialog sits over that dialog.
// With neither a modal dialog nor an active window, the box has no parent.
static QWidget* owner() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// A box of the application's title over the window in front; the object
// name tells the kind apart.
static void showBox(QMessageBox::Icon icon, const char* name, const QString& text) {
    QMessageBox box(icon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, owner());
    box.setObjectName(QLatin1String(name));
    box.exec();
}

void showErrorBox(const QString& text) { showBox(QMessageBox::Critical, "errorBox", text); }
void showMessage(const QString& text) { showBox(QMessageBox::NoIcon, "messageBox", text); }
void showInformation(const QString& text) { showBox(QMessageBox::Information, "informationBox", text); }
void showWarning(const QString& text) { showBox(QMessageBox::Warning, "warningBox", text); }

bool askYesNo(const QString& text) { return ask(text, QStringLiteral("Sim"), QStringLiteral("Não")); }

bool ask(const QString& text, const QString& yes, const QString& no) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), text, QMessageBox::NoButton, owner());
    box.setObjectName(QStringLiteral("questionBox"));
    // The captions are the program's own, whatever translation Qt has.
    QPushButton* sim = box.addButton(yes, QMessageBox::YesRole);
    QPushButton* nao = box.addButton(no, QMessageBox::NoRole);
    // "Não" is both the default and the Esc button, so Enter or Esc answers no. Only a click on
    // the yes button gives true.
    box.setDefaultButton(nao);
    box.setEscapeButton(nao);
    box.exec();
    return box.clickedButton() == sim;
}

void beep() { QApplication::beep(); }

}  // namespace platform
