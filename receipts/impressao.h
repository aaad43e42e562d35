#pragma once
// Printing a receipt: the values a printed receipt shows, the roles of payer
// and payee by the receipt's kind, and the filling of the two receipt layouts
// (one per sheet, "recibo1"; twice on one sheet, "recibo2"). The editor's
// print buttons and `pravolin-cli recibo` both go through here.
#include "reporting/envio.h"

#include <QImage>
#include <QList>
#include <QString>

namespace db {
class Connection;
class Query;
}
namespace reporting {
class Report;
}

namespace impressao {

// A stored receipt as the editor's boxes show it.
struct Recibo {
    QString tipo;             // RECIBOS.TIPO
    QString numero;           // RECIBOS.ID_RECIBO
    QString valor;            // RECIBOS.VALOR as "#,##0.00"
    QString extenso;          // RECIBOS.VALOREXTENSO
    QString referente;        // RECIBOS.REFERENTE
    QString referente2;       // RECIBOS.OBS
    QString data;             // RECIBOS.DATARECIBO
    QString outroNome;        // RECIBOS.EMITENTE: the client or supplier on the receipt
    QString outroCpfCnpj;     // RECIBOS.CPFCNPJEMITENTE
    QString emitenteNome;     // RECIBOS.CLIENTE: the issuer's name
    QString emitenteCpfCnpj;  // EMITENTE.CPFCNPJ of the issuer record of that name
    QString cidade;           // EMITENTE.CIDADE of that record
    QImage logo;              // EMITENTE.FOTO_MARC of that record; null when it has none
    // Whether the issuer query stood on the record of the receipt's issuer.
    // When it did not (the issuer was renamed, or the receipt was made
    // elsewhere) the three values above stay empty: a receipt is never
    // printed with another issuer's data.
    bool emitenteCadastrado = false;
};

// The current row of the receipts query and of the issuer query.
Recibo doBanco(db::Query& recibos, db::Query& emitente);
// What the user is told when the receipt's issuer is not in the register;
// empty when it is.
QString avisoEmitente(const Recibo& recibo);

// Who pays and who receives: the issuer receives unless the kind is exactly
// "PAGAMENTO" (letter case and spaces count), when the issuer pays.
struct Papeis {
    QString pagadorNome, pagadorCpfCnpj;     // after "Recebi(emos) de" and "CPF/CNPJ"
    QString recebedorNome, recebedorCpfCnpj; // under the signature line
};
Papeis papeis(const Recibo& recibo);

enum class Folha { Uma, Duas };  // one receipt per sheet, or two
// The shipped layout of each: "recibo1" (rptReport) and "recibo2" (rptReport1).
QString modelo(Folha folha);

// The mail a receipt goes out in: the file "Recibo 123 - MARIA DA SILVA", the
// subject "Recibo nº 123" and the other party's address (empty: none).
reporting::Envio envio(const Recibo& recibo, const QString& email);

// Writes the receipt into every view of the layout that it names; a name the
// layout lacks is skipped. Two per sheet, the lower half is a copy of the
// receipt, or the receipt `debaixo` (the next one of a batch).
void preencher(reporting::Report& layout, Folha folha, const Recibo& recibo, const Recibo* debaixo = nullptr);

// The stored receipts of these numbers, each with the issuer record of its
// issuer's name, in the order given; a number not stored is left out.
QList<Recibo> doBanco(db::Connection* conexao, const QList<qint64>& numeros);
// The receipts one after another in one list of pages (the batch's
// preview, PDF or printing): one per sheet, or two different receipts on
// each sheet (the last one alone with its copy when they are odd).
reporting::PreparedReport juntar(reporting::Report& layout, Folha folha, const QList<Recibo>& recibos);

}  // namespace impressao
