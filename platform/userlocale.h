#pragma once
#include <QLocale>

namespace platform {

// The user's locale when it is Portuguese, else Brazilian Portuguese: month
// names, separators and the short date format of the program come from it.
QLocale userLocale();
// Makes userLocale() the default locale of the program.
void applyUserLocale();

}  // namespace platform
