/*
 * Shows prepared pages in a print preview dialog with zoom, page outline and thumbnail side
 * panels, text search, in-place text editing, page setup, printing, saving and opening prepared
 * files, exporting and sending by e-mail. PreviewWindow edits the caller's report through a
 * pointer and keeps base_, a copy of the pages as prepared, so each page setup rebuilds *report_
 * from base_ with applySetup. After any such change, pagesChanged refreshes the PagesView, the
 * lists and the current page. PagesView places the pages from each page's recorded paper size and
 * decodes only the pages it paints. printPages expands the chosen range and copies into a page
 * order and, when printing to a file, writes through a platform::FileWriter temporary.
 */
#include "reporting/preview.h"

#include "reporting/exportdialogs.h"
#include "reporting/exports.h"
#include "reporting/preparedfile.h"
#include "reporting/reporttemplate.h"

#include "platform/filewriter.h"

#include "platform/shell.h"
#include "widgets/pictures.h"
#include "widgets/step.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <limits>

namespace reporting {

namespace {

constexpr int kGap = 16;  // grey space around and between the pages on screen
// Zoom levels in percent. stepZoom moves to the nearest step above or below the current zoom, so a
// fitted zoom of 87 % goes to 100 % or 75 %.
const QList<int> kZoomSteps{25, 50, 75, 100, 125, 150, 200, 300, 400};
// Used by both the save and the open dialogs, so only prepared files are offered.
const QString kPreparedFilter = QStringLiteral("Relatório preparado (*.prp)");

// Builds a zero-margin layout in millimetres whose size and orientation match the page's paper.
// The printer uses it as the sheet for that page.
QPageLayout sheetOf(const PreparedPage& page)
{
    // A sheet wider than tall goes as the standard size turned, so that the
    // printer finds the paper it holds.
    const bool landscape = page.widthMm > page.heightMm;
    // Example: a 297 x 210 mm page is landscape, so the size passed is 210 x 297 and the
    // orientation is Landscape.
    const QSizeF portrait = landscape ? QSizeF(page.heightMm, page.widthMm) : QSizeF(page.widthMm, page.heightMm);
    // ExactMatch keeps the page's own millimetres rather than letting Qt round to a nearby
    // standard size; the empty name leaves the naming to Qt.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Where a text item can be clicked: its clip, or the text's own box when it has none.
QRectF textBounds(const DrawItem& item)
{
    // An empty clip rectangle means the text is drawn unclipped, so its metrics give the clickable
    // area instead.
    if (!item.rect.isEmpty())
        return item.rect;
    // The box is measured from the text's drawing origin, so it is moved by item.origin into page
    // coordinates.
    return QFontMetricsF(item.font).boundingRect(item.text).translated(item.origin);
}

// The text's own box inside its clip: what a found text marks.
QRectF textInk(const DrawItem& item)
{
    // Measured the same way as in textBounds, so a found text is marked where it is actually
    // drawn.
    const QRectF own = QFontMetricsF(item.font).boundingRect(item.text).translated(item.origin);
    // A text clipped by its box is marked only where it shows. If the text lies wholly outside its
    // clip, the result is empty and no mark is painted.
    return item.rect.isEmpty() ? own : own.intersected(item.rect);
}

// The paper sizes offered by the page setup, portrait, in millimetres.
struct Paper {
    QString name;
    QSizeF size;
};
// Letter and Legal II keep their exact inch sizes in millimetres while their labels round them.
const QList<Paper> kPapers{{QStringLiteral("A4 (210 x 297 mm)"), {210, 297}},
                           {QStringLiteral("A5 (148 x 210 mm)"), {148, 210}},
                           {QStringLiteral("Carta (216 x 279 mm)"), {215.9, 279.4}},
                           {QStringLiteral("Ofício (216 x 330 mm)"), {216, 330}},
                           {QStringLiteral("Ofício II (216 x 356 mm)"), {215.9, 355.6}}};

// Paper and placement the user chose for every page. No paper keeps each page
// as it was prepared.
struct PageSetup {
    // -1 means "as prepared" and matches row 0 of the dialog's paper box, which is why the dialog
    // adds and subtracts one.
    int paper = -1;  // index in kPapers
    bool landscape = false;
    double leftMm = 0, topMm = 0;  // the content moves right and down by these
};

// Returns a copy of base with the chosen paper and shift applied; base itself is never changed, so
// each setup starts again from the prepared pages.
PreparedReport applySetup(const PreparedReport& base, const PageSetup& setup)
{
    // Millimetres become engine pixels through kPixelsPerMm; a negative margin gives a shift left
    // or up.
    const QPointF shift(setup.leftMm * kPixelsPerMm, setup.topMm * kPixelsPerMm);
    // With nothing to change, the prepared report is returned as it stands. noSetup tests the same
    // case.
    if (setup.paper < 0 && shift.isNull())
        return base;
    PreparedReport out;
    // Each page is taken by value, so the changes below never reach base.
    for (PreparedPage page : base.pages) {
        if (setup.paper >= 0) {
            const QSizeF size = kPapers.at(setup.paper).size;
            // Landscape swaps the paper's sides; A4 becomes 297 x 210 mm.
            page.widthMm = setup.landscape ? size.height() : size.width();
            page.heightMm = setup.landscape ? size.width() : size.height();
        }
        // Every point field of every item is moved, whatever the item's kind, so clips, line ends
        // and text origins keep their relative places.
        if (!shift.isNull())
            for (DrawItem& item : page.items) {
                item.rect.translate(shift);
                item.from += shift;
                item.to += shift;
                item.origin += shift;
            }
        out.pages.append(page);
    }
    return out;
}

// Asks the paper, its orientation and the content's offset.
class PageSetupDialog : public QDialog {
public:
    // Fills the controls from the current setup; setup() reads them back after the dialog is
    // accepted.
    PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("configurarPagina"));
        setWindowTitle(QStringLiteral("Configurar página"));
        auto* form = new QFormLayout(this);
        paper_ = new QComboBox(this);
        paper_->setObjectName(QStringLiteral("papel"));
        paper_->addItem(QStringLiteral("Como preparado"));
        for (const Paper& p : kPapers)
            paper_->addItem(p.name);
        // Row 0 is "as prepared", so the kPapers index is one less than the row; paper -1 selects
        // row 0.
        paper_->setCurrentIndex(setup.paper + 1);
        orientation_ = new QComboBox(this);
        orientation_->setObjectName(QStringLiteral("orientacao"));
        orientation_->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
        orientation_->setCurrentIndex(setup.landscape ? 1 : 0);
        // Orientation only applies to a chosen paper, so it is disabled while "as prepared" is
        // selected.
        auto syncOrientation = [this] { orientation_->setEnabled(paper_->currentIndex() > 0); };
        connect(paper_, &QComboBox::currentIndexChanged, this, syncOrientation);
        // Called once here so the initial enabled state matches the initial paper.
        syncOrientation();
        left_ = millimetres(QStringLiteral("margemEsquerda"), setup.leftMm);
        top_ = millimetres(QStringLiteral("margemSuperior"), setup.topMm);
        form->addRow(QStringLiteral("Papel:"), paper_);
        form->addRow(QStringLiteral("Orientação:"), orientation_);
        form->addRow(QStringLiteral("Margem esquerda:"), left_);
        form->addRow(QStringLiteral("Margem superior:"), top_);
        auto* note = new QLabel(QStringLiteral("As margens deslocam o conteúdo das páginas\n"
                                               "para a direita e para baixo."), this);
        form->addRow(note);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }
    // Orientation is reported as portrait whenever no paper is chosen, so a leftover Landscape
    // choice cannot make noSetup false.
    PageSetup setup() const
    {
        return {paper_->currentIndex() - 1, paper_->currentIndex() > 0 && orientation_->currentIndex() == 1,
                left_->value(), top_->value()};
    }

private:
    // Offsets run from -50 to 100 mm with one decimal; negative values move the content left or
    // up.
    QDoubleSpinBox* millimetres(const QString& name, double value)
    {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        box->setRange(-50, 100);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        return box;
    }
    // All four controls are children of the dialog, which deletes them.
    QComboBox* paper_;
    QComboBox* orientation_;
    QDoubleSpinBox* left_;
    QDoubleSpinBox* top_;
};

// The pages in one column, drawn through renderPage at the preview's zoom.
// The column is laid out, not built: only the pages in sight are decoded and
// drawn, and the scroll bars count the column's own pixels, so a report of
// tens of thousands of pages is reached to its last page at any zoom (a
// widget as tall as the column would stop at Qt's widget size limit).
class PagesView : public QAbstractScrollArea {
public:
    // Sets up the grey background seen between the pages. The viewport is both painted and clicked
    // on, which is why it carries an object name of its own.
    explicit PagesView(QWidget* parent) : QAbstractScrollArea(parent)
    {
        setObjectName(QStringLiteral("rolagem"));
        viewport()->setObjectName(QStringLiteral("paginas"));
        viewport()->setAutoFillBackground(true);
        viewport()->setBackgroundRole(QPalette::Window);  // a scroll area's viewport is filled with Base, white
        QPalette pal = viewport()->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        viewport()->setPalette(pal);
        // Arrow keys and wheel steps move the view 20 column pixels at a time.
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setSingleStep(20);
    }

