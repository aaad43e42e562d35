#include "reportengine.h"
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <cmath>

namespace reporting {

ListRowSource::ListRowSource(QStringList fields, QList<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

QVariant ListRowSource::field(const QString& name, bool* found) const
{
    qsizetype index = fields_.indexOf(name);
    if (index < 0)
        for (qsizetype i = 0; i < fields_.size() && index < 0; ++i)
            if (asciiCaseEquals(fields_.at(i), name))
                index = i;
    if (found)
        *found = index >= 0;
    if (index < 0 || eof() || index >= rows_.at(current_).size())
        return QVariant();
    return rows_.at(current_).at(index);
}

QString formatNumber(double value, const QString& format, QChar group, QChar decimal)
{
    static const QRegularExpression re(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([nf])$"));
    const QRegularExpressionMatch m = re.match(format);
    if (!m.hasMatch())
        return QString::number(value);
    const int decimals = m.captured(2).isEmpty() ? 2 : m.captured(2).toInt();
    const bool grouped = m.captured(3) == QLatin1String("n");
    const bool negative = value < 0;
    // Round half away from zero on the decimal text, as money is printed.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString integer = digits, fraction;
    if (decimals > 0) {
        integer = digits.section(u'.', 0, 0);
        fraction = digits.section(u'.', 1, 1);
    }
    if (grouped)
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, group);
    QString out = integer;
    if (decimals > 0)
        out += decimal + fraction;
    const bool allZero = !out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (negative && !allZero)
        out.prepend(u'-');
    return out;
}

namespace {

const QRegularExpression& fieldPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*<?\\s*(\\w+)\\.\"([^\"]*)\"\\s*>?\\s*$"));
    return re;
}

const QRegularExpression& sumPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SUM\\s*\\(\\s*<\\s*(\\w+)\\.\"([^\"]*)\"\\s*>\\s*,\\s*(\\w+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QFont fontOf(const FontStyle& style)
{
    QFont f(style.family);
    f.setPixelSize(std::max(1, style.height));
    f.setBold(style.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double toNumber(const QVariant& v, bool* ok)
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        bool good = false;
        double d = s.toDouble(&good);
        if (!good) {
            s.remove(u'.');
            s.replace(u',', u'.');
            d = s.toDouble(&good);
        }
        *ok = good;
        return good ? d : 0;
    }
    return v.toDouble(ok);
}

// Splits one line at word boundaries so that every piece fits `width`; a word
// longer than the width is broken between characters.
QStringList wrapLine(const QString& line, const QFontMetricsF& fm, double width)
{
    QStringList out;
    auto flush = [&](QString piece) {
        while (piece.size() > 1 && fm.horizontalAdvance(piece) > width) {
            qsizetype n = piece.size() - 1;
            while (n > 1 && fm.horizontalAdvance(piece.left(n)) > width)
                --n;
            out << piece.left(n);
            piece = piece.mid(n);
        }
        out << piece;
    };
    const QStringList words = line.split(u' ');
    QString current = words.value(0);
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString candidate = current + u' ' + words.at(i);
        if (fm.horizontalAdvance(candidate) <= width) {
            current = candidate;
        } else {
            flush(current);
            current = words.at(i);
        }
    }
    flush(current);
    return out;
}

Qt::PenStyle penStyleOf(FrameStyle s)
{
    switch (s) {
    case FrameStyle::Dotted: return Qt::DotLine;
    case FrameStyle::SquareDotted: return Qt::CustomDashLine;
    case FrameStyle::Solid: break;
    }
    return Qt::SolidLine;
}

}  // namespace

void ReportEngine::Sum::add(double value)
{
    const double scaled = value * 100.0;
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) < 1e-6 && std::fabs(whole) < 9e15)
        cents += qint64(whole);
    else
        rest += value;
}

ReportEngine::ReportEngine(const Template* report) : report_(report) {}

