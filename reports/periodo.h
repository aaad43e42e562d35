#pragma once
// A receipts-by-period report without its window: the query over the chosen
// days, the rows it hands the report, and the report itself. The windows and
// `pravolin-cli relatorio` both run it.
#include "reporting/queryrowsource.h"
#include "reporting/report.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace db {
class Connection;
class Query;
class Transaction;
}  // namespace db

namespace periodo {

enum class Tipo { Recebimento, Pagamento, Todos };

class Relatorio {
public:
    // The query runs on the given connection and transaction; `owner` owns it.
    Relatorio(Tipo tipo, db::Connection* base, db::Transaction* tra, QObject* owner);

    // The steps of "Visualizar" before the preview: the client column's
    // caption (first two reports), the query closed, its days and kind set,
    // and opened again. Database errors are thrown to the caller.
    void abrir(const QDate& inicio, const QDate& fim);
    // The days of the last abrir.
    QDate inicio() const { return inicio_; }
    QDate fim() const { return fim_; }

    db::Query* qryRelatorio;
    reporting::QueryRowSource fdsEvento;  // user name "qryEvento"
    reporting::Report rptEvento;

private:
    Tipo tipo_;
    QDate inicio_, fim_;
};

// "recebimento", "pagamento" or "todos": the shipped layout, and the word the
// command line takes.
QString nome(Tipo tipo);

}  // namespace periodo
