#pragma once
// One report of the program: a shipped template with its engine and the pages
// of its last run. The application finds views by name and sets their text
// or picture, gives the master data band its rows, and calls ShowReport.
#include "builtintemplates.h"
#include "preview.h"
#include "reportengine.h"

#include <QString>
#include <memory>

namespace reporting {

class Report {
public:
    // Loads the shipped template `builtInName` (see builtintemplates.h); a
    // template that cannot be loaded throws std::runtime_error with the
    // loader's message.
    explicit Report(const QString& builtInName);
    Report(const Report&) = delete;  // the engine points into the template
    Report& operator=(const Report&) = delete;

    View* FindObject(const QString& name) const { return template_.findObject(name); }
    const Template& layout() const { return template_; }

    // The rows behind a dataset's user name; not owned.
    void setDataset(const QString& userName, RowSource* rows) { engine_->setDataset(userName, rows); }

    // Discards the pages of the run before (when clearLastReport) and prepares
    // new ones from the template and the current rows.
    const PreparedReport& prepare(bool clearLastReport = true);
    // Prepares with each page handed to `sink` as soon as it is complete,
    // keeping none (the pages of the run before are let go too); answers the
    // pages made. A sink answering false stops the run.
    int streamPages(const ReportEngine::PageSink& sink);
    // Prepares, then shows the pages in the modal preview; returns when it closes.
    void ShowReport(bool clearLastReport = true);
    // What the preview offers beyond its own buttons (the mail's names, more exports).
    void setPreviewExtras(const PreviewExtras& extras) { extras_ = extras; }
    const PreparedReport& prepared() const { return pages_; }

private:
    Template template_;
    std::unique_ptr<ReportEngine> engine_;
    PreparedReport pages_;
    PreviewExtras extras_;
};

}  // namespace reporting