    // Only the pointer is kept, so the report must outlive the view. Any change to its pages needs
    // setReport or setZoom again so the tops are recomputed.
    void setReport(const PreparedReport* report)
    {
        report_ = report;
        relayout();
    }
    // Page sizes scale with the zoom, so every top is recomputed.
    void setZoom(double zoom)
    {
        zoom_ = zoom;
        relayout();
    }
    double zoom() const { return zoom_; }
    // The whole column, in its own pixels: the pages, the gaps around them.
    QSize contentSize() const { return content_; }

    // Where page `index` sits in the column, in the column's pixels.
    QRect pageRect(int index) const
    {
        // tops_ is empty when there is no report, so any index gives an empty rectangle.
        if (!report_ || index < 0 || index >= tops_.size())
            return {};
        const QSize s = pageSize(index);
        // Pages are centred in the column; with a 1000 px column and an 800 px page, the page
        // starts at x = 100.
        return QRect((columnWidth() - s.width()) / 2, tops_.at(index), s.width(), s.height());
    }
    // Returns -1 for a point in a gap or beside a page. tops_ must be ascending for the binary
    // search to work.
    int pageAt(const QPoint& pos) const
    {
        // The last page starting above the point is the only one that can hold it.
        const auto below = std::upper_bound(tops_.cbegin(), tops_.cend(), pos.y());
        // upper_bound finds the first page starting below the point; the one before it is the
        // candidate. With tops 16, 1200 and 2400, y = 1300 gives page 1.
        const int i = int(below - tops_.cbegin()) - 1;
        return i >= 0 && pageRect(i).contains(pos) ? i : -1;
    }
    // The page the user is looking at when the view's top edge is at `y`.
    int pageAtScroll(int y, int viewHeight) const
    {
        // The probe sits a third of the way down the view, so the next page becomes current once
        // it fills the upper part of the view.
        const int probe = y + viewHeight / 3;
        const auto below = std::upper_bound(tops_.cbegin(), tops_.cend(), probe);
        // A probe above the first page's top still gives page 0.
        return qMax(0, int(below - tops_.cbegin()) - 1);
    }
    // QList::value gives 0 for an index out of range.
    int pageTop(int index) const { return tops_.value(index); }
    // Scrolls as little as needed for the column's point (x, y) to be in
    // sight with the margins around it.
    void ensureVisible(int x, int y, int xMargin, int yMargin)
    {
        // Moves the bar only when the point plus its margin falls outside the view. With value
        // 100, extent 500, at 650 and margin 60, 710 > 600, so the value becomes 210.
        const auto bring = [](QScrollBar* bar, int at, int margin, int extent) {
            if (at - margin < bar->value())
                bar->setValue(at - margin);
            else if (at + margin > bar->value() + extent)
                bar->setValue(at + margin - extent);
        };
        bring(horizontalScrollBar(), x, xMargin, viewport()->width());
        bring(verticalScrollBar(), y, yMargin, viewport()->height());
    }

    // Told of a left click on a page, with the point in that page's engine pixels.
    std::function<void(int page, QPointF point)> clicked;
    // Told of Ctrl + wheel: +1 to zoom in, -1 to zoom out.
    std::function<void(int direction)> zoomWheel;

    // A rectangle in engine pixels of page `index` marked over the drawing.
    void setMark(int page, const QRectF& rect)
    {
        markPage_ = page;
        markRect_ = rect;
        viewport()->update();
    }

protected:
    // Adds the scroll offset to turn viewport coordinates into column coordinates. Dividing by the
    // zoom gives the same engine pixels that paintEvent scales up.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint() + offset();
        const int page = pageAt(at);
        // Only left clicks on a page are reported; the base handler still runs for every press.
        if (event->button() == Qt::LeftButton && page >= 0 && clicked)
            clicked(page, QPointF(at - pageRect(page).topLeft()) / zoom_);
        QAbstractScrollArea::mousePressEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Without Ctrl, without a handler, or with a purely horizontal wheel, the wheel scrolls as
        // usual.
        if (!(event->modifiers() & Qt::ControlModifier) || !zoomWheel || event->angleDelta().y() == 0) {
            QAbstractScrollArea::wheelEvent(event);  // plain wheel: scrolls
            return;
        }
        zoomWheel(event->angleDelta().y() > 0 ? +1 : -1);
        event->accept();
    }

