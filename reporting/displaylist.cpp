#include "displaylist.h"
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace reporting {

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const DrawItem& d : items)
        if (d.kind == DrawItem::Kind::Text)
            out << d.text;
    return out;
}

namespace {

QPen penOf(const DrawItem& d)
{
    QPen pen(d.color);
    pen.setWidthF(d.penWidth);
    pen.setCapStyle(Qt::FlatCap);
    if (d.penStyle == Qt::CustomDashLine)
        pen.setDashPattern({1.0, 1.0});
    else
        pen.setStyle(d.penStyle);
    return pen;
}

QPageSize pageSizeOf(double widthMm, double heightMm)
{
    const QPageSize a4(QPageSize::A4);
    const QSizeF a4mm = a4.size(QPageSize::Millimeter);
    if (qAbs(a4mm.width() - widthMm) < 0.05 && qAbs(a4mm.height() - heightMm) < 0.05)
        return a4;
    return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

void renderPage(QPainter& painter, const PreparedPage& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawItem& d : page.items) {
        switch (d.kind) {
        case DrawItem::Kind::Fill:
            painter.fillRect(d.rect, d.color);
            break;
        case DrawItem::Kind::Text:
            painter.save();
            painter.setClipRect(d.rect, Qt::IntersectClip);
            painter.setFont(d.font);
            painter.setPen(d.color);
            painter.drawText(d.origin, d.text);
            painter.restore();
            break;
        case DrawItem::Kind::Picture:
            painter.drawImage(d.rect, d.image);
            break;
        case DrawItem::Kind::Line:
            painter.setPen(penOf(d));
            painter.drawLine(d.from, d.to);
            break;
        case DrawItem::Kind::Rect:
            painter.setPen(penOf(d));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(d.rect);
            break;
        }
    }
    painter.restore();
}

bool exportPdf(const PreparedReport& report, const QString& fileName, QString* error, const QString& title)
{
    constexpr int kResolution = 1200;
    QPdfWriter writer(fileName);
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("Pravolin"));
    if (!title.isEmpty())
        writer.setTitle(title);
    const PreparedPage first = report.pages.value(0);
    writer.setPageLayout(QPageLayout(pageSizeOf(first.widthMm, first.heightMm), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\".").arg(fileName);
        return false;
    }
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const PreparedPage& page = report.pages.at(i);
        if (i > 0) {
            writer.setPageLayout(QPageLayout(pageSizeOf(page.widthMm, page.heightMm), QPageLayout::Portrait,
                                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
            writer.newPage();
        }
        painter.save();
        painter.scale(kResolution / 96.0, kResolution / 96.0);
        renderPage(painter, page);
        painter.restore();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Não foi possível concluir o arquivo PDF \"%1\".").arg(fileName);
        return false;
    }
    return true;
}

}  // namespace reporting
