#include "registers/cademitente.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRcademitente* FRcademitente = nullptr;

TFRcademitente::TFRcademitente() : Form(QStringLiteral("FRcademitente"), QRect(153, 55, 790, 546)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("CADASTRO DO EMITENTE DO RECIBO - EMPRESA OU PROFISSIONAL"), 34, 16, QStringLiteral("Segoe UI"));
    addBottomBar(44);
}