    // The scroll ranges depend on the viewport size. The tops do not depend on width, so no
    // relayout is needed.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }

    // Painting reads the scroll bars each time, so scrolling only needs a repaint.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    // Paints only the pages that meet the exposed area, each with a shadow, a white sheet, its
    // drawing and, on the marked page, the search mark.
    void paintEvent(QPaintEvent* event) override
    {
        if (!report_)
            return;
        QPainter painter(viewport());
        const QPoint shift = offset();
        // From here on the painter works in column coordinates, and the exposed area is shifted
        // the same way.
        painter.translate(-shift);
        const QRect area = event->rect().translated(shift);
        // Only the pages in the area to paint are decoded and drawn.
        const int first = qMax(0, int(std::upper_bound(tops_.cbegin(), tops_.cend(), area.top()) - tops_.cbegin()) - 1);
        // The loop stops at the first page starting below the area, so the cost follows what is in
        // sight rather than the page count.
        for (int i = first; i < tops_.size() && tops_.at(i) <= area.bottom(); ++i) {
            const QRect r = pageRect(i);
            // The 4 extra pixels take in the shadow drawn 3 px down and to the right.
            if (!r.adjusted(0, 0, 4, 4).intersects(area))
                continue;
            painter.fillRect(r.translated(3, 3), QColor(80, 80, 80));
            painter.fillRect(r, Qt::white);
            painter.save();
            // Items reaching past the paper are cut at its edge.
            painter.setClipRect(r);
            painter.translate(r.topLeft());
            // renderPage draws in engine pixels; scaling by the zoom makes them fill the page
            // rectangle.
            painter.scale(zoom_, zoom_);
            renderPage(painter, report_->pages.at(i));
            // The mark is in the same engine pixels as the drawing. It is widened by 2 px on each
            // side and painted as translucent yellow over the text.
            if (i == markPage_ && !markRect_.isEmpty())
                painter.fillRect(markRect_.adjusted(-2, -2, 2, 2), QColor(255, 220, 0, 110));
            painter.restore();
        }
    }

private:
    QPoint offset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }
    // The pages are centred in the view when it is wider than they are.
    int columnWidth() const { return qMax(content_.width(), viewport()->width()); }
    // From the list's own record of each paper: no page is decoded to be placed.
    QSize pageSize(int index) const
    {
        // Rounding each page to whole pixels keeps tops_ and pageRect integer. The sizes come from
        // the recorded paper, so no page is decoded to place it.
        return QSize(qRound(report_->pages.widthMmAt(index) * kPixelsPerMm * zoom_),
                     qRound(report_->pages.heightMmAt(index) * kPixelsPerMm * zoom_));
    }
    // Recomputes each page's top and the column size, then the scroll ranges, then repaints.
    void relayout()
    {
        tops_.clear();
        // The running total is 64-bit so thousands of tall pages cannot overflow before it is
        // clamped.
        qint64 y = kGap;
        int widest = 0;
        if (report_) {
            tops_.reserve(report_->pages.size());
            for (int i = 0; i < report_->pages.size(); ++i) {
                const QSize s = pageSize(i);
                // Past what a scroll bar counts, the last pages share the last place.
                tops_ << int(qMin<qint64>(y, kMostPixels));
                y += s.height() + kGap;
                widest = qMax(widest, s.width());
            }
        }
        // The width is the widest page plus a gap on each side. The height already holds the gap
        // after the last page and is clamped like the tops.
        content_ = QSize(widest + 2 * kGap, int(qMin<qint64>(y, kMostPixels)));
        updateScrollBars();
        viewport()->update();
    }
    void updateScrollBars()
    {
        const QSize view = viewport()->size();
        // The range is 0 when the column fits, so the bar cannot move.
        verticalScrollBar()->setRange(0, qMax(0, content_.height() - view.height()));
        verticalScrollBar()->setPageStep(view.height());
        horizontalScrollBar()->setRange(0, qMax(0, content_.width() - view.width()));
        horizontalScrollBar()->setPageStep(view.width());
    }

    // The highest column pixel a page top or the column height may take.
    static constexpr qint64 kMostPixels = std::numeric_limits<int>::max() / 2;
    const PreparedReport* report_ = nullptr;
    double zoom_ = 1.0;
    // One top per page, in ascending order; pageAt, pageAtScroll and paintEvent search it by
    // bisection.
    QList<int> tops_;
    QSize content_;
    // -1 means no mark is drawn.
    int markPage_ = -1;
    QRectF markRect_;
};

}  // namespace

