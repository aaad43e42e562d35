// Temporary stand-in until the exports branch lands; replaced there.
#include "reporting/exports.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace reporting {

std::optional<QList<int>> parsePageList(const QString& text, int pageCount, QString* error)
{
    QList<int> out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        for (int i = 0; i < pageCount; ++i)
            out << i;
        return out;
    }
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
    for (const QString& piece : trimmed.split(u',')) {
        const QRegularExpressionMatch m = part.match(piece);
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (!m.hasMatch() || from < 1 || to < from || to > pageCount) {
            if (error)
                *error = QStringLiteral("Lista de páginas inválida: \"%1\". Use, por exemplo, 1,3,5-12 (de 1 a %2).")
                             .arg(piece.trimmed())
                             .arg(pageCount);
            return std::nullopt;
        }
        for (int p = from; p <= to; ++p)
            if (!out.contains(p - 1))
                out << p - 1;
    }
    return out;
}

QList<int> allPages(const PreparedReport& report)
{
    QList<int> out;
    for (int i = 0; i < report.pages.size(); ++i)
        out << i;
    return out;
}

bool exportPdf(const PreparedReport& report, const QList<int>& pages, const QString& fileName,
               const PdfExportFilter&, QString* error, const ExportProgress& progress, const QString& title)
{
    PreparedReport chosen;
    for (int i : pages)
        chosen.pages << report.pages.at(i);
    if (!exportPdf(chosen, fileName, error, title))
        return false;
    if (progress && !progress(int(pages.size()), int(pages.size()))) {
        QFile::remove(fileName);
        if (error)
            error->clear();
        return false;
    }
    return true;
}

QStringList jpegFileNames(const QString& fileName, const QList<int>& pages, const QString& defaultExt)
{
    QString name = fileName;
    if (QFileInfo(name).suffix().isEmpty())
        name += defaultExt;
    if (pages.size() == 1)
        return {name};
    const int dot = name.lastIndexOf(u'.');
    QStringList out;
    for (int i : pages)
        out << name.left(dot) + QStringLiteral("_%1").arg(i + 1) + name.mid(dot);
    return out;
}

bool exportJpeg(const PreparedReport& report, const QList<int>& pages, const QString& fileName,
                const JpegExportFilter& settings, QString* error, const ExportProgress& progress)
{
    const QStringList names = jpegFileNames(fileName, pages, settings.defaultExt);
    const double scale = settings.resolution / 96.0;
    for (int n = 0; n < pages.size(); ++n) {
        const PreparedPage& page = report.pages.at(pages.at(n));
        QImage image(qRound(page.widthMm / 25.4 * settings.resolution), qRound(page.heightMm / 25.4 * settings.resolution),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        renderPage(painter, page);
        painter.end();
        if (!image.save(names.at(n), "JPEG", settings.quality)) {
            if (error)
                *error = QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(names.at(n));
            return false;
        }
        if (progress && !progress(n + 1, int(pages.size()))) {
            for (int k = 0; k <= n; ++k)
                QFile::remove(names.at(k));
            if (error)
                error->clear();
            return false;
        }
    }
    return true;
}

}  // namespace reporting
