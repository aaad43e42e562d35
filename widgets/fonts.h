#pragma once
#include <QFont>
#include <QString>

namespace widgets {

// Maps the Windows faces the windows are designed in ("Segoe UI", "Arial",
// "Segoe UI Symbol") to installed faces of similar metrics; reads no font
// file. Call after the application object exists.
void installFontSubstitutes();
// The same, and loads the Tahoma that Wine ships for "Tahoma". Loading a font
// file makes Qt read the system's list of fonts again, so the program's
// start leaves it until its login window, which has no Tahoma, is painted.
void installFonts();
// A font by its designed family and pixel size. "Segoe UI Semibold" is
// "Segoe UI" at weight 600.
QFont uiFont(const QString& family, int pixelSize, bool bold = false);
// The font a caption is drawn with in a control `width` pixels wide: the
// control's own, or a pixel smaller at a time until the caption, without
// its trailing blanks, fits (the substitutes of the designed faces are wider
// than the faces the windows were drawn for). The control keeps its size.
QFont fittingFont(const QFont& font, const QString& caption, int width);

}  // namespace widgets