// The modal preview window; showPreview creates and runs it.
class PreviewWindow : public QDialog {
public:
    // report_ is the caller's report and is rewritten in place by page setup, opening a file and
    // text edits; base_ starts as a copy of it.
    PreviewWindow(PreparedReport* report, const QString& title, QWidget* parent, const PreviewExtras& extras)
        : QDialog(parent), report_(report), base_(*report), title_(title), extras_(extras)
    {
        setObjectName(QStringLiteral("preview"));
        setWindowTitle(title.isEmpty() ? QStringLiteral("Visualização de impressão")
                                       : QStringLiteral("Visualização de impressão - %1").arg(title));
        // A dialog has no maximize or minimize buttons by default.
        setWindowFlag(Qt::WindowMaximizeButtonHint);
        setWindowFlag(Qt::WindowMinimizeButtonHint);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        toolbar_ = new QHBoxLayout;
        toolbar_->setContentsMargins(4, 4, 4, 4);
        toolbar_->setSpacing(2);
        layout->addLayout(toolbar_);

        splitter_ = new QSplitter(this);
        outline_ = new QListWidget(splitter_);
        outline_->setObjectName(QStringLiteral("listaEstrutura"));
        outline_->hide();
        thumbnails_ = new QListWidget(splitter_);
        thumbnails_->setObjectName(QStringLiteral("listaMiniaturas"));
        thumbnails_->setViewMode(QListView::IconMode);
        thumbnails_->setFlow(QListView::TopToBottom);
        thumbnails_->setWrapping(false);
        thumbnails_->setMovement(QListView::Static);
        // Starts at an A4 ratio; each thumbnail's own icon follows its page's paper.
        thumbnails_->setIconSize(QSize(kThumbWidth, kThumbWidth * 297 / 210));
        thumbnails_->setSpacing(6);
        thumbnails_->hide();
        // Both lists have one row per page, so a row number is a page index.
        for (QListWidget* list : {outline_, thumbnails_})
            connect(list, &QListWidget::itemClicked, this,
                    [this, list](QListWidgetItem* item) { goToPage(list->row(item)); });

        pages_ = new PagesView(splitter_);
        pages_->setFocusPolicy(Qt::StrongFocus);
        pages_->setReport(report_);
        // Clicks edit text only while the edit button is checked.
        pages_->clicked = [this](int page, QPointF point) {
            if (edit_->isChecked())
                editTextAt(page, point);
        };
        pages_->zoomWheel = [this](int direction) { stepZoom(direction); };
        splitter_->addWidget(outline_);
        splitter_->addWidget(thumbnails_);
        splitter_->addWidget(pages_);
        // Only the pages take extra space when the splitter grows.
        splitter_->setStretchFactor(2, 1);
        layout->addWidget(splitter_, 1);

        // The find bar goes below the pages. The toolbar is filled after pages_ exists, because
        // the edit button's handler uses pages_.
        buildFindBar(layout);
        buildToolbar();
        // Scrolling by hand moves the current page. While goToPage or showFound scroll themselves,
        // navigating_ keeps the page they chose.
        connect(pages_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (navigating_)
                return;
            setCurrent(pages_->pageAtScroll(value, pages_->viewport()->height()));
        });
        addKeys();
        // Shows the initial zoom and fills the lists and page box before the window appears.
        showZoom();
        pagesChanged();
        pages_->setFocus();
    }

