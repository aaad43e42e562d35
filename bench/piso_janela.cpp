// The floor of the program's start to its login window: a Qt program that
// shows one bare frameless window of the login window's size and place.
// With PRAVOLIN_EXIT_AFTER_FIRST_PAINT set it ends, as the program does, once
// the window's first paint has been handled.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {
class EndAfterPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, [] { _exit(0); });
        return false;
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(317, 132, 626, 409);
    window.setAutoFillBackground(true);
    EndAfterPaint end;
    if (qEnvironmentVariableIsSet("PRAVOLIN_EXIT_AFTER_FIRST_PAINT")) window.installEventFilter(&end);
    window.show();
    return application.exec();
}
