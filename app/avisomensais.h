#pragma once
// The notice after the login: on a day when receipts of the current month
// are due and not issued, it says how many and offers to open RECIBOS
// MENSAIS. Shown at most once a day on each computer: the day it was shown
// is kept in the settings folder, beside "Arquivo.ini".
#include <QDate>
#include <QString>

namespace app {

// The file that keeps the day the notice was last shown.
QString arquivoDoAvisoMensal();
// Shows the notice when it is due today and was not shown today; answers
// whether it was shown.
bool avisarMensais(const QDate& hoje);

}  // namespace app