private:
    // kThumbWidth is the thumbnail width in pixels; kThumbnailsKept caps how many drawn thumbnails
    // stay in memory.
    static constexpr int kThumbWidth = 110;
    static constexpr int kThumbnailsKept = 300;

    // Adds an icon-only button to the toolbar row, named for lookup and titled for its tooltip.
    QToolButton* addButton(const QString& name, const QString& picture, const QString& hint)
    {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(widgets::picture(picture, 48));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setToolTip(hint);
        button->setAccessibleName(hint);  // a picture alone says nothing to a screen reader
        button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the pages
        toolbar_->addWidget(button);
        return button;
    }
    void addSeparator() { toolbar_->addSpacing(12); }

    void buildToolbar()
    {
        connect(addButton(QStringLiteral("imprimir"), QStringLiteral("imprimir"), QStringLiteral("Imprimir")),
                &QToolButton::clicked, this, [this] { print(); });
        connect(addButton(QStringLiteral("abrir"), QStringLiteral("abrir"), QStringLiteral("Abrir relatório preparado")),
                &QToolButton::clicked, this, [this] { openFile(); });
        connect(addButton(QStringLiteral("salvar"), QStringLiteral("gravar"), QStringLiteral("Salvar relatório preparado")),
                &QToolButton::clicked, this, [this] { saveFile(); });
        QToolButton* exportButton = addButton(QStringLiteral("exportar"), QStringLiteral("exportar"), QStringLiteral("Exportar"));
        auto* exportMenu = new QMenu(exportButton);
        exportMenu->setObjectName(QStringLiteral("menuExportar"));
        connect(exportMenu->addAction(QStringLiteral("Arquivo PDF")), &QAction::triggered, this,
                [this] { exportPdfWithDialog(*report_, current_, title_, this); });
        connect(exportMenu->addAction(QStringLiteral("Imagem JPEG")), &QAction::triggered, this,
                [this] { exportJpegWithDialog(*report_, current_, title_, this); });
        for (const PreviewExtras::Export& extra : extras_.exports)
            connect(exportMenu->addAction(extra.caption), &QAction::triggered, this,
                    [this, run = extra.run] { widgets::runStep([this, &run] { run(this); }); });
        exportButton->setMenu(exportMenu);
        exportButton->setPopupMode(QToolButton::InstantPopup);
        connect(addButton(QStringLiteral("exportarPdf"), QStringLiteral("pdf"), QStringLiteral("Exportar para PDF")),
                &QToolButton::clicked, this, [this] { exportPdfWithDialog(*report_, current_, title_, this); });
        connect(addButton(QStringLiteral("enviarEmail"), QStringLiteral("email"), QStringLiteral("Enviar por e-mail")),
                &QToolButton::clicked, this, [this] {
                    widgets::runStep([this] {
                        // Without a callback, the title fills the first two fields and the third
                        // stays empty.
                        const Envio envio = extras_.envio ? extras_.envio() : Envio{title_, title_, QString()};
                        enviarComAviso(*report_, envio, title_, this);
                    });
                });
        addSeparator();

        connect(addButton(QStringLiteral("zoomMais"), QStringLiteral("zoommais"), QStringLiteral("Aumentar zoom")),
                &QToolButton::clicked, this, [this] { stepZoom(+1); });
        connect(addButton(QStringLiteral("zoomMenos"), QStringLiteral("zoommenos"), QStringLiteral("Diminuir zoom")),
                &QToolButton::clicked, this, [this] { stepZoom(-1); });
        connect(addButton(QStringLiteral("paginaInteira"), QStringLiteral("paginainteira"), QStringLiteral("Página inteira")),
                &QToolButton::clicked, this, [this] { wholePage(); });
        zoomLabel_ = new QLabel(this);
        zoomLabel_->setObjectName(QStringLiteral("zoom"));
        zoomLabel_->setMinimumWidth(48);
        zoomLabel_->setAlignment(Qt::AlignCenter);
        zoomLabel_->setToolTip(QStringLiteral("Zoom"));
        toolbar_->addWidget(zoomLabel_);
        addSeparator();

        connect(addButton(QStringLiteral("localizar"), QStringLiteral("localizar"), QStringLiteral("Localizar texto")),
                &QToolButton::clicked, this, [this] { showFindBar(); });
        QToolButton* outlineButton = addButton(QStringLiteral("mostrarEstrutura"), QStringLiteral("estrutura"),
                                               QStringLiteral("Mostrar ou ocultar a estrutura"));
        outlineButton->setCheckable(true);
        connect(outlineButton, &QToolButton::toggled, this, [this](bool on) {
            outline_->setVisible(on);
            fitPanels();
        });
        QToolButton* thumbsButton = addButton(QStringLiteral("mostrarMiniaturas"), QStringLiteral("miniaturas"),
                                              QStringLiteral("Mostrar ou ocultar as miniaturas"));
        thumbsButton->setCheckable(true);
        connect(thumbsButton, &QToolButton::toggled, this, [this](bool on) {
            // The thumbnails are filled before the panel shows; fillThumbnails does nothing if
            // they are already there.
            if (on)
                fillThumbnails();
            thumbnails_->setVisible(on);
            fitPanels();
        });
        connect(addButton(QStringLiteral("configurarPagina"), QStringLiteral("configurarpagina"),
                          QStringLiteral("Configurar página")),
                &QToolButton::clicked, this, [this] { pageSetup(); });
        QToolButton* tools = addButton(QStringLiteral("ferramentas"), QStringLiteral("ferramentas"), QStringLiteral("Ferramentas"));
        auto* toolsMenu = new QMenu(tools);
        toolsMenu->setObjectName(QStringLiteral("menuFerramentas"));
        connect(toolsMenu->addAction(QStringLiteral("Copiar página como imagem")), &QAction::triggered, this, [this] {
            // With no pages there is nothing to copy; otherwise current_ is a valid index.
            if (pageCount())
                QApplication::clipboard()->setImage(renderPageImage(report_->pages.at(current_), 1.0));
        });
        connect(toolsMenu->addAction(QStringLiteral("Copiar texto da página")), &QAction::triggered, this, [this] {
            if (pageCount())
                QApplication::clipboard()->setText(report_->pages.at(current_).texts().join(u'\n'));
        });
        tools->setMenu(toolsMenu);
        tools->setPopupMode(QToolButton::InstantPopup);
        edit_ = addButton(QStringLiteral("editar"), QStringLiteral("editar"),
                          QStringLiteral("Editar texto: clique num texto da página para alterá-lo"));
        edit_->setCheckable(true);
        connect(edit_, &QToolButton::toggled, this,
                [this](bool on) { pages_->viewport()->setCursor(on ? Qt::IBeamCursor : Qt::ArrowCursor); });
        addSeparator();

        connect(addButton(QStringLiteral("primeira"), QStringLiteral("primeira"), QStringLiteral("Primeira página")),
                &QToolButton::clicked, this, [this] { goToPage(0); });
        connect(addButton(QStringLiteral("anterior"), QStringLiteral("anterior"), QStringLiteral("Página anterior")),
                &QToolButton::clicked, this, [this] { goToPage(current_ - 1); });
        pageBox_ = new QSpinBox(this);
        pageBox_->setObjectName(QStringLiteral("pagina"));
        pageBox_->setToolTip(QStringLiteral("Número da página"));
        // The page number is taken on Enter or focus loss, not at each digit typed.
        pageBox_->setKeyboardTracking(false);
        pageBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
        pageBox_->setAlignment(Qt::AlignCenter);
        pageBox_->setMinimumWidth(90);
        toolbar_->addWidget(pageBox_);
        // goToPage clamps, so a number past the end goes to the last page.
        connect(pageBox_, &QSpinBox::valueChanged, this, [this](int number) { goToPage(number - 1); });
        connect(addButton(QStringLiteral("proxima"), QStringLiteral("proxima"), QStringLiteral("Próxima página")),
                &QToolButton::clicked, this, [this] { goToPage(current_ + 1); });
        connect(addButton(QStringLiteral("ultima"), QStringLiteral("ultima"), QStringLiteral("Última página")),
                &QToolButton::clicked, this, [this] { goToPage(pageCount() - 1); });

        toolbar_->addStretch(1);
        connect(addButton(QStringLiteral("fechar"), QStringLiteral("fecharjanela"), QStringLiteral("Fechar")),
                &QToolButton::clicked, this, &QDialog::reject);
    }

    void buildFindBar(QVBoxLayout* layout)
    {
        findBar_ = new QWidget(this);
        findBar_->setObjectName(QStringLiteral("barraLocalizar"));
        auto* row = new QHBoxLayout(findBar_);
        row->setContentsMargins(6, 4, 6, 4);
        row->addWidget(new QLabel(QStringLiteral("Localizar:"), findBar_));
        findText_ = new QLineEdit(findBar_);
        findText_->setObjectName(QStringLiteral("textoLocalizar"));
        findText_->setMinimumWidth(240);
        row->addWidget(findText_);
        auto* next = new QPushButton(QStringLiteral("Localizar próxima"), findBar_);
        next->setObjectName(QStringLiteral("localizarProxima"));
        next->setToolTip(QStringLiteral("Localizar a próxima ocorrência (F3)"));
        next->setAutoDefault(false);
        row->addWidget(next);
        findResult_ = new QLabel(findBar_);
        findResult_->setObjectName(QStringLiteral("resultadoLocalizar"));
        row->addWidget(findResult_, 1);
        connect(findText_, &QLineEdit::returnPressed, this, [this] { findNext(); });
        connect(next, &QPushButton::clicked, this, [this] { findNext(); });
        // A new text is searched from the page being read.
        connect(findText_, &QLineEdit::textChanged, this, [this] { foundPage_ = -1; });
        findBar_->hide();
        layout->addWidget(findBar_);
    }

    void addKeys()
    {
        // Each shortcut belongs to the window, so it works wherever the focus is inside it.
        auto key = [this](QKeySequence seq, auto slot) {
            auto* shortcut = new QShortcut(seq, this);
            connect(shortcut, &QShortcut::activated, this, slot);
        };
        key(QKeySequence(Qt::Key_PageDown), [this] { goToPage(current_ + 1); });
        key(QKeySequence(Qt::Key_PageUp), [this] { goToPage(current_ - 1); });
        key(QKeySequence(Qt::Key_Home), [this] { goToPage(0); });
        key(QKeySequence(Qt::Key_End), [this] { goToPage(pageCount() - 1); });
        key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { showFindBar(); });
        key(QKeySequence(Qt::Key_F3), [this] { findNext(); });
    }

    int pageCount() const { return int(report_->pages.size()); }

    // Clamps the index, so Page Up on the first page or Page Down on the last stays put. It
    // scrolls so the gap above the page shows, then makes the page current.
    void goToPage(int index)
    {
        if (pageCount() == 0)
            return;
        index = qBound(0, index, pageCount() - 1);
        navigating_ = true;
        // The scroll bar clamps the value, so the last short pages may stay lower than the top of
        // the view.
        pages_->verticalScrollBar()->setValue(pages_->pageTop(index) - kGap);
        navigating_ = false;
        setCurrent(index);
    }
    // Every change of page goes through here so the page box and lists follow.
    void setCurrent(int index)
    {
        current_ = index;
        showCurrent();
    }
    void showCurrent()
    {
        // Blocked so setting the value does not fire valueChanged back into goToPage.
        const QSignalBlocker block(pageBox_);
        // With no pages the range is 0..0 and the box is disabled.
        pageBox_->setRange(pageCount() ? 1 : 0, pageCount());
        pageBox_->setSuffix(QStringLiteral(" de %1").arg(pageCount()));
        pageBox_->setValue(current_ + 1);
        pageBox_->setEnabled(pageCount() > 0);
        for (QListWidget* list : {outline_, thumbnails_}) {
            const QSignalBlocker blockList(list);
            // A list may have fewer rows than pages, as the thumbnails do after being cleared.
            if (current_ < list->count())
                list->setCurrentRow(current_);
        }
    }

    // After the pages were replaced or changed: the canvas, the lists, the current page.
    void pagesChanged()
    {
        // Resets the view, clears the search mark and resumption point, rebuilds the outline and
        // refills the thumbnails if they are visible.
        pages_->setReport(report_);
        pages_->setMark(-1, {});
        foundPage_ = -1;
        outline_->clear();
        for (int i = 0; i < pageCount(); ++i)
            outline_->addItem(QStringLiteral("Página %1").arg(i + 1));
        thumbnails_->clear();
        if (thumbnails_->isVisible())
            fillThumbnails();
        // Keeps the current page when it still exists, otherwise moves to the last one. With no
        // pages this gives -1, and goToPage returns at once.
        goToPage(qMin(current_, pageCount() - 1));
        showCurrent();
    }
    // Drawn only when first shown: a long report need not pay for them
    // otherwise. Every page gets its row at once with a blank picture; the
    // pictures are drawn a few at a time, so that a report of a thousand
    // pages keeps the window answering.
    void fillThumbnails()
    {
        // Already filled for this page count; callers clear the list first to force a redraw.
        if (thumbnails_->count() == pageCount())
            return;
        thumbnails_->clear();
        // One flag per page, all false. drawSomeThumbnails checks this size against the row count
        // and does nothing if they differ.
        thumbnailDrawn_.assign(size_t(pageCount()), false);
        thumbnailsKept_.clear();
        for (int i = 0; i < pageCount(); ++i)
            thumbnails_->addItem(new QListWidgetItem(blankThumbnail(i), QString::number(i + 1)));
        // The drawing starts from the event loop, after the rows and the window have been shown.
        QTimer::singleShot(0, this, [this] { drawSomeThumbnails(); });
        showCurrent();
    }
    // Blank pictures are shared by every page of the same paper.
    QIcon blankThumbnail(int page)
    {
        // Height from the page's ratio: a 210 x 297 mm page gives 110 * 297 / 210 = 155.6, so 156
        // px.
        const int height = qRound(kThumbWidth * report_->pages.heightMmAt(page) / report_->pages.widthMmAt(page));
        auto it = blankThumbnails_.find(height);
        if (it == blankThumbnails_.end()) {
            QImage blank(kThumbWidth, height, QImage::Format_RGB32);
            blank.fill(Qt::white);
            it = blankThumbnails_.insert(height, QIcon(QPixmap::fromImage(framed(blank))));
        }
        return *it;
    }
    // The thumbnails in sight (and a few around) are drawn a few at a time,
    // so that the window keeps answering; a report of many thousand pages
    // keeps only the last few hundred drawn and shows the others blank.
    void drawSomeThumbnails()
    {
        const int count = qMin(int(thumbnails_->count()), pageCount());
        if (count == 0 || thumbnailDrawn_.size() != size_t(count))
            return;
        // The rows at the top and bottom of the visible list; a point in the spacing or past the
        // last row gives an invalid index.
        const QModelIndex top = thumbnails_->indexAt(QPoint(4, 4));
        const QModelIndex bottom = thumbnails_->indexAt(QPoint(4, thumbnails_->viewport()->height() - 4));
        // Four rows before and after those in sight are drawn too; with no bottom row found,
        // thirteen rows from the first are taken.
        const int first = qMax(0, (top.isValid() ? top.row() : 0) - 4);
        const int last = qMin(count - 1, (bottom.isValid() ? bottom.row() : first + 12) + 4);
        int drawn = 0;
        // At most eight thumbnails are drawn per pass.
        for (int i = first; i <= last && drawn < 8; ++i) {
            if (thumbnailDrawn_[size_t(i)])
                continue;
            const PreparedPage page = report_->pages.at(i);
            // Scales the page so its width comes out at kThumbWidth pixels.
            const QImage image = renderPageImage(page, kThumbWidth / (page.widthMm * kPixelsPerMm));
            thumbnails_->item(i)->setIcon(QIcon(QPixmap::fromImage(framed(image))));
            thumbnailDrawn_[size_t(i)] = true;
            thumbnailsKept_.append(i);
            ++drawn;
        }
        // Oldest drawn thumbnails go back to blank until kThumbnailsKept remain; one still in
        // range goes to the back of the queue instead.
        while (thumbnailsKept_.size() > kThumbnailsKept) {
            const int old = thumbnailsKept_.takeFirst();
            if (old >= first && old <= last) {
                thumbnailsKept_.append(old);  // still in sight
                continue;
            }
            thumbnails_->item(old)->setIcon(blankThumbnail(old));
            thumbnailDrawn_[size_t(old)] = false;
        }
        // A full batch means more may be waiting, so another pass is queued; a shorter batch ends
        // the drawing.
        if (drawn == 8)
            QTimer::singleShot(0, this, [this] { drawSomeThumbnails(); });
    }
    // Takes the image by value and draws a one-pixel dark grey border just inside its edge.
    static QImage framed(QImage image)
    {
        QPainter frame(&image);
        frame.setPen(Qt::darkGray);
        frame.drawRect(image.rect().adjusted(0, 0, -1, -1));
        frame.end();
        return image;
    }

    // The side panels take what they need; the pages keep the rest.
    void fitPanels()
    {
        // The outline takes 140 px and the thumbnails their width plus 40. The pages keep the
        // rest, but never less than 100 px.
        const int outline = outline_->isVisible() ? 140 : 0;
        const int thumbs = thumbnails_->isVisible() ? kThumbWidth + 40 : 0;
        splitter_->setSizes({outline, thumbs, qMax(100, splitter_->width() - outline - thumbs)});
    }

    // After the new layout, the current page is brought back to the top of the view.
    void setZoom(double zoom)
    {
        pages_->setZoom(zoom);
        showZoom();
        goToPage(current_);
    }
    void stepZoom(int direction)
    {
        // Works in whole percent: at 87 %, zooming in gives 100 % and zooming out 75 %; at 400 %
        // or 25 %, further steps change nothing.
        const int now = qRound(pages_->zoom() * 100);
        int next = now;
        if (direction > 0) {
            for (int step : kZoomSteps)
                if (step > now) { next = step; break; }
        } else {
            for (int i = int(kZoomSteps.size()) - 1; i >= 0; --i)
                if (kZoomSteps.at(i) < now) { next = kZoomSteps.at(i); break; }
        }
        if (next != now)
            setZoom(next / 100.0);
    }
    // Zooms so the current page fits the view less a gap on each side, e.g. a view 40 % of the
    // page's pixel width gives zoom 0.4; the zoom never goes below 0.1.
    void wholePage()
    {
        if (pageCount() == 0)
            return;
        const PreparedPage& page = report_->pages.at(current_);
        const QSize view = pages_->viewport()->size() - QSize(2 * kGap, 2 * kGap);
        const double zoom = qMin(view.width() / (page.widthMm * kPixelsPerMm),
                                 view.height() / (page.heightMm * kPixelsPerMm));
        setZoom(qMax(0.1, zoom));
    }
    void showZoom() { zoomLabel_->setText(QStringLiteral("%1 %").arg(qRound(pages_->zoom() * 100))); }

    void showFindBar()
    {
        findBar_->show();
        findText_->setFocus();
        findText_->selectAll();
    }
    // The next text holding the searched words, after the last one found (or
    // from the current page), going round to the first page once.
    void findNext()
    {
        // Leading and trailing spaces are ignored and the match ignores case; an empty search does
        // nothing.
        const QString needle = findText_->text().trimmed();
        if (needle.isEmpty() || pageCount() == 0)
            return;
        // Continues after the last hit, or, after a new text or a change of pages, from the first
        // item of the current page.
        const int startPage = foundPage_ >= 0 ? foundPage_ : current_;
        int item = foundPage_ >= 0 ? foundItem_ + 1 : 0;
        // Runs pageCount + 1 times, so after going round, the start page is searched again from
        // its first item and hits before the start are found.
        for (int n = 0; n <= pageCount(); ++n) {
            const int page = (startPage + n) % pageCount();
            // Kept in a local because items refers into it for the whole inner loop.
            const PreparedPage decoded = report_->pages.at(page);
            const QList<DrawItem>& items = decoded.items;
            for (; item < items.size(); ++item) {
                const DrawItem& d = items.at(item);
                if (d.kind == DrawItem::Kind::Text && d.text.contains(needle, Qt::CaseInsensitive)) {
                    foundPage_ = page;
                    foundItem_ = item;
                    showFound(page, textInk(d));
                    findResult_->clear();
                    return;
                }
            }
            // Every page after the first is searched from its first item.
            item = 0;
        }
        // With no hit, the mark goes and the next search starts afresh from the current page.
        pages_->setMark(-1, {});
        foundPage_ = -1;
        findResult_->setText(QStringLiteral("Texto não encontrado."));
    }
    // Marks the text, brings its page to the top, then scrolls just enough for the text's centre
    // to show with 60 px around it.
    void showFound(int page, const QRectF& bounds)
    {
        pages_->setMark(page, bounds);
        goToPage(page);
        const QPoint onColumn = (QPointF(pages_->pageRect(page).topLeft()) + bounds.center() * pages_->zoom()).toPoint();
        navigating_ = true;  // the text may lie low on its page: still that page
        pages_->ensureVisible(onColumn.x(), onColumn.y(), 60, 60);
        navigating_ = false;
    }

    // Searches the clicked page from its last item backwards, so the text drawn on top wins. Only
    // the first text under the point is offered for editing.
    void editTextAt(int page, QPointF point)
    {
        const PreparedPage decoded = report_->pages.at(page);
        const QList<DrawItem>& items = decoded.items;
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            const DrawItem& d = items.at(i);
            if (d.kind != DrawItem::Kind::Text || !textBounds(d).contains(point))
                continue;
            QInputDialog dialog(this);
            dialog.setObjectName(QStringLiteral("editarTexto"));
            dialog.setWindowTitle(QStringLiteral("Editar texto"));
            dialog.setLabelText(QStringLiteral("Texto:"));
            dialog.setTextValue(d.text);
            dialog.setOkButtonText(QStringLiteral("OK"));
            dialog.setCancelButtonText(QStringLiteral("Cancelar"));
            if (dialog.exec() != QDialog::Accepted)
                return;
            // The pages shown share their store with the pages as prepared
            // until a page setup: then one change serves both.
            const bool shared = noSetup();
            if (shared)
                base_ = PreparedReport();
            setText(report_->pages, page, i, dialog.textValue());
            if (shared)
                base_ = *report_;
            else
                setText(base_.pages, page, i, dialog.textValue());
            // The page's thumbnail would show the old text, so all are drawn again.
            thumbnails_->clear();
            if (thumbnails_->isVisible())
                fillThumbnails();
            pages_->viewport()->update();
            return;
        }
    }

    // Decodes the page, changes one item's text and stores the page back.
    static void setText(PageList& pages, int page, int item, const QString& text)
    {
        PreparedPage changed = pages.at(page);
        changed.items[item].text = text;
        pages.replace(page, changed);
    }
    // True exactly when applySetup would return the prepared pages unchanged.
    bool noSetup() const { return setup_.paper < 0 && setup_.leftMm == 0 && setup_.topMm == 0; }

    void pageSetup()
    {
        PageSetupDialog dialog(setup_, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        setup_ = dialog.setup();
        // Always from the pages as prepared, so that setting up twice does not add up.
        *report_ = applySetup(base_, setup_);
        pagesChanged();
    }

    // A modal warning named for lookup, titled like the window.
    void tell(const QString& name, const QString& text)
    {
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        box.setObjectName(name);
        box.exec();
    }

    void print()
    {
        if (pageCount() == 0)
            return;
        // HighResolution prints at the printer's own resolution; full page and the zero-margin
        // layout let the pages use the whole sheet.
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title_.isEmpty() ? QStringLiteral("Pravolin") : title_);
        printer.setFullPage(true);
        printer.setCopyCount(1);
        printer.setCollateCopies(true);
        printer.setPrintRange(QPrinter::AllPages);
        // The first page's paper is what the print dialog shows; printPages sets each page's paper
        // again.
        printer.setPageLayout(sheetOf(report_->pages.at(0)));
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("dialogoImprimir"));
        dialog.setWindowTitle(QStringLiteral("Imprimir"));
        // Offers print to file, page ranges, collation and the current page.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintCurrentPage);
        dialog.setMinMax(1, pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return;
        QString error;
        // current_ is what the "current page" choice prints.
        if (!printPages(*report_, printer, current_, &error))
            tell(QStringLiteral("erroImpressao"), error);
    }

    void saveFile()
    {
        QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar relatório preparado"),
                                                    suggestedFileName(title_, QLatin1String(kPreparedExtension)),
                                                    kPreparedFilter);
        if (name.isEmpty())
            return;
        // A name without a suffix gets .prp, so "mensal" is saved as "mensal.prp", while
        // "mensal.pdf" stays as typed.
        if (QFileInfo(name).suffix().isEmpty())
            name += QLatin1String(kPreparedExtension);
        QString error;
        if (!savePreparedReport(*report_, name, &error))
            tell(QStringLiteral("erroArquivo"), error);
    }
    // A refused file leaves the shown pages as they were.
    void openFile()
    {
        const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir relatório preparado"), QString(),
                                                          kPreparedFilter);
        if (name.isEmpty())
            return;
        QString error;
        std::optional<PreparedReport> opened = openPreparedReport(name, &error);
        if (!opened) {
            tell(QStringLiteral("arquivoRecusado"), error);
            return;
        }
        // The opened pages become the new prepared pages; the page setup is reset and the view
        // returns to the first page.
        base_ = *opened;
        setup_ = {};
        *report_ = base_;
        current_ = 0;
        pagesChanged();
    }

    // Not owned: the caller's report, changed in place.
    PreparedReport* report_;
    PreparedReport base_;  // the pages as prepared (or opened), before the page setup
    PageSetup setup_;
    QString title_;
    PreviewExtras extras_;
    QHBoxLayout* toolbar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QListWidget* outline_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    PagesView* pages_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QToolButton* edit_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLabel* findResult_ = nullptr;
    int current_ = 0;
    std::vector<bool> thumbnailDrawn_;  // by page
    QList<int> thumbnailsKept_;         // the pages drawn, oldest first
    QHash<int, QIcon> blankThumbnails_;  // by height
    // Set while the window scrolls itself, so the scroll handler leaves the current page alone.
    bool navigating_ = false;
    // foundItem_ is the index of the hit within foundPage_'s items; -1 means no search is in
    // progress.
    int foundPage_ = -1, foundItem_ = -1;
};

