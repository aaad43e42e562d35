#include "reporting/report.h"

#include "reporting/preview.h"

#include <QApplication>
#include <stdexcept>

namespace reporting {

Report::Report(const QString& builtInName)
{
    LoadResult loaded = loadBuiltInTemplate(builtInName);
    if (!loaded.report)
        throw std::runtime_error(loaded.error.toStdString());
    template_ = std::move(*loaded.report);
    engine_ = std::make_unique<ReportEngine>(&template_);
}

const PreparedReport& Report::prepare(bool clearLastReport)
{
    if (clearLastReport)
        pages_ = PreparedReport();  // let the last run go before the next one is built
    const PreparedReport& run = engine_->prepare();
    if (clearLastReport)
        pages_ = run;
    else
        pages_.pages += run.pages;
    return pages_;
}

void Report::ShowReport(bool clearLastReport)
{
    prepare(clearLastReport);
    showPreview(&pages_, template_.title, QApplication::activeWindow(), extras_);
}

}  // namespace reporting
