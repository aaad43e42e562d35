/*
 * Turns a period report's layout and query into CSV lines. colunas reads the fields of the rows
 * band and the captions standing above them, and gravarPlanilha reruns the query to write one line
 * per receipt. The summary band's SUM supplies the final total line. gravarLinhas adds the
 * byte-order mark and the line endings, and resumo's spreadsheet uses it too.
 */
#include "reports/planilha.h"

#include "db/money.h"
#include "db/query.h"
#include "platform/filewriter.h"
#include "reporting/csv.h"
#include "reports/periodo.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace periodo {

namespace {

// Matches a memo whose whole text is a single bracketed "dataset."FIELD"" reference; group 1 is
// the field name.
const QRegularExpression kCampo(QStringLiteral("^\\[\\s*\\w+\\.\"([^\"]+)\"\\s*\\]$"));
// Matches a SUM over one field anywhere in a memo's text; group 1 is the summed field.
const QRegularExpression kSoma(QStringLiteral("SUM\\(<\\w+\\.\"([^\"]+)\">"));

const reporting::Band* faixa(const reporting::Template& layout, reporting::BandKind kind) {
    // Returns the first band of that kind on any page, or null when the layout has none.
    for (const auto& page : layout.pages)
        for (const auto& band : page->bands)
            if (band->kind == kind) return band.get();
    return nullptr;
}

// The memo of the band whose left edge stands nearest `left` (within 12 px).
const reporting::View* acima(const reporting::Band* band, double left) {
    const reporting::View* best = nullptr;
    if (!band) return best;
    for (const auto& v : band->views) {
        // Only plain captions count, meaning memos with no "[" expression in them.
        if (!v->isMemo() || v->text().contains(u'[')) continue;
        // Keeps the nearest caption within 12 px. For a field at left 100 with captions at 95 and
        // 110, the one at 95 wins (5 < 10); on a tie the first one found stays.
        if (std::abs(v->left - left) <= 12 && (!best || std::abs(v->left - left) < std::abs(best->left - left))) best = v.get();
    }
    return best;
}

// A field's value as the spreadsheet reads it.
QString valor(db::Field field) {
    // A NULL field gives an empty cell whatever its type.
    if (field.isNull()) return {};
    switch (field.info().type) {
    case db::FieldType::Date: return field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Numeric fields go through numero, so amounts come out without thousands dots.
    case db::FieldType::Numeric: return numero(field.asMoney());
    case db::FieldType::Integer:
    case db::FieldType::BigInt: return QString::number(field.asInteger());
    // Any other type is written as text through celula.
    default: return celula(field.asString());
    }
}

}  // namespace