void ReportEngine::setDataset(const QString& name, RowSource* source)
{
    sources_.insert(name.toLower(), source);
}

RowSource* ReportEngine::source(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    if (RowSource* s = sources_.value(name.toLower()))
        return s;
    // The band may name the binding while the application registered the user name, or the reverse.
    for (const DatasetEntry& e : report_->datasets)
        if (asciiCaseEquals(e.name, name) || asciiCaseEquals(e.userName, name)) {
            if (RowSource* s = sources_.value(e.userName.toLower()))
                return s;
            if (RowSource* s = sources_.value(e.name.toLower()))
                return s;
        }
    return nullptr;
}

QVariant ReportEngine::expressionValue(const QString& text, bool* ok) const
{
    *ok = false;
    auto found = expressions_.find(text);
    if (found == expressions_.end()) {
        Expression e;
        QRegularExpressionMatch m = sumPattern().match(text);
        if (m.hasMatch()) {
            for (int i = 0; i < sums_.size(); ++i) {
                const Sum& s = sums_.at(i);
                if (asciiCaseEquals(s.dataset, m.captured(1)) && s.field == m.captured(2)
                    && asciiCaseEquals(s.band, m.captured(3))) {
                    e.kind = Expression::Kind::Sum;
                    e.sum = i;
                    break;
                }
            }
        } else if ((m = fieldPattern().match(text)).hasMatch()) {
            if ((e.source = source(m.captured(1)))) {
                e.kind = Expression::Kind::Field;
                e.field = m.captured(2);
            }
        }
        found = expressions_.insert(text, e);
    }
    const Expression& e = *found;
    switch (e.kind) {
    case Expression::Kind::Sum:
        *ok = true;
        return sums_.at(e.sum).total();
    case Expression::Kind::Field: {
        bool exists = false;
        const QVariant v = e.source->eof() ? QVariant() : e.source->field(e.field, &exists);
        *ok = exists || e.source->eof();
        return v;
    }
    case Expression::Kind::Unknown:
        break;
    }
    return QVariant();
}

QString ReportEngine::valueText(const View& view, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (view.format.kind == DisplayFormat::Kind::Numeric) {
        bool ok = false;
        const double d = toNumber(value, &ok);
        if (ok)
            return formatNumber(d, view.format.text, locale_.groupSeparator().at(0),
                                view.format.decimalSeparator);
    }
    if (value.typeId() == QMetaType::QDate)
        return locale_.toString(value.toDate(), QLocale::ShortFormat);
    if (value.typeId() == QMetaType::QDateTime)
        return locale_.toString(value.toDateTime().date(), QLocale::ShortFormat);
    return value.toString();
}

QString ReportEngine::evaluate(const View& view, const QString& text) const
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        bool ok = false;
        const QVariant v = expressionValue(text.mid(open + 1, close - open - 1), &ok);
        out += ok ? valueText(view, v) : text.mid(open, close - open + 1);  // unknown: printed as written
        i = close + 1;
    }
    return out;
}

double ReportEngine::MemoLayout::width(const QString& text)
{
    if (const auto it = widths.constFind(text); it != widths.constEnd())
        return *it;
    if (widths.size() > 4096)
        widths.clear();  // mostly unique texts: keep the cache small
    const double w = metrics.horizontalAdvance(text);
    widths.insert(text, w);
    return w;
}

ReportEngine::MemoLayout& ReportEngine::memoLayout(const View& view)
{
    auto it = memoLayouts_.find(&view);
    if (it == memoLayouts_.end()) {
        MemoLayout layout;
        layout.font = fontOf(view.font);
        layout.metrics = QFontMetricsF(layout.font);
        it = memoLayouts_.emplace(&view, std::move(layout)).first;
    }
    return it->second;
}

void ReportEngine::newPage()
{
    PreparedPage p;
    p.widthMm = page_->paperWidthMm;
    p.heightMm = page_->paperHeightMm;
    prepared_.pages.append(p);
}

