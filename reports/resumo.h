#pragma once
// The year at a glance without its window: what came in (RECEBIMENTO) and
// went out (PAGAMENTO) in each month of a year and of the year before, summed
// by the database, and the table as a spreadsheet. The RESUMO DO ANO window
// and `pravolin-cli resumo` both use it.
#include "db/money.h"

#include <QString>
#include <QStringList>

#include <array>

namespace db {
class Connection;
class Transaction;
}  // namespace db

namespace resumo {

// The years the window's arrows and the command line accept: the year before
// the first must still be a date the database holds.
inline constexpr int kPrimeiroAno = 1900;
inline constexpr int kUltimoAno = 9999;

struct Totais {
    db::Money recebido;  // SUM(VALOR) of the receipts whose TIPO is "RECEBIMENTO"
    db::Money pago;      // SUM(VALOR) of the receipts whose TIPO is "PAGAMENTO"
    db::Money saldo() const { return recebido - pago; }
};

struct Ano {
    int ano = 0;
    std::array<Totais, 12> meses;      // January first, by RECIBOS.DATA
    std::array<Totais, 12> anteriores; // the same months of ano - 1
    Totais total() const;
    Totais totalAnterior() const;
};

// The two years' totals, in one query of a row per month over the indexed
// RECIBOS.DATA: the database sums the receipts by kind where they are, and
// the program never reads them one by one. A receipt of any other kind counts
// in neither column. Database errors are thrown to the caller.
Ano calcular(db::Connection* base, db::Transaction* tra, int ano);

// "Janeiro" … "Dezembro", and "Jan" … "Dez" for the chart's axis; mes 1 to 12.
QString nomeDoMes(int mes);
QString siglaDoMes(int mes);

// The spreadsheet's lines: "Mês;Recebido;Pago;Saldo", the twelve months, then
// "Total" with the year's totals; amounts as the other reports' spreadsheets
// write them ("1234,56").
QStringList planilha(const Ano& ano);
// Writes them through a temporary file beside `arquivo`. False, with *erro in
// Portuguese, when it cannot.
bool gravarPlanilha(const Ano& ano, const QString& arquivo, QString* erro = nullptr);

// The table as the command line prints it: a title line, the column titles,
// the twelve months and the total, amounts in Brazil's format, aligned.
QStringList listagem(const Ano& ano);

}  // namespace resumo
