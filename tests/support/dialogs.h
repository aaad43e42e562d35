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
