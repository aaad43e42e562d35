#pragma once
// Answering modal windows from a test: the action runs once the modal
// window is up, from the event loop, the way a user would answer it.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace testenv {

// Runs action(modal) on the next active modal widget (polling until one shows).
void whenModal(const std::function<void(QWidget*)>& action, int timeoutMs = 5000);
// Answers a file dialog as a user does: the name typed into its name box and
// confirmed; an empty name cancels it; any other window is closed. False when
// the modal window was no file dialog, or the dialog refused the name (it is
// then cancelled, so that the test goes on).
bool chooseFile(QWidget* modal, const QString& fileName);
// Answers a file dialog as a user at the keyboard does: the name typed key
// by key into its name box, then Enter at once, delivered as the window
// system delivers it (to the name box's completion list when it is open).
// False as for chooseFile.
bool typeFileName(QWidget* modal, const QString& fileName);
// Closes every error box that opens from now on and records its text.
class ErrorBoxCatcher {
public:
    ErrorBoxCatcher();
    ~ErrorBoxCatcher();
    QStringList texts() const;

private:
    struct Impl;
    Impl* d;
};

}  // namespace testenv
