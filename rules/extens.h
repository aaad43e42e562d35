#pragma once
// Extens: an amount of money written out in Brazilian Portuguese words, in
// reais and centavos, as the receipt shows it after "a quantia de" and as it
// is stored in RECIBOS.VALOREXTENSO.
#include <QString>

#include <functional>

namespace Extens {

// The amounts that can be written: from 0 to 999999.99 reais.
inline constexpr double kMaiorValor = 999999.99;
// The column that stores the text holds 200 characters; no text is longer
// than 112.
inline constexpr int kTamanhoColuna = 200;

// What an amount gives: its text, or an empty text and foraDoIntervalo for
// an amount below 0 or above 999999.99 (also for a value that is no number).
struct Escrito {
    QString texto;
    bool foraDoIntervalo = false;
};

// The amount in words, without showing anything. Zero gives an empty text.
// The amount is rounded to the nearest centavo first, half a centavo up,
// taking the amount as the shortest decimal that the double stands for, so
// 0.1 + 0.2 is thirty centavos and 2.675 is 2,68.
Escrito escrever(double valor);

// The same, for the windows: an amount out of range shows the range message
// (through the current reporter, see trocarAviso) before the empty text is
// returned.
QString Extenso(double valor);

// The words of a group of three digits "000" to "999": "Cem", "Cento e Um",
// "Noventa e Nove"; "000" gives an empty text, as does any text that is not
// exactly three digits 0 to 9.
QString Centena(const QString& digitos);

// "O valor está fora do intervalo permitido.O número deve ser ..." as the
// windows show it; the command line writes its sentences apart.
enum class Separacao { ComoNaJanela, Frases };
QString mensagemForaDoIntervalo(Separacao separacao = Separacao::ComoNaJanela);

// Who shows the range message. By default platform::showMessage, the
// application's plain message box, which returns once the user has closed it.
using Aviso = std::function<void(const QString& texto)>;
// Puts another reporter in place and answers the one it replaces; an empty
// function brings back the default.
Aviso trocarAviso(Aviso aviso);

}  // namespace Extens

// The windows call the module's one operation by its plain name.
using Extens::Extenso;