QList<Coluna> colunas(const reporting::Template& layout) {
    const reporting::Band* linhas = faixa(layout, reporting::BandKind::MasterData);
    const reporting::Band* titulos = faixa(layout, reporting::BandKind::PageHeader);
    QList<std::pair<double, Coluna>> achadas;
    // Without a rows band there are no columns, so the sheet would have only an empty header line.
    if (!linhas) return {};
    for (const auto& v : linhas->views) {
        const QRegularExpressionMatch m = kCampo.match(v->text().trimmed());
        if (!v->isMemo() || !m.hasMatch()) continue;
        const reporting::View* titulo = acima(titulos, v->left);
        // With no caption above it, a column is titled with its field name.
        achadas.append({v->left, {titulo ? titulo->text().trimmed() : m.captured(1), m.captured(1)}});
    }
    // Sorted by left edge; the stable sort keeps layout order for views with equal edges.
    std::stable_sort(achadas.begin(), achadas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Coluna> out;
    QHash<QString, int> vezes;
    for (const auto& [left, coluna] : achadas) {
        out << coluna;
        ++vezes[coluna.titulo];
    }
    // The printed report may title two columns alike ("Emitente" above the
    // other party and above the issuer); a spreadsheet's titles must differ
    // and say what each column holds.
    static const QHash<QString, QString> oQueGuarda = {
        {QStringLiteral("EMITENTE"), QStringLiteral("Cliente/Fornecedor")},
        {QStringLiteral("CLIENTE"), QStringLiteral("Emitente")},
    };
    // Only titles used more than once are renamed, by field. For two columns titled "Emitente"
    // over fields CLIENTE and EMITENTE, the results are "Emitente" and "Cliente/Fornecedor". A
    // third with field VALOR would become "Emitente (VALOR)".
    for (Coluna& c : out)
        if (vezes.value(c.titulo) > 1)
            c.titulo = oQueGuarda.value(c.campo.toUpper(), c.titulo + QStringLiteral(" (%1)").arg(c.campo));
    return out;
}

QString celula(const QString& texto) { return reporting::csvCell(texto); }

QString numero(db::Money valor) {
    // The sign comes from the whole amount in cents, and the reais are written as an absolute
    // value. A minus that is only in the cents, as in −0,50, therefore still shows. Centavos are
    // padded to two digits: 5 centavos gives ",05".
    return QStringLiteral("%1%2,%3").arg(valor.cents() < 0 ? QStringLiteral("-") : QString()).arg(std::abs(valor.reais()))
        .arg(valor.centavos(), 2, 10, QLatin1Char('0'));
}

bool gravarPlanilha(Relatorio& relatorio, const QString& arquivo, QString* erro) {
    const reporting::Template& layout = relatorio.rptEvento.layout();
    const QList<Coluna> cols = colunas(layout);
    // The total: the summed field and the caption beside it in the summary.
    QString somado, tituloDoTotal = QStringLiteral("Total");
    // If the summary band holds several SUM views, the last one found sets the summed field.
    if (const reporting::Band* resumo = faixa(layout, reporting::BandKind::ReportSummary))
        for (const auto& v : resumo->views)
            if (const QRegularExpressionMatch m = kSoma.match(v->text()); m.hasMatch()) {
                somado = m.captured(1);
                for (const auto& c : resumo->views)
                    if (c->isMemo() && !c->text().contains(u'[') && c->left < v->left) tituloDoTotal = c->text().trimmed();
            }

    QStringList linhas;
    QStringList cabecalho;
    for (const Coluna& c : cols) cabecalho << celula(c.titulo);
    linhas << cabecalho.join(u';');
    // Runs the query again over the days of the last abrir, so the forward-only query is walked
    // from its start.
    relatorio.abrir(relatorio.inicio(), relatorio.fim());
    db::Query* q = relatorio.qryRelatorio;
    db::Money total;
    for (q->first(); !q->eof(); q->next()) {
        QStringList linha;
        for (const Coluna& c : cols) linha << valor(q->fieldByName(c.campo));
        // Only the summed field is added up; its NULLs go through asMoney like any other value.
        if (!somado.isEmpty()) total = total + q->fieldByName(somado).asMoney();
        linhas << linha.join(u';');
    }
    q->close();
    if (!somado.isEmpty()) {
        // The total line has as many cells as there are columns, all empty to begin with.
        QStringList linha(cols.size(), QString());
        const qsizetype onde = std::find_if(cols.cbegin(), cols.cend(), [&](const Coluna& c) { return c.campo == somado; }) - cols.cbegin();
        if (onde < cols.size()) {
            linha[onde] = numero(total);
            // The caption goes in the cell left of the sum. For columns Data, Cliente, Valor
            // summed on VALOR, the line reads ";Total;123,45". If the summed column is the first
            // one, no caption is written.
            linha[onde > 0 ? onde - 1 : 0] = onde > 0 ? celula(tituloDoTotal) : linha[0];
        }
        // When the summed field is not one of the columns, the total line is only empty cells.
        linhas << linha.join(u';');
    }
    return gravarLinhas(linhas, arquivo, erro);
}

bool gravarLinhas(const QStringList& linhas, const QString& arquivo, QString* erro) {
    // Mark first, then UTF-8 lines joined by the CSV line end, with one more line end after the
    // last line.
    const QByteArray bytes = QByteArray(reporting::kCsvByteOrderMark) + linhas.join(QLatin1String(reporting::kCsvLineEnd)).toUtf8() +
                             reporting::kCsvLineEnd;
    QString motivo;
    if (platform::writeFile(arquivo, bytes, &motivo)) return true;
    // The message names the file and adds the reason writeFile gave.
    if (erro) *erro = QStringLiteral("A planilha %1 não pôde ser gravada. %2").arg(arquivo, motivo);
    return false;
}

}  // namespace periodo
