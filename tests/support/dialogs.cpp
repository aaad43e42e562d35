/*
 * Lets a test answer modal windows from the event loop by polling every 10 ms. whenModal waits for
 * a modal widget other than the one already up and runs an action on it. chooseFile and
 * typeFileName fill a QFileDialog's name box and report whether the dialog took the name.
 * ErrorBoxCatcher closes each visible QMessageBox named "errorBox" and records its text.
 */
#include "support/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace testenv {

void whenModal(const std::function<void(QWidget*)>& action, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A modal already showing when the call is made is ignored; only a newer one triggers the
    // action. If none appears within timeoutMs, the timer deletes itself and the action never
    // runs.
    QWidget* before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            // The timer is stopped before the action runs, so an action that opens its own event
            // loop cannot trigger it a second time.
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

bool chooseFile(QWidget* modal, const QString& fileName) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
        modal->close();
        return false;
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (fileName.isEmpty() || !name) {
        dialog->reject();
        return fileName.isEmpty();
    }
    name->setText(fileName);
    static_cast<QDialog*>(dialog)->accept();  // accept() is protected in QFileDialog
    // A dialog that refuses the name stays visible. It is then rejected so the test does not hang,
    // and the result is false.
    if (!dialog->isVisible()) return true;
    dialog->reject();
    return false;
}

bool typeFileName(QWidget* modal, const QString& fileName) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
        modal->close();
        return false;
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        dialog->reject();
        return false;
    }
    name->setFocus(Qt::OtherFocusReason);
    name->clear();
    QTest::keyClicks(name, fileName);
    QWidget* popup = QApplication::activePopupWidget();
    // When the completion popup is open, Return goes to it, as the window system would deliver it.
    QTest::keyClick(popup ? popup : static_cast<QWidget*>(name), Qt::Key_Return);
    if (!dialog->isVisible()) return true;
    dialog->reject();
    return false;
}

struct ErrorBoxCatcher::Impl {
    QStringList texts;
    QTimer timer;
};

ErrorBoxCatcher::ErrorBoxCatcher() : d(new Impl) {
    // The timer lives in Impl, so deleting d stops the polling before the captured this is gone.
    QObject::connect(&d->timer, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->objectName() == QLatin1String("errorBox")) {
                d->texts << box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    d->timer.start(10);
}

ErrorBoxCatcher::~ErrorBoxCatcher() { delete d; }
QStringList ErrorBoxCatcher::texts() const { return d->texts; }

}  // namespace testenv
