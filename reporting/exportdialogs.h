#pragma once
// The export dialogs of the preview (PDF and JPEG) and their progress window.
// The dialogs start from the shared filters' values; what the user changes
// there serves that one export and leaves the filters as the program set them.
#include "displaylist.h"
#include "exportfilters.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace reporting {

// "Todas", "Página atual" or "Páginas:" with a list such as 1,3,5-12, and the
// file to write. Shared by both dialogs.
class ExportDialogBase : public QDialog {
    Q_OBJECT
public:
    QList<int> pages() const { return pages_; }
    QString fileName() const;

    // Refuses a malformed page list or an empty file name with a message box
    // (objectName "exportacaoRecusada") and keeps the dialog open.
    void accept() override;

protected:
    ExportDialogBase(int pageCount, int currentPage, const QString& fileName, const QString& fileFilter,
                     QWidget* parent);
    // Where each dialog puts its own settings, above the pages and the file.
    QWidget* settingsArea() const { return settings_; }

private:
    void chooseFile();

    int pageCount_;
    int currentPage_;
    QString fileFilter_;
    QWidget* settings_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* current_ = nullptr;
    QRadioButton* list_ = nullptr;
    QLineEdit* listText_ = nullptr;
    QLineEdit* file_ = nullptr;
    QList<int> pages_;
};

class PdfExportDialog : public ExportDialogBase {
    Q_OBJECT
public:
    PdfExportDialog(const PdfExportFilter& initial, int pageCount, int currentPage, const QString& fileName,
                    QWidget* parent = nullptr);
    // Copies the dialog's values over `settings`.
    void applyTo(PdfExportFilter& settings) const;

private:
    QCheckBox *compressed_, *embeddedFonts_, *outline_, *background_, *printOptimized_;
    QLineEdit *author_, *subject_, *creator_;
};

class JpegExportDialog : public ExportDialogBase {
    Q_OBJECT
public:
    JpegExportDialog(const JpegExportFilter& initial, int pageCount, int currentPage, const QString& fileName,
                     QWidget* parent = nullptr);
    void applyTo(JpegExportFilter& settings) const;

private:
    QSpinBox *quality_, *resolution_;
};

// Where exports are offered: the user's documents folder as the desktop
// names it, when it exists; else ~/Pravolin/Exportados, made when missing.
QString exportFolder();
// The file offered first: the report's title in exportFolder().
QString suggestedFileName(const QString& title, const QString& extension);

// Asks with the dialog, then writes the file(s), with a progress window when
// more than a few pages go out. A failure is told in a message box (objectName
// "erroExportacao"). True when the files were written.
bool exportPdfWithDialog(const PreparedReport& report, int currentPage, const QString& title, QWidget* parent);
bool exportJpegWithDialog(const PreparedReport& report, int currentPage, const QString& title, QWidget* parent);

}  // namespace reporting
