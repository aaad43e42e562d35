#pragma once
// REPETIR TODO MÊS: the small window that makes the receipt the editor shows
// repeat every month (the day, the text of "Referente à" with {MÊS} and
// {ANO}, the last month), and in which the monthly receipts window changes
// one (then also its value, client and issuer).
#include "receipts/mensais.h"
#include "widgets/form.h"

class QComboBox;
class QLabel;
class QSpinBox;
namespace widgets {
class PanelButton;
class TextBox;
}  // namespace widgets

class TFRrepetir : public widgets::Form {
    Q_OBJECT
public:
    TFRrepetir();

    QSpinBox* EDdia;
    widgets::TextBox* EDreferente;
    QLabel* Lexemplo;  // the next receipt's text, as the user types
    widgets::TextBox* EDate;
    QLabel* Lvalor;
    widgets::TextBox* EDvalor;
    QLabel* Lcliente;
    QComboBox* CBcliente;
    QLabel* Lemitente;
    QComboBox* CBemitente;
    widgets::PanelButton* BTsalvar;
    widgets::PanelButton* BTcancelar;

    // Makes the stored receipt `numero` repeat; answers the monthly
    // receipt's number, or 0 when the user cancelled.
    qint64 repetir(qint64 numero, const QDate& data, const QString& referente);
    // Changes the monthly receipt as read; false when the user cancelled.
    bool alterar(const mensais::Mensal& lido);

    void BTsalvarClick();
    void BTcancelarClick() { close(); }

private:
    void mostrarExemplo();
    // Shows the window modally, with the value and the registers' lists
    // only when changing a monthly receipt.
    void mostrar(bool alterando);
    // What the boxes say; a sentence when it cannot be kept.
    mensais::Repeticao repeticao(QString* problema) const;

    mensal::Mes desde_;
    qint64 numero_ = 0;          // repeating this receipt
    const mensais::Mensal* lido_ = nullptr;  // or changing this monthly receipt
    qint64 feito_ = 0;
};

extern TFRrepetir* FRrepetir;
