#include "receipts/consultarec.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRconsultarec* FRconsultarec = nullptr;

TFRconsultarec::TFRconsultarec() : Form(QStringLiteral("FRconsultarec"), QRect(153, 55, 970, 546)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("CONSULTA DE RECIBOS"), 34, 16, QStringLiteral("Segoe UI Semibold"));
    addBottomBar(36);
}
