/*
 * Builds the PDF and JPEG export dialogs and runs an export through them. ExportDialogBase holds
 * the page choice, the file field and the buttons. Each subclass fills settingsArea() with its own
 * options and copies them into a filter with applyTo. exportPdfWithDialog and exportJpegWithDialog
 * seed a dialog from the shared filter. They build this export's settings from the shared fields
 * plus the dialog's choices, then hand the chosen pages to the exporter. A progress window appears
 * when there are more than three pages, and failures reach the user in a warning box.
 */
#include "reporting/exportdialogs.h"

#include "reporting/exports.h"

#include "platform/paths.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace reporting {

namespace {

// Exports of this many pages or fewer end before a progress window would be read.
constexpr int kPagesWithoutProgress = 3;

// A modal warning titled "Exportação". The object name sets each kind of refusal or error apart
// among the widgets.
void tell(QWidget* parent, const QString& name, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Exportação"), text, QMessageBox::Ok, parent);
    box.setObjectName(name);
    box.exec();
}

// Small builders that give a new widget its object name and starting value under the given parent.
QCheckBox* check(const QString& name, const QString& text, bool value, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(value);
    return box;
}

QLineEdit* edit(const QString& name, const QString& value, QWidget* parent)
{
    auto* line = new QLineEdit(value, parent);
    line->setObjectName(name);
    return line;
}

// Feeds a progress window from the export's callback; false once the user cancels.
class Progress {
public:
    // No window is made when progress is not wanted or the export is short. callback() then
    // answers an empty callback and the exporter reports to no one.
    Progress(bool wanted, int total, QWidget* parent)
    {
        if (!wanted || total <= kPagesWithoutProgress)
            return;
        dialog_ = new QProgressDialog(QStringLiteral("Exportando páginas..."), QStringLiteral("Cancelar"), 0, total, parent);
        dialog_->setObjectName(QStringLiteral("progressoExportacao"));
        dialog_->setWindowTitle(QStringLiteral("Exportação"));
        // Window-modal: only the parent window is blocked while pages are exported.
        dialog_->setWindowModality(Qt::WindowModal);
        // A zero minimum duration shows the window at once, instead of after Qt's usual delay.
        dialog_->setMinimumDuration(0);
        dialog_->setValue(0);
    }
    // The window goes away when the Progress goes out of scope, which is right after the export
    // call returns.
    ~Progress() { delete dialog_; }
    ExportProgress callback()
    {
        if (!dialog_)
            return {};
        // The callback holds this Progress, so it must not be used after the Progress is gone.
        // Returning false, once Cancelar was pressed, is how the user's cancel reaches the
        // exporter.
        return [this](int done, int total) {
            dialog_->setLabelText(QStringLiteral("Exportando página %1 de %2...").arg(done).arg(total));
            dialog_->setValue(done);
            return !dialog_->wasCanceled();
        };
    }

private:
    QProgressDialog* dialog_ = nullptr;
};

}  // namespace

QString exportFolder()
{
    // The desktop's documents folder (XDG_DOCUMENTS_DIR) when it is there; a
    // fresh machine may have none, and then the program's own folder serves.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    const QString own = platform::pravolinFolder() + QStringLiteral("/Exportados");
    QDir().mkpath(own);
    return own;
}

QString suggestedFileName(const QString& title, const QString& extension)
{
    QString base = title.trimmed();
    // Characters a file name cannot hold become "_", so the title "Recibo 1/2" with ".pdf"
    // suggests "Recibo 1_2.pdf" in the export folder.
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    // A blank title still yields a name, such as "relatorio.pdf".
    if (base.isEmpty())
        base = QStringLiteral("relatorio");
    return QDir(exportFolder()).filePath(base + extension);
}

