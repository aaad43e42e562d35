/*
 * Works out monthly receipts. referente fills the "{MÊS}" and "{ANO}" placeholders for a given
 * month, and modeloDe turns a saved text back into those placeholders so that referente can
 * rewrite it for later months. Both use one shared Brazilian locale for month names and case.
 * mesesDevidos walks the months through Mes::seguinte, and maiorReferente measures referente's
 * output over all twelve months.
 */
#include "rules/mensal.h"

#include <QLocale>
#include <QRegularExpression>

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
    // Only the text outside the placeholders decides the case: "ALUGUEL DE {MÊS}" has no
    // lower-case letter and so gets "ABRIL".
    resto.remove(kMes).remove(kAno);
    bool temMinuscula = false;
    for (const QChar c : resto) temMinuscula = temMinuscula || c.isLower();
    const QString nome = brasil().monthName(mes.mes, QLocale::LongFormat);
    QString texto = modelo;
    texto.replace(kMes, temMinuscula ? brasil().toLower(nome) : brasil().toUpper(nome));
    // The year is padded to four digits, so year 999 would print as "0999".
    texto.replace(kAno, QStringLiteral("%1").arg(mes.ano, 4, 10, QLatin1Char('0')));
    return texto;
}

QString modeloDe(const QString& referente, const Mes& mes) {
    if (!mes.valido()) return referente;
    // Case-insensitive matching finds both "MARÇO" and "março"; the Unicode option makes \p{L} and
    // case folding cover letters such as Ç.
    const auto opcoes = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    // A month's name as a whole word: "MAIO" is not in "MAIORES".
    const auto palavra = [&](int m, const QString& depois = {}) {
        return QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}])%1(?![\\p{L}\\p{N}])%2")
                                      .arg(QRegularExpression::escape(brasil().monthName(m, QLocale::LongFormat)), depois),
                                  opcoes);
    };
    // If any other month is named, the text is kept as it is, with no placeholders.
    for (int outro = 1; outro <= 12; ++outro)
        if (outro != mes.mes && palavra(outro).match(referente).hasMatch()) return referente;
    QString modelo = referente;
    const QString doisDigitos = QStringLiteral("%1").arg(mes.ano % 100, 2, 10, QLatin1Char('0'));
    // This must run before the plain-name replacement. For March 2024, "MARÇO/24" becomes
    // "{MÊS}/{ANO}", and \1 keeps "/", "-" or " de ". (?!\d) stops "MARÇO/245" from matching.
    modelo.replace(palavra(mes.mes, QStringLiteral("(\\s*[/-]\\s*|\\s+de\\s+)%1(?!\\d)").arg(doisDigitos)), kMes + QStringLiteral("\\1") + kAno);
    modelo.replace(palavra(mes.mes), kMes);
    // Only the full year, standing as a separate number, is replaced: "2024" inside "120245" is
    // left alone.
    modelo.replace(QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(mes.ano)), kAno);
    return modelo;
}

QDate diaNoMes(int dia, const Mes& mes) {
    if (dia < 1 || dia > 31 || !mes.valido()) return {};
    const QDate primeiro(mes.ano, mes.mes, 1);
    // The day is clamped to the month's length: day 31 of February 2024 gives the 29th.
    return QDate(mes.ano, mes.mes, qMin(dia, primeiro.daysInMonth()));
}

QList<Mes> mesesDevidos(const Mes& depoisDe, const QList<Mes>& emitidos, const Mes* ultimoDaRepeticao, const Mes& ate) {
    QList<Mes> meses;
    // The walk ends at whichever comes first, the repetition's last month or `ate`.
    const Mes fim = ultimoDaRepeticao && *ultimoDaRepeticao < ate ? *ultimoDaRepeticao : ate;
    // After December 9999 the next month is invalid, which ends the loop. If depoisDe is at or
    // after fim, the list is empty.
    for (Mes m = depoisDe.seguinte(); m <= fim && m.valido(); m = m.seguinte())
        if (!emitidos.contains(m)) meses << m;
    return meses;
}

qsizetype maiorReferente(const QString& modelo) {
    qsizetype maior = 0;
    // Every valid year prints with four digits, so 2000 stands for any year; only the month name
    // changes the length.
    for (int m = 1; m <= 12; ++m) maior = qMax(maior, referente(modelo, Mes{m, 2000}).size());
    return maior;
}

QString Mes::texto() const { return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0')); }

QString Mes::porExtenso() const {
    return brasil().toLower(brasil().monthName(mes, QLocale::LongFormat)) + QStringLiteral("/%1").arg(ano, 4, 10, QLatin1Char('0'));
}

Mes Mes::ler(const QString& texto) {
    // "4/2024" is accepted, and blanks around the text are trimmed; "13/2024" matches the pattern
    // but fails valido.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch()) return {};
    const Mes lido{m.captured(1).toInt(), m.captured(2).toInt()};
    return lido.valido() ? lido : Mes{};
}

}  // namespace mensal
