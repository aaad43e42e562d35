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
    db::Query q;
    q.setDatabase(base);
    q.setTransaction(tra);
    // Both ends are dates of the column's own type, so the index on DATA
    // bounds the range; the kind is compared after it.
    q.setSql({QStringLiteral("SELECT EXTRACT(YEAR FROM DATA) AS ANO, EXTRACT(MONTH FROM DATA) AS MES, TIPO, SUM(VALOR) AS TOTAL"),
              QStringLiteral("FROM RECIBOS"),
              QStringLiteral("WHERE DATA >= :INI AND DATA <= :FIM AND TIPO IN ('RECEBIMENTO', 'PAGAMENTO')"),
              QStringLiteral("GROUP BY EXTRACT(YEAR FROM DATA), EXTRACT(MONTH FROM DATA), TIPO")});
    q.setParam(QStringLiteral("INI"), QDate(ano - 1, 1, 1));
    q.setParam(QStringLiteral("FIM"), QDate(ano, 12, 31));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const qint64 doAno = q.fieldByName(QStringLiteral("ANO")).asInteger();
        const qint64 mes = q.fieldByName(QStringLiteral("MES")).asInteger();
        if (mes < 1 || mes > 12 || (doAno != ano && doAno != ano - 1)) continue;
        Totais& t = (doAno == ano ? r.meses : r.anteriores)[size_t(mes - 1)];
        const db::Money soma = q.fieldByName(QStringLiteral("TOTAL")).asMoney();
        if (q.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("RECEBIMENTO")) t.recebido = soma;
        else t.pago = soma;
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
