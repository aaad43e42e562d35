#include "displaylist.h"

#include <QDir>
#include <QHash>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace reporting {

// A page is stored as: the item count, the distinct numbers of its geometry
// (a page of rows repeats a few x positions and one y per row), then its
// items. An item is a byte of kind and flags, its style's number, the
// numbers of its geometry by their place in the page's table, and for a text
// its characters (Latin-1 when they all fit, else UTF-16).
namespace {

constexpr quint8 kKindBits = 0x07;
constexpr quint8 kClipBit = 0x08;     // a text cut at its rectangle
constexpr quint8 kFullBit = 0x10;     // every geometry member stored, not only the kind's own
constexpr qint64 kStartingBudget = 32 << 20;

qint64 defaultBudget = kStartingBudget;

void putVarint(QByteArray& out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Reads a number written by putVarint; false when the bytes run out first.
bool getVarint(const char*& p, const char* end, quint64& v)
{
    v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const quint8 byte = quint8(*p++);
        v |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

bool isDefaultPoint(const QPointF& p)
{
    return p.x() == 0 && p.y() == 0;
}

}  // namespace

struct PageList::Store {
    struct Style {
        QFont font;
        QColor color;
        double penWidth = 1;
        Qt::PenStyle penStyle = Qt::SolidLine;
        QImage image;
        QString viewName;
    };
    struct Page {
        qint64 offset = 0, size = 0;
        double widthMm = 210, heightMm = 297;
    };

    QList<Style> styles;
    QHash<QByteArray, int> styleKeys;
    std::vector<Page> pages;
    QByteArray memory;  // the encoded pages while they fit the budget
    std::unique_ptr<QTemporaryFile> file;
    bool spillRefused = false;  // the temporary folder could not take the pages
    qint64 stored = 0;  // bytes of encoded pages, in memory or in the file
    qint64 budget = defaultBudget;

    // The page being written.
    bool writing = false;
    double widthMm = 210, heightMm = 297;
    quint64 itemCount = 0;
    QByteArray items;
    QByteArray blob;  // the page as stored, made at its end
    std::vector<double> values;

    // The page's numbers are found again through an open-addressed table
    // whose buckets are stamped with the page they belong to, so that a new
    // page starts with an empty table without clearing it.
    struct Slot {
        quint64 bits = 0;
        quint32 index = 0;
        quint32 page = 0;
    };
    std::vector<Slot> buckets = std::vector<Slot>(1024);
    quint32 pageStamp = 0;

    quint32 indexOf(quint64 bits)
    {
        const size_t mask = buckets.size() - 1;
        for (size_t at = size_t((bits * 0x9E3779B97F4A7C15ull) >> 40) & mask;; at = (at + 1) & mask) {
            Slot& slot = buckets[at];
            if (slot.page != pageStamp) {
                slot = {bits, quint32(values.size()), pageStamp};
                double v;
                std::memcpy(&v, &bits, sizeof v);
                values.push_back(v);
                if (values.size() * 2 > buckets.size())
                    grow();
                return quint32(values.size() - 1);
            }
            if (slot.bits == bits)
                return slot.index;
        }
    }
    void grow()
    {
        std::vector<Slot> old(buckets.size() * 2);
        old.swap(buckets);
        const size_t mask = buckets.size() - 1;
        for (const Slot& slot : old) {
            if (slot.page != pageStamp)
                continue;
            size_t at = size_t((slot.bits * 0x9E3779B97F4A7C15ull) >> 40) & mask;
            while (buckets[at].page == pageStamp)
                at = (at + 1) & mask;
            buckets[at] = slot;
        }
    }
    void value(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        putVarint(items, indexOf(bits));
    }
    void rect(const QRectF& r)
    {
        value(r.x());
        value(r.y());
        value(r.width());
        value(r.height());
    }
    void point(const QPointF& p)
    {
        value(p.x());
        value(p.y());
    }

    void store(const QByteArray& blob, double wMm, double hMm)
    {
        if (!file && !spillRefused && memory.size() + blob.size() > budget) {
            // Past the budget: the pages written so far go to a temporary
            // file at the same offsets, and every later page follows them.
            // (A TMPDIR naming no folder gives an empty path, not "/".)
            const QString folder = QDir::tempPath();
            auto spill = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/pravolin-paginas-XXXXXX"));
            if (!folder.isEmpty() && spill->open() && spill->write(memory) == memory.size()) {
                file = std::move(spill);
                QByteArray().swap(memory);
            } else {
                spillRefused = true;
            }
        }
        Page page{stored, blob.size(), wMm, hMm};
        if (file && (!file->seek(stored) || file->write(blob) != blob.size())) {
            // The temporary folder filled up: the pages come back to memory
            // and the report goes on there, as a smaller one would.
            QByteArray back;
            if (file->seek(0)) back = file->read(stored);
            if (back.size() != stored)
                qFatal("As páginas do relatório na pasta temporária %s não puderam ser lidas", qPrintable(QDir::tempPath()));
            memory = std::move(back);
            file.reset();
            spillRefused = true;
        }
        if (!file) {
            memory.append(blob);
        }
        stored += blob.size();
        pages.push_back(page);
    }

    QByteArray blobOf(const Page& page) const
    {
        if (!file)
            return QByteArray::fromRawData(memory.constData() + page.offset, page.size);
        QByteArray out;
        if (file->seek(page.offset))
            out = file->read(page.size);
        if (out.size() != page.size)
            qFatal("As páginas do relatório na pasta temporária %s não puderam ser lidas", qPrintable(QDir::tempPath()));
        return out;
    }

    void begin(double wMm, double hMm)
    {
        writing = true;
        widthMm = wMm;
        heightMm = hMm;
        itemCount = 0;
        items.resize(0);  // unlike clear(), keeps the room of the page before
        values.clear();
        if (++pageStamp == 0) {  // after four billion pages the stamps start again
            std::fill(buckets.begin(), buckets.end(), Slot());
            pageStamp = 1;
        }
    }
    void finish()
    {
        blob.resize(0);
        putVarint(blob, itemCount);
        putVarint(blob, values.size());
        blob.append(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(double)));
        blob.append(items);
        writing = false;
        store(blob, widthMm, heightMm);
    }

    PreparedPage decode(qsizetype index) const
    {
        const Page& ref = pages.at(size_t(index));
        PreparedPage page;
        page.widthMm = ref.widthMm;
        page.heightMm = ref.heightMm;
        const QByteArray blob = blobOf(ref);
        const char* p = blob.constData();
        const char* end = p + blob.size();
        quint64 count = 0, valueCount = 0;
        if (!getVarint(p, end, count) || !getVarint(p, end, valueCount) || quint64(end - p) < valueCount * sizeof(double))
            qFatal("Página %lld do relatório ilegível", qlonglong(index) + 1);
        std::vector<double> table(valueCount);
        std::memcpy(table.data(), p, valueCount * sizeof(double));
        p += valueCount * sizeof(double);
        auto number = [&]() {
            quint64 i = 0;
            if (!getVarint(p, end, i) || i >= valueCount)
                qFatal("Página %lld do relatório ilegível", qlonglong(index) + 1);
            return table[i];
        };
        auto rect = [&]() {
            const double x = number(), y = number(), w = number(), h = number();
            return QRectF(x, y, w, h);
        };
        auto point = [&]() {
            const double x = number(), y = number();
            return QPointF(x, y);
        };
        page.items.reserve(qsizetype(count));
        for (quint64 n = 0; n < count; ++n) {
            if (p >= end)
                qFatal("Página %lld do relatório ilegível", qlonglong(index) + 1);
            const quint8 head = quint8(*p++);
            quint64 styleNumber = 0;
            getVarint(p, end, styleNumber);
            const Style& s = styles.at(qsizetype(styleNumber));
            DrawItem d;
            d.kind = DrawItem::Kind(head & kKindBits);
            d.clip = d.kind != DrawItem::Kind::Text || (head & kClipBit);
            d.font = s.font;
            d.color = s.color;
            d.penWidth = s.penWidth;
            d.penStyle = s.penStyle;
            d.image = s.image;
            d.viewName = s.viewName;
            if (head & kFullBit) {
                d.rect = rect();
                d.from = point();
                d.to = point();
                d.origin = point();
            } else if (d.kind == DrawItem::Kind::Line) {
                d.from = point();
                d.to = point();
            } else {
                d.rect = rect();
                if (d.kind == DrawItem::Kind::Text)
                    d.origin = point();
            }
            if (d.kind == DrawItem::Kind::Text) {
                quint64 length = 0;
                getVarint(p, end, length);
                const bool latin1 = length & 1;
                length >>= 1;
                const quint64 bytes = latin1 ? length : 2 * length;
                if (quint64(end - p) < bytes)
                    qFatal("Página %lld do relatório ilegível", qlonglong(index) + 1);
                if (latin1) {
                    d.text = QString::fromLatin1(p, qsizetype(length));
                } else {
                    d.text.resize(qsizetype(length));
                    std::memcpy(d.text.data(), p, bytes);
                }
                p += bytes;
            }
            page.items.append(std::move(d));
        }
        return page;
    }

    void text(const QString& t)
    {
        bool latin1 = true;
        for (QChar c : t)
            if (c.unicode() > 0xff) {
                latin1 = false;
                break;
            }
        putVarint(items, (quint64(t.size()) << 1) | (latin1 ? 1 : 0));
        if (latin1) {
            const qsizetype at = items.size();
            items.resize(at + t.size());
            char* out = items.data() + at;
            for (QChar c : t)
                *out++ = char(c.unicode());
        } else {
            items.append(reinterpret_cast<const char*>(t.constData()), t.size() * 2);
        }
    }

    void head(DrawItem::Kind kind, int style, quint8 flags)
    {
        ++itemCount;
        items.append(char(quint8(kind) | flags));
        putVarint(items, quint64(style));
    }
};

PageList::PageList() : d_(std::make_shared<Store>()) {}
PageList::~PageList() = default;
PageList::PageList(const PageList&) = default;
PageList& PageList::operator=(const PageList&) = default;
PageList::PageList(PageList&& other) noexcept : d_(std::move(other.d_))
{
    other.d_ = std::make_shared<Store>();
}
PageList& PageList::operator=(PageList&& other) noexcept
{
    std::swap(d_, other.d_);
    return *this;
}

void PageList::detach()
{
    if (d_.use_count() == 1)
        return;
    auto copy = std::make_shared<Store>();
    copy->styles = d_->styles;
    copy->styleKeys = d_->styleKeys;
    copy->budget = d_->budget;
    for (const Store::Page& page : d_->pages)
        copy->store(d_->blobOf(page), page.widthMm, page.heightMm);
    d_ = std::move(copy);
}

qsizetype PageList::size() const
{
    return qsizetype(d_->pages.size());
}

PreparedPage PageList::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    return d_->decode(index);
}

