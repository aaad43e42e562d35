/*
 * Writes an amount as Portuguese words. escrever turns the double into whole centavos and pads
 * them to "nnnnnn,cc". It spells the thousands, the reais and the centavos as three-digit groups
 * with Centena, then joins the groups with the connective strings below. Extenso wraps escrever
 * and reports an out-of-range amount through the reporter held in avisoAtual, or through
 * platform::showMessage when that reporter is empty. trocarAviso swaps that shared reporter.
 */
#include "rules/extens.h"

#include "platform/messages.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace Extens {

namespace {

// Indexed by a digit 1 to 9; digit 0 never indexes a table.
constexpr QStringView kUnidades[10] = {u"",     u"Um",   u"Dois", u"Três", u"Quatro",
                                       u"Cinco", u"Seis", u"Sete", u"Oito", u"Nove"};
// Chosen by the units digit when the tens digit is 1, so 13 reads "Treze".
constexpr QStringView kDezenasEspeciais[10] = {u"",       u"Onze",      u"Doze",      u"Treze",   u"Quatorze",
                                               u"Quinze", u"Dezesseis", u"Dezessete", u"Dezoito", u"Dezenove"};
constexpr QStringView kDezenas[10] = {u"",          u"Dez",      u"Vinte",   u"Trinta",  u"Quarenta",
                                      u"Cinqüenta", u"Sessenta", u"Setenta", u"Oitenta", u"Noventa"};
constexpr QStringView kCentenas[10] = {u"",           u"Cento",      u"Duzentos",   u"Trezentos", u"Quatrocentos",
                                       u"Quinhentos", u"Seiscentos", u"Setecentos", u"Oitocentos", u"Novecentos"};

// Used only for exactly "100"; 101 reads "Cento e Um".
constexpr QStringView kCem = u"Cem";
constexpr QStringView kE = u" e ";
constexpr QStringView kMilReais = u" Mil Reais";
constexpr QStringView kMilE = u" Mil, e ";
constexpr QStringView kReal = u" Real";
constexpr QStringView kReais = u" Reais";
constexpr QStringView kVirgulaE = u", e ";
constexpr QStringView kCentavo = u" Centavo.";
constexpr QStringView kCentavos = u" Centavos.";
constexpr QStringView kPonto = u".";

constexpr QStringView kMensagem1 = u"O valor está fora do intervalo permitido.";
constexpr QStringView kMensagem2 = u"O número deve ser maior ou igual a zero e menor que 999.999,99.";
constexpr QStringView kMensagem3 = u" Se não for corrigido o número não será escrito por extenso.";

// A single reporter for the whole process. It starts empty, and empty means the default message
// box.
Aviso& avisoAtual() {
    static Aviso aviso;
    return aviso;
}

// The amount (0 to 999999.99) as a whole number of centavos. The double is
// read back as the shortest decimal that gives it again ("0.30000000000000004"
// for 0.1 + 0.2, "1.005" for 1.005), and that decimal is rounded to two
// places, a half centavo up; multiplying by 100 first would turn 1.005 into
// 100.49999999999999 and lose the half centavo.
qint64 centavosDe(double valor) {
    // The shortest fixed form of the smallest double has some 330 characters.
    char buffer[400];
    const auto [fim, erro] = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    if (erro != std::errc()) return std::llround(valor * 100);  // not reached for 0 to 999999.99
    const std::string_view texto(buffer, std::size_t(fim - buffer));
    const std::size_t ponto = texto.find('.');
    const std::string_view inteiro = texto.substr(0, ponto);
    const std::string_view fracao = ponto == std::string_view::npos ? std::string_view() : texto.substr(ponto + 1);
    // Decimals that to_chars left out count as zero: "1234.5" gives 123450.
    auto digito = [&](std::size_t i) { return i < fracao.size() ? qint64(fracao[i] - '0') : 0; };
    qint64 centavos = 0;
    for (char c : inteiro) centavos = centavos * 10 + (c - '0');
    centavos = centavos * 100 + digito(0) * 10 + digito(1);
    // Only the third decimal decides the rounding, so it is half up: "2.675" gives 267 + 1 = 268.
    if (digito(2) >= 5) ++centavos;
    return centavos;
}

}  // namespace

