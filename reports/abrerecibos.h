#pragma once
#include "widgets/form.h"

// The three receipts-by-period report windows: one design in three copies.
class TFRabrerecibosBase : public widgets::Form {
    Q_OBJECT
public:
    TFRabrerecibosBase(const QString& name, int width, const QString& title);
};

// Receipts of kind "RECEBIMENTO".
class TFRabrerecibos1 : public TFRabrerecibosBase {
    Q_OBJECT
public:
    TFRabrerecibos1();
};

// Receipts of kind "PAGAMENTO".
class TFRabrerecibos2 : public TFRabrerecibosBase {
    Q_OBJECT
public:
    TFRabrerecibos2();
};

// Every receipt.
class TFRabrerecibos3 : public TFRabrerecibosBase {
    Q_OBJECT
public:
    TFRabrerecibos3();
};

extern TFRabrerecibos1* FRabrerecibos1;
extern TFRabrerecibos2* FRabrerecibos2;
extern TFRabrerecibos3* FRabrerecibos3;
