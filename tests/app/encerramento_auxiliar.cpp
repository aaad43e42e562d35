// The program as its entry point runs it, in a throw-away HOME, ended by the
// user: "login" closes the login window with its "X", "principal" logs in and
// closes the main window with "Fechar", "terminar" logs in and, with the main
// window up, tells the application to terminate as the backup window does.
// Prints what it saw on stdout, each way to end as it starts (they are the
// real ones) and, after the message loop, "fim do laco <code>".
#include "support/dialogs.h"
#include "support/testenv.h"

#include "app/principal.h"
#include "app/startup.h"
#include "app/usuario.h"
#include "platform/encerrar.h"
#include "widgets/buttons.h"

#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

static void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    testenv::Sandbox sandbox;
    sandbox.writeIni({});  // the automatic backup and its reminder off: the end alone is watched
    sandbox.createDatabase();

    app::Application application(argc, argv);
    app::prepareApplication();
    app::createInstances();

    // The real ways to end, announced as they start.
    const platform::EndHooks real = platform::endHooks();
    platform::endHooks().encerrarProcessos = [real] {
        say("encerrarProcessos");
        real.encerrarProcessos();
    };
    platform::endHooks().terminarAplicacao = [real] {
        say("terminarAplicacao");
        real.terminarAplicacao();
    };

    // Should the end never come, the caller learns it from this code.
    QTimer::singleShot(60000, [] {
        say("erro: tempo esgotado");
        _exit(7);
    });
    QTimer::singleShot(0, [&] {
        if (!FRusuario->isVisible()) {
            say("erro: login oculto");
            return;
        }
        say("login exibido");
        if (mode == "login") {
            QTest::mouseClick(FRusuario->BTsair, Qt::LeftButton);
        } else if (mode == "principal") {
            testenv::whenModal([](QWidget* modal) {
                if (modal != FRprincipal) {
                    say("erro: outra janela modal");
                    return;
                }
                say("principal exibida");
                QTest::mouseClick(FRprincipal->BTfechar, Qt::LeftButton);
            });
            QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
        } else if (mode == "terminar") {
            // As the backup window does after its work, with the main window up.
            testenv::whenModal([](QWidget* modal) {
                if (modal != FRprincipal) {
                    say("erro: outra janela modal");
                    return;
                }
                say("principal exibida");
                platform::terminarAplicacao();
            });
            QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton);
        } else {
            say("erro: modo desconhecido");
        }
    });

    FRusuario->show();
    const int code = application.exec();
    std::printf("fim do laco %d\n", code);
    return code;
}
