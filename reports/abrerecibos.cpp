#include "reports/abrerecibos.h"

#include "widgets/buttons.h"
#include "widgets/headerbar.h"

TFRabrerecibos1* FRabrerecibos1 = nullptr;
TFRabrerecibos2* FRabrerecibos2 = nullptr;
TFRabrerecibos3* FRabrerecibos3 = nullptr;

TFRabrerecibosBase::TFRabrerecibosBase(const QString& name, int width, const QString& title)
    : Form(name, QRect(350, 220, width, 234)) {
    setBackground(QColor(240, 240, 240));
    widgets::HeaderBar* strip = addHeaderBar(title, 34, 16, QStringLiteral("Segoe UI Semibold"));
    strip->setCloseGeometry(QRect(353, 1, 32, 32));
}

TFRabrerecibos1::TFRabrerecibos1()
    : TFRabrerecibosBase(QStringLiteral("FRabrerecibos1"), 384, QStringLiteral("Relatório de Recibos - Recebimentos")) {}

TFRabrerecibos2::TFRabrerecibos2()
    : TFRabrerecibosBase(QStringLiteral("FRabrerecibos2"), 385, QStringLiteral("Relatório de Recibos - Pagamentos")) {}

TFRabrerecibos3::TFRabrerecibos3()
    : TFRabrerecibosBase(QStringLiteral("FRabrerecibos3"), 385, QStringLiteral("Relatório de Recibos -TODOS OS RECIBOS")) {}
