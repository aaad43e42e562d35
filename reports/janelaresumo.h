#pragma once
// RESUMO DO ANO: a year's months at a glance, what came in and what went out
// as bars beside the year before as lines, and the same figures in a table
// with the balance. A bar opens that month's period report; the year prints
// on one page, goes out as a picture or as a spreadsheet. The main window's
// RELATÓRIOS panel opens it.
#include "reports/resumo.h"
#include "widgets/form.h"

#include <memory>

class QChartView;
class QLabel;
class QTableWidget;
namespace reporting {
class ListRowSource;
class Report;
}  // namespace reporting
namespace widgets {
class PanelButton;
class PictureButton;
}  // namespace widgets

class TFRresumo : public widgets::Form {
    Q_OBJECT
public:
    TFRresumo();
    ~TFRresumo() override;

    widgets::PictureButton* BTanterior;  // the year before
    QLabel* Lano;
    widgets::PictureButton* BTseguinte;  // the year after
    QChartView* Grafico;
    QTableWidget* TBmeses;  // twelve months and the total
    widgets::PanelButton* BTimprimir;
    widgets::PanelButton* BTimagem;    // "Exportar imagem"
    widgets::PanelButton* BTplanilha;  // "Planilha CSV"
    reporting::Report* rptResumo;

    // Reads the year's figures and shows them in the chart and the table.
    void mostrarAno(int ano);
    const resumo::Ano& ano() const { return ano_; }
    void BTanteriorClick() { mostrarAno(ano_.ano - 1); }
    void BTseguinteClick() { mostrarAno(ano_.ano + 1); }
    // The period report of the month's receipts of that kind, in the preview.
    void abrirMes(bool recebido, int mes);
    void BTimprimirClick();
    void BTimagemClick();
    void BTplanilhaClick();

protected:
    void FormShow() override;
    // The arrow keys (and Page Up, Page Down) go from year to year as the
    // arrows beside the year do.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ligarGrafico();
    void salvarPlanilha(QWidget* parent);

    resumo::Ano ano_;
    std::unique_ptr<reporting::Report> report_;
    std::unique_ptr<reporting::ListRowSource> linhas_;  // the printed table's rows
};

extern TFRresumo* FRresumo;
