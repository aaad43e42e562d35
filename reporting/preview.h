#pragma once
// The preview window: prepared pages shown modally and maximized, with the
// buttons to print, save and open prepared pages, export, zoom, find a text,
// show the outline and thumbnails, set up the page and move between pages.
#include "displaylist.h"

#include <QDialog>
#include <QString>

class QPrinter;

namespace reporting {

class PreviewWindow;

// Shows the pages in a modal, maximized preview at 100 %; returns when the user
// closes it. The preview may replace the pages (a file opened) or change their
// paper (page setup); `report` holds what the preview showed last.
void showPreview(PreparedReport* report, const QString& title, QWidget* parent = nullptr);

// Prints the pages the printer's range asks for (all, from-to or the current
// page), each on a sheet of its own size with zero margins, engine pixels mapped
// to the printer's resolution and nothing else scaled. Copies the printer does
// not make itself are printed here, collated or not as asked. False with a
// Portuguese *error when printing cannot start.
bool printPages(const PreparedReport& report, QPrinter& printer, int currentPage = 0, QString* error = nullptr);

}  // namespace reporting
