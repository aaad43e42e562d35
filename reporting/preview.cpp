#include "reporting/preview.h"
#include "reporting/exportdialogs.h"
#include "reporting/exports.h"
#include "reporting/preparedfile.h"

#include "widgets/pictures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace reporting {

namespace {

constexpr double kEnginePxPerMm = 96.0 / 25.4;
constexpr int kGap = 16;  // grey space around and between the pages on screen
const QList<int> kZoomSteps{25, 50, 75, 100, 125, 150, 200, 300, 400};

// The pages in one column, drawn through renderPage at the preview's zoom.
class PagesCanvas : public QWidget {
public:
    explicit PagesCanvas(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("paginas"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(pal);
    }

    void setReport(const PreparedReport* report)
    {
        report_ = report;
        relayout();
    }
    void setZoom(double zoom)
    {
        zoom_ = zoom;
        relayout();
    }
    double zoom() const { return zoom_; }

    // Where page `index` sits on the canvas, in widget pixels.
    QRect pageRect(int index) const
    {
        if (!report_ || index < 0 || index >= tops_.size())
            return {};
        const QSize s = pageSize(report_->pages.at(index));
        return QRect((width() - s.width()) / 2, tops_.at(index), s.width(), s.height());
    }
    int pageAt(const QPoint& pos) const
    {
        for (int i = 0; i < tops_.size(); ++i)
            if (pageRect(i).contains(pos))
                return i;
        return -1;
    }
    // The page the user is looking at when the view's top edge is at `y`.
    int pageAtScroll(int y, int viewHeight) const
    {
        const int probe = y + viewHeight / 3;
        int page = 0;
        for (int i = 0; i < tops_.size(); ++i)
            if (tops_.at(i) <= probe)
                page = i;
        return page;
    }
    int pageTop(int index) const { return tops_.value(index); }

    // A rectangle in engine pixels of page `index` marked over the drawing.
    void setMark(int page, const QRectF& rect)
    {
        markPage_ = page;
        markRect_ = rect;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!report_)
            return;
        QPainter painter(this);
        for (int i = 0; i < tops_.size(); ++i) {
            const QRect r = pageRect(i);
            if (!r.adjusted(0, 0, 4, 4).intersects(event->rect()))
                continue;
            painter.fillRect(r.translated(3, 3), QColor(80, 80, 80));
            painter.fillRect(r, Qt::white);
            painter.save();
            painter.setClipRect(r);
            painter.translate(r.topLeft());
            painter.scale(zoom_, zoom_);
            renderPage(painter, report_->pages.at(i));
            if (i == markPage_ && !markRect_.isEmpty())
                painter.fillRect(markRect_.adjusted(-2, -2, 2, 2), QColor(255, 220, 0, 110));
            painter.restore();
        }
    }

private:
    QSize pageSize(const PreparedPage& page) const
    {
        return QSize(qRound(page.widthMm * kEnginePxPerMm * zoom_), qRound(page.heightMm * kEnginePxPerMm * zoom_));
    }
    void relayout()
    {
        tops_.clear();
        int y = kGap, widest = 0;
        if (report_) {
            for (const PreparedPage& page : report_->pages) {
                const QSize s = pageSize(page);
                tops_ << y;
                y += s.height() + kGap;
                widest = qMax(widest, s.width());
            }
        }
        setMinimumSize(widest + 2 * kGap, y);
        update();
    }

    const PreparedReport* report_ = nullptr;
    double zoom_ = 1.0;
    QList<int> tops_;
    int markPage_ = -1;
    QRectF markRect_;
};

}  // namespace

class PreviewWindow : public QDialog {
public:
    PreviewWindow(PreparedReport* report, const QString& title, QWidget* parent)
        : QDialog(parent), report_(report), title_(title)
    {
        setObjectName(QStringLiteral("preview"));
        setWindowTitle(title.isEmpty() ? QStringLiteral("Visualização de impressão")
                                       : QStringLiteral("Visualização de impressão - %1").arg(title));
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
        scroll_ = new QScrollArea(splitter_);
        scroll_->setObjectName(QStringLiteral("rolagem"));
        scroll_->setWidgetResizable(true);
        scroll_->setFocusPolicy(Qt::StrongFocus);
        canvas_ = new PagesCanvas(scroll_);
        canvas_->setReport(report_);
        scroll_->setWidget(canvas_);
        splitter_->addWidget(scroll_);
        layout->addWidget(splitter_, 1);

        buildToolbar();
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (navigating_)
                return;
            setCurrent(canvas_->pageAtScroll(value, scroll_->viewport()->height()));
        });
        addKeys();
        showZoom();
        showCurrent();
        scroll_->setFocus();
    }

