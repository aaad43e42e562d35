#pragma once
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <optional>

namespace db {

// An amount of money as a whole number of cents: NUMERIC(18,2) travels from
// the database to the box without ever passing through a binary fraction.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { Money m; m.cents_ = cents; return m; }
    // A value held with another scale (10^-scale units), rounded half away from zero.
    static Money fromScaled(qint64 value, int scale);

    constexpr qint64 cents() const { return cents_; }
    constexpr qint64 reais() const { return cents_ / 100; }
    constexpr int centavos() const { return cents_ < 0 ? -int(cents_ % 100) : int(cents_ % 100); }
    qint64 toScaled(int scale) const;

    // "#,##0.00" with the locale's separators: 1.234,50 in Brazil.
    QString format(const QLocale& locale = QLocale()) const;
    // Plain "1234.50" form, for machine use.
    QString toPlainString() const;
    // Reads what a user types: the locale's decimal separator (or a dot when
    // the text has no comma), the group separator allowed, at most two decimals.
    static std::optional<Money> parse(const QString& text, const QLocale& locale = QLocale());

    friend constexpr bool operator==(Money a, Money b) { return a.cents_ == b.cents_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.cents_ <=> b.cents_; }
    friend constexpr Money operator+(Money a, Money b) { return fromCents(a.cents_ + b.cents_); }
    friend constexpr Money operator-(Money a, Money b) { return fromCents(a.cents_ - b.cents_); }

private:
    qint64 cents_ = 0;
};

// "R$ 1.234,56": an amount in the sentences, lists and hints the user reads,
// in Brazil's format whatever the desktop's locale, as on the receipt.
QString emReais(Money value);

}  // namespace db

Q_DECLARE_METATYPE(db::Money)