QString Centena(const QString& digitos) {
    if (digitos.size() != 3) return {};
    for (QChar c : digitos)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    // The digits were checked above, so each of these values is 0 to 9.
    const int h = digitos[0].unicode() - '0';
    const int t = digitos[1].unicode() - '0';
    const int u = digitos[2].unicode() - '0';

    QStringView centena, dezena, unidade;
    // "10" goes to the else branch and reads "Dez"; 11 to 19 use the special table.
    if (t == 1 && u != 0) {
        unidade = kDezenasEspeciais[u];
    } else {
        if (t != 0) dezena = kDezenas[t];
        if (u != 0) unidade = kUnidades[u];
    }
    // 100 alone is "Cem"; with tens or units after it the word is "Cento".
    if (h == 1 && dezena.isEmpty() && unidade.isEmpty())
        centena = kCem;
    else if (h != 0)
        centena = kCentenas[h];

    QString r;
    r += centena;
    // " e " goes between each pair of non-empty parts: "999" gives "Novecentos e Noventa e Nove".
    if (!centena.isEmpty() && (!dezena.isEmpty() || !unidade.isEmpty())) r += kE;
    r += dezena;
    if (!dezena.isEmpty() && !unidade.isEmpty()) r += kE;
    r += unidade;
    return r;
}

QString mensagemForaDoIntervalo(Separacao separacao) {
    QString r;
    r += kMensagem1;
    // kMensagem3 starts with its own space, so only the gap after the first sentence depends on
    // the separation.
    if (separacao == Separacao::Frases) r += QLatin1Char(' ');
    r += kMensagem2;
    r += kMensagem3;
    return r;
}

Escrito escrever(double valor) {
    // Written so that a value that is no number (NaN) is refused too.
    if (!(valor >= 0 && valor <= kMaiorValor)) return {QString(), true};
    // Zero gives the default Escrito: empty text and not out of range.
    if (valor == 0) return {};

    // Six integer digits, a separator that is never looked at, two decimals:
    // 1234.5 becomes "001234,50".
    const qint64 centavos = centavosDe(valor);
    const QString n = QStringLiteral("%1,%2")
                          .arg(centavos / 100, 6, 10, QLatin1Char('0'))
                          .arg(centavos % 100, 2, 10, QLatin1Char('0'));
    // Position 6 holds the comma, so the centavos start at 7.
    const QString milhares = n.mid(0, 3);
    const QString reais = n.mid(3, 3);
    const QString centavosTexto = n.mid(7, 2);

    const QString m = Centena(milhares);
    const QString c = Centena(reais);
    // The centavos get a leading "0" so that Centena receives the three digits it requires.
    const QString k = Centena(QLatin1Char('0') + centavosTexto);

    QString r = m;
    // 2000 gives "Dois Mil Reais"; 1001 gives "Um Mil, e Um Reais".
    if (!m.isEmpty()) r += reais == QLatin1String("000") ? kMilReais : kMilE;
    r += c;
    // The singular is used only for exactly one real with no thousands.
    if (m.isEmpty() && reais == QLatin1String("001"))
        r += kReal;
    else if (reais != QLatin1String("000"))
        r += kReais;

    if (k.isEmpty()) {
        r += kPonto;
    } else {
        // An amount below one real keeps only the centavos: 0.01 gives "Um Centavo."
        if (m.isEmpty() && c.isEmpty()) {
            r = k;
        } else {
            // 1.5 gives "Um Real, e Cinqüenta Centavos."
            r += kVirgulaE;
            r += k;
        }
        r += centavosTexto == QLatin1String("01") ? kCentavo : kCentavos;
    }
    Q_ASSERT(r.size() <= kTamanhoColuna);
    return {r, false};
}

QString Extenso(double valor) {
    const Escrito escrito = escrever(valor);
    if (escrito.foraDoIntervalo) {
        const Aviso& aviso = avisoAtual();
        // An empty reporter falls back to the default box, which is why trocarAviso can restore
        // the default with an empty function.
        if (aviso)
            aviso(mensagemForaDoIntervalo());
        else
            platform::showMessage(mensagemForaDoIntervalo());
    }
    return escrito.texto;
}

Aviso trocarAviso(Aviso aviso) {
    // Answers the default as a real function rather than as an empty one, so the caller can later
    // put it back with trocarAviso.
    Aviso anterior = avisoAtual() ? avisoAtual() : Aviso(&platform::showMessage);
    avisoAtual() = std::move(aviso);
    return anterior;
}

}  // namespace Extens
