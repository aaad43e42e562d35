// The floor of the program's start to its login window: a Qt program that
// shows one bare frameless window of the login window's size and place.
// With PRAVOLIN_REPORT_FIRST_PAINT set it writes "pintada" and its peak
// memory in KB, as the program does, once the window's first paint has been
// handled, and ends.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

class ReportAfterPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QTimer::singleShot(0, [] {
                std::printf("pintada %ld\n", peakKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool reported_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(317, 132, 626, 409);
    window.setAutoFillBackground(true);
    ReportAfterPaint report;
    if (qEnvironmentVariableIsSet("PRAVOLIN_REPORT_FIRST_PAINT")) window.installEventFilter(&report);
    window.show();
    return application.exec();
}
