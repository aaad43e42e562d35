#pragma once
// The chart of the year at a glance: for each month what came in and what
// went out as two bars side by side, and the year before as two thin lines.
// The RESUMO DO ANO window shows it, prints it and saves it as a picture;
// `pravolin-cli resumo --png` draws the same picture without a screen.
#include "reports/resumo.h"

#include <QImage>
#include <QSize>
#include <QString>

class QChart;

namespace resumo {

// The series' names, as the legend shows them.
inline constexpr const char* kRecebido = "Recebido";
inline constexpr const char* kPago = "Pago";

// A new chart of the year, without animation; the caller owns it. With a
// title, it names the year (a picture that goes out alone needs it).
QChart* montarGrafico(const Ano& ano, bool comTitulo = false);

// What the pointer over a bar or a point of a line shows: the month, its year
// and the amount, "Março de 2026 — Recebido: R$ 1.234,56". `anterior`: the
// line of the year before.
QString dica(const Ano& ano, bool recebido, int mes, bool anterior = false);

// The chart drawn on a white picture of `tamanho` × `escala` pixels, laid out
// as at `tamanho` (the scale only makes it sharper); with its title unless
// the page around it already names the year.
QImage desenharGrafico(const Ano& ano, const QSize& tamanho, qreal escala, bool comTitulo = true);

// The size and scale of the picture saved as PNG, by the window and the
// command line alike.
inline const QSize kTamanhoDaImagem(960, 540);
inline constexpr qreal kEscalaDaImagem = 2.0;

// Writes the chart as a PNG file through a temporary file beside `arquivo`.
// False, with *erro in Portuguese, when it cannot.
bool gravarImagem(const Ano& ano, const QString& arquivo, QString* erro = nullptr);

}  // namespace resumo
