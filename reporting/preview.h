#pragma once
// The preview window: prepared pages shown modally and maximized, with the
// buttons to print, save and open prepared pages, export, zoom, find a text,
// show the outline and thumbnails, set up the page and move between pages.
#include "displaylist.h"
#include "envio.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QPrinter;

namespace reporting {

class PreviewWindow;

// What the one who shows the pages adds to the preview.
struct PreviewExtras {
    // "Enviar por e-mail": the file's name, the subject and the recipient;
    // when empty, the report's title names the file and the subject.
    std::function<Envio()> envio;
    // More entries of the export menu ("Planilha CSV"): the caption and what
    // it does, given the preview window to own its dialogs.
    struct Export {
        QString caption;
        std::function<void(QWidget* preview)> run;
    };
    QList<Export> exports;
};

// Shows the pages in a modal, maximized preview at 100 %; returns when the user
// closes it. The preview may replace the pages (a file opened) or change their
// paper (page setup); `report` holds what the preview showed last.
void showPreview(PreparedReport* report, const QString& title, QWidget* parent = nullptr, const PreviewExtras& extras = {});

// The preview's "Enviar por e-mail": sends the pages and, when the mail program
// cannot be opened, tells the user where the file is and opens its folder.
void enviarComAviso(const PreparedReport& report, const Envio& envio, const QString& title, QWidget* parent);

// Prints the pages the printer's range asks for (all, from-to or the current
// page), each on a sheet of its own size with zero margins, engine pixels mapped
// to the printer's resolution and nothing else scaled. Copies the printer does
// not make itself are printed here, collated or not as asked. False with a
// Portuguese *error when printing cannot start.
bool printPages(const PreparedReport& report, QPrinter& printer, int currentPage = 0, QString* error = nullptr);

}  // namespace reporting
