#pragma once
#include <QApplication>

namespace app {

// The application object: an error that a step let through is shown in the
// default error box instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Fonts, locale and the Portuguese texts of Qt's standard dialogs.
void prepareApplication();
// Creates the data module and every window, once each and hidden, in their
// fixed order; the login window, created first, is the main form.
void createInstances();
// Destroys them again, the data module last (tests).
void destroyInstances();

}  // namespace app
