// Temporary stand-in until the exports branch lands; replaced there.
#include "reporting/preparedfile.h"

#include <QDataStream>
#include <QFile>

namespace reporting {

namespace {
constexpr quint32 kSignature = 0x50525031;  // "PRP1"
}

bool savePreparedReport(const PreparedReport& report, const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName);
        return false;
    }
    QDataStream out(&file);
    out << kSignature << qint32(report.pages.size());
    for (const PreparedPage& page : report.pages) {
        out << page.widthMm << page.heightMm << qint32(page.items.size());
        for (const DrawItem& d : page.items)
            out << qint32(d.kind) << d.rect << d.from << d.to << d.origin << d.text << d.font << d.color
                << d.penWidth << qint32(d.penStyle) << d.image << d.viewName;
    }
    return true;
}

std::optional<PreparedReport> openPreparedReport(const QString& fileName, QString* error)
{
    auto refuse = [&] {
        if (error)
            *error = QStringLiteral("O arquivo \"%1\" não é um relatório preparado válido.").arg(fileName);
        return std::nullopt;
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse();
    QDataStream in(&file);
    quint32 signature = 0;
    qint32 pageCount = 0;
    in >> signature >> pageCount;
    if (signature != kSignature || pageCount < 0 || pageCount > 100000)
        return refuse();
    PreparedReport report;
    for (int p = 0; p < pageCount; ++p) {
        PreparedPage page;
        qint32 itemCount = 0;
        in >> page.widthMm >> page.heightMm >> itemCount;
        if (in.status() != QDataStream::Ok || itemCount < 0)
            return refuse();
        for (int i = 0; i < itemCount; ++i) {
            DrawItem d;
            qint32 kind = 0, style = 0;
            in >> kind >> d.rect >> d.from >> d.to >> d.origin >> d.text >> d.font >> d.color >> d.penWidth >> style
               >> d.image >> d.viewName;
            d.kind = DrawItem::Kind(kind);
            d.penStyle = Qt::PenStyle(style);
            page.items << d;
        }
        if (in.status() != QDataStream::Ok)
            return refuse();
        report.pages << page;
    }
    return report;
}

}  // namespace reporting
