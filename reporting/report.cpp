#include "reporting/report.h"

#include "reporting/preview.h"

#include <QApplication>
#include <QScopeGuard>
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
    engine_->prepare();
    // Taken from the engine rather than shared with it, so that a page the
    // preview changes is not copied with all the others.
    PreparedReport run = engine_->takePrepared();
    if (clearLastReport)
        pages_ = std::move(run);
    else
        pages_.pages += run.pages;
    return pages_;
}

int Report::streamPages(const ReportEngine::PageSink& sink)
{
    pages_ = PreparedReport();
    engine_->setPageSink(sink);
    const auto unset = qScopeGuard([&] { engine_->setPageSink({}); });
    engine_->prepare();
    return engine_->pagesMade();
}

void Report::ShowReport(bool clearLastReport)
{
    prepare(clearLastReport);
    showPreview(&pages_, template_.title, QApplication::activeWindow(), extras_);
}

}  // namespace reporting
