#include "reporting/preparedfile.h"

#include "platform/filewriter.h"
#include "reporting/reporttemplate.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>

#include <cmath>
#include <optional>

namespace reporting {

// The file: the signature, the format version, the payload's length and its
// SHA-256, then the payload. The hash lets a damaged file be refused before any
// of it is read as pages.
namespace {

constexpr char kSignature[] = "PRAVOLIN-PAGINAS";
constexpr qint64 kSignatureSize = sizeof(kSignature) - 1;
constexpr quint32 kFormatVersion = 1;
constexpr qint64 kHashSize = 32;
constexpr qint64 kHeaderSize = kSignatureSize + 4 + 8 + kHashSize;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// The fewest payload bytes a page and an item take, so that a count read from
// the file can be checked against the bytes left before anything is allocated.
constexpr qint64 kMinPageBytes = 8 + 8 + 4;
constexpr qint64 kMinItemBytes = 1 /* kind */ + 4 * 8 /* rect */ + 3 * 2 * 8 /* from, to, origin */ + 4 /* text */
                                 + (4 + 4 + 4 + 3 + 1) /* font */ + (1 + 4) /* colour */ + (8 + 1) /* pen */
                                 + 4 /* picture */ + 4 /* view name */;

// What a page of ours can hold: paper from 1 mm to 2 m, everything on it
// within 10 m of the corner, fonts of 1 to 1000 pixels. A number outside
// (infinite, not a number, absurdly large) marks a damaged or forged file.
constexpr double kLargestPaperMm = 2000;
constexpr double kFarthestPx = 10000 * kPixelsPerMm;
constexpr int kLargestFontPx = 1000;

bool paperOk(double mm)
{
    return std::isfinite(mm) && mm >= 1 && mm <= kLargestPaperMm;
}

bool placeOk(double px)
{
    return std::isfinite(px) && std::fabs(px) <= kFarthestPx;
}

bool placeOk(const QPointF& p)
{
    return placeOk(p.x()) && placeOk(p.y());
}

bool placeOk(const QRectF& r)
{
    return placeOk(r.x()) && placeOk(r.y()) && placeOk(r.width()) && placeOk(r.height());
}

void writeColor(QDataStream& out, const QColor& c)
{
    out << quint8(c.isValid()) << quint32(c.rgba());
}

QColor readColor(QDataStream& in)
{
    quint8 valid = 0;
    quint32 rgba = 0;
    in >> valid >> rgba;
    return valid ? QColor::fromRgba(rgba) : QColor();
}

void writeFont(QDataStream& out, const QFont& f)
{
    out << f.family() << qint32(f.pixelSize()) << qint32(f.weight()) << f.italic() << f.underline() << f.strikeOut()
        << quint8(f.hintingPreference());
}

// Only texts are drawn with their font; the other items keep the font they
// were made with, which has no pixel size (-1).
std::optional<QFont> readFont(QDataStream& in, bool drawn)
{
    QString family;
    qint32 pixelSize = 0, weight = 0;
    bool italic = false, underline = false, strikeOut = false;
    quint8 hinting = 0;
    in >> family >> pixelSize >> weight >> italic >> underline >> strikeOut >> hinting;
    if (pixelSize > kLargestFontPx || (drawn && pixelSize < 1))
        return std::nullopt;
    QFont f(family);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(qBound(1, int(weight), 1000)));
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    f.setHintingPreference(QFont::HintingPreference(qMin(int(hinting), int(QFont::PreferFullHinting))));
    return f;
}

void writeItem(QDataStream& out, const DrawItem& d)
{
    out << quint8(d.kind) << d.rect << d.from << d.to << d.origin << d.text;
    writeFont(out, d.font);
    writeColor(out, d.color);
    out << d.penWidth << quint8(d.penStyle);
    QByteArray png;
    if (!d.image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        d.image.save(&buffer, "PNG");
    }
    out << png << d.viewName;
}

bool readItem(QDataStream& in, DrawItem& d)
{
    quint8 kind = 0, penStyle = 0;
    in >> kind >> d.rect >> d.from >> d.to >> d.origin >> d.text;
    const std::optional<QFont> font = readFont(in, kind == quint8(DrawItem::Kind::Text));
    d.color = readColor(in);
    QByteArray png;
    in >> d.penWidth >> penStyle >> png >> d.viewName;
    if (in.status() != QDataStream::Ok || !font || kind > quint8(DrawItem::Kind::Rect) || penStyle > Qt::CustomDashLine)
        return false;
    if (!placeOk(d.rect) || !placeOk(d.from) || !placeOk(d.to) || !placeOk(d.origin) || !placeOk(d.penWidth)
        || d.penWidth < 0)
        return false;
    d.font = *font;
    d.kind = DrawItem::Kind(kind);
    d.penStyle = Qt::PenStyle(penStyle);
    if (!png.isEmpty() && !d.image.loadFromData(png, "PNG"))
        return false;
    return true;
}

QByteArray payloadOf(const PreparedReport& report)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << quint32(report.pages.size());
    for (const PreparedPage& page : report.pages) {
        out << page.widthMm << page.heightMm << quint32(page.items.size());
        for (const DrawItem& d : page.items)
            writeItem(out, d);
    }
    return payload;
}

