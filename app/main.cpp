#include "app/startup.h"
#include "app/usuario.h"

#include <csignal>
#include <unistd.h>

// Another copy closing its main window ends this one at once, with exit code 0.
static void onTerminate(int) { _exit(0); }

int main(int argc, char** argv) {
    std::signal(SIGTERM, onTerminate);
    app::Application application(argc, argv);
    app::prepareApplication();
    app::createInstances();
    FRusuario->show();
    return application.exec();
}
