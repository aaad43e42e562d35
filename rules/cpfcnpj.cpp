/*
 * Lays out and checks CPF and CNPJ numbers. formatar removes the punctuation, counts what is left
 * (a surrogate pair as one character), and picks a table of marks by that count: 11 for a CPF, 14
 * for a CNPJ. The validity checks recompute both check digits with digitoVerificador and compare
 * them with the last two characters. conferir strips the text with semPontuacao, decides the kind
 * by length and runs the matching check. avisoDeInvalido builds its message from that result and
 * lays the number out with formatar.
 */
#include "rules/cpfcnpj.h"

#include <QList>
#include <QStringView>

#include <algorithm>

#include <iterator>

namespace cpfcnpj {

namespace {

// The characters of the text, a surrogate pair kept together as one.
QList<QStringView> caracteres(const QString& texto) {
    QList<QStringView> lista;
    const QStringView v(texto);
    for (qsizetype i = 0; i < v.size();) {
        // A high surrogate at the very end, or one not followed by a low surrogate, is taken alone
        // as one character.
        const qsizetype n = v[i].isHighSurrogate() && i + 1 < v.size() && v[i + 1].isLowSurrogate() ? 2 : 1;
        lista.append(v.mid(i, n));
        i += n;
    }
    return lista;
}

bool pontuacao(QStringView c) {
    return c == u"." || c == u"-" || c == u"/";
}

}  // namespace

QString formatar(const QString& texto) {
    QList<QStringView> a;
    for (QStringView c : caracteres(texto))
        if (!pontuacao(c)) a.append(c);

    // After which character (counting from 1) each mark goes.
    struct Marca {
        int depois;
        char16_t sinal;
    };
    // With "12345678909", the marks go after the 3rd, 6th and 9th characters, giving
    // "123.456.789-09".
    static constexpr Marca kCpf[] = {{3, u'.'}, {6, u'.'}, {9, u'-'}};
    static constexpr Marca kCnpj[] = {{2, u'.'}, {5, u'.'}, {8, u'/'}, {12, u'-'}};

    // For any other count both pointers stay null and equal, so the loop below copies the
    // characters with no marks.
    const Marca* marcas = nullptr;
    const Marca* fim = nullptr;
    if (a.size() == 11) {
        marcas = std::begin(kCpf);
        fim = std::end(kCpf);
    } else if (a.size() == 14) {
        marcas = std::begin(kCnpj);
        fim = std::end(kCnpj);
    }

    QString r;
    for (qsizetype i = 0; i < a.size(); ++i) {
        r += a[i];
        // The marks are in ascending order, so one pointer moving forward finds each of them in
        // turn.
        if (marcas != fim && marcas->depois == i + 1) {
            r += QChar(marcas->sinal);
            ++marcas;
        }
    }
    return r;
}

QString semPontuacao(const QString& texto) {
    QString r;
    for (const QChar c : texto)
        if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace()) r += c;
    return r;
}

namespace {

// The check digit of the first `n` characters, weights running from `peso`
// down to 2 and, for a CNPJ, again from 9.
int digitoVerificador(const QString& s, qsizetype n, int peso, int maiorPeso) {
    int soma = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A capital letter of an alphanumeric CNPJ is worth its code minus '0'; for example 'A'
        // counts as 17.
        soma += (s[i].unicode() - u'0') * peso;
        // For a CNPJ's first digit the 12 weights run 5,4,3,2 and then 9 down to 2. A CPF never
        // wraps, because maiorPeso equals the starting weight.
        peso = peso == 2 ? maiorPeso : peso - 1;
    }
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives digit 0. With a sum of 210, the remainder is 1, so the digit is
    // 0.
    return resto < 2 ? 0 : 11 - resto;
}

bool umSoDigito(const QString& s) {
    // s[0] needs a non-empty string; both callers check the length before calling.
    return s.count(s[0]) == s.size();
}

bool digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

bool cpfValido(const QString& d) {
    // The length test comes first, so umSoDigito never sees an empty string.
    if (d.size() != 11 || !std::all_of(d.begin(), d.end(), digito) || umSoDigito(d)) return false;
    return digitoVerificador(d, 9, 10, 10) == d[9].unicode() - u'0' &&
           digitoVerificador(d, 10, 11, 11) == d[10].unicode() - u'0';
}

bool cnpjValido(const QString& c) {
    if (c.size() != 14) return false;
    for (qsizetype i = 0; i < 12; ++i)
        if (!digito(c[i]) && !(c[i] >= u'A' && c[i] <= u'Z')) return false;
    // Letters are accepted only in the first 12 positions; the two check digits must be digits.
    if (!digito(c[12]) || !digito(c[13]) || umSoDigito(c)) return false;
    // The first weight of each sum is what makes the last one 2.
    return digitoVerificador(c, 12, 5, 9) == c[12].unicode() - u'0' &&
           digitoVerificador(c, 13, 6, 9) == c[13].unicode() - u'0';
}

std::optional<Conferencia> conferir(const QString& texto) {
    const QString s = semPontuacao(texto);
    // Blanks are dropped too, so " 123.456.789 09" is still judged as a CPF.
    if (s.size() == 11) return Conferencia{Documento::Cpf, cpfValido(s)};
    if (s.size() == 14) return Conferencia{Documento::Cnpj, cnpjValido(s)};
    return std::nullopt;
}

QString avisoDeInvalido(const QString& texto) {
    const auto c = conferir(texto);
    if (!c || c->valido) return {};
    return QStringLiteral("%1 %2 inválido: confira os dígitos.")
        .arg(c->documento == Documento::Cpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
             formatar(semPontuacao(texto)));
}

}  // namespace cpfcnpj
