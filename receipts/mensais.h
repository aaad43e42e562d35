#pragma once
// Monthly receipts: a saved receipt made to repeat every month, and the
// issue of a month's receipts as ordinary receipts, each monthly receipt at
// most once per month whoever issues it (the database's unique key on the
// monthly receipt and the month refuses a second). The editor's "REPETIR
// TODO MÊS", the window "RECIBOS MENSAIS", the notice at the login and
// `pravolin-cli repetir` / `mensais` all go through here.
#include "db/money.h"
#include "rules/mensal.h"

#include <QList>
#include <QVariantList>
#include <QString>
#include <stdexcept>

namespace db {
class Connection;
class Query;
}  // namespace db

namespace mensais {

// A refusal the user can act on, as a Portuguese sentence.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

// What the user sets when a receipt starts repeating (and changes later).
struct Repeticao {
    int dia = 0;           // 1..31; 29 to 31 mean the last day in shorter months
    QString referente;     // "Referente à" with {MÊS} and {ANO}
    mensal::Mes ate;       // the last month; invalid: no end
};

// Why the repetition cannot be kept, as a sentence; empty when it can.
// `desde` is the month after which receipts are due.
QString recusa(const Repeticao& repeticao, const mensal::Mes& desde);

// Makes the saved receipt `idRecibo` repeat from the month after its date:
// the other party and the issuer are linked to their registers when a record
// of the receipt's name exists (a rename then follows them), else kept as
// the receipt names them. Answers the new monthly receipt's number. Throws
// Recusa (no such receipt, a receipt without a date or a value, a setting
// refused by `recusa`).
qint64 repetir(db::Connection* conexao, qint64 idRecibo, const Repeticao& repeticao);

// A row of RECIBOS_MENSAIS as it was read, with the registers' data the next
// receipt would take.
struct Mensal {
    qint64 id = 0;                // ID_MENSAL
    qint64 idRecibo = 0;          // ID_RECIBO: the receipt it was made from
    QString outroNome;            // EMITENTE, or the linked client's current name
    QString outroCpfCnpj;         // CPFCNPJEMITENTE, or the linked client's CPF/CNPJ
    QString emitenteNome;         // CLIENTE, or the linked issuer's current name
    bool outroExcluido = false;   // linked to a client who is no longer registered
    bool emitenteExcluido = false;
    db::Money valor;
    QString tipo;
    QString local;
    QString referente;            // the model, with {MÊS} and {ANO}
    QString referente2;           // REFERENTE2
    QString obs;                  // OBS: "Referente à", second line
    int dia = 0;
    mensal::Mes desde;            // PRIMEIRO_MES: months after it are due
    mensal::Mes ate;              // ULTIMO_MES; invalid: no end
    bool pausado = false;
    mensal::Mes ultimoEmitido;    // invalid: none issued yet
    QVariantList linha;           // the stored columns as read, in the schema's order
    bool emitivel() const { return !outroExcluido && !emitenteExcluido; }
    // The name as the lists show it: "(excluído do cadastro)" after a deleted party.
    QString outroParaLista() const;
    QString emitenteParaLista() const;
};

// One receipt to issue: a monthly receipt and one of its months.
struct Devido {
    Mensal mensal;
    mensal::Mes mes;
    QDate data() const { return mensal::diaNoMes(mensal.dia, mes); }
    QString referente() const { return mensal::referente(mensal.referente, mes); }
};

// Every monthly receipt, ordered by the other party's name.
QList<Mensal> listar(db::Connection* conexao);
// What is due up to `ate`, oldest month first within each monthly receipt:
// every month not issued yet after its `desde`, up to its last month; none
// of a paused one. Deleted parties are listed (emitivel() false).
QList<Devido> devidos(db::Connection* conexao, const mensal::Mes& ate);
// How many receipts of `hoje`'s month are due by `hoje` (their day has come)
// and not issued: the login's notice. One count, however many rows.
int aEmitirHoje(db::Connection* conexao, const QDate& hoje);

// An issue refused because another computer issued one of the months, or
// changed or deleted a monthly receipt, since the list was read: nothing of
// the batch was written. The caller reads the list again.
class Concorrencia : public Recusa {
public:
    using Recusa::Recusa;
};

// A receipt issued.
struct Emitido {
    qint64 idRecibo = 0;
    QString outroNome;
    db::Money valor;
};

// Issues the receipts in one transaction of its own: all or none. Each is
// an ordinary receipt (a number from the generator, the amount and the date
// in words, the issuer as the editor names it) and the record of its month,
// whose unique key refuses a month issued twice. Throws Concorrencia when a
// month was issued or a monthly receipt changed elsewhere (checked against
// what `devidos` read), Recusa for a deleted party; db errors pass through.
QList<Emitido> emitir(db::Connection* conexao, const QList<Devido>& itens);

// The monthly receipts window's changes, each on the row as it was read:
// db::RowChanged when another user changed or deleted it meanwhile.
void pausar(db::Connection* conexao, const Mensal& lido, bool pausado, const QDate& hoje);
// What the window's "Alterar" changes: the repetition, the value and, when
// named, the registered client (or supplier) and issuer the next receipts
// go to (so a deleted one can be replaced).
struct Alteracao {
    Repeticao repeticao;
    db::Money valor;
    QString cliente;   // CLIENTES.CLIENTE; empty: as it is
    QString emitente;  // EMITENTE.EMITENTE; empty: as it is
};
void alterar(db::Connection* conexao, const Mensal& lido, const Alteracao& alteracao);
// Deletes the monthly receipt and the record of its months; the receipts
// issued stay.
void excluir(db::Connection* conexao, const Mensal& lido);

// "R$ 1.250,00"
using db::emReais;

}  // namespace mensais