std::optional<PreparedReport> reportOf(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    auto left = [&] { return payload.size() - in.device()->pos(); };
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok || pageCount > left() / kMinPageBytes)
        return std::nullopt;
    PreparedReport report;
    report.pages.reserve(pageCount);
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        quint32 itemCount = 0;
        in >> page.widthMm >> page.heightMm >> itemCount;
        if (in.status() != QDataStream::Ok || itemCount > left() / kMinItemBytes || !paperOk(page.widthMm)
            || !paperOk(page.heightMm))
            return std::nullopt;
        page.items.reserve(itemCount);
        for (quint32 i = 0; i < itemCount; ++i) {
            DrawItem d;
            if (!readItem(in, d))
                return std::nullopt;
            page.items << d;
        }
        report.pages << page;
    }
    if (!in.atEnd())
        return std::nullopt;
    return report;
}

QByteArray hashOf(const QByteArray& payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
}

}  // namespace

bool savePreparedReport(const PreparedReport& report, const QString& fileName, QString* error)
{
    const QByteArray payload = payloadOf(report);
    QByteArray header;
    {
        QDataStream out(&header, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out.writeRawData(kSignature, kSignatureSize);
        out << kFormatVersion << qint64(payload.size());
        out.writeRawData(hashOf(payload).constData(), kHashSize);
    }
    // Written beside the old file and swapped in at the end: a failed save
    // leaves the previous file as it was.
    return platform::writeFile(fileName, header + payload, error);
}

std::optional<PreparedReport> openPreparedReport(const QString& fileName, QString* error)
{
    auto refuse = [&](const QString& why) -> std::optional<PreparedReport> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString notOurs = QStringLiteral("O arquivo \"%1\" não é um relatório preparado do Pravolin.").arg(fileName);
    const QString damaged = QStringLiteral("O arquivo \"%1\" está danificado.").arg(fileName);

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray header = file.read(kHeaderSize);
    const QByteArray signature(kSignature, kSignatureSize);
    // A file that starts like ours but stops short is one of ours, cut off.
    if (header.isEmpty() || !signature.startsWith(header.left(kSignatureSize)))
        return refuse(notOurs);
    if (header.size() < kSignatureSize + 4)
        return refuse(damaged);

    QDataStream in(header.mid(kSignatureSize));
    in.setVersion(kStreamVersion);
    quint32 version = 0;
    in >> version;
    if (version > kFormatVersion)
        return refuse(QStringLiteral("O arquivo \"%1\" foi gravado por uma versão mais nova do Pravolin.").arg(fileName));
    qint64 payloadSize = -1;
    in >> payloadSize;
    if (version != kFormatVersion || header.size() < kHeaderSize || payloadSize != file.size() - kHeaderSize)
        return refuse(damaged);

    const QByteArray payload = file.read(payloadSize);
    if (payload.size() != payloadSize || hashOf(payload) != header.right(kHashSize))
        return refuse(damaged);
    auto report = reportOf(payload);
    if (!report)
        return refuse(damaged);
    return report;
}

}  // namespace reporting
