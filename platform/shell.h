#pragma once
#include <QString>

namespace platform {

// Asks the desktop to open a folder in the file manager (xdg-open). The
// result is not checked; nothing is shown when it fails.
void openFolder(const QString& path);

}  // namespace platform
