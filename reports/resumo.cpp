#include "reports/resumo.h"

#include "db/query.h"
#include "reports/planilha.h"

#include <QDate>

namespace resumo {

namespace {

const char* const kNomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                              "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
const char* const kSiglas[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

Totais somar(const std::array<Totais, 12>& meses) {
    Totais t;
    for (const Totais& m : meses) {
        t.recebido = t.recebido + m.recebido;
        t.pago = t.pago + m.pago;
    }
    return t;
}

}  // namespace

Totais Ano::total() const { return somar(meses); }
Totais Ano::totalAnterior() const { return somar(anteriores); }

QString nomeDoMes(int mes) { return mes >= 1 && mes <= 12 ? QString::fromUtf8(kNomes[mes - 1]) : QString(); }
QString siglaDoMes(int mes) { return mes >= 1 && mes <= 12 ? QString::fromLatin1(kSiglas[mes - 1]) : QString(); }

Ano calcular(db::Connection* base, db::Transaction* tra, int ano) {
    Ano r;
    r.ano = ano;
    // One branch per month, the year before first: each finds its receipts
    // through the index on DATA by the month's first and last day and sums
    // them by kind where they lie. A GROUP BY over the months would sort
    // every receipt of the two years first, which takes about twice as long
    // as reading them (bench_resumo); the 24 ranges need no sort. DECODE
    // leaves out, as NULL, a receipt of the other kind or of none.
    QStringList sql;
    for (int i = 0; i < 24; ++i)
        sql << QStringLiteral("%1SELECT %2 AS MES, SUM(DECODE(TIPO, 'RECEBIMENTO', VALOR)) AS RECEBIDO, "
                              "SUM(DECODE(TIPO, 'PAGAMENTO', VALOR)) AS PAGO FROM RECIBOS WHERE DATA >= :DE%2 AND DATA <= :ATE%2")
                   .arg(i == 0 ? QString() : QStringLiteral("UNION ALL "))
                   .arg(i);
    db::Query q;
    q.setDatabase(base);
    q.setTransaction(tra);
    q.setSql(sql);
    for (int i = 0; i < 24; ++i) {
        const QDate primeiro(ano - 1 + i / 12, i % 12 + 1, 1);
        q.setParam(QStringLiteral("DE%1").arg(i), primeiro);
        q.setParam(QStringLiteral("ATE%1").arg(i), primeiro.addMonths(1).addDays(-1));
    }
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const qint64 i = q.fieldByName(QStringLiteral("MES")).asInteger();
        if (i < 0 || i >= 24) continue;
        Totais& t = (i < 12 ? r.anteriores : r.meses)[size_t(i % 12)];
        // NULL when the month has no receipt of the kind: 0.
        t.recebido = q.fieldByName(QStringLiteral("RECEBIDO")).asMoney();
        t.pago = q.fieldByName(QStringLiteral("PAGO")).asMoney();
    }
    q.close();
    return r;
}

QStringList planilha(const Ano& ano) {
    using periodo::celula;
    using periodo::numero;
    QStringList linhas{QStringLiteral("Mês;Recebido;Pago;Saldo")};
    const auto linha = [&](const QString& rotulo, const Totais& t) {
        linhas << QStringList{celula(rotulo), numero(t.recebido), numero(t.pago), numero(t.saldo())}.join(u';');
    };
    for (int m = 1; m <= 12; ++m) linha(nomeDoMes(m), ano.meses[size_t(m - 1)]);
    linha(QStringLiteral("Total"), ano.total());
    return linhas;
}

bool gravarPlanilha(const Ano& ano, const QString& arquivo, QString* erro) {
    return periodo::gravarLinhas(planilha(ano), arquivo, erro);
}

QStringList listagem(const Ano& ano) {
    QStringList linhas{QStringLiteral("Resumo do ano %1 (R$)").arg(ano.ano)};
    const auto linha = [&](const QString& rotulo, const QString& a, const QString& b, const QString& c) {
        linhas << QStringLiteral("%1 %2 %3 %4").arg(rotulo, -9).arg(a, 16).arg(b, 16).arg(c, 16);
    };
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    linha(QStringLiteral("Mês"), QStringLiteral("Recebido"), QStringLiteral("Pago"), QStringLiteral("Saldo"));
    const auto valores = [&](const QString& rotulo, const Totais& t) {
        linha(rotulo, t.recebido.format(brasil), t.pago.format(brasil), t.saldo().format(brasil));
    };
    for (int m = 1; m <= 12; ++m) valores(nomeDoMes(m), ano.meses[size_t(m - 1)]);
    valores(QStringLiteral("Total"), ano.total());
    return linhas;
}

}  // namespace resumo
