#include "registers/cadastro.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRcadastro* FRcadastro = nullptr;

TFRcadastro::TFRcadastro() : Form(QStringLiteral("FRcadastro"), QRect(154, 2, 790, 546)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("CADASTRO DE CLIENTES E FORNECEDORES"), 34, 16, QStringLiteral("Segoe UI"));
    addBottomBar(44);
}
