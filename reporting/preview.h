#pragma once
// The preview window: prepared pages shown modally and maximized, with the
// buttons to print, save and open prepared pages, export, zoom, find a text,
// show the outline and thumbnails, set up the page and move between pages.
#include "displaylist.h"

#include <QDialog>
#include <QString>

namespace reporting {

class PreviewWindow;

// Shows the pages in a modal, maximized preview at 100 %; returns when the user
// closes it. The preview may replace the pages (a file opened) or change their
// paper (page setup); `report` holds what the preview showed last.
void showPreview(PreparedReport* report, const QString& title, QWidget* parent = nullptr);

}  // namespace reporting
