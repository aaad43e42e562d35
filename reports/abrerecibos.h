#pragma once
#include "widgets/form.h"

#include <memory>

class QDateEdit;
class QLabel;
namespace db {
class Query;
}
namespace periodo {
class Relatorio;
enum class Tipo;
}  // namespace periodo
namespace reporting {
class QueryRowSource;
class Report;
}  // namespace reporting
namespace widgets {
class PanelButton;
}

// The three receipts-by-period report windows: one design in three copies.
// Each runs its own query over the chosen days and shows its report.
class TFRabrerecibosBase : public widgets::Form {
    Q_OBJECT
public:
    struct Design {
        const char* name;
        int width;
        QString title;
        periodo::Tipo tipo;
        int buttonPixelSize;
    };
    explicit TFRabrerecibosBase(const Design& design);
    ~TFRabrerecibosBase() override;

    QLabel* Lrecebi;
    QLabel* Label1;
    QDateEdit* Medtini;
    QDateEdit* Medtfim;
    widgets::PanelButton* Panel1;  // "Visualizar"
    db::Query* qryRelatorio;
    reporting::QueryRowSource* fdsEvento;  // user name "qryEvento"
    reporting::Report* rptEvento;

    void Panel1Click();
    void BTfecharClick() { close(); }
    // The preview's "Planilha CSV": asks for the file and writes the rows.
    void salvarPlanilha(QWidget* preview);

protected:
    void FormShow() override;

private:
    std::unique_ptr<periodo::Relatorio> relatorio_;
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
