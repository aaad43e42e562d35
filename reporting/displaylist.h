#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>

#include <memory>

class QPainter;

namespace reporting {

// One thing to draw on a prepared page, in engine pixels from the sheet's corner.
struct DrawItem {
    enum class Kind { Fill, Text, Picture, Line, Rect };
    Kind kind = Kind::Fill;
    QRectF rect;            // Fill, Picture (target), Rect; the clip of Text
    QPointF from, to;       // Line
    QPointF origin;         // Text: left end of the baseline
    QString text;
    QFont font;             // pixel-sized, in engine pixels
    QColor color;           // fill, text, line or outline colour
    double penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;  // Qt::CustomDashLine stands for square dots
    QImage image;
    QString viewName;       // the view this item comes from
    // Text: cut at `rect`. The engine turns it off for a text that lies wholly
    // inside its view, which spares the clip in every file and on screen.
    bool clip = true;
};

struct PreparedPage {
    double widthMm = 210, heightMm = 297;
    QList<DrawItem> items;
    // Texts on this page in drawing order (for tests and searching).
    QStringList texts() const;
};

// The pages of a report, kept compact: each page is encoded into a few bytes
// per item (styles, fonts and pictures kept once for the whole list), and past
// a memory budget the encoded pages move to a temporary file. A page is
// decoded when it is asked for, so at() and the iterator hand out copies; a
// change goes through replace(). Copies of a list share its pages until one
// of them changes.
class PageList {
public:
    PageList();
    ~PageList();
    PageList(const PageList&);
    PageList& operator=(const PageList&);
    PageList(PageList&&) noexcept;
    PageList& operator=(PageList&&) noexcept;

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    PreparedPage at(qsizetype index) const;
    PreparedPage operator[](qsizetype index) const { return at(index); }
    PreparedPage value(qsizetype index) const;  // an empty A4 page outside the list
    PreparedPage first() const { return at(0); }
    PreparedPage front() const { return at(0); }
    PreparedPage last() const { return at(size() - 1); }
    // The paper of a page, without decoding it.
    double widthMmAt(qsizetype index) const;
    double heightMmAt(qsizetype index) const;

    void append(const PreparedPage& page);
    PageList& operator<<(const PreparedPage& page) { append(page); return *this; }
    PageList& operator+=(const PageList& other);
    void replace(qsizetype index, const PreparedPage& page);
    void reserve(qsizetype) {}
    void clear();

    // Encoded bytes kept in memory before the pages move to a temporary file;
    // lists made later take the default.
    static void setDefaultMemoryBudget(qint64 bytes);
    static qint64 defaultMemoryBudget();
    // Where the pages are: bytes encoded in all, and whether a file holds them.
    qint64 encodedBytes() const;
    bool onDisk() const;

    // The engine's way in, without a DrawItem per item: a style is a font,
    // colour, pen, picture and view name, registered once and used by number.
    int style(const DrawItem& prototype);
    void beginPage(double widthMm, double heightMm);
    void addText(int style, const QRectF& clip, const QPointF& origin, const QString& text, bool clipped);
    void addFill(int style, const QRectF& rect);
    void addPicture(int style, const QRectF& rect);
    void addLine(int style, const QPointF& from, const QPointF& to);
    void addRect(int style, const QRectF& rect);
    void endPage();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PreparedPage;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = PreparedPage;
        const_iterator(const PageList* list, qsizetype index) : list_(list), index_(index) {}
        PreparedPage operator*() const { return list_->at(index_); }
        const_iterator& operator++() { ++index_; return *this; }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }
        bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

    private:
        const PageList* list_;
        qsizetype index_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Store;
    void detach();
    std::shared_ptr<Store> d_;
};

struct PreparedReport {
    PageList pages;
};

// The one renderer: paints a page onto any painter whose coordinates are engine
// pixels (scale the painter first for other devices).
void renderPage(QPainter& painter, const PreparedPage& page);

// The page on a white picture, `scale` times its size in engine pixels
// (1.0 is 96 dpi); null when there is no memory for it.
QImage renderPageImage(const PreparedPage& page, double scale);

}  // namespace reporting