PreparedPage PageList::value(qsizetype index) const
{
    return index >= 0 && index < size() ? at(index) : PreparedPage();
}

double PageList::widthMmAt(qsizetype index) const
{
    return d_->pages.at(size_t(index)).widthMm;
}

double PageList::heightMmAt(qsizetype index) const
{
    return d_->pages.at(size_t(index)).heightMm;
}

int PageList::style(const DrawItem& d)
{
    QByteArray key = d.font.key().toUtf8();
    key += '|' + QByteArray::number(d.color.isValid() ? qint64(d.color.rgba64()) : -1) + '|'
           + QByteArray::number(d.penWidth, 'g', 17) + '|' + QByteArray::number(int(d.penStyle)) + '|'
           + QByteArray::number(d.image.cacheKey()) + '|' + d.viewName.toUtf8();
    if (const auto it = d_->styleKeys.constFind(key); it != d_->styleKeys.constEnd())
        return *it;
    detach();
    const int number = int(d_->styles.size());
    d_->styles.append({d.font, d.color, d.penWidth, d.penStyle, d.image, d.viewName});
    d_->styleKeys.insert(key, number);
    return number;
}

void PageList::beginPage(double widthMm, double heightMm)
{
    detach();
    d_->begin(widthMm, heightMm);
}

