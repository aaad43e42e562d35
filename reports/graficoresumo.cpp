/*
 * Draws a year's monthly received and paid totals as a Qt Charts chart. The year's figures from
 * Ano::meses appear as bars, and the year before from Ano::anteriores as dashed lines, over twelve
 * month categories and one value axis in reais. montarGrafico builds the chart, and
 * desenharGrafico places it in a local scene and renders it into an image at a given size and
 * scale. gravarImagem encodes that image as PNG and writes it through platform::writeFile, and
 * dica builds the hover text for one month's value.
 */
#include "reports/graficoresumo.h"

#include "platform/filewriter.h"
#include "widgets/fonts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace resumo {

namespace {

// The colours of the main window's "RECIBOS RECEBIMENTO" and "RECIBOS
// PAGAMENTO" pictures; the year before in a darker shade of each.
const QColor kVerde(40, 160, 70);
const QColor kVermelho(220, 60, 60);

// The chart's axis and bars are drawn from doubles; the figures the user
// reads (table, hints, spreadsheet) stay in exact cents.
double valorNoGrafico(db::Money m) { return double(m.cents()) / 100.0; }

// The x value is the month index from 0 to 11, matching the category positions, so each point
// lines up with its month's bars. The pen is a darker, dashed shade of the year's colour.
QLineSeries* linha(const QString& nome, const std::array<Totais, 12>& meses, bool recebido, const QColor& cor) {
    auto* s = new QLineSeries;
    s->setName(nome);
    for (int i = 0; i < 12; ++i) s->append(i, valorNoGrafico(recebido ? meses[size_t(i)].recebido : meses[size_t(i)].pago));
    QPen pen(cor.darker(135), 1.5, Qt::DashLine);
    s->setPen(pen);
    s->setPointsVisible(true);
    s->setMarkerSize(5);
    return s;
}

}  // namespace

// Returns a new chart that the caller owns, until it is added to a scene as in desenharGrafico.
QChart* montarGrafico(const Ano& ano, bool comTitulo) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    chart->setLocale(brasil);
    chart->setLocalizeNumbers(true);
    if (comTitulo) {
        chart->setTitle(QStringLiteral("Recebido e pago por mês em %1").arg(ano.ano));
        chart->setTitleFont(widgets::uiFont(QStringLiteral("Segoe UI"), 17, true));
    }

    auto* recebido = new QBarSet(QString::fromLatin1(kRecebido));
    auto* pago = new QBarSet(QString::fromLatin1(kPago));
    recebido->setColor(kVerde);
    recebido->setBorderColor(kVerde.darker(120));
    pago->setColor(kVermelho);
    pago->setBorderColor(kVermelho.darker(120));
    // Both bounds start at zero so the axis always includes zero. Both years are scanned so the
    // previous year's lines also fit inside the axis.
    double menor = 0, maior = 0;
    const auto nota = [&](db::Money m) {
        menor = std::min(menor, valorNoGrafico(m));
        maior = std::max(maior, valorNoGrafico(m));
    };
    for (size_t i = 0; i < 12; ++i) {
        *recebido << valorNoGrafico(ano.meses[i].recebido);
        *pago << valorNoGrafico(ano.meses[i].pago);
        // The previous year's totals feed only the bounds here; they are plotted by the line
        // series.
        for (const Totais& t : {ano.meses[i], ano.anteriores[i]}) {
            nota(t.recebido);
            nota(t.pago);
        }
    }
    auto* barras = new QBarSeries;
    barras->setObjectName(QStringLiteral("barras"));
    barras->append(recebido);
    barras->append(pago);
    barras->setBarWidth(0.8);
    chart->addSeries(barras);

    QLineSeries* recebidoAntes = linha(QStringLiteral("Recebido em %1").arg(ano.ano - 1), ano.anteriores, true, kVerde);
    QLineSeries* pagoAntes = linha(QStringLiteral("Pago em %1").arg(ano.ano - 1), ano.anteriores, false, kVermelho);
    recebidoAntes->setObjectName(QStringLiteral("recebidoAntes"));
    pagoAntes->setObjectName(QStringLiteral("pagoAntes"));
    chart->addSeries(recebidoAntes);
    chart->addSeries(pagoAntes);

    auto* meses = new QBarCategoryAxis;
    for (int m = 1; m <= 12; ++m) meses->append(siglaDoMes(m));
    chart->addAxis(meses, Qt::AlignBottom);

    auto* valores = new QValueAxis;
    // A year without receipts still shows a scale, not a single line.
    valores->setRange(menor, maior > menor ? maior : menor + 100);
    valores->setTickCount(6);
    valores->applyNiceNumbers();
    // The tick step is measured after applyNiceNumbers. For example, 0 to 1000 with 6 ticks gives
    // a step of 200, which is whole, so labels drop the cents; a step of 0.5 keeps two decimals.
    const double passo = (valores->max() - valores->min()) / (valores->tickCount() - 1);
    valores->setLabelFormat(std::abs(passo - std::round(passo)) < 1e-9 ? QStringLiteral("R$ %.0f") : QStringLiteral("R$ %.2f"));
    chart->addAxis(valores, Qt::AlignLeft);

    // Attaching runs after both axes are added; each series, bars and lines alike, uses both axes.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(meses);
        s->attachAxis(valores);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// mes is 1-based, and anything outside 1 to 12 gives an empty string. anterior switches to the
