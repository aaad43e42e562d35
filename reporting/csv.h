#pragma once
// The program's spreadsheet files: CSV as Brazilian spreadsheets open it
// without questions (";" between columns, UTF-8 with its mark, lines ended
// by CR LF). The period report's spreadsheet and the clients' export and
// import report write their cells and lines through here.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace reporting {

// The mark that tells Excel the file is UTF-8; without it accents come out wrong.
inline constexpr char kCsvByteOrderMark[] = "\xEF\xBB\xBF";
inline constexpr char kCsvLineEnd[] = "\r\n";

// A text as one cell: a text a spreadsheet would read as a formula (it starts
// with =, +, -, @, a tab or a line break) is kept text with a leading
// apostrophe, and a cell holding ";", quotes or line breaks is quoted.
QString csvCell(const QString& text);

// The cells, each made a cell by csvCell, as one line with its end, in UTF-8.
QByteArray csvLine(const QStringList& texts);

}  // namespace reporting