private:
    QToolButton* addButton(const QString& name, const QString& picture, const QString& hint)
    {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(widgets::picture(picture, 48));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the pages
        toolbar_->addWidget(button);
        return button;
    }
    void addSeparator() { toolbar_->addSpacing(12); }

    void buildToolbar()
    {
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
        toolbar_->addWidget(zoomLabel_);
        addSeparator();

        connect(addButton(QStringLiteral("primeira"), QStringLiteral("primeira"), QStringLiteral("Primeira página")),
                &QToolButton::clicked, this, [this] { goToPage(0); });
        connect(addButton(QStringLiteral("anterior"), QStringLiteral("anterior"), QStringLiteral("Página anterior")),
                &QToolButton::clicked, this, [this] { goToPage(current_ - 1); });
        pageBox_ = new QSpinBox(this);
        pageBox_->setObjectName(QStringLiteral("pagina"));
        pageBox_->setToolTip(QStringLiteral("Número da página"));
        pageBox_->setKeyboardTracking(false);
        pageBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
        pageBox_->setAlignment(Qt::AlignCenter);
        pageBox_->setMinimumWidth(90);
        toolbar_->addWidget(pageBox_);
        connect(pageBox_, &QSpinBox::valueChanged, this, [this](int number) { goToPage(number - 1); });
        connect(addButton(QStringLiteral("proxima"), QStringLiteral("proxima"), QStringLiteral("Próxima página")),
                &QToolButton::clicked, this, [this] { goToPage(current_ + 1); });
        connect(addButton(QStringLiteral("ultima"), QStringLiteral("ultima"), QStringLiteral("Última página")),
                &QToolButton::clicked, this, [this] { goToPage(pageCount() - 1); });
        addSeparator();

        toolbar_->addStretch(1);
        connect(addButton(QStringLiteral("fechar"), QStringLiteral("fecharjanela"), QStringLiteral("Fechar")),
                &QToolButton::clicked, this, &QDialog::reject);
    }

    void addKeys()
    {
        auto key = [this](QKeySequence seq, auto slot) {
            auto* shortcut = new QShortcut(seq, this);
            connect(shortcut, &QShortcut::activated, this, slot);
        };
        key(QKeySequence(Qt::Key_PageDown), [this] { goToPage(current_ + 1); });
        key(QKeySequence(Qt::Key_PageUp), [this] { goToPage(current_ - 1); });
        key(QKeySequence(Qt::Key_Home), [this] { goToPage(0); });
        key(QKeySequence(Qt::Key_End), [this] { goToPage(pageCount() - 1); });
    }

    int pageCount() const { return int(report_->pages.size()); }

    void goToPage(int index)
    {
        if (pageCount() == 0)
            return;
        index = qBound(0, index, pageCount() - 1);
        navigating_ = true;
        scroll_->verticalScrollBar()->setValue(canvas_->pageTop(index) - kGap);
        navigating_ = false;
        setCurrent(index);
    }
    void setCurrent(int index)
    {
        current_ = index;
        showCurrent();
    }
    void showCurrent()
    {
        const QSignalBlocker block(pageBox_);
        pageBox_->setRange(pageCount() ? 1 : 0, pageCount());
        pageBox_->setSuffix(QStringLiteral(" de %1").arg(pageCount()));
        pageBox_->setValue(current_ + 1);
        pageBox_->setEnabled(pageCount() > 0);
    }

    void setZoom(double zoom)
    {
        canvas_->setZoom(zoom);
        showZoom();
        // The canvas takes its new size on the next layout pass; scroll after it.
        QApplication::sendPostedEvents(scroll_, QEvent::LayoutRequest);
        goToPage(current_);
    }
    void stepZoom(int direction)
    {
        const int now = qRound(canvas_->zoom() * 100);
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
    void wholePage()
    {
        if (pageCount() == 0)
            return;
        const PreparedPage& page = report_->pages.at(current_);
        const QSize view = scroll_->viewport()->size() - QSize(2 * kGap, 2 * kGap);
        const double zoom = qMin(view.width() / (page.widthMm * kEnginePxPerMm),
                                 view.height() / (page.heightMm * kEnginePxPerMm));
        setZoom(qMax(0.1, zoom));
    }
    void showZoom() { zoomLabel_->setText(QStringLiteral("%1 %").arg(qRound(canvas_->zoom() * 100))); }

    PreparedReport* report_;
    QString title_;
    QHBoxLayout* toolbar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PagesCanvas* canvas_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    int current_ = 0;
    bool navigating_ = false;
};

void showPreview(PreparedReport* report, const QString& title, QWidget* parent)
{
    PreviewWindow window(report, title, parent);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

}  // namespace reporting
