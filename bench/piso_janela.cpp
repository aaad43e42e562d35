// The floor of the program's start to its login window: a Qt program that
// shows one bare frameless window of the login window's size and place.
// With PRAVOLIN_REPORT_FIRST_PAINT set it writes "pintada" and its peak
// memory in KB, as the program does, once the window's first paint has been
// handled, and ends. With "--textos" the window also shows the login window's
// texts in the faces and sizes it uses (Open Sans, for "Segoe UI"), and
// nothing else: what any window with those texts pays for its fonts.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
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
    if (argc > 1 && qstrcmp(argv[1], "--textos") == 0) {
        struct Text {
            const char* text;
            int x, y, px;
            bool bold;
        };
        for (const Text& t : {Text{"PRAVOLIN", 88, 48, 17, true}, Text{"Usuário", 362, 74, 17, true}, Text{"sysdba", 362, 102, 17, false},
                              Text{"Senha", 362, 149, 17, true}, Text{"*******", 362, 171, 17, false},
                              Text{"Acessar Sistema", 400, 243, 17, true}, Text{"X", 596, 8, 23, true}}) {
            auto* label = new QLabel(QString::fromUtf8(t.text), &window);
            QFont f(QStringLiteral("Open Sans"));
            f.setPixelSize(t.px);
            f.setWeight(t.bold ? QFont::Bold : QFont::Normal);
            label->setFont(f);
            label->move(t.x, t.y);
            label->adjustSize();
        }
    }
    ReportAfterPaint report;
    if (qEnvironmentVariableIsSet("PRAVOLIN_REPORT_FIRST_PAINT")) window.installEventFilter(&report);
    window.show();
    return application.exec();
}
