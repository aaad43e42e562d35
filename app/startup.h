#pragma once
#include "db/firebird.h"

#include <QApplication>

namespace app {

// The application object: an error that a step let through is shown in the
// default error box instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Fonts, locale and the Portuguese texts of Qt's standard dialogs. The
// program's start leaves the font files for the windows after the login
// window: createInstances and showLoginFirst load them before those windows.
enum class FontFiles { Now, WithTheOtherWindows };
void prepareApplication(FontFiles files = FontFiles::Now);
// Qt's translation for the user's Portuguese, else Brazil's, and the texts
// of Qt's file dialogs that translation lacks (part of prepareApplication).
void installQtTranslations();
// Creates the data module and every window, once each and hidden, in their
// fixed order; the login window, created first, is the main form.
void createInstances();
// The program's start with a database that is there: the login window is
// created and shown first. Once it has been painted the database starts
// attaching in a thread of its own, the data module and the other windows
// follow in their fixed order, and then it reads its accounts.
void showLoginFirst(const db::fb::AttachParams& banco);
// Destroys them again, the data module last (tests).
void destroyInstances();
// With PRAVOLIN_REPORT_FIRST_PAINT set (the start-up benchmark), the program
// writes "pintada" and its peak memory in KB to its standard output once the
// login window's first paint has been handled, then finishes its start and
// ends as its "X" ends it; without the variable nothing is installed. It never
// ends in the middle of the start: the database engine may be at work in
// another thread, and its shared lock memory must not be left locked.
void reportFirstPaintIfAsked();

}  // namespace app
