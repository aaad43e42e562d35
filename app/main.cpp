#include "app/primeirouso.h"
#include "app/startup.h"
#include "app/usuario.h"
#include "platform/messages.h"

#include <csignal>
#include <unistd.h>

// Another copy closing its main window ends this one at once, with exit code 0.
static void onTerminate(int) { _exit(0); }

int main(int argc, char** argv) {
    std::signal(SIGTERM, onTerminate);
    app::Application application(argc, argv);
    app::prepareApplication();
    const app::Preparo preparo = app::prepararPasta(data::readSettings(), app::manualInstalado());
    if (preparo.banco == app::Preparo::Banco::Criado) platform::showMessage(preparo.mensagem);
    else if (!preparo.mensagem.isEmpty()) platform::showErrorBox(preparo.mensagem);
    app::createInstances();
    FRusuario->show();
    return application.exec();
}
