#include "reporting/exportfilters.h"

#include <QPointer>

namespace reporting {

PdfExportFilter::PdfExportFilter(QObject* parent) : QObject(parent) {}
JpegExportFilter::JpegExportFilter(QObject* parent) : QObject(parent) {}

namespace {
// Guarded: a data module destroyed before the end leaves the defaults in place.
QPointer<PdfExportFilter> registeredPdf;
QPointer<JpegExportFilter> registeredJpeg;
}  // namespace

void setSharedFilters(PdfExportFilter* pdf, JpegExportFilter* jpeg)
{
    registeredPdf = pdf;
    registeredJpeg = jpeg;
}

PdfExportFilter& sharedPdfFilter()
{
    static PdfExportFilter fallback;
    return registeredPdf ? *registeredPdf : fallback;
}

JpegExportFilter& sharedJpegFilter()
{
    static JpegExportFilter fallback;
    return registeredJpeg ? *registeredJpeg : fallback;
}

}  // namespace reporting