ExportDialogBase::ExportDialogBase(int pageCount, int currentPage, const QString& fileName,
                                   const QString& fileFilter, QWidget* parent)
    : QDialog(parent), pageCount_(pageCount), currentPage_(currentPage), fileFilter_(fileFilter)
{
    auto* layout = new QVBoxLayout(this);
    // An empty widget placed above the page choice. Subclasses give it their own layout through
    // settingsArea(), so their options come first.
    settings_ = new QWidget(this);
    layout->addWidget(settings_);

    auto* range = new QGroupBox(QStringLiteral("Páginas"), this);
    auto* rangeLayout = new QVBoxLayout(range);
    all_ = new QRadioButton(QStringLiteral("Todas"), range);
    all_->setObjectName(QStringLiteral("todas"));
    // "Todas" starts checked, so accepting straight away exports the whole report.
    all_->setChecked(true);
    current_ = new QRadioButton(QStringLiteral("Página atual"), range);
    current_->setObjectName(QStringLiteral("paginaAtual"));
    list_ = new QRadioButton(QStringLiteral("Páginas:"), range);
    list_->setObjectName(QStringLiteral("paginasListadas"));
    listText_ = edit(QStringLiteral("listaPaginas"), QString(), range);
    listText_->setPlaceholderText(QStringLiteral("1,3,5-12"));
    // Typing a list means the user wants that list.
    connect(listText_, &QLineEdit::textEdited, list_, [this] { list_->setChecked(true); });
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(list_);
    listRow->addWidget(listText_, 1);
    rangeLayout->addWidget(all_);
    rangeLayout->addWidget(current_);
    rangeLayout->addLayout(listRow);
    layout->addWidget(range);

    auto* fileRow = new QHBoxLayout;
    file_ = edit(QStringLiteral("arquivo"), fileName, this);
    file_->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("escolherArquivo"));
    browse->setToolTip(QStringLiteral("Escolher o arquivo"));
    browse->setAccessibleName(browse->toolTip());
    // The browse button never becomes the dialog's default, so Enter keeps meaning "Exportar".
    browse->setAutoDefault(false);
    browse->setMaximumWidth(40);
    connect(browse, &QPushButton::clicked, this, &ExportDialogBase::chooseFile);
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);
    auto* fileBox = new QGroupBox(QStringLiteral("Arquivo"), this);
    fileBox->setLayout(fileRow);
    layout->addWidget(fileBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Exportar"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("exportar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelar"));
    // accept is virtual, so this connection runs ExportDialogBase::accept and its checks before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The typed name without surrounding blanks; a name of only blanks counts as empty in accept.
QString ExportDialogBase::fileName() const { return file_->text().trimmed(); }

void ExportDialogBase::chooseFile()
{
    // The filters ask for no overwrite prompt: the user chose the name on purpose.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar para"), fileName(), fileFilter_,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled file dialog answers an empty name and leaves the field as it was.
    if (!chosen.isEmpty())
        file_->setText(chosen);
}

// Works out the pages, then checks them and the file name. On any refusal it warns and returns
// without closing, so the user can correct the dialog.
void ExportDialogBase::accept()
{
    if (all_->isChecked()) {
        pages_.clear();
        // "Todas" means the indexes 0 to pageCount-1, in order.
        for (int i = 0; i < pageCount_; ++i)
            pages_ << i;
    } else if (current_->isChecked()) {
        // The current page alone, as passed in by the caller.
        pages_ = {currentPage_};
    } else {
        QString error;
        // The typed list is read against the page count. When it cannot be read, the parser's
        // error text is what the user sees.
        const auto parsed = parsePageList(listText_->text(), pageCount_, &error);
        if (!parsed) {
            tell(this, QStringLiteral("exportacaoRecusada"), error);
            listText_->setFocus();
            return;
        }
        pages_ = *parsed;
    }
    // Reached, for example, by "Todas" on a report with no pages.
    if (pages_.isEmpty()) {
        tell(this, QStringLiteral("exportacaoRecusada"), QStringLiteral("Não há páginas para exportar."));
        return;
    }
    if (fileName().isEmpty()) {
        tell(this, QStringLiteral("exportacaoRecusada"), QStringLiteral("Informe o arquivo para onde exportar."));
        file_->setFocus();
        return;
    }
    QDialog::accept();
}

PdfExportDialog::PdfExportDialog(const PdfExportFilter& initial, int pageCount, int currentPage,
                                 const QString& fileName, QWidget* parent)
    : ExportDialogBase(pageCount, currentPage, fileName, QStringLiteral("Arquivo PDF (*.pdf)"), parent)
{
    setObjectName(QStringLiteral("exportacaoPdf"));
    setWindowTitle(QStringLiteral("Exportar para PDF"));
    // Zero margins keep the options aligned with the "Páginas" and "Arquivo" groups below them.
    auto* layout = new QVBoxLayout(settingsArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* options = new QGroupBox(QStringLiteral("Opções"), settingsArea());
    auto* grid = new QGridLayout(options);
    compressed_ = check(QStringLiteral("compactado"), QStringLiteral("Compactado"), initial.compressed, options);
    embeddedFonts_ = check(QStringLiteral("fontesEmbutidas"), QStringLiteral("Fontes embutidas"), initial.embeddedFonts, options);
    outline_ = check(QStringLiteral("estrutura"), QStringLiteral("Estrutura (marcadores)"), initial.outline, options);
    background_ = check(QStringLiteral("fundo"), QStringLiteral("Fundo"), initial.background, options);
    printOptimized_ = check(QStringLiteral("otimizadoImpressao"), QStringLiteral("Otimizado para impressão"),
                            initial.printOptimized, options);
    grid->addWidget(compressed_, 0, 0);
    grid->addWidget(embeddedFonts_, 0, 1);
    grid->addWidget(outline_, 1, 0);
    grid->addWidget(background_, 1, 1);
    grid->addWidget(printOptimized_, 2, 0);
    layout->addWidget(options);

    auto* info = new QGroupBox(QStringLiteral("Informações do documento"), settingsArea());
    auto* form = new QFormLayout(info);
    author_ = edit(QStringLiteral("autor"), initial.author, info);
    subject_ = edit(QStringLiteral("assunto"), initial.subject, info);
    creator_ = edit(QStringLiteral("criador"), initial.creator, info);
    form->addRow(QStringLiteral("Autor:"), author_);
    form->addRow(QStringLiteral("Assunto:"), subject_);
    form->addRow(QStringLiteral("Criador:"), creator_);
    layout->addWidget(info);
}

// Only the fields this dialog shows are written. Every other field of settings keeps the value it
// had.
void PdfExportDialog::applyTo(PdfExportFilter& settings) const
{
    settings.compressed = compressed_->isChecked();
    settings.embeddedFonts = embeddedFonts_->isChecked();
    settings.outline = outline_->isChecked();
    settings.background = background_->isChecked();
    settings.printOptimized = printOptimized_->isChecked();
    settings.author = author_->text();
    settings.subject = subject_->text();
    settings.creator = creator_->text();
}

JpegExportDialog::JpegExportDialog(const JpegExportFilter& initial, int pageCount, int currentPage,
                                   const QString& fileName, QWidget* parent)
    : ExportDialogBase(pageCount, currentPage, fileName, QStringLiteral("Imagem JPEG (*.jpg *.jpeg)"), parent)
{
    setObjectName(QStringLiteral("exportacaoJpeg"));
    setWindowTitle(QStringLiteral("Exportar para imagem JPEG"));
    auto* layout = new QVBoxLayout(settingsArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* options = new QGroupBox(QStringLiteral("Imagem"), settingsArea());
    auto* form = new QFormLayout(options);
    quality_ = new QSpinBox(options);
    quality_->setObjectName(QStringLiteral("qualidade"));
    // QSpinBox clamps a starting value outside 1–100 (quality) or 24–1200 (resolution) into its
    // range.
    quality_->setRange(1, 100);
    quality_->setSuffix(QStringLiteral(" %"));
    quality_->setValue(initial.quality);
    resolution_ = new QSpinBox(options);
    resolution_->setObjectName(QStringLiteral("resolucao"));
    resolution_->setRange(24, 1200);
    resolution_->setSuffix(QStringLiteral(" dpi"));
    resolution_->setValue(initial.resolution);
    form->addRow(QStringLiteral("Qualidade:"), quality_);
    form->addRow(QStringLiteral("Resolução:"), resolution_);
    layout->addWidget(options);
}

// As with the PDF dialog, every field besides quality and resolution is left as the caller set it.
void JpegExportDialog::applyTo(JpegExportFilter& settings) const
{
    settings.quality = quality_->value();
    settings.resolution = resolution_->value();
}

bool exportPdfWithDialog(const PreparedReport& report, int currentPage, const QString& title, QWidget* parent)
{
    const PdfExportFilter& shared = sharedPdfFilter();
    // The suggested name is the title in the export folder, with ".pdf".
    PdfExportDialog dialog(shared, int(report.pages.size()), currentPage, suggestedFileName(title, QStringLiteral(".pdf")),
                           parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // This export's settings: the shared filter's, changed by the dialog.
    PdfExportFilter settings;
    settings.htmlTags = shared.htmlTags;
    settings.showProgress = shared.showProgress;
    settings.overwritePrompt = shared.overwritePrompt;
    settings.useFileCache = shared.useFileCache;
    dialog.applyTo(settings);
    QString fileName = dialog.fileName();
    // A name with no extension gets ".pdf", so "maio" becomes "maio.pdf". "maio.txt" keeps its own
    // extension.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    // The progress window's total is the number of chosen pages, not the report's size.
    Progress progress(settings.showProgress, int(dialog.pages().size()), parent);
    QString error;
    if (exportPdf(report, dialog.pages(), fileName, settings, &error, progress.callback(), title))
        return true;
    // A failure that comes back with no message shows no box.
    if (!error.isEmpty())
        tell(parent, QStringLiteral("erroExportacao"), error);
    return false;
}

bool exportJpegWithDialog(const PreparedReport& report, int currentPage, const QString& title, QWidget* parent)
{
    const JpegExportFilter& shared = sharedJpegFilter();
    // The JPEG suggestion uses the shared filter's default extension instead of a fixed one.
    JpegExportDialog dialog(shared, int(report.pages.size()), currentPage, suggestedFileName(title, shared.defaultExt),
                            parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Built the same way as the PDF settings: shared fields copied first, then the dialog's
    // quality and resolution.
    JpegExportFilter settings;
    settings.defaultExt = shared.defaultExt;
    settings.showProgress = shared.showProgress;
    settings.overwritePrompt = shared.overwritePrompt;
    settings.useFileCache = shared.useFileCache;
    dialog.applyTo(settings);
    Progress progress(settings.showProgress, int(dialog.pages().size()), parent);
    QString error;
    // Unlike the PDF export, the name goes as typed, with no extension added, and no title is
    // passed.
    if (exportJpeg(report, dialog.pages(), dialog.fileName(), settings, &error, progress.callback()))
        return true;
    if (!error.isEmpty())
        tell(parent, QStringLiteral("erroExportacao"), error);
    return false;
}

}  // namespace reporting
