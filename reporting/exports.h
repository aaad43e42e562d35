#pragma once
// Writing prepared pages out: PDF and JPEG files, and the page lists that the
// export dialogs accept. Both exports draw through renderPage, so a file shows
// what the preview shows.
#include "displaylist.h"
#include "exportfilters.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace reporting {

// Told after each page written (done counts from 1). Answering false stops the
// export: nothing is written and the export answers false with an empty error.
using ExportProgress = std::function<bool(int done, int total)>;

// A list such as "1,3,5-12" over pages numbered from 1 to pageCount, as 0-based
// indexes in the order given, a page given twice kept once. An empty text means
// every page. A malformed list or a page out of range is refused with a
// Portuguese message.
std::optional<QList<int>> parsePageList(const QString& text, int pageCount, QString* error = nullptr);

// Every page of the report, in order.
QList<int> allPages(const PreparedReport& report);

// Writes the given pages to one PDF: each page exactly its paper size (A4 is
// 210 x 297 mm), zero margins, Flate-compressed content, and the filter's
// author, subject and creator in the document information. The file is
// written through platform::FileWriter: a target that is not a regular file
// or a new name in an existing folder is refused before anything is drawn,
// and a failed export leaves the target as it was.
bool exportPdf(const PreparedReport& report, const QList<int>& pages, const QString& fileName,
               const PdfExportFilter& settings, QString* error = nullptr,
               const ExportProgress& progress = {}, const QString& title = QString());

// A PDF written a page at a time, as exportPdf writes it, for pages that are
// made while the file is written (the command line's period report): only
// the page being drawn is held. Nothing replaces the target until finish().
class PdfStream {
public:
    PdfStream(const QString& fileName, const PdfExportFilter& settings, const QString& title = QString());
    ~PdfStream();
    PdfStream(const PdfStream&) = delete;
    PdfStream& operator=(const PdfStream&) = delete;

    // Draws the page as the next one of the file; false with *error set when
    // the file cannot be written.
    bool addPage(const PreparedPage& page, QString* error = nullptr);
    int pageCount() const;
    // Completes the file (document information, exact paper) and puts it in
    // place of the target; a file without pages is refused.
    bool finish(QString* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> d_;
};

// The file each page goes to: the name itself for a single page; for several,
// the page number before the extension ("relatorio.jpg" -> "relatorio_1.jpg",
// "relatorio_2.jpg", ...). A name without an extension gets the filter's.
QStringList jpegFileNames(const QString& fileName, const QList<int>& pages,
                          const QString& defaultExt = QStringLiteral(".jpg"));

// Writes one JPEG per page at the filter's quality and resolution, every page
// under a temporary name until all are written; refusals as exportPdf's.
bool exportJpeg(const PreparedReport& report, const QList<int>& pages, const QString& fileName,
                const JpegExportFilter& settings, QString* error = nullptr,
                const ExportProgress& progress = {});

}  // namespace reporting
