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
// The program's start with a database that is there: the login window is
// created and shown first; the data module and the other windows follow, in
// their fixed order, once it has been painted, and then it reads its accounts.
void showLoginFirst();
// Destroys them again, the data module last (tests).
void destroyInstances();
// With PRAVOLIN_EXIT_AFTER_FIRST_PAINT set (the start-up benchmark), the
// program ends with code 0 once the window's first paint has been handled;
// without it nothing is installed.
void endAfterFirstPaintIfAsked(QWidget* window);

}  // namespace app
