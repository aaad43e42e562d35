#include "app/primeirouso.h"
#include "app/startup.h"
#include "app/usuario.h"
#include "db/firebird.h"
#include "platform/messages.h"

#include <QFileInfo>

#include <csignal>
#include <unistd.h>

// Another copy closing its main window ends this one at once, with exit code 0.
static void onTerminate(int) { _exit(0); }

int main(int argc, char** argv) {
    std::signal(SIGTERM, onTerminate);
    app::Application application(argc, argv);
    app::prepareApplication(app::FontFiles::WithTheOtherWindows);
    const data::Settings settings = data::readSettings();
    const app::Preparo preparo = app::prepararPasta(settings, app::manualInstalado());
    // The database opens once the login window has been painted, beside the
    // creation of the other windows. A database file that is not there is
    // opened the old way: its error box comes before the window.
    const db::fb::AttachParams banco = data::attachParams(settings);
    // The file is looked at first: telling a server's name from a path costs
    // a regular expression, which can wait for the paint.
    const bool abreAoLado = QFileInfo::exists(banco.database) || !banco.embedded();
    if (preparo.banco == app::Preparo::Banco::Criado) platform::showMessage(preparo.mensagem);
    else if (!preparo.mensagem.isEmpty()) platform::showErrorBox(preparo.mensagem);
    if (abreAoLado) {
        app::showLoginFirst(banco);
    } else {
        app::createInstances();
        app::reportFirstPaintIfAsked();
        FRusuario->show();
    }
    const int code = application.exec();
    db::fb::dropAhead();
    return code;
}
