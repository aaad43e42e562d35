#include "app/aposqueda.h"
#include "app/primeirouso.h"
#include "app/startup.h"
#include "app/usuario.h"
#include "db/firebird.h"
#include "platform/bancoaberto.h"
#include "platform/messages.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <unistd.h>

// Another copy closing its main window ends this one at once, with exit code
// 0: an orderly end, whose mark of the open database goes with it.
static void onTerminate(int) {
    platform::desmarcarBancoAberto();
    _exit(0);
}

// The program from its start to the end of its message loop; the application
// object is gone when it returns.
static int executar(int argc, char** argv) {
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
    // The last run ended abnormally with the database open: it is checked
    // before this one opens it.
    app::verificarAposQueda(settings, app::linhaDeComando());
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

// "--version" and "--help" answer before anything needs a display or the
// database; nullptr for any other start.
static const char* respostaSemJanela(int argc, char** argv) {
    if (argc != 2) return nullptr;
    const std::string_view pedido(argv[1]);
    if (pedido == "--version") return "Pravolin " PRAVOLIN_VERSION "\n";
    if (pedido == "--help" || pedido == "-h")
        return "Uso: pravolin [--version | --help]\n"
               "\n"
               "Pravolin " PRAVOLIN_VERSION ", emissor de recibos. Sem argumentos, abre a janela de acesso ao\n"
               "sistema; no primeiro uso cria o banco de dados ~/Pravolin/CONTROLE.FDB (ou o de\n"
               "CaminhoBD em ~/.config/pravolin/Arquivo.ini).\n"
               "\n"
               "  --version  mostra a versão do programa\n"
               "  --help     mostra esta ajuda\n"
               "\n"
               "Backup, restauração, exportação e relatórios também pela linha de comando:\n"
               "veja \"pravolin-cli ajuda\" e \"man pravolin-cli\".\n";
    return nullptr;
}

int main(int argc, char** argv) {
    if (const char* resposta = respostaSemJanela(argc, argv)) {
        std::fputs(resposta, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::signal(SIGTERM, onTerminate);
    const int code = executar(argc, argv);
    // The engine stops first; only then is the database no longer open.
    db::fb::shutdown();
    platform::desmarcarBancoAberto();
    return db::fb::endProcess(code);
}