void PageList::addText(int style, const QRectF& clip, const QPointF& origin, const QString& text, bool clipped)
{
    d_->head(DrawItem::Kind::Text, style, clipped ? kClipBit : 0);
    d_->rect(clip);
    d_->point(origin);
    d_->text(text);
}

void PageList::addFill(int style, const QRectF& rect)
{
    d_->head(DrawItem::Kind::Fill, style, 0);
    d_->rect(rect);
}

void PageList::addPicture(int style, const QRectF& rect)
{
    d_->head(DrawItem::Kind::Picture, style, 0);
    d_->rect(rect);
}

void PageList::addLine(int style, const QPointF& from, const QPointF& to)
{
    d_->head(DrawItem::Kind::Line, style, 0);
    d_->point(from);
    d_->point(to);
}

void PageList::addRect(int style, const QRectF& rect)
{
    d_->head(DrawItem::Kind::Rect, style, 0);
    d_->rect(rect);
}

void PageList::endPage()
{
    d_->finish();
}

void PageList::append(const PreparedPage& page)
{
    beginPage(page.widthMm, page.heightMm);
    for (const DrawItem& d : page.items) {
        const int s = style(d);
        // Members a kind does not use are kept too when a page made by hand set them.
        const bool text = d.kind == DrawItem::Kind::Text, line = d.kind == DrawItem::Kind::Line;
        const bool full = (line && !d.rect.isNull()) || (!line && (!isDefaultPoint(d.from) || !isDefaultPoint(d.to)))
                          || (!text && !isDefaultPoint(d.origin)) || (!text && !d.text.isEmpty());
        if (!full) {
            switch (d.kind) {
            case DrawItem::Kind::Text: addText(s, d.rect, d.origin, d.text, d.clip); break;
            case DrawItem::Kind::Fill: addFill(s, d.rect); break;
            case DrawItem::Kind::Picture: addPicture(s, d.rect); break;
            case DrawItem::Kind::Line: addLine(s, d.from, d.to); break;
            case DrawItem::Kind::Rect: addRect(s, d.rect); break;
            }
            continue;
        }
        d_->head(d.kind, s, kFullBit | (d.clip && text ? kClipBit : 0));
        d_->rect(d.rect);
        d_->point(d.from);
        d_->point(d.to);
        d_->point(d.origin);
        if (text)
            d_->text(d.text);
    }
    endPage();
}

