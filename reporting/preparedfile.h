#pragma once
// Prepared pages saved to a file of our own and opened again in a preview.
// The file starts with a signature and a format version; opening a damaged,
// truncated, foreign or newer file is refused with a Portuguese message.
#include "displaylist.h"

#include <QString>
#include <optional>

namespace reporting {

// The extension the preview offers for these files.
inline constexpr const char* kPreparedExtension = ".prp";

bool savePreparedReport(const PreparedReport& report, const QString& fileName, QString* error = nullptr);
std::optional<PreparedReport> openPreparedReport(const QString& fileName, QString* error = nullptr);

}  // namespace reporting
