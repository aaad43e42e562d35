/*
 * Turns receipts into printed pages. Rows of RECIBOS, with the EMITENTE row found for each, become
 * Recibo values; papeis decides who pays and who receives; preencher writes a receipt into the
 * named fields of a layout; juntar prepares one page per receipt or per pair. The batch reader
 * skips numbers it does not find, so callers get only existing receipts, in the order asked.
 */
#include "receipts/impressao.h"

#include "db/connection.h"
#include "db/query.h"
#include "reporting/report.h"


namespace impressao {

// The receipt's row must be current in recibos; emitente is meant to hold the EMITENTE row looked
// up by the receipt's CLIENTE.
Recibo doBanco(db::Query& recibos, db::Query& emitente)
{
    auto recibo = [&](const char* field) { return recibos.fieldByName(QLatin1String(field)).asString(); };
    Recibo r;
    r.tipo = recibo("TIPO");
    r.numero = recibo("ID_RECIBO");
    r.valor = recibo("VALOR");
    r.extenso = recibo("VALOREXTENSO");
    r.referente = recibo("REFERENTE");
    r.referente2 = recibo("OBS");
    r.data = recibo("DATARECIBO");
    r.outroNome = recibo("EMITENTE");
    r.outroCpfCnpj = recibo("CPFCNPJEMITENTE");
    r.emitenteNome = recibo("CLIENTE");
    // The issuer counts as registered only when the emitente row carries exactly the receipt's
    // CLIENTE text. Otherwise the CPF/CNPJ, city and logo stay empty, which avisoEmitente reports.
    r.emitenteCadastrado = emitente.isOpen() && !emitente.isEmpty()
                           && emitente.fieldByName(QStringLiteral("EMITENTE")).asString() == r.emitenteNome;
    if (r.emitenteCadastrado) {
        r.emitenteCpfCnpj = emitente.fieldByName(QStringLiteral("CPFCNPJ")).asString();
        r.cidade = emitente.fieldByName(QStringLiteral("CIDADE")).asString();
        // Decoded as the editor's logo box decodes it.
        r.logo = QImage::fromData(emitente.fieldByName(QStringLiteral("FOTO_MARC")).asBytes());
    }
    return r;
}

// Empty when the issuer is registered, so callers warn only when there is text.
QString avisoEmitente(const Recibo& r)
{
    if (r.emitenteCadastrado)
        return {};
    if (r.emitenteNome.isEmpty())
        return QStringLiteral("O recibo nº %1 não indica o emitente: sai sem o nome, o CPF/CNPJ, a cidade e o logotipo do "
                              "emitente. Para imprimi-los, escolha um emitente cadastrado no recibo.")
            .arg(r.numero);
    return QStringLiteral("O emitente \"%1\" do recibo nº %2 não está no cadastro de emitentes: o recibo sai sem o "
                          "CPF/CNPJ, a cidade e o logotipo do emitente. Para imprimi-los, cadastre o emitente com este "
                          "nome ou escolha um emitente cadastrado no recibo.")
        .arg(r.emitenteNome, r.numero);
}

// On a PAGAMENTO receipt the issuer pays and the other party receives. On any other kind the roles
// are swapped.
Papeis papeis(const Recibo& r)
{
    if (r.tipo == QLatin1String("PAGAMENTO"))
        return {r.emitenteNome, r.emitenteCpfCnpj, r.outroNome, r.outroCpfCnpj};
    return {r.outroNome, r.outroCpfCnpj, r.emitenteNome, r.emitenteCpfCnpj};
}

void preencher(reporting::Report& layout, Folha folha, const Recibo& r, const Recibo* debaixo)
{
    const Papeis p = papeis(r);
    // The lower half: a copy of the receipt, or the next receipt of a batch.
    const Recibo& b = debaixo ? *debaixo : r;
    const Papeis pb = papeis(b);
    // The names each layout is asked for, with what each gets. "referente2" is
    // the second reference line on one receipt per sheet but the lower copy's
    // first line on two per sheet.
    QList<std::pair<QString, QString>> textos = {
        {QStringLiteral("Valor"), r.valor},
        {QStringLiteral("extenso"), r.extenso},
        {QStringLiteral("referente"), r.referente},
        {QStringLiteral("local"), r.cidade},
        {QStringLiteral("data1"), r.data},
        {QStringLiteral("numero"), r.numero},
        {QStringLiteral("emitente"), p.pagadorNome},
        {QStringLiteral("cpfcnpjemitente"), p.pagadorCpfCnpj},
        {QStringLiteral("recebi"), p.recebedorNome},
        {QStringLiteral("cpfcnpjcliente"), p.recebedorCpfCnpj},
    };
    QStringList figuras = {QStringLiteral("picture1")};
    if (folha == Folha::Uma) {
        textos.append({QStringLiteral("referente2"), r.referente2});
    } else {
        textos += {
            {QStringLiteral("observacoes"), r.referente2},
            {QStringLiteral("Valor2"), b.valor},
            {QStringLiteral("extenso2"), b.extenso},
            {QStringLiteral("referente2"), b.referente},
            {QStringLiteral("observacoes2"), b.referente2},
            {QStringLiteral("local2"), b.cidade},
            {QStringLiteral("data2"), b.data},
            {QStringLiteral("numero2"), b.numero},
            {QStringLiteral("emitente2"), pb.pagadorNome},
            {QStringLiteral("cpfcnpjemitente2"), pb.pagadorCpfCnpj},
            {QStringLiteral("recebi2"), pb.recebedorNome},
            {QStringLiteral("cpfcnpjcliente2"), pb.recebedorCpfCnpj},
        };
        figuras << QStringLiteral("picture2");
    }
    // A name the layout lacks, or one that is not a text view, is skipped, so a layout without
    // some of these fields still gets the others.
    for (const auto& [nome, texto] : textos)
        if (reporting::View* view = layout.FindObject(nome); view && view->isMemo())
            view->setText(texto);
    for (const QString& nome : figuras)
        if (reporting::View* view = layout.FindObject(nome); view && view->kind == reporting::ViewKind::Picture)
            view->setPicture(nome == QLatin1String("picture2") ? b.logo : r.logo);
}

QString modelo(Folha folha)
{
    return folha == Folha::Uma ? QStringLiteral("recibo1") : QStringLiteral("recibo2");
}

// The first text names the receipt and its other party, the second only its number; email is
// passed on as given.
reporting::Envio envio(const Recibo& recibo, const QString& email) {
    return {QStringLiteral("Recibo %1 - %2").arg(recibo.numero, recibo.outroNome), QStringLiteral("Recibo nº %1").arg(recibo.numero),
            email};
}

QList<Recibo> doBanco(db::Connection* conexao, const QList<qint64>& numeros)
{
    // Both queries share one read-only transaction, so reading a batch makes no change to the
    // database.
    db::Transaction leitura;
    leitura.setConnection(conexao);
    leitura.setParams(db::Transaction::readOnlyParams());
    db::Query recibos;
    recibos.setDatabase(conexao);
    recibos.setTransaction(&leitura);
    recibos.setSql({QStringLiteral("SELECT * FROM RECIBOS WHERE ID_RECIBO = :id")});
    db::Query emitente;
    emitente.setDatabase(conexao);
    emitente.setTransaction(&leitura);
    // Several issuers may share a name; the one with the lowest ID_EMITENTE is taken.
    emitente.setSql({QStringLiteral("SELECT FIRST 1 * FROM EMITENTE WHERE EMITENTE = :nome ORDER BY ID_EMITENTE")});
    QList<Recibo> lista;
    for (const qint64 numero : numeros) {
        // Each query is closed before its parameter changes, then reopened for the next number.
        recibos.close();
        recibos.setParam(QStringLiteral("id"), numero);
        recibos.open();
        if (recibos.isEmpty())
            continue;
        emitente.close();
        emitente.setParam(QStringLiteral("nome"), recibos.fieldByName(QStringLiteral("CLIENTE")).asString());
        emitente.open();
        lista << doBanco(recibos, emitente);
    }
    return lista;
}

reporting::PreparedReport juntar(reporting::Report& layout, Folha folha, const QList<Recibo>& recibos)
{
    bool primeiro = true;
    // With two per sheet, receipts 0 and 1 share a page and 2 and 3 the next. With an odd count,
    // say 3, the last page has receipt 2 above and, since debaixo is null, its own copy below.
    const qsizetype passo = folha == Folha::Duas ? 2 : 1;
    for (qsizetype i = 0; i < recibos.size(); i += passo) {
        preencher(layout, folha, recibos[i], folha == Folha::Duas && i + 1 < recibos.size() ? &recibos[i + 1] : nullptr);
        // Only the first call passes true; later pages are prepared with false so they join the
        // ones already prepared.
        layout.prepare(primeiro);
        primeiro = false;
    }
    // An empty list gives an empty PreparedReport rather than whatever the layout last prepared.
    return primeiro ? reporting::PreparedReport() : layout.prepared();
}

}  // namespace impressao
