#include "registers/consultacli2.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRconsultacli2* FRconsultacli2 = nullptr;

TFRconsultacli2::TFRconsultacli2() : Form(QStringLiteral("FRconsultacli2"), QRect(152, 53, 792, 547)) {
    setBackground(QColor(200, 200, 200));
    addHeaderBar(QStringLiteral("SELECIONE O NOME NO CADASTRO PARA O RECIBO"), 34, 16, QStringLiteral("Segoe UI"));
}
