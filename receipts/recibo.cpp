#include "receipts/recibo.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRrecibo* FRrecibo = nullptr;

TFRrecibo::TFRrecibo() : Form(QStringLiteral("FRrecibo"), QRect(155, 55, 785, 546)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("EMITIR RECIBOS"), 34, 16, QStringLiteral("Segoe UI"));
    addBottomBar(42);
}
