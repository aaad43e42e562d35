// Saves a client through the client register, as a user does, in the HOME it
// is given, and kills itself with SIGKILL the moment "Cadastro Salvo" shows:
// nothing after the message runs. Prints the message's text first.
#include "support/guitest.h"

#include "dialogs/mensagens.h"
#include "registers/cadastro.h"
#include "widgets/buttons.h"

#include <QLabel>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    app::prepareApplication();
    app::createInstances();

    QTimer::singleShot(30000, [] { _exit(7); });  // never hang the caller
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != FRmensagem1 || !modal->isVisible()) return;
        QStringList texts;
        for (QLabel* l : modal->findChildren<QLabel*>())
            if (l->text() != QLatin1String(":)")) texts << l->text();
        std::printf("mensagem: %s\n", texts.join(' ').toUtf8().constData());
        std::fflush(stdout);
        ::raise(SIGKILL);
    });
    QTimer::singleShot(0, [&poll] {
        testenv::showActive(FRcadastro);
        QTest::mouseClick(FRcadastro->BTnovo, Qt::LeftButton);
        testenv::typeText(QStringLiteral("joana d'arc"));
        testenv::pressKey(Qt::Key_Return);
        testenv::pressKey(Qt::Key_Return);
        testenv::typeText(QStringLiteral("12345678909"));
        poll.start(5);
        QTest::mouseClick(FRcadastro->BTsalvar, Qt::LeftButton);
        std::printf("erro: a gravação voltou sem a mensagem\n");
        _exit(3);
    });
    return application.exec();
}
