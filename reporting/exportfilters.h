#pragma once
#include <QObject>
#include <QString>

namespace reporting {

// The PDF export filter shared by every preview; its values are the initial
// values of the export dialog.
class PdfExportFilter : public QObject {
    Q_OBJECT
public:
    explicit PdfExportFilter(QObject* parent = nullptr);
    bool compressed = true;
    bool embeddedFonts = false;
    bool outline = false;
    bool background = false;
    bool printOptimized = false;
    bool htmlTags = true;
    QString author = QStringLiteral("Pravolin");
    QString subject = QStringLiteral("Pravolin PDF export");
    QString creator = QStringLiteral("Pravolin");
    bool showProgress = true;
    bool overwritePrompt = false;
    bool useFileCache = true;
};

// The JPEG export filter: one picture file per page.
class JpegExportFilter : public QObject {
    Q_OBJECT
public:
    explicit JpegExportFilter(QObject* parent = nullptr);
    int quality = 90;
    int resolution = 96;
    QString defaultExt = QStringLiteral(".jpg");
    bool showProgress = true;
    bool overwritePrompt = false;
    bool useFileCache = true;
};

// The filters every preview's export menu uses. The data module registers its
// own two at creation; until then a default pair serves (tests, the command line).
void setSharedFilters(PdfExportFilter* pdf, JpegExportFilter* jpeg);
PdfExportFilter& sharedPdfFilter();
JpegExportFilter& sharedJpegFilter();

}  // namespace reporting