// year before, in both the figures and the year shown.
QString dica(const Ano& ano, bool recebido, int mes, bool anterior) {
    if (mes < 1 || mes > 12) return {};
    const Totais& t = (anterior ? ano.anteriores : ano.meses)[size_t(mes - 1)];
    return QStringLiteral("%1 de %2 — %3: %4")
        .arg(nomeDoMes(mes))
        .arg(anterior ? ano.ano - 1 : ano.ano)
        .arg(QString::fromLatin1(recebido ? kRecebido : kPago), db::emReais(recebido ? t.recebido : t.pago));
}

QImage desenharGrafico(const Ano& ano, const QSize& tamanho, qreal escala, bool comTitulo) {
    QGraphicsScene cena;
    QChart* chart = montarGrafico(ano, comTitulo);
    cena.addItem(chart);  // the scene owns it from here
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(tamanho)));
    // The chart lays its axes and legend out when its layout request is
    // handled; without a window's event loop that is done here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // escala multiplies only the pixel size while the layout stays at tamanho, so 800×400 at scale
    // 2 gives a 1600×800 image with text and lines twice as large. A null image from a failed
    // allocation is returned unpainted.
    QImage imagem((QSizeF(tamanho) * escala).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (imagem.isNull()) return imagem;
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The source rectangle is the chart's layout area in scene coordinates, stretched over the
    // whole image.
    cena.render(&p, QRectF(QPointF(0, 0), QSizeF(imagem.size())), QRectF(QPointF(0, 0), QSizeF(tamanho)));
    p.end();
    return imagem;
}

// Encodes into memory before touching the file, so a failed drawing or PNG encoding never writes
// anything. A null image or failed save is reported as lack of memory; otherwise writeFile's
// reason is appended. erro may be null.
bool gravarImagem(const Ano& ano, const QString& arquivo, QString* erro) {
    const QImage imagem = desenharGrafico(ano, kTamanhoDaImagem, kEscalaDaImagem);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString motivo;
    if (imagem.isNull() || !imagem.save(&buffer, "PNG"))
        motivo = QStringLiteral("Não houve memória para desenhar o gráfico. Feche outros programas e tente de novo.");
    else if (platform::writeFile(arquivo, bytes, &motivo))
        return true;
    if (erro) *erro = QStringLiteral("A imagem %1 não pôde ser gravada. %2").arg(arquivo, motivo);
    return false;
}

}  // namespace resumo
