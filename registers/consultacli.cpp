#include "registers/consultacli.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRconsultacli* FRconsultacli = nullptr;

TFRconsultacli::TFRconsultacli() : Form(QStringLiteral("FRconsultacli"), QRect(153, 55, 790, 546)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("CONSULTA DE CLIENTES"), 34, 16, QStringLiteral("Segoe UI"));
}
