// The floor of `pravolin-cli recibo N --folha 1 --pdf FILE`: a Qt program that
// starts as the command line does (the GUI application on the offscreen
// platform, for the fonts) and writes one A4 page with a receipt's texts, its
// frame and a line to FILE, and nothing else: no database, no layout.
#include <QApplication>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QPdfWriter pdf(QString::fromLocal8Bit(argv[1]));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    pdf.setResolution(96);
    QPainter p(&pdf);
    p.drawRect(38, 38, 718, 400);
    p.drawLine(38, 110, 756, 110);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(38, 50, 718, 40), Qt::AlignCenter, QStringLiteral("RECIBO"));
    QFont body(QStringLiteral("Arial"));
    body.setPixelSize(14);
    p.setFont(body);
    const char* lines[] = {"Nº 1", "VALOR R$ 1.234,56", "Recebi(emos) de CLIENTE NÚMERO 1",
                           "a importância de um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos",
                           "referente a SERVIÇOS", "SÃO PAULO, 05 de março de 2026", "PADARIA - 12.345.678/0001-95"};
    int y = 130;
    for (const char* line : lines) {
        p.drawText(QRect(58, y, 680, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(line));
        y += 40;
    }
    return p.end() ? 0 : 1;
}
