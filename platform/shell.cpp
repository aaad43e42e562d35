#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

void openFolder(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

}  // namespace platform
