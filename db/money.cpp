/*
 * Converts amounts between whole cents and other decimal scales, and between cents and text. The
 * scale conversions round half away from zero with integer division only. format and toPlainString
 * write the magnitude and the sign separately, so the cents of a negative amount print as positive
 * digits. parse reads what a user types into cents. Every result is built through fromCents, so no
 * step passes through floating point.
 */
#include "db/money.h"

namespace db {

// Multiplies by ten n times; an n of zero or below gives 1, which the callers use when the scales
// match.
static qint64 pow10(int n) {
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

Money Money::fromScaled(qint64 value, int scale) {
    if (scale == 2) return fromCents(value);
    if (scale < 2) return fromCents(value * pow10(2 - scale));
    // Divides by 10^(scale-2) and rounds on the remainder. For example 12345 at scale 3: div 10, q
    // 1234, r 5, and 2*5 >= 10 gives 1235 cents; -12345 gives q -1234, r -5, so -1235.
    const qint64 div = pow10(scale - 2);
    qint64 q = value / div, r = value % div;
    if (2 * (r < 0 ? -r : r) >= div) q += value < 0 ? -1 : 1;
    return fromCents(q);
}

qint64 Money::toScaled(int scale) const {
    // Scales at or above 2 only append zeros. Below 2 the amount rounds like fromScaled: 150 cents
    // at scale 0 gives div 100, q 1, r 50, which rounds up to 2.
    if (scale >= 2) return cents_ * pow10(scale - 2);
    const qint64 div = pow10(2 - scale);
    qint64 q = cents_ / div, r = cents_ % div;
    if (2 * (r < 0 ? -r : r) >= div) q += cents_ < 0 ? -1 : 1;
    return q;
}

QString Money::format(const QLocale& locale) const {
    // Takes the magnitude of the whole part by negating the truncated quotient, so -12345 cents
    // gives 123, and centavos() gives 45.
    const qint64 whole = cents_ < 0 ? -(cents_ / 100) : cents_ / 100;
    QString digits = QString::number(whole);
    const QString group = locale.groupSeparator();
    // Inserts the group separator every three digits from the right: "1234567" gets it at 4, then
    // at 1, giving "1.234.567" in Brazil.
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, group);
    const QString text = digits + locale.decimalPoint() + QStringLiteral("%1").arg(centavos(), 2, 10, QLatin1Char('0'));
    return cents_ < 0 ? locale.negativeSign() + text : text;
}

QString emReais(Money value) { return QStringLiteral("R$ ") + value.format(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

QString Money::toPlainString() const {
    // The sign comes from cents_, not from whole, so -5 cents prints as "-0.05" even though the
    // whole part is 0.
    const qint64 whole = cents_ < 0 ? -(cents_ / 100) : cents_ / 100;
    return QStringLiteral("%1%2.%3").arg(cents_ < 0 ? "-" : "").arg(whole).arg(centavos(), 2, 10, QLatin1Char('0'));
}

std::optional<Money> Money::parse(const QString& input, const QLocale& locale) {
    QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    // Either a plain '-' or the locale's sign counts; mid(1) drops one character, so a sign longer
    // than one character is not fully removed.
    if (text.startsWith('-') || text.startsWith(locale.negativeSign())) {
        negative = true;
        text = text.mid(1).trimmed();
    }
    QString decimal = locale.decimalPoint();
    QString group = locale.groupSeparator();
    // "1234.5" typed where the comma is the decimal separator: a lone dot with
    // no comma, not followed by exactly three digits, is taken as the decimal point.
    if (!text.contains(decimal) && decimal != "." && text.count('.') == 1) {
        const int dot = text.indexOf('.');
        // In Brazil "1234.5" has one digit after the dot, so the dot becomes the decimal and ','
        // the group. "1.234" has exactly three digits after it and stays a thousands group, which
        // reads as 1234 reais.
        if (text.size() - dot - 1 != 3) { decimal = "."; group = ","; }
    }
    // The last separator is the decimal, so "1.234,5" splits into "1.234" and "5".
    const int point = text.lastIndexOf(decimal);
    QString whole = point >= 0 ? text.left(point) : text;
    QString frac = point >= 0 ? text.mid(point + decimal.size()) : QString();
    if (whole.contains(group)) {
        // Groups of exactly three digits after the first: "1.234.567", not "1.2.3".
        const QStringList parts = whole.split(group);
        if (parts.first().isEmpty() || parts.first().size() > 3) return std::nullopt;
        for (int i = 1; i < parts.size(); ++i)
            if (parts[i].size() != 3) return std::nullopt;
    }
    whole.remove(group);
    // Where the group is a no-break space, ordinary spaces typed between digits are dropped too.
    if (group == QChar(0x00A0) || group == QChar(0x202F)) whole.remove(' ');
    if (frac.size() > 2) return std::nullopt;
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    // At most 16 whole digits keeps whole * 100 below the qint64 limit.
    if (whole.size() > 16) return std::nullopt;
    qint64 cents = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100;
    // One decimal digit means tens of centavos: "5" is padded to "50".
    if (!frac.isEmpty()) cents += frac.leftJustified(2, '0').toLongLong();
    return fromCents(negative ? -cents : cents);
}

}  // namespace db
