#include "reporting/exportfilters.h"

namespace reporting {

PdfExportFilter::PdfExportFilter(QObject* parent) : QObject(parent) {}
JpegExportFilter::JpegExportFilter(QObject* parent) : QObject(parent) {}

}  // namespace reporting
