#pragma once
// The face the monthly receipts' windows share (REPETIR TODO MÊS, RECIBOS
// MENSAIS, EMITIR OS RECIBOS DO MÊS): their text font and their buttons.
#include "widgets/buttons.h"
#include "widgets/fonts.h"

namespace feitio {

inline QFont fonte(bool semibold = false) {
    return widgets::uiFont(semibold ? QStringLiteral("Segoe UI Semibold") : QStringLiteral("Segoe UI"), 15);
}

// A button reached by Tab as well as by the mouse.
inline widgets::PanelButton* botao(QWidget* parent, const char* name, const QString& caption, const QRect& place, const QColor& color) {
    widgets::PanelButton* b =
        widgets::placePanelButton(parent, name, caption, place, color, widgets::uiFont(QStringLiteral("Segoe UI"), 14, true));
    b->setTabStop(true);
    return b;
}

}  // namespace feitio
