/*
 * Builds the receipts-by-period query and report, and reruns the query over a chosen range of
 * days. The constructor makes the query, wraps it as the row source "qryEvento" and gives that
 * source to the report. abrir must run before the report's rows are read.
 */
#include "reports/periodo.h"

#include "db/query.h"

namespace periodo {

QString nome(Tipo tipo) {
    switch (tipo) {
    case Tipo::Recebimento: return QStringLiteral("recebimento");
    case Tipo::Pagamento: return QStringLiteral("pagamento");
    case Tipo::Todos: break;
    }
    return QStringLiteral("todos");
}

namespace {

db::Query* novaConsulta(Tipo tipo, db::Connection* base, db::Transaction* tra, QObject* owner) {
    auto* q = new db::Query(owner);
    q->setObjectName(QStringLiteral("qryRelatorio"));
    q->setDatabase(base);
    q->setTransaction(tra);
    // A forward-only query can be walked only once per open, which is why each preview or export
    // reopens it through abrir.
    q->setForwardOnly(true);  // walked once per preview; a long period is not kept in memory
    // Only the single-kind query has the :tip parameter, so abrir sets Tip only for Recebimento
    // and Pagamento.
    const QString where = tipo == Tipo::Todos
        ? QStringLiteral("where (Data>=:pini and Data<=:pfim) ")
        : QStringLiteral("where (Data>=:pini and Data<=:pfim)  and (Tipo=:tip)");
    q->setSql({QStringLiteral("select"), QStringLiteral("  * from"), QStringLiteral("RECIBOS"), where});
    return q;
}

}  // namespace

Relatorio::Relatorio(Tipo tipo, db::Connection* base, db::Transaction* tra, QObject* owner)
    : qryRelatorio(novaConsulta(tipo, base, tra, owner)), fdsEvento(qryRelatorio), rptEvento(nome(tipo)), tipo_(tipo) {
    rptEvento.setDataset(QStringLiteral("qryEvento"), &fdsEvento);
}

void Relatorio::abrir(const QDate& inicio, const QDate& fim) {
    inicio_ = inicio;
    fim_ = fim;
    if (tipo_ != Tipo::Todos)
        if (reporting::View* caption = rptEvento.FindObject(QStringLiteral("Memo9")))
            caption->setText(QStringLiteral("Emitente"));
    // Closed before its parameters change, then opened again with the new days.
    qryRelatorio->close();
    qryRelatorio->setParam(QStringLiteral("Pini"), inicio);
    qryRelatorio->setParam(QStringLiteral("Pfim"), fim);
    if (tipo_ == Tipo::Recebimento)
        qryRelatorio->setParam(QStringLiteral("Tip"), QStringLiteral("RECEBIMENTO"));
    else if (tipo_ == Tipo::Pagamento)
        qryRelatorio->setParam(QStringLiteral("Tip"), QStringLiteral("PAGAMENTO"));
    qryRelatorio->open();
}

}  // namespace periodo
