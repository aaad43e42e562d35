/*
 * Picks the program's locale: a Portuguese system locale as it stands, anything else Brazilian
 * Portuguese.
 */
#include "platform/userlocale.h"

namespace platform {

QLocale userLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::Portuguese) return system;
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

void applyUserLocale() { QLocale::setDefault(userLocale()); }

}  // namespace platform
