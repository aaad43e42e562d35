#include "rules/mensal.h"

#include <QLocale>

namespace mensal {

namespace {

const QString kMes = QStringLiteral("{MÊS}");
const QString kAno = QStringLiteral("{ANO}");

const QLocale& brasil() {
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

}  // namespace

QString referente(const QString& modelo, const Mes& mes) {
    QString resto = modelo;
    resto.remove(kMes).remove(kAno);
    bool temMinuscula = false;
    for (const QChar c : resto) temMinuscula = temMinuscula || c.isLower();
    const QString nome = brasil().monthName(mes.mes, QLocale::LongFormat);
    QString texto = modelo;
    texto.replace(kMes, temMinuscula ? brasil().toLower(nome) : brasil().toUpper(nome));
    texto.replace(kAno, QStringLiteral("%1").arg(mes.ano, 4, 10, QLatin1Char('0')));
    return texto;
}

QDate diaNoMes(int dia, const Mes& mes) {
    if (dia < 1 || dia > 31 || !mes.valido()) return {};
    const QDate primeiro(mes.ano, mes.mes, 1);
    return QDate(mes.ano, mes.mes, qMin(dia, primeiro.daysInMonth()));
}

QList<Mes> mesesDevidos(const Mes& primeiro, const Mes* ultimoEmitido, const Mes* ultimoDaRepeticao, const Mes& ate) {
    QList<Mes> meses;
    Mes m = (ultimoEmitido && primeiro < *ultimoEmitido ? *ultimoEmitido : primeiro).seguinte();
    const Mes fim = ultimoDaRepeticao && *ultimoDaRepeticao < ate ? *ultimoDaRepeticao : ate;
    for (; m <= fim && m.valido(); m = m.seguinte()) meses << m;
    return meses;
}

}  // namespace mensal
