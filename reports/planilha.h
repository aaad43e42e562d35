#pragma once
// A receipts-by-period report as a spreadsheet for the accountant: a CSV
// file that Brazilian spreadsheets open without questions (";" between
// columns, "," before the cents, dates DD/MM/AAAA, UTF-8 with its mark), one
// row per receipt with the report's columns and titles, and the total last.
// The report window's export menu and `pravolin-cli relatorio --csv` write it.
#include "db/money.h"

#include <QString>
#include <QStringList>

namespace reporting {
class Template;
}

namespace periodo {

class Relatorio;

// A column of the report: its title and the field it prints.
struct Coluna {
    QString titulo;
    QString campo;
};

// The columns as the report's layout prints them, left to right: each view of
// the rows band that prints one field, with the title standing above it; a
// title printed above two columns names its field after it.
QList<Coluna> colunas(const reporting::Template& layout);

// A text as one cell, as every spreadsheet of the program writes it
// (reporting::csvCell: a would-be formula kept text, quoted when needed).
QString celula(const QString& texto);
// An amount as one cell: "1234,56", "-20,00", without thousands' dots, which
// a spreadsheet reads as a number.
QString numero(db::Money valor);

// The lines, their cells already joined by ";", written as the program's
// spreadsheets are (the mark, CR LF) through a temporary file beside it.
// False, with *erro in Portuguese, when it cannot.
bool gravarLinhas(const QStringList& linhas, const QString& arquivo, QString* erro = nullptr);

// Runs the report's query again over its days and writes the file through a
// temporary file beside it. False, with *erro in Portuguese, when it cannot.
bool gravarPlanilha(Relatorio& relatorio, const QString& arquivo, QString* erro = nullptr);

}  // namespace periodo
