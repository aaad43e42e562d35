#pragma once
// IMPORTAR CLIENTES: the preview of a spreadsheet's or a phone's clients
// before they join the register. Every line of the file is listed with what
// will become of it (new, already registered, refused and why); "Importar"
// writes the new ones, all or none. The main window's CADASTROS panel opens it.
#include "data/importacao.h"
#include "widgets/form.h"

#include <QAbstractTableModel>

class QLabel;
class QTableView;
namespace widgets {
class PanelButton;
}

// The file's lines as the preview lists them, one row each. A model of its
// own rather than a widget per cell: a file of a hundred thousand lines opens
// as fast as one of ten, since the view asks only for the rows it shows.
class ModeloDaImportacao : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { kLinha, kSituacao, kMotivo, kNome, kCpfCnpj, kEmail, kTelefone, kCidade, kUf, kColunas };

    explicit ModeloDaImportacao(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void mostrar(const importacao::Leitura* leitura);
    const importacao::Linha* linha(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row's background, one per situation; the situation's text and, on a
    // refused line, its bold face say the same without the colour.
    static QColor fundo(importacao::Situacao situacao);

private:
    const importacao::Leitura* leitura_ = nullptr;
};

class TFRimportar : public widgets::Form {
    Q_OBJECT
public:
    TFRimportar();

    QLabel* Larquivo;     // the file's name and kind
    QLabel* Lresumo;      // "120 novos, 3 já cadastrados, 2 com erro"
    QLabel* Lignoradas;   // "Colunas ignoradas: ...", hidden when the header has none
    QTableView* TBlinhas;
    ModeloDaImportacao* modelo;
    widgets::PanelButton* BTimportar;
    widgets::PanelButton* BTrelatorio;  // "Salvar relatório"
    widgets::PanelButton* BTfechar;

    // Reads and classifies the file, then shows the preview modally; returns
    // when it closes. With no path it asks for the file first; a cancelled
    // choice, or a file that cannot be read (its reason is shown), shows no
    // preview. Answers how many clients were imported.
    int abrir(const QString& caminho = {});
    // Shows the preview of a file already read and classified, modally;
    // answers how many clients were imported.
    int mostrar(const QString& caminho, importacao::Leitura leitura);

    void BTimportarClick();
    void BTrelatorioClick();

    // The open dialog's filter: spreadsheets saved as CSV and contact files.
    static QString filtroDeArquivos();

protected:
    void FormShow() override;
    // A closed preview lets its lines go: a large file is not kept in memory.
    void FormClose() override;

private:
    void preencher();

    QString caminho_;
    importacao::Leitura leitura_;
    int importados_ = 0;
};

extern TFRimportar* FRimportar;
