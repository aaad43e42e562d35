#pragma once
#include <QColor>

namespace widgets {

// A colour given as a Windows colour value (0x00BBGGRR).
inline QColor windowsColor(unsigned value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

inline const QColor kHeaderGrey = windowsColor(3355443);  // 51, 51, 51
inline const QColor kMenuGrey(68, 68, 68);
inline const QColor kOrange(255, 128, 0);
inline const QColor kLightOrange(255, 128, 64);
inline const QColor kLoginBlue(0, 128, 255);
inline const QColor kDialogGrey(85, 85, 85);
inline const QColor kWindowGrey(245, 245, 245);
inline const QColor kSilver(192, 192, 192);
// A box that cannot be typed into: grey, its text dark enough to read
// (7:1 against the grey).
inline const QColor kDisabledBox(217, 217, 217);
inline const QColor kDisabledBoxText(64, 64, 64);
// The ring drawn around the box that has the focus, so that the focus shows
// by a shape and not by the box's colour alone: over 6:1 against the
// windows' light greys, over 4:1 against the silver of the focused box.
inline const QColor kFocusRing(0, 84, 166);

}  // namespace widgets
