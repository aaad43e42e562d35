/*
 * Keeps the program's two ways to end in one static EndHooks. The free functions call through it,
 * so tests can replace them.
 */
#include "app/encerrar.h"

#include "platform/processes.h"

#include <QCoreApplication>

namespace app {

EndHooks& endHooks() {
    static EndHooks hooks{
        [] {
            platform::finalizarprocessos(QLatin1String(kExecutableName));
            QCoreApplication::exit(0);
        },
        [] { QCoreApplication::quit(); },
    };
    return hooks;
}

void encerrarProcessos() { endHooks().encerrarProcessos(); }
void terminarAplicacao() { endHooks().terminarAplicacao(); }

}  // namespace app
