/*
 * Stores, lists, changes and issues monthly receipts. Each is a row of RECIBOS_MENSAIS from which
 * one receipt per month is written into RECIBOS, and each issue is recorded in
 * RECIBOS_MENSAIS_EMITIDOS with its month as a year-month integer. Every call that touches the
 * database runs in a transaction of its own, and the calls that write commit only at the end, so a
 * throw leaves nothing written. A row read for the list carries every stored column in `linha`.
 * Pausing, changing, deleting and issuing compare it with the row as stored now and refuse when it
 * differs. The months due are worked out from a monthly receipt's first month, which is the month
 * of the receipt it was made from, its end month and its issued months.
 */
#include "receipts/mensais.h"

#include "data/schema.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "receipts/recibo.h"
#include "rules/extens.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <firebird/Interface.h>
#include <memory>

namespace mensais {

namespace {

const QString kTabela = QStringLiteral("RECIBOS_MENSAIS");
const QString kEmitidos = QStringLiteral("RECIBOS_MENSAIS_EMITIDOS");
// The most characters "Referente à" may have in any month once expanded; recusa refuses a text
// that grows beyond this.
constexpr int kReferenteCabe = 78;

// The update SQL of each of the three writable tables, built once on the first call. No other
// table name is in the map.
const db::UpdateSql& escritaDe(const QString& tabela) {
    static const QHash<QString, db::UpdateSql> escritas = {
        {kTabela, schema::updateSql(schema::table(kTabela))},
        {kEmitidos, schema::updateSql(schema::table(kEmitidos))},
        {QStringLiteral("RECIBOS"), schema::updateSql(schema::table(QStringLiteral("RECIBOS")))},
    };
    return escritas.find(tabela).value();
}

// A transaction of its own on the connection, rolled back unless committed.
struct Transacao {
    // An empty parameter list keeps the transaction's default parameters.
    explicit Transacao(db::Connection* conexao, const QStringList& parametros = {}) {
        t.setConnection(conexao);
        if (!parametros.isEmpty()) t.setParams(parametros);
        t.start();
    }
    db::Transaction t;
};

// A query on the given transaction; the caller binds its parameters and opens it.
std::unique_ptr<db::Query> consulta(db::Connection* conexao, db::Transaction* t, const QStringList& sql) {
    auto q = std::make_unique<db::Query>();
    q->setDatabase(conexao);
    q->setTransaction(t);
    q->setSql(sql);
    return q;
}

// A query that writes rows of the table: it reads none, and its inserts take
// their keys from the table's generator.
std::unique_ptr<db::Query> escrita(db::Connection* conexao, db::Transaction* t, const QString& tabela) {
    const schema::Table& def = schema::table(tabela);
    auto q = consulta(conexao, t, {QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL").arg(tabela, def.key)});
    q->setUpdateSql(&escritaDe(tabela));
    // With a generator, the new row's key is filled on insert. This is how repetir and emitir read
    // the new ID after post.
    if (!def.generator.isEmpty()) q->setGenerator(def.generator, def.key);
    schema::describeColumns(q.get(), def);
    q->open();
    return q;
}

// Firebird's codes for a duplicate in a unique key or unique index. emitir reads them as the same
// month having been issued elsewhere.
bool eDaChaveUnica(const db::Error& e) {
    const QList<long> codigos = e.codes();
    return codigos.contains(isc_unique_key_violation) || codigos.contains(isc_no_dup);
}

// Firebird's codes for a lock conflict, a deadlock, an update conflict and a lock wait timeout.
bool eDeTrava(const db::Error& e) {
    const QList<long> codigos = e.codes();
    for (long c : {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout})
        if (codigos.contains(c)) return true;
    return false;
}

// The columns of RECIBOS_MENSAIS the window may have read, joined with the
// registers' data the next receipt takes.
QString colunasDaLista() {
    return QStringLiteral(
        "SELECT M.*, C.ID_CLIENTE AS C_ID, C.CLIENTE AS C_NOME, C.CPF AS C_CPF, C.CNPJ AS C_CNPJ, "
        "C.CLASSIFICACAO AS C_CLASSE, E.ID_EMITENTE AS E_ID, E.EMITENTE AS E_NOME");
}
// Left joins: when a linked register record no longer exists, C_ID or E_ID is null while the
// stored ID stays, and lerLinha reads this as removed from the register.
QString juncoes() {
    return QStringLiteral(
        "FROM RECIBOS_MENSAIS M LEFT JOIN CLIENTES C ON C.ID_CLIENTE = M.ID_CLIENTE "
        "LEFT JOIN EMITENTE E ON E.ID_EMITENTE = M.ID_EMITENTE");
}

Mensal lerLinha(db::Query& q) {
    Mensal m;
    m.id = q.fieldByName(QStringLiteral("ID_MENSAL")).asInteger();
    m.idRecibo = q.fieldByName(QStringLiteral("ID_RECIBO")).asInteger();
    // The stored names: EMITENTE holds the other party and CLIENTE the issuer, as in RECIBOS. The
    // register's data replace them below when its record exists.
    m.outroNome = q.fieldByName(QStringLiteral("EMITENTE")).asString();
    m.outroCpfCnpj = q.fieldByName(QStringLiteral("CPFCNPJEMITENTE")).asString();
    m.emitenteNome = q.fieldByName(QStringLiteral("CLIENTE")).asString();
    // Three cases. No stored ID keeps the stored name and document. An ID whose record is gone
    // keeps them and marks the party as removed. An existing record gives its current name and,
    // for a "FÍSICA" client, its CPF, otherwise its CNPJ.
    if (!q.fieldByName(QStringLiteral("ID_CLIENTE")).isNull()) {
        if (q.fieldByName(QStringLiteral("C_ID")).isNull()) {
            m.outroExcluido = true;
        } else {
            // As the editor's "Selecionar do Cadastro" takes them.
            m.outroNome = q.fieldByName(QStringLiteral("C_NOME")).asString();
            const bool fisica = q.fieldByName(QStringLiteral("C_CLASSE")).asString() == QStringLiteral("FÍSICA");
            m.outroCpfCnpj = q.fieldByName(fisica ? QStringLiteral("C_CPF") : QStringLiteral("C_CNPJ")).asString();
        }
    }
    if (!q.fieldByName(QStringLiteral("ID_EMITENTE")).isNull()) {
        if (q.fieldByName(QStringLiteral("E_ID")).isNull()) m.emitenteExcluido = true;
        else m.emitenteNome = q.fieldByName(QStringLiteral("E_NOME")).asString();
    }
    m.valor = q.fieldByName(QStringLiteral("VALOR")).asMoney();
    m.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
    m.local = q.fieldByName(QStringLiteral("LOCAL")).asString();
    m.referente = q.fieldByName(QStringLiteral("REFERENTE")).asString();
    m.referente2 = q.fieldByName(QStringLiteral("REFERENTE2")).asString();
    m.obs = q.fieldByName(QStringLiteral("OBS")).asString();
    m.dia = int(q.fieldByName(QStringLiteral("DIA")).asInteger());
    // Months are stored as AAAAMM integers. A null ULTIMO_MES means there is no end month, and
    // `ate` then stays invalid.
    m.desde = mensal::Mes::deAaaamm(q.fieldByName(QStringLiteral("PRIMEIRO_MES")).asInteger());
    if (!q.fieldByName(QStringLiteral("ULTIMO_MES")).isNull())
        m.ate = mensal::Mes::deAaaamm(q.fieldByName(QStringLiteral("ULTIMO_MES")).asInteger());
    m.pausado = q.fieldByName(QStringLiteral("PAUSADO")).asString() == QLatin1String("S");
    // Only the list and due queries select ULTIMO_EMITIDO. The single-row read in emitir does not,
    // and there the month stays invalid.
    if (q.hasField(QStringLiteral("ULTIMO_EMITIDO")) && !q.fieldByName(QStringLiteral("ULTIMO_EMITIDO")).isNull())
        m.ultimoEmitido = mensal::Mes::deAaaamm(q.fieldByName(QStringLiteral("ULTIMO_EMITIDO")).asInteger());
    // Every stored column in schema order, as read. This is the snapshot that conferida and emitir
    // compare with the row as stored now.
    for (const schema::Column& c : schema::table(kTabela).columns) m.linha << q.fieldByName(c.name).value();
    return m;
}

// The monthly receipt as stored now, in the transaction; a RowChanged, with
// nothing written, when it is not what `lido` was.
std::unique_ptr<db::Query> conferida(db::Connection* conexao, db::Transaction* t, const Mensal& lido) {
    // Opened with the table's update SQL so that the caller can edit or delete this same row in
    // the transaction.
    auto q = consulta(conexao, t, {QStringLiteral("SELECT * FROM RECIBOS_MENSAIS WHERE ID_MENSAL = :id")});
    q->setUpdateSql(&escritaDe(kTabela));
    schema::describeColumns(q.get(), schema::table(kTabela));
    q->setParam(QStringLiteral("id"), lido.id);
    q->open();
    const QString quem = lido.outroParaLista();
    if (q->isEmpty())
        throw db::RowChanged(QStringLiteral("O recibo mensal de %1 foi excluído em outro computador depois que a lista foi lida. "
                                            "Nada foi gravado; a lista foi lida de novo.")
                                 .arg(quem),
                             true);
    // Every column is compared, so a change made elsewhere to any of them, shown in the list or
    // not, refuses the write.
    QVariantList agora;
    for (const schema::Column& c : schema::table(kTabela).columns) agora << q->fieldByName(c.name).value();
    if (agora != lido.linha)
        throw db::RowChanged(QStringLiteral("O recibo mensal de %1 foi alterado em outro computador depois que a lista foi lida. "
                                            "Nada foi gravado; a lista foi lida de novo: confira-o e tente outra vez.")
                                 .arg(quem),
                             false);
    return q;
}

}  // namespace

QString Mensal::outroParaLista() const {
    return outroExcluido ? outroNome + QStringLiteral(" (excluído do cadastro)") : outroNome;
}
QString Mensal::emitenteParaLista() const {
    return emitenteExcluido ? emitenteNome + QStringLiteral(" (excluído do cadastro)") : emitenteNome;
}

// Returns why a repetition cannot be kept, or an empty string when it can. Example: for a receipt
// of 03/2024, an end month of 03/2024 is refused and 04/2024 is accepted.
QString recusa(const Repeticao& r, const mensal::Mes& desde) {
    if (r.dia < 1 || r.dia > 31) return QStringLiteral("O dia do mês deve ser de 1 a 31 (29, 30 e 31 são o último dia nos meses mais curtos).");
    if (r.referente.trimmed().isEmpty())
        return QStringLiteral("Escreva o texto de \"Referente à\" dos próximos recibos, por exemplo ALUGUEL DE {MÊS}/{ANO}.");
    if (const qsizetype maior = mensal::maiorReferente(r.referente); maior > kReferenteCabe)
        return QStringLiteral("O texto de \"Referente à\" fica com até %1 caracteres em algum mês, e cabem %2. Encurte-o.")
            .arg(maior)
            .arg(kReferenteCabe);
    if (r.ate.valido() && !(desde < r.ate))
        return QStringLiteral("O último mês (%1) deve ser depois de %2, o mês do recibo. Corrija-o ou deixe-o em branco.")
            .arg(r.ate.texto(), desde.texto());
    return {};
}

qint64 repetir(db::Connection* conexao, qint64 idRecibo, const Repeticao& repeticao) {
    Transacao tr(conexao);
    auto recibo = consulta(conexao, &tr.t, {QStringLiteral("SELECT * FROM RECIBOS WHERE ID_RECIBO = :id")});
    recibo->setParam(QStringLiteral("id"), idRecibo);
    recibo->open();
    // The refusals come before anything is written, and the transaction ends uncommitted.
    if (recibo->isEmpty()) throw Recusa(QStringLiteral("O recibo nº %1 não existe. Confira o número.").arg(idRecibo));
    if (recibo->fieldByName(QStringLiteral("DATA")).isNull())
        throw Recusa(QStringLiteral("O recibo nº %1 não tem data: dê-lhe a data do recebimento e tente de novo.").arg(idRecibo));
    const db::Money valor = recibo->fieldByName(QStringLiteral("VALOR")).asMoney();
    if (recibo->fieldByName(QStringLiteral("VALOR")).isNull() || valor.cents() <= 0)
        throw Recusa(QStringLiteral("O recibo nº %1 não tem valor: dê-lhe o valor e tente de novo.").arg(idRecibo));
    // The receipt's own month becomes the monthly receipt's first month.
    const mensal::Mes desde = mensal::Mes::de(recibo->fieldByName(QStringLiteral("DATA")).asDate());
    if (const QString motivo = recusa(repeticao, desde); !motivo.isEmpty()) throw Recusa(motivo);

    // The registers' records of the receipt's names, when there are.
    const auto chave = [&](const QString& sql, const QString& nome) -> QVariant {
        if (nome.trimmed().isEmpty()) return {};
        auto q = consulta(conexao, &tr.t, {sql});
        q->setParam(QStringLiteral("nome"), nome);
        q->open();
        return q->isEmpty() ? QVariant() : q->field(0).value();
    };
    const QString outro = recibo->fieldByName(QStringLiteral("EMITENTE")).asString();
    const QString emitente = recibo->fieldByName(QStringLiteral("CLIENTE")).asString();
    const QVariant idCliente =
        chave(QStringLiteral("SELECT FIRST 1 ID_CLIENTE FROM CLIENTES WHERE CLIENTE = :nome ORDER BY ID_CLIENTE"), outro);
    const QVariant idEmitente =
        chave(QStringLiteral("SELECT FIRST 1 ID_EMITENTE FROM EMITENTE WHERE EMITENTE = :nome ORDER BY ID_EMITENTE"), emitente);

    auto m = escrita(conexao, &tr.t, kTabela);
    m->insert();
    const auto copia = [&](const char* coluna) { m->fieldByName(QLatin1String(coluna)).setValue(recibo->fieldByName(QLatin1String(coluna)).value()); };
    // The other party, issuer, kind, place and notes are copied from the receipt as stored. The
    // value, reference, day and months come from the checks above and from the repetition.
    for (const char* c : {"EMITENTE", "CPFCNPJEMITENTE", "CLIENTE", "TIPO", "LOCAL", "OBS", "REFERENTE2"}) copia(c);
    m->fieldByName(QStringLiteral("VALOR")).setAsMoney(valor);
    m->fieldByName(QStringLiteral("ID_RECIBO")).setAsInteger(idRecibo);
    m->fieldByName(QStringLiteral("ID_CLIENTE")).setValue(idCliente);
    m->fieldByName(QStringLiteral("ID_EMITENTE")).setValue(idEmitente);
    m->fieldByName(QStringLiteral("REFERENTE")).setAsString(repeticao.referente.trimmed());
    m->fieldByName(QStringLiteral("DIA")).setAsInteger(repeticao.dia);
    m->fieldByName(QStringLiteral("PRIMEIRO_MES")).setAsInteger(desde.aaaamm());
    if (repeticao.ate.valido()) m->fieldByName(QStringLiteral("ULTIMO_MES")).setAsInteger(repeticao.ate.aaaamm());
    m->post();
    // The key was filled from the generator on insert, so it can be read before the commit.
    const qint64 id = m->fieldByName(QStringLiteral("ID_MENSAL")).asInteger();
    tr.t.commit();
    return id;
}

QList<Mensal> listar(db::Connection* conexao) {
    Transacao tr(conexao, db::Transaction::readOnlyParams());
    // ULTIMO_EMITIDO is the latest issued month of each monthly receipt. Rows are ordered by the
    // other party's stored name, then by key.
    auto q = consulta(conexao, &tr.t,
                      {colunasDaLista() +
                           QStringLiteral(", (SELECT MAX(X.MES) FROM RECIBOS_MENSAIS_EMITIDOS X WHERE X.ID_MENSAL = M.ID_MENSAL) AS ULTIMO_EMITIDO"),
                       juncoes(), QStringLiteral("ORDER BY M.EMITENTE, M.ID_MENSAL")});
    q->setForwardOnly(true);
    q->open();
    QList<Mensal> lista;
    for (; !q->eof(); q->next()) lista << lerLinha(*q);
    return lista;
}

QList<Devido> devidos(db::Connection* conexao, const mensal::Mes& ate) {
    Transacao tr(conexao, db::Transaction::readOnlyParams());
    // Per monthly receipt, how many of its months up to `ate` were issued and
    // the last of them: when they are all the months since its first, only
    // the months after the last are due; otherwise one was left out and its
    // months are read one by one.
    const QString dosMeses = QStringLiteral("FROM RECIBOS_MENSAIS_EMITIDOS X WHERE X.ID_MENSAL = M.ID_MENSAL AND X.MES > M.PRIMEIRO_MES AND X.MES <= :ate");
    // The first month is left out of both the count and the latest month, which matches mesesEntre
    // below, since it counts the months after the first. Only monthly receipts begun before the
    // month given and not paused are read. Those with a removed party stay in, for the window to
    // show greyed out.
    auto q = consulta(conexao, &tr.t,
                      {colunasDaLista() + QStringLiteral(", (SELECT COUNT(*) ") + dosMeses + QStringLiteral(") AS N_EMITIDOS, (SELECT MAX(X.MES) ") +
                           dosMeses + QStringLiteral(") AS ULTIMO_EMITIDO"),
                       juncoes(), QStringLiteral("WHERE M.PRIMEIRO_MES < :ate AND (M.PAUSADO IS NULL OR M.PAUSADO <> 'S')")});
    q->setParam(QStringLiteral("ate"), ate.aaaamm());
    q->setForwardOnly(true);
    q->open();
    // Prepared once and reopened only for a monthly receipt whose issued months have a gap.
    auto meses = consulta(conexao, &tr.t,
                          {QStringLiteral("SELECT MES FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_MENSAL = :id AND MES <= :ate")});
    QList<Devido> lista;
    for (; !q->eof(); q->next()) {
        const Mensal m = lerLinha(*q);
        const mensal::Mes* fim = m.ate.valido() ? &m.ate : nullptr;
        const qint64 emitidos = q->fieldByName(QStringLiteral("N_EMITIDOS")).asInteger();
        // The number of months from a to b. Example: 11/2023 to 02/2024 is 12 + (2 − 11) = 3.
        const auto mesesEntre = [](const mensal::Mes& a, const mensal::Mes& b) { return (b.ano - a.ano) * 12 + (b.mes - a.mes); };
        QList<mensal::Mes> devidosDele;
        // Example with first month 01/2024 and last issued 04/2024, so mesesEntre is 3. Three
        // issued (02, 03, 04) means no gap, and the months due are counted on from 04/2024. Two
        // issued means one month is missing, so the issued months up to `ate` are read in order to
        // list it too.
        if (!m.ultimoEmitido.valido()) {
            devidosDele = mensal::mesesDevidos(m.desde, {}, fim, ate);
        } else if (emitidos == mesesEntre(m.desde, m.ultimoEmitido)) {
            devidosDele = mensal::mesesDevidos(m.ultimoEmitido, {}, fim, ate);
        } else {
            QList<mensal::Mes> feitos;
            meses->close();
            meses->setParam(QStringLiteral("id"), m.id);
            meses->setParam(QStringLiteral("ate"), ate.aaaamm());
            meses->open();
            for (meses->first(); !meses->eof(); meses->next()) feitos << mensal::Mes::deAaaamm(meses->field(0).asInteger());
            devidosDele = mensal::mesesDevidos(m.desde, feitos, fim, ate);
        }
        for (const mensal::Mes& mes : devidosDele) lista << Devido{m, mes};
    }
    // Ordered by month, then by the other party's name as the locale sorts it, then by key. A
    // month's receipts come together, and equal inputs always give the same order.
    std::stable_sort(lista.begin(), lista.end(), [](const Devido& a, const Devido& b) {
        if (a.mes != b.mes) return a.mes < b.mes;
        const int nome = QString::localeAwareCompare(a.mensal.outroNome, b.mensal.outroNome);
        return nome != 0 ? nome < 0 : a.mensal.id < b.mensal.id;
    });
    return lista;
}

int aEmitirHoje(db::Connection* conexao, const QDate& hoje) {
    const mensal::Mes mes = mensal::Mes::de(hoje);
    Transacao tr(conexao, db::Transaction::readOnlyParams());
    // A day past the month's end (31 in April) falls on its last day.
    const int dia = hoje.day() == hoje.daysInMonth() ? 31 : hoje.day();
    // Counts the monthly receipts begun before this month, not past their end month and not
    // paused, whose day has come and whose receipt for this month is not yet issued. Example: on
    // 30/04 the day becomes 31, so days 29, 30 and 31 all count; on 15/04 only days up to 15
    // count.
    auto q = consulta(conexao, &tr.t,
                      {QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS M WHERE M.PRIMEIRO_MES < :mes"),
                       QStringLiteral("AND (M.ULTIMO_MES IS NULL OR M.ULTIMO_MES >= :mes) AND (M.PAUSADO IS NULL OR M.PAUSADO <> 'S')"),
                       QStringLiteral("AND M.DIA <= :dia AND NOT EXISTS (SELECT 1 FROM RECIBOS_MENSAIS_EMITIDOS X"),
                       QStringLiteral("WHERE X.ID_MENSAL = M.ID_MENSAL AND X.MES = :mes)")});
    q->setParam(QStringLiteral("mes"), mes.aaaamm());
    q->setParam(QStringLiteral("dia"), dia);
    q->open();
    return int(q->field(0).asInteger());
}

QList<Emitido> emitir(db::Connection* conexao, const QList<Devido>& itens) {
    // Waits for another computer's issue of the same month to end (then the
    // unique key refuses this one) rather than failing at once on its lock.
    Transacao tr(conexao, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait"),
                           QStringLiteral("lock_timeout=10")});
    // Both write queries and the reread query are prepared once for the whole batch.
    auto recibos = escrita(conexao, &tr.t, QStringLiteral("RECIBOS"));
    auto meses = escrita(conexao, &tr.t, kEmitidos);
    auto agora = consulta(conexao, &tr.t, {colunasDaLista(), juncoes(), QStringLiteral("WHERE M.ID_MENSAL = :id")});
    QList<Emitido> feitos;
    // The item being issued when an error comes, so the message can name it; null until the loop
    // starts.
    const Devido* atual = nullptr;
    try {
        for (const Devido& d : itens) {
            atual = &d;
            // The monthly receipt and its parties as stored now.
            agora->close();
            agora->setParam(QStringLiteral("id"), d.mensal.id);
            agora->open();
            if (agora->isEmpty())
                throw Concorrencia(QStringLiteral("O recibo mensal de %1 foi excluído em outro computador. Nenhum recibo foi emitido; "
                                                  "a lista foi lida de novo: confira-a e emita outra vez.")
                                       .arg(d.mensal.outroNome));
            const Mensal m = lerLinha(*agora);
            if (m.linha != d.mensal.linha)
                throw Concorrencia(QStringLiteral("O recibo mensal de %1 foi alterado em outro computador. Nenhum recibo foi emitido; "
                                                  "a lista foi lida de novo: confira-a e emita outra vez.")
                                       .arg(d.mensal.outroNome));
            if (!m.emitivel())
                throw Recusa(QStringLiteral("O recibo mensal de %1 não pode ser emitido: %2 foi excluído do cadastro. Nenhum recibo "
                                            "foi emitido. Altere o recibo mensal ou exclua-o, e emita de novo.")
                                 .arg(m.outroParaLista(), m.outroExcluido ? QStringLiteral("o cliente") : QStringLiteral("o emitente")));
            // The receipt's date comes from the day and the month. An invalid date, a value that
            // cannot be written in words, or a value not above zero refuses the batch.
            const QDate data = mensal::diaNoMes(m.dia, d.mes);
            const Extens::Escrito extenso = Extens::escrever(double(m.valor.cents()) / 100.0);
            if (!data.isValid() || extenso.foraDoIntervalo || m.valor.cents() <= 0)
                throw Recusa(QStringLiteral("O recibo mensal de %1 tem o dia %2 e o valor %3, que não fazem um recibo. Nenhum recibo "
                                            "foi emitido. Altere-o e emita de novo.")
                                 .arg(m.outroNome)
                                 .arg(m.dia)
                                 .arg(emReais(m.valor)));
            // The receipt takes the monthly receipt's current data. REFERENTE gets the month put
            // into its text, and DATARECIBO gets the date in words.
            recibos->insert();
            const auto campo = [&](const char* coluna) { return recibos->fieldByName(QLatin1String(coluna)); };
            campo("EMITENTE").setAsString(m.outroNome);
            campo("CPFCNPJEMITENTE").setAsString(m.outroCpfCnpj);
            campo("CLIENTE").setAsString(m.emitenteNome);
            campo("VALOR").setAsMoney(m.valor);
            campo("VALOREXTENSO").setAsString(extenso.texto);
            campo("DATA").setAsDate(data);
            campo("DATARECIBO").setAsString(TFRrecibo::dataPorExtenso(data));
            campo("TIPO").setAsString(m.tipo);
            campo("LOCAL").setAsString(m.local);
            campo("REFERENTE").setAsString(mensal::referente(m.referente, d.mes));
            campo("REFERENTE2").setAsString(m.referente2);
            campo("OBS").setAsString(m.obs);
            recibos->post();
            // The number generated on insert, linked just below to the monthly receipt and its
            // month.
            const qint64 numero = campo("ID_RECIBO").asInteger();
            meses->insert();
            meses->fieldByName(QStringLiteral("ID_RECIBO")).setAsInteger(numero);
            meses->fieldByName(QStringLiteral("ID_MENSAL")).setAsInteger(m.id);
            meses->fieldByName(QStringLiteral("MES")).setAsInteger(d.mes.aaaamm());
            meses->post();
            feitos << Emitido{numero, m.outroNome, m.valor};
        }
        // One commit for the whole batch: either every receipt and every issued month is stored,
        // or none is.
        tr.t.commit();
    } catch (const Recusa&) {
        // A refusal already carries its message and goes on unchanged.
        throw;
    } catch (const db::Error& e) {
        // A duplicate key, or a lock still held after the wait set above, while an item is being
        // issued means that month was issued, or is being issued, on another computer. Any other
        // database error goes on as it is.
        if (atual && (eDaChaveUnica(e) || eDeTrava(e)))
            throw Concorrencia(QStringLiteral("O recibo mensal de %1 de %2 já foi emitido em outro computador%3. Nenhum recibo foi "
                                              "emitido; a lista foi lida de novo: confira-a e emita outra vez.")
                                   .arg(atual->mensal.outroNome, atual->mes.porExtenso(),
                                        eDaChaveUnica(e) ? QString() : QStringLiteral(" (ou está sendo emitido agora)")));
        throw;
    }
    return feitos;
}

void pausar(db::Connection* conexao, const Mensal& lido, bool pausado, const QDate& hoje) {
    Transacao tr(conexao);
    auto q = conferida(conexao, &tr.t, lido);
    q->edit();
    if (pausado) {
        q->fieldByName(QStringLiteral("PAUSADO")).setAsString(QStringLiteral("S"));
    } else {
        q->fieldByName(QStringLiteral("PAUSADO")).clear();
        // The months it stood paused are not owed: it resumes with this month.
        const mensal::Mes anterior = mensal::Mes::de(hoje.addMonths(-1));
        // Only when the first month is earlier, using the row as read, which conferida has just
        // matched. Example: resuming on 15/06/2024 a monthly receipt begun in 01/2024 sets
        // 05/2024, so 06/2024 is the first month due.
        if (lido.desde < anterior) q->fieldByName(QStringLiteral("PRIMEIRO_MES")).setAsInteger(anterior.aaaamm());
    }
    q->post();
    tr.t.commit();
}

void alterar(db::Connection* conexao, const Mensal& lido, const Alteracao& a) {
    // The checks run before any transaction opens. The day, reference and end month are checked
    // against the first month as read, then the value must be between one cent and the largest
    // value Extens can write in words.
    if (const QString motivo = recusa(a.repeticao, lido.desde); !motivo.isEmpty()) throw Recusa(motivo);
    if (a.valor.cents() <= 0 || double(a.valor.cents()) / 100.0 > Extens::kMaiorValor)
        throw Recusa(QStringLiteral("O valor deve ser de R$ 0,01 a R$ 999.999,99."));
    Transacao tr(conexao);
    auto q = conferida(conexao, &tr.t, lido);
    // The registered record of a name chosen in the window's lists.
    const auto registro = [&](const QString& sql, const QString& nome, const QString& qual) {
        auto r = consulta(conexao, &tr.t, {sql});
        r->setParam(QStringLiteral("nome"), nome);
        r->open();
        if (r->isEmpty()) throw Recusa(QStringLiteral("%1 %2 não está no cadastro (foi excluído agora?). Escolha outro.").arg(qual, nome));
        return r;
    };
    q->edit();
    // An empty name keeps the party as stored. A chosen client also replaces the stored document
    // with its CPF or CNPJ, by its classification.
    if (!a.cliente.isEmpty()) {
        auto c = registro(QStringLiteral("SELECT FIRST 1 * FROM CLIENTES WHERE CLIENTE = :nome ORDER BY ID_CLIENTE"), a.cliente,
                          QStringLiteral("O cliente"));
        const bool fisica = c->fieldByName(QStringLiteral("CLASSIFICACAO")).asString() == QStringLiteral("FÍSICA");
        q->fieldByName(QStringLiteral("ID_CLIENTE")).setValue(c->fieldByName(QStringLiteral("ID_CLIENTE")).value());
        q->fieldByName(QStringLiteral("EMITENTE")).setAsString(a.cliente);
        q->fieldByName(QStringLiteral("CPFCNPJEMITENTE")).setAsString(c->fieldByName(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ")).asString());
    }
    if (!a.emitente.isEmpty()) {
        auto e = registro(QStringLiteral("SELECT FIRST 1 ID_EMITENTE FROM EMITENTE WHERE EMITENTE = :nome ORDER BY ID_EMITENTE"), a.emitente,
                          QStringLiteral("O emitente"));
        q->fieldByName(QStringLiteral("ID_EMITENTE")).setValue(e->field(0).value());
        q->fieldByName(QStringLiteral("CLIENTE")).setAsString(a.emitente);
    }
    q->fieldByName(QStringLiteral("DIA")).setAsInteger(a.repeticao.dia);
    q->fieldByName(QStringLiteral("REFERENTE")).setAsString(a.repeticao.referente.trimmed());
    q->fieldByName(QStringLiteral("VALOR")).setAsMoney(a.valor);
    // An invalid end month clears the stored one, leaving no end month.
    if (a.repeticao.ate.valido()) q->fieldByName(QStringLiteral("ULTIMO_MES")).setAsInteger(a.repeticao.ate.aaaamm());
    else q->fieldByName(QStringLiteral("ULTIMO_MES")).clear();
    q->post();
    tr.t.commit();
}

void excluir(db::Connection* conexao, const Mensal& lido) {
    // Runs after conferida has matched the row. It removes the monthly receipt's issued-month
    // records and then the monthly receipt itself; the receipts already in RECIBOS are not
    // touched.
    Transacao tr(conexao);
    auto q = conferida(conexao, &tr.t, lido);
    auto meses = consulta(conexao, &tr.t, {QStringLiteral("SELECT * FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_MENSAL = :id")});
    meses->setUpdateSql(&escritaDe(kEmitidos));
    meses->setParam(QStringLiteral("id"), lido.id);
    meses->open();
    while (!meses->isEmpty()) meses->deleteRow();
    q->deleteRow();
    tr.t.commit();
}

}  // namespace mensais
