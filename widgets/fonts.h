#pragma once
#include <QFont>
#include <QString>

namespace widgets {

// Maps the Windows faces the windows are designed in ("Segoe UI", "Tahoma",
// "Arial", "Segoe UI Symbol") to installed faces of similar metrics, and
// loads the Tahoma that Wine ships. Call once after the application object exists.
void installFonts();
// A font by its designed family and pixel size. "Segoe UI Semibold" is
// "Segoe UI" at weight 600.
QFont uiFont(const QString& family, int pixelSize, bool bold = false);

}  // namespace widgets
