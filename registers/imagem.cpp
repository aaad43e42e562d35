#include "registers/imagem.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRimagem* FRimagem = nullptr;

TFRimagem::TFRimagem() : Form(QStringLiteral("FRimagem"), QRect(227, 116, 640, 408)) {
    setBackground(widgets::windowsColor(16119285));
    addHeaderBar(QStringLiteral("ESCOLHER IMAGEM DA LOGOMARCA"), 34, 16, QStringLiteral("Segoe UI"));
}
