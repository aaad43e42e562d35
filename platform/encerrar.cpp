#include "platform/encerrar.h"

#include "platform/processes.h"

#include <QCoreApplication>

namespace platform {

EndHooks& endHooks() {
    static EndHooks hooks{
        [] {
            platform::finalizarprocessos(QLatin1String(kExecutableName));
            QCoreApplication::exit(0);
        },
        // Not quit(): since Qt 6 it first closes every visible window, which
        // would run their close steps (the main window's ends every copy of
        // the program). exit() ends the message loop and every modal showing
        // at once.
        [] { QCoreApplication::exit(0); },
    };
    return hooks;
}

void encerrarProcessos() { endHooks().encerrarProcessos(); }
void terminarAplicacao() { endHooks().terminarAplicacao(); }

}  // namespace platform