void ReportEngine::printBand(const Band& band, double bandLeft, double bandTop)
{
    QList<DrawItem>& items = prepared_.pages.last().items;
    const double bandWidth = page_->bandWidthPx();
    for (const auto& vp : band.views) {
        const View& view = *vp;
        QRectF r(bandLeft + view.left, bandTop + view.top, view.width, view.height);

        QStringList lines;
        MemoLayout* memo = view.isMemo() ? &memoLayout(view) : nullptr;
        if (memo) {
            for (const QString& l : view.lines)
                lines << (view.literalText ? l : evaluate(view, l));
            if (view.autoWidth) {
                double w = 0;
                for (const QString& l : lines)
                    w = std::max(w, memo->width(l));
                r.setWidth(w + 4);
            }
        }
        if (view.bandCentered)
            r.moveLeft(bandLeft + (bandWidth - r.width()) / 2);

        if (view.background.isValid() && view.kind != ViewKind::Picture) {
            DrawItem d;
            d.kind = DrawItem::Kind::Fill;
            d.rect = r;
            d.color = view.background;
            d.viewName = view.name;
            items.append(d);
        }

        if (memo) {
            const QFontMetricsF& fm = memo->metrics;
            const double inner = r.width() - 4;
            QStringList laid;
            for (const QString& l : lines)
                laid << ((view.wordWrap && !view.autoWidth) ? wrapLine(l, fm, inner) : QStringList{l});
            const double lineHeight = fm.height();
            const double step = lineHeight + 2;
            const double total = laid.isEmpty() ? 0 : laid.size() * step - 2;
            double y = r.top() + 1;
            if (view.vAlign == VAlign::Center)
                y = r.top() + (r.height() - total) / 2;
            for (const QString& l : laid) {
                if (y >= r.bottom())
                    break;  // cut off at the view's bottom edge
                if (!l.isEmpty()) {
                    // Only aligned texts need their width.
                    const double w = view.hAlign == HAlign::Left ? 0 : memo->width(l);
                    double x = r.left() + 2;
                    if (view.hAlign == HAlign::Right)
                        x = r.right() - 2 - w;
                    else if (view.hAlign == HAlign::Center)
                        x = r.left() + (r.width() - w) / 2;
                    DrawItem d;
                    d.kind = DrawItem::Kind::Text;
                    d.rect = r;
                    d.origin = QPointF(x, y + fm.ascent());
                    d.text = l;
                    d.font = memo->font;
                    d.color = view.font.color;
                    d.viewName = view.name;
                    items.append(d);
                }
                y += step;
            }
        } else if (view.kind == ViewKind::Picture) {
            if (!view.picture.isNull() && r.width() > 0 && r.height() > 0) {
                const double s = std::min(r.width() / view.picture.width(),
                                          r.height() / view.picture.height());
                DrawItem d;
                d.kind = DrawItem::Kind::Picture;
                d.rect = QRectF(r.left(), r.top(), view.picture.width() * s, view.picture.height() * s);
                d.image = view.picture;
                d.viewName = view.name;
                items.append(d);
            }
            continue;  // pictures have no frame
        } else if (view.kind == ViewKind::Line) {
            DrawItem d;
            d.kind = DrawItem::Kind::Line;
            d.from = r.topLeft();
            d.to = r.topRight();
            d.color = view.frame.color;
            d.penWidth = view.frame.width;
            d.penStyle = penStyleOf(view.frame.style);
            d.viewName = view.name;
            items.append(d);
        } else if (view.kind == ViewKind::Shape) {
            DrawItem d;
            d.kind = DrawItem::Kind::Rect;
            d.rect = r;
            d.color = Qt::black;
            d.viewName = view.name;
            items.append(d);
        }

        if (view.frame.sides != FrameNone && view.kind != ViewKind::Line) {
            const std::pair<int, std::pair<QPointF, QPointF>> sides[] = {
                {FrameLeft, {r.topLeft(), r.bottomLeft()}},
                {FrameTop, {r.topLeft(), r.topRight()}},
                {FrameRight, {r.topRight(), r.bottomRight()}},
                {FrameBottom, {r.bottomLeft(), r.bottomRight()}},
            };
            for (const auto& [side, ends] : sides) {
                if (!(view.frame.sides & side))
                    continue;
                DrawItem d;
                d.kind = DrawItem::Kind::Line;
                d.from = ends.first;
                d.to = ends.second;
                d.color = view.frame.color;
                d.penWidth = view.frame.width;
                d.penStyle = penStyleOf(view.frame.style);
                d.viewName = view.name;
                items.append(d);
            }
        }
    }
}