PageList& PageList::operator+=(const PageList& other)
{
    const PageList keep = other;  // the same list may be appended to itself
    for (qsizetype i = 0; i < keep.size(); ++i)
        append(keep.at(i));
    return *this;
}

void PageList::replace(qsizetype index, const PreparedPage& page)
{
    Q_ASSERT(index >= 0 && index < size());
    // The new version goes to the end of the store; the old bytes are left unused.
    append(page);
    const Store::Page added = d_->pages.back();
    d_->pages.pop_back();
    d_->pages[size_t(index)] = added;
}

void PageList::clear()
{
    if (d_.use_count() > 1) {
        auto fresh = std::make_shared<Store>();
        fresh->budget = d_->budget;
        fresh->styles = d_->styles;
        fresh->styleKeys = d_->styleKeys;
        d_ = std::move(fresh);
        return;
    }
    // The styles stay: whoever registered them may go on using their numbers.
    d_->pages.clear();
    QByteArray().swap(d_->memory);
    d_->file.reset();
    d_->stored = 0;
}

void PageList::setDefaultMemoryBudget(qint64 bytes)
{
    defaultBudget = qMax<qint64>(0, bytes);
}

qint64 PageList::defaultMemoryBudget()
{
    return defaultBudget;
}

qint64 PageList::encodedBytes() const
{
    return d_->stored;
}

bool PageList::onDisk() const
{
    return d_->file != nullptr;
}

}  // namespace reporting
