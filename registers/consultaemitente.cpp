#include "registers/consultaemitente.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TFRconsultaemitente* FRconsultaemitente = nullptr;

TFRconsultaemitente::TFRconsultaemitente() : Form(QStringLiteral("FRconsultaemitente"), QRect(152, 53, 792, 547)) {
    setBackground(QColor(200, 200, 200));
    addHeaderBar(QStringLiteral("SELECIONE O NOME DO EMITENTE"), 34, 16, QStringLiteral("Segoe UI"));
}