const PreparedReport& ReportEngine::prepare()
{
    prepared_ = PreparedReport();
    sums_.clear();
    memoLayouts_.clear();  // the application may have changed a view since the last run
    expressions_.clear();
    page_ = nullptr;
    for (const auto& p : report_->pages)
        if (!p->bands.empty()) {
            page_ = p.get();
            break;
        }
    if (!page_)
        return prepared_;

    // Every SUM over a band, from the texts stored in the template.
    for (const auto& band : page_->bands)
        for (const auto& view : band->views) {
            if (!view->isMemo() || view->literalText)
                continue;
            static const QRegularExpression brackets(QStringLiteral("\\[([^\\]]*)\\]"));
            for (const QString& l : view->lines) {
                auto it = brackets.globalMatch(l);
                while (it.hasNext()) {
                    const auto m = sumPattern().match(it.next().captured(1));
                    if (m.hasMatch())
                        sums_.append(Sum{m.captured(1), m.captured(2), m.captured(3)});
                }
            }
        }

    auto bandOf = [&](BandKind kind) {
        QList<const Band*> out;
        for (const auto& b : page_->bands)
            if (b->kind == kind)
                out << b.get();
        return out;
    };
    const QList<const Band*> titles = bandOf(BandKind::ReportTitle);
    const QList<const Band*> headers = bandOf(BandKind::PageHeader);
    const QList<const Band*> masters = bandOf(BandKind::MasterData);
    const QList<const Band*> summaries = bandOf(BandKind::ReportSummary);

    const double left = mmToPx(page_->leftMm);
    const double top = mmToPx(page_->topMm);
    const double bottom = page_->heightPx() - mmToPx(page_->bottomMm);
    double y = top;
    bool bodyOnPage = false;  // something besides the page header is on the current page

    auto print = [&](const Band* b) {
        printBand(*b, left, y);
        y += b->height;
    };
    auto startPage = [&]() {
        newPage();
        y = top;
        bodyOnPage = false;
        for (const Band* h : headers)
            print(h);
    };
    auto fit = [&](const Band* b) {
        if (y + b->height > bottom + 1e-6 && bodyOnPage)
            startPage();
    };

    newPage();
    for (const Band* b : titles) {
        print(b);
        bodyOnPage = true;
    }
    for (const Band* h : headers)
        print(h);

    for (const Band* m : masters) {
        RowSource* src = source(m->dataset);
        if (!src)
            continue;
        for (src->first(); !src->eof(); src->next()) {
            fit(m);
            for (Sum& s : sums_) {
                if (!asciiCaseEquals(s.band, m->name))
                    continue;
                RowSource* from = source(s.dataset);
                if (!from)
                    continue;
                bool found = false, ok = false;
                const double v = toNumber(from->field(s.field, &found), &ok);
                if (found && ok)
                    s.add(v);
            }
            print(m);
            bodyOnPage = true;
        }
    }
    for (const Band* s : summaries) {
        fit(s);
        print(s);
        bodyOnPage = true;
    }
    return prepared_;
}

}  // namespace reporting
