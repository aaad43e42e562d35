#pragma once
// The rules of a receipt repeated every month: the text of each month's
// receipt, its day, and the months still to issue.
#include <QDate>
#include <QList>
#include <QString>

namespace mensal {

// A month of a year; ordered, so that months can be walked and compared.
struct Mes {
    int mes = 0;  // 1..12
    int ano = 0;
    bool valido() const { return mes >= 1 && mes <= 12 && ano >= 1900 && ano <= 9999; }
    Mes seguinte() const { return mes == 12 ? Mes{1, ano + 1} : Mes{mes + 1, ano}; }
    static Mes de(const QDate& d) { return {d.month(), d.year()}; }
    // As the database keeps it: AAAAMM (202404); an invalid month for a
    // number that is none.
    int aaaamm() const { return ano * 100 + mes; }
    static Mes deAaaamm(qint64 n) {
        const Mes m{int(n % 100), int(n / 100)};
        return n > 0 && m.valido() ? m : Mes{};
    }
    // "04/2024", as the user types it; "abril/2024", as a sentence names it.
    QString texto() const;
    QString porExtenso() const;
    // "MM/AAAA" (also "M/AAAA"); an invalid month when the text is not one.
    static Mes ler(const QString& texto);
    friend auto operator<=>(const Mes& a, const Mes& b) { return a.ano != b.ano ? a.ano <=> b.ano : a.mes <=> b.mes; }
    friend bool operator==(const Mes&, const Mes&) = default;
};

// "{MÊS}" becomes the month's name and "{ANO}" its year with four digits:
// the name in capitals when the rest of the text has no lower-case letter
// ("ALUGUEL DE {MÊS}/{ANO}" → "ALUGUEL DE ABRIL/2024"), else in lower case
// ("Mensalidade de {MÊS}" → "Mensalidade de abril").
QString referente(const QString& modelo, const Mes& mes);

// The model of a saved receipt's text, for the receipts after the one of
// `mes`: the month's Portuguese name (in capitals or lower case, a whole
// word) becomes {MÊS} and its year {ANO} ("ALUGUEL DE MARÇO/2024" of March
// 2024 → "ALUGUEL DE {MÊS}/{ANO}"; a year of two digits right after the name,
// "MARÇO/24", too); a year alone in the text ("ANUIDADE 2024") becomes {ANO}.
// A text naming another month (a rent paid for the month before) is answered
// as it is: which month each receipt names then is the user's to write.
QString modeloDe(const QString& referente, const Mes& mes);

// The receipt's day in that month: 29, 30 and 31 are the month's last day in
// the months that are shorter. The day must be 1..31.
QDate diaNoMes(int dia, const Mes& mes);

// The months to issue up to `ate` (the month the user chose), oldest first:
// every month after `depoisDe` (the first receipt's month) that is not among
// the months issued, never past the last month the repetition runs to, when
// it has one. A month left out once (the program not opened, or unchecked)
// stays due until it is issued.
QList<Mes> mesesDevidos(const Mes& depoisDe, const QList<Mes>& emitidos, const Mes* ultimoDaRepeticao, const Mes& ate);

// The longest text `referente` can make of the model (the longest month's
// name), so that a model is refused when a month would not fit the column.
qsizetype maiorReferente(const QString& modelo);

}  // namespace mensal