// Warns only when the e-mail was not opened. If the PDF was nonetheless written, it then opens the
// folder of sent files.
void enviarComAviso(const PreparedReport& report, const Envio& envio, const QString& title, QWidget* parent)
{
    const ResultadoDoEnvio r = enviarPorEmail(report, envio, title);
    if (r.emailAberto)
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Enviar por e-mail"), r.mensagem, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("avisoEmail"));
    box.exec();
    if (r.pdfGravado)
        platform::openInDesktop(pastaDeEnviados());
}

// Runs the window modally, filling the screen's available area, and returns when it closes. Edits
// and page setup stay in *report afterwards.
void showPreview(PreparedReport* report, const QString& title, QWidget* parent, const PreviewExtras& extras)
{
    PreviewWindow window(report, title, parent, extras);
    // The screen's size too, for desktops whose window manager does not maximize.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

// Prints the chosen pages in the chosen copy order and reports failure through error. An empty
// page selection also counts as failure.
bool printPages(const PreparedReport& report, QPrinter& printer, int currentPage, QString* error)
{
    const int count = int(report.pages.size());
    QList<int> pages;
    // "Current page" prints that one page, or nothing when the index is out of range.
    if (printer.printRange() == QPrinter::CurrentPage) {
        if (currentPage >= 0 && currentPage < count)
            pages << currentPage;
    } else {
        int from = 1, to = count;
        // A range needs a positive start; an end of 0 means the last page, and any end is cut to
        // the page count. From 3 with end 0 on 10 pages prints pages 3 to 10, indices 2 to 9; a
        // start past the last page leaves nothing.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = printer.fromPage();
            to = qMin(count, printer.toPage() > 0 ? printer.toPage() : count);
        }
        for (int p = from; p <= to; ++p)
            pages << p - 1;
    }
    if (pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("Não há páginas para imprimir.");
        return false;
    }
    // Copies a printer makes itself would be multiplied again here.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QList<int> order;
    // Collated copies repeat the whole run: pages 0,1 with two copies print 0,1,0,1; otherwise
    // each page repeats, giving 0,0,1,1.
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            order += pages;
    } else {
        for (int p : pages)
            for (int c = 0; c < copies; ++c)
                order << p;
    }

    // Printing to a file goes through a temporary file beside it, like every
    // file the program writes; the printer is given back its own name after.
    const QString outputFile = printer.outputFileName();
    platform::FileWriter files;
    if (!outputFile.isEmpty()) {
        // The real file name is opened only to get its temporary file; the printer then writes to
        // the temporary by name.
        QFile* file = files.open(outputFile);
        if (!file) {
            if (error)
                *error = QStringLiteral("A impressão não foi feita. %1").arg(files.errorString());
            return false;
        }
        // Closed so the printer can write to the file itself.
        file->close();
        printer.setOutputFileName(files.temporaryName(file));
    }
    // Runs on every return after this point, so the printer always gets its own file name back.
    const auto restoreName = qScopeGuard([&] {
        if (!outputFile.isEmpty())
            printer.setOutputFileName(outputFile);
    });
    printer.setFullPage(true);
    // order is not empty here, so order.first() is valid.
    printer.setPageLayout(sheetOf(report.pages.at(order.first())));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Não foi possível iniciar a impressão em \"%1\".")
                         .arg(outputFile.isEmpty() ? printer.printerName() : outputFile);
        return false;
    }
    // Treats engine pixels as 96 per inch: at 1200 dpi the scale is 12.5.
    const double scale = printer.resolution() / 96.0;
    for (int n = 0; n < order.size(); ++n) {
        const PreparedPage& page = report.pages.at(order.at(n));
        // The next page's paper is set before newPage, so the new sheet takes that size.
        if (n > 0) {
            printer.setPageLayout(sheetOf(page));
            printer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        renderPage(painter, page);
        painter.restore();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Não foi possível concluir a impressão em \"%1\".")
                         .arg(outputFile.isEmpty() ? printer.printerName() : outputFile);
        return false;
    }
    // The temporary replaces the chosen file only after printing ended well.
    if (!outputFile.isEmpty() && !files.commit()) {
        if (error)
            *error = QStringLiteral("A impressão não foi concluída. %1").arg(files.errorString());
        return false;
    }
    return true;
}

}  // namespace reporting
