#pragma once
// A start after a run that ended abnormally with the database open (a mark
// left behind, platform/bancoaberto.h): before anything opens the database,
// `pravolin-cli verificar` checks it in a process of its own, so that an
// engine that crashes on a damaged database takes only that process down.
// When the check crashes or finds damage, the user is told so and offered
// the newest verified backup, restored by the program's safe restore with
// the backup window's progress, or to go on with the database as it is.
// The program's start runs it between the first-use step and the login.
#include "data/settings.h"

#include <QString>

namespace app {

enum class AposQueda {
    NadaAVerificar,  // no run ended abnormally with this database open
    Integro,         // checked: sound
    Danificado,      // damaged (or the check crashed), and the user goes on with it
    Restaurado,      // damaged, and the backup the user accepted took its place
    NaoVerificado,   // the check could not run or reach the database; asked again at the next start
};

// `linhaDeComando` is pravolin-cli's path.
AposQueda verificarAposQueda(const data::Settings& settings, const QString& linhaDeComando);

// pravolin-cli beside the program (as installed), where the build puts it,
// or on the PATH; empty when there is none.
QString linhaDeComando();

}  // namespace app
