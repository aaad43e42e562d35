#include "registers/cadusuarios.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRcadusuarios* FRcadusuarios = nullptr;

TFRcadusuarios::TFRcadusuarios() : Form(QStringLiteral("FRcadusuarios"), QRect(155, 55, 617, 566)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("Cadastro de Usuário"), 32, 24, QStringLiteral("Segoe UI Semibold"));
}
