/*
 * Turns a template's bands into pages of draw items. prepare() resets every per-run cache,
 * collects the SUM expressions, then prints the title, page header, master data and summary bands
 * of the first page that has bands; a master band is printed once per row of its source. printBand
 * turns each view into fill, text, picture, rectangle and line items, reusing one style per band
 * and view. Memo texts are split into literal and bracketed parts once per run and evaluated on
 * each row. With a page sink set, each finished page is handed over and then dropped.
 */
#include "reportengine.h"
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace reporting {

ListRowSource::ListRowSource(QStringList fields, QList<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

int ListRowSource::fieldIndex(const QString& name) const
{
    // An exact match wins; only when there is none does the loop look for an ASCII
    // case-insensitive one, and it stops at the first. Gives -1 when neither matches.
    qsizetype index = fields_.indexOf(name);
    for (qsizetype i = 0; i < fields_.size() && index < 0; ++i)
        if (asciiCaseEquals(fields_.at(i), name))
            index = i;
    return int(index);
}

QVariant ListRowSource::fieldAt(int index) const
{
    // Past the last row, or beyond a short row's end, the value is invalid.
    if (index < 0 || eof() || index >= rows_.at(current_).size())
        return QVariant();
    return rows_.at(current_).at(index);
}

QString formatNumber(double value, const QString& format, QChar group, QChar decimal)
{
    // The format is read once: reports print the same few formats on every row.
    struct NumberFormat {
        bool valid = false;
        int decimals = 2;
        bool grouped = false;
    };
    // A function-level static shared by every call and never emptied, so it grows by one entry for
    // each distinct format text.
    static QHash<QString, NumberFormat> formats;
    auto found = formats.constFind(format);
    if (found == formats.constEnd()) {
        // Accepts texts such as "%n", "%.3n" or "%10f". The width digits are ignored, missing
        // decimals mean 2, and "n" groups thousands while "f" does not. A text that does not match
        // is remembered as invalid and printed with QString::number.
        static const QRegularExpression re(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([nf])$"));
        const QRegularExpressionMatch m = re.match(format);
        NumberFormat read;
        if (m.hasMatch()) {
            read.valid = true;
            read.decimals = m.captured(2).isEmpty() ? 2 : m.captured(2).toInt();
            read.grouped = m.captured(3) == QLatin1String("n");
        }
        found = formats.insert(format, read);
    }
    const NumberFormat how = *found;
    if (!how.valid)
        return QString::number(value);
    // The decimal text of the value, rounded half away from zero as money is
    // printed, then laid out once.
    const QByteArray digits = QByteArray::number(std::fabs(value), 'f', how.decimals);
    const std::string_view text(digits.constData(), size_t(digits.size()));
    const size_t point = text.find('.');
    const std::string_view integer = text.substr(0, point);
    const bool allZero = text.find_first_of("123456789") == std::string_view::npos;
    QString out;
    out.reserve(qsizetype(text.size() + integer.size() / 3 + 2));
    if (value < 0 && !allZero)
        out += u'-';
    // A separator goes before each digit whose count of digits still to its right is a multiple of
    // 3. For "1234567" that is before i=1 (6 left) and i=4 (3 left), giving 1.234.567.
    for (size_t i = 0; i < integer.size(); ++i) {
        if (how.grouped && i > 0 && (integer.size() - i) % 3 == 0)
            out += group;
        out += QLatin1Char(integer[i]);
    }
    // With 0 decimals the text has no point, so no decimal separator is written.
    if (point != std::string_view::npos) {
        out += decimal;
        for (char c : text.substr(point + 1))
            out += QLatin1Char(c);
    }
    return out;
}

namespace {

const QRegularExpression& fieldPattern()
{
    // Matches a field reference such as <Vendas."Total">, with the angle brackets optional. It
    // captures the dataset word and the field name between the quotes.
    static const QRegularExpression re(QStringLiteral("^\\s*<?\\s*(\\w+)\\.\"([^\"]*)\"\\s*>?\\s*$"));
    return re;
}

const QRegularExpression& sumPattern()
{
    // Matches SUM(<dataset."field">, Band), ignoring letter case. It captures the dataset, the
    // field and the band's name.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SUM\\s*\\(\\s*<\\s*(\\w+)\\.\"([^\"]*)\"\\s*>\\s*,\\s*(\\w+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QFont fontOf(const FontStyle& style)
{
    QFont f(style.family);
    // Kerning and hinting are off so that the widths of parts add up to the width of the whole,
    // which wrapLine and MemoLayout::width rely on.
    f.setPixelSize(std::max(1, style.height));
    f.setBold(style.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double toNumber(const QVariant& v, bool* ok)
{
    // A string is first read as a plain number. If that fails, it is read in the Brazilian style:
    // dots are dropped and the comma becomes the point, so "1.250,50" becomes 1250.5. When both
    // fail, *ok is false and the result is 0.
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

}  // namespace

// Each word is measured once and a line is the sum of its words and blanks,
// so a long text takes time in proportion to its length. Texts are measured
// without kerning, so the sum is the width; near the edge the line itself is
// measured all the same.
QStringList wrapLine(const QString& line, const QFontMetricsF& fm, double width)
{
    QStringList out;
    // A piece wider than the width is broken between characters (never
    // inside a surrogate pair), each part as long as fits, at least one character.
    auto flush = [&](const QString& piece) {
        // A single character is kept whole even when it is wider than the width.
        if (piece.size() <= 1 || fm.horizontalAdvance(piece) <= width) {
            out << piece;
            return;
        }
        qsizetype start = 0;
        while (start < piece.size()) {
            double used = 0;
            qsizetype end = start;
            while (end < piece.size()) {
                // A surrogate pair is measured and taken as one unit.
                const qsizetype unit = piece.at(end).isHighSurrogate() && end + 1 < piece.size() ? 2 : 1;
                const double w = unit == 1 ? fm.horizontalAdvance(piece.at(end)) : fm.horizontalAdvance(piece.mid(end, 2));
                // The first unit of each part is taken whatever its width, so the loop always
                // moves forward.
                if (end > start && used + w > width)
                    break;
                used += w;
                end += unit;
            }
            // The summed advances of single characters can differ from the part measured whole, so
            // the part is cut back until it fits. It keeps at least one character and steps back
            // two to avoid splitting a pair.
            while (end - start > 1 && fm.horizontalAdvance(piece.mid(start, end - start)) > width)
                end -= piece.at(end - 1).isLowSurrogate() && end - 2 > start ? 2 : 1;
            out << piece.mid(start, end - start);
            start = end;
        }
    };
    // Consecutive blanks give empty words, which keeps the extra blanks in the text. An empty line
    // gives one empty word, and so one empty output line.
    const QStringList words = line.split(u' ');
    const double blank = fm.horizontalAdvance(u' ');
    QString current = words.value(0);
    double currentWidth = fm.horizontalAdvance(current);
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const double wordWidth = fm.horizontalAdvance(word);
        const double sum = currentWidth + blank + wordWidth;
        // Within 1 px of the width the sum is not trusted and the joined text is measured. With a
        // width of 100: a sum of 98.5 fits, 100.4 is measured, and 101.5 wraps.
        bool fits = sum <= width - 1;
        if (!fits && sum <= width + 1)
            fits = fm.horizontalAdvance(current + u' ' + word) <= width;
        if (fits) {
            current += u' ' + word;
            currentWidth = sum;
        } else {
            flush(current);
            current = word;
            currentWidth = wordWidth;
        }
    }
    flush(current);
    return out;
}

namespace {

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
    // Amounts in whole cents are added exactly as integers; 12.34 adds 1234. Anything finer, such
    // as 0.001, or beyond the 9e15 limit, goes into the double `rest`.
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
    // Names are stored lowered by toLower, while the template entries in source() are compared by
    // ASCII case.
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

ReportEngine::Expression ReportEngine::readExpression(const QString& text) const
{
    Expression e;
    // A SUM is found only among the sums prepare() collected before printing began. One that was
    // not collected, or whose field differs in letter case, stays Unknown and is printed as
    // written.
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
        // An unknown dataset leaves the expression Unknown. The field's position is looked up once
        // here and is -1 when the field is missing.
        if ((e.source = source(m.captured(1)))) {
            e.kind = Expression::Kind::Field;
            e.field = m.captured(2);
            e.index = e.source->fieldIndex(e.field);
        }
    }
    return e;
}

QVariant ReportEngine::expressionValue(const Expression& e, bool* ok) const
{
    *ok = false;
    switch (e.kind) {
    case Expression::Kind::Sum:
        *ok = true;
        return sums_.at(e.sum).total();
    case Expression::Kind::Field:
        // Once the rows are exhausted, as in a summary band, a field prints empty instead of as
        // written.
        if (e.source->eof()) {
            *ok = true;
            return QVariant();
        }
        *ok = e.index >= 0;
        return e.index >= 0 ? e.source->fieldAt(e.index) : QVariant();
    case Expression::Kind::Unknown:
        break;
    }
    return QVariant();
}

QString ReportEngine::valueText(const View& view, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Grouping follows the engine's locale, while the decimal separator comes from the view. A
    // value that is not a number falls through to the rules below.
    if (view.format.kind == DisplayFormat::Kind::Numeric) {
        bool ok = false;
        const double d = toNumber(value, &ok);
        if (ok)
            return formatNumber(d, view.format.text, locale_.groupSeparator().at(0),
                                view.format.decimalSeparator);
    }
    if (value.typeId() == QMetaType::QDate) {
        // Few distinct days in a report, many rows: format each day once.
        const QDate date = value.toDate();
        auto it = dateTexts_.constFind(date);
        if (it == dateTexts_.constEnd())
            it = dateTexts_.insert(date, locale_.toString(date, QLocale::ShortFormat));
        return *it;
    }
    // A date-time prints only its date, in the same short format as a date.
    if (value.typeId() == QMetaType::QDateTime)
        return locale_.toString(value.toDateTime().date(), QLocale::ShortFormat);
    return value.toString();
}

QString ReportEngine::evaluate(const View& view, const std::vector<Segment>& line) const
{
    // This path builds no output string by appending.
    if (line.size() == 1 && line.front().expression) {  // the usual data memo: one field alone
        bool ok = false;
        const QVariant v = expressionValue(line.front().parsed, &ok);
        return ok ? valueText(view, v) : line.front().text;
    }
    QString out;
    for (const Segment& segment : line) {
        if (!segment.expression) {
            out += segment.text;
            continue;
        }
        bool ok = false;
        const QVariant v = expressionValue(segment.parsed, &ok);
        out += ok ? valueText(view, v) : segment.text;  // unknown: printed as written
    }
    return out;
}

// Every accepted character lies between ',' and ':', which are the characters memoLayout measures
// into `advances`. An empty text counts as simple and measures 0.
double ReportEngine::MemoLayout::width(const QString& text)
{
    // Numbers, dates and amounts: with kerning off these shape to the sum of
    // their characters' advances, which are measured once.
    bool simple = true;
    double sum = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'/' || u == u'-' || u == u':')) {
            simple = false;
            break;
        }
        sum += advances[u - u','];
    }
    if (simple)
        return sum;
    if (const auto it = widths.constFind(text); it != widths.constEnd())
        return *it;
    const double w = metrics.horizontalAdvance(text);
    if (widths.size() < 1024)  // kinds and captions repeat; other texts are not kept
        widths.insert(text, w);
    return w;
}

ReportEngine::MemoLayout& ReportEngine::memoLayout(const View& view)
{
    // Layouts are cached per view for one run; prepare() clears them.
    auto it = memoLayouts_.find(&view);
    if (it != memoLayouts_.end())
        return it->second;
    MemoLayout layout;
    layout.font = fontOf(view.font);
    layout.metrics = QFontMetricsF(layout.font);
    layout.ascent = layout.metrics.ascent();
    layout.height = layout.metrics.height();
    for (char16_t c = u','; c <= u':'; ++c)
        layout.advances[c - u','] = layout.metrics.horizontalAdvance(QChar(c));
    // The text is split into literal parts and bracketed expressions once;
    // an opening bracket without its closing one is literal text.
    for (const QString& text : view.lines) {
        std::vector<Segment> line;
        qsizetype i = 0;
        while (i < text.size()) {
            // The first ']' after each '[' closes it. For example, `Total: [SUM(<V."x">, B)] R$`
            // gives a literal "Total: ", one expression and a literal " R$". An empty line gives
            // no parts, so it evaluates to an empty string.
            const qsizetype open = text.indexOf(u'[', i);
            const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
            if (close < 0) {
                line.push_back({text.mid(i), false, {}});
                break;
            }
            if (open > i)
                line.push_back({text.mid(i, open - i), false, {}});
            // The part's text keeps its brackets, so an expression that cannot be read is printed
            // exactly as written.
            line.push_back({text.mid(open, close - open + 1), true, readExpression(text.mid(open + 1, close - open - 1))});
            i = close + 1;
        }
        layout.lines.push_back(std::move(line));
    }
    return memoLayouts_.emplace(&view, std::move(layout)).first->second;
}

// Returns the ink box relative to the pen's start on the baseline, with each Latin-1 glyph's
// advance and box measured once. Any character above 0xff makes the whole text be measured at
// once. The box always includes the origin and reaches at least to the advance.
QRectF ReportEngine::MemoLayout::ink(const QString& text, double* advance)
{
    double x = 0, left = 0, right = 0, top = 0, bottom = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0xff) {
            *advance = metrics.horizontalAdvance(text);
            return metrics.boundingRect(text).united(QRectF(0, -ascent, *advance, height));
        }
        Glyph& g = latin1[u];
        if (!g.measured) {
            g.measured = true;
            g.advance = metrics.horizontalAdvance(c);
            g.ink = metrics.boundingRect(c);
        }
        if (!g.ink.isEmpty()) {
            left = std::min(left, x + g.ink.left());
            right = std::max(right, x + g.ink.right());
            top = std::min(top, g.ink.top());
            bottom = std::max(bottom, g.ink.bottom());
        }
        x += g.advance;
    }
    *advance = x;
    return QRectF(QPointF(left, top), QPointF(std::max(right, x), bottom));
}

void ReportEngine::endPage()
{
    // Calling this again for a page already closed does nothing.
    if (!pageOpen_)
        return;
    pageOpen_ = false;
    prepared_.pages.endPage();
    if (!sink_) {
        ++pagesMade_;
        return;
    }
    // After a refusal the page begun meanwhile is dropped.
    if (!stopped_) {
        ++pagesMade_;
        // Pages are cleared after each hand-over, so the finished page is always at index 0. An
        // answer of false sets stopped_, which ends prepare()'s row and summary loops.
        stopped_ = !sink_(prepared_.pages.at(0));
    }
    prepared_.pages.clear();
}

void ReportEngine::newPage()
{
    endPage();
    prepared_.pages.beginPage(page_->paperWidthMm, page_->paperHeightMm);
    pageOpen_ = true;
}

void ReportEngine::printBand(const Band& band, double bandLeft, double bandTop)
{
    PageList& pages = prepared_.pages;
    const double bandWidth = page_->bandWidthPx();
    // One entry per view. The -1 in a slot means its style is not made yet; made styles last the
    // whole run, across all rows.
    std::vector<ViewStyles>& bandStyles = bandStyles_[&band];
    bandStyles.resize(band.views.size());
    for (size_t v = 0; v < band.views.size(); ++v) {
        const View& view = *band.views[v];
        ViewStyles& styles = bandStyles[v];
        // A style holds what stays the same from row to row; the view's
        // name goes with every item, as the preview and the tests find them by it.
        auto styleOf = [&](int& cached, DrawItem::Kind kind, auto fill) {
            if (cached < 0) {
                DrawItem d;
                d.kind = kind;
                d.viewName = view.name;
                fill(d);
                cached = pages.style(d);
            }
            return cached;
        };
        QRectF r(bandLeft + view.left, bandTop + view.top, view.width, view.height);

        QStringList& lines = lines_;  // kept from view to view, so that a row allocates no list
        lines.clear();
        MemoLayout* memo = view.isMemo() ? &memoLayout(view) : nullptr;
        if (memo) {
            // Literal text is copied as it is; brackets in it are not evaluated.
            if (view.literalText)
                lines = view.lines;
            else
                for (const std::vector<Segment>& l : memo->lines)
                    lines << evaluate(view, l);
            if (view.autoWidth) {
                double w = 0;
                for (const QString& l : lines)
                    w = std::max(w, memo->width(l));
                // The 4 px are the 2 px padding on each side, matching `inner` and the left text
                // start at r.left() + 2 below.
                r.setWidth(w + 4);
            }
        }
        if (view.bandCentered)
            r.moveLeft(bandLeft + (bandWidth - r.width()) / 2);

        if (view.background.isValid() && view.kind != ViewKind::Picture)
            pages.addFill(styleOf(styles.fill, DrawItem::Kind::Fill, [&](DrawItem& d) { d.color = view.background; }), r);

        if (memo) {
            const double inner = r.width() - 4;
            // Most memos hold one line that is not wrapped: `lines` is laid
            // out as it is, without another list.
            const bool wraps = view.wordWrap && !view.autoWidth;
            const auto layOut = [&](const QFontMetricsF& fm, QStringList& laid) {
                laid.clear();
                for (const QString& l : lines)
                    laid << wrapLine(l, fm, inner);
            };
            const auto height = [&](double lineHeight, qsizetype count) {
                // Lines are 2 px apart, with no gap after the last one. For example, 3 lines of
                // height 14 take 3 * 16 - 2 = 46 px.
                return count == 0 ? 0.0 : double(count) * (lineHeight + 2) - 2;
            };
            QStringList wrapped;
            if (wraps)
                layOut(memo->metrics, wrapped);
            const QStringList* laid = wraps ? &wrapped : &lines;
            // A view that must show its whole text: a pixel smaller at a time
            // until every line is inside the view.
            std::optional<QFont> shrunkFont;
            std::optional<QFontMetricsF> shrunk;
            // Top-aligned text starts 1 px down, so it has 1 px less room.
            const double room = r.height() - (view.vAlign == VAlign::Top ? 1 : 0);
            // Tries each pixel size from one below the font's down to shrinkToFit and stops at the
            // first that fits. With font 12 and shrinkToFit 8 it tries 11 through 8 and draws at 8
            // if none fits. A shrinkToFit of 0 disables this, and unwrapped text only shrinks its
            // line height.
            for (int px = view.font.height - 1; px >= view.shrinkToFit && view.shrinkToFit > 0
                                                && height(shrunk ? shrunk->height() : memo->height, laid->size()) > room;
                 --px) {
                if (!shrunkFont)
                    shrunkFont = memo->font;
                shrunkFont->setPixelSize(px);
                shrunk.emplace(*shrunkFont);
                if (wraps) {
                    layOut(*shrunk, wrapped);
                    laid = &wrapped;
                }
            }
            const QFontMetricsF& fm = shrunk ? *shrunk : memo->metrics;
            const double ascent = shrunk ? fm.ascent() : memo->ascent;
            const double lineHeight = shrunk ? fm.height() : memo->height;
            const auto makeText = [&](DrawItem& d) {
                d.font = shrunkFont ? *shrunkFont : memo->font;
                d.color = view.font.color;
            };
            // A shrunk font's style is looked up on each row instead of cached in `styles`, since
            // the size chosen can differ from row to row.
            int shrunkStyle = -1;
            const int textStyle = shrunk ? styleOf(shrunkStyle, DrawItem::Kind::Text, makeText)
                                         : styleOf(styles.text, DrawItem::Kind::Text, makeText);
            const double step = lineHeight + 2;
            const double total = height(lineHeight, laid->size());
            // Text starts 1 px below the top unless it is centered.
            double y = r.top() + 1;
            if (view.vAlign == VAlign::Center)
                y = r.top() + (r.height() - total) / 2;
            for (const QString& l : *laid) {
                if (y >= r.bottom())
                    break;  // cut off at the view's bottom edge
                if (!l.isEmpty()) {
                    // The width places an aligned text and tells whether a
                    // text stays inside its view.
                    double w = 0;
                    QRectF ink;
                    // The per-view caches belong to the view's own font, so shrunk text is
                    // measured directly.
                    if (shrunk) {
                        w = fm.horizontalAdvance(l);
                        ink = fm.boundingRect(l).united(QRectF(0, -ascent, w, lineHeight));
                    } else {
                        ink = memo->ink(l, &w);
                        // Left-aligned text uses the glyph advance sum from ink(). Other
                        // alignments use the whole-text width, since it decides where the text
                        // goes.
                        if (view.hAlign != HAlign::Left)
                            w = memo->width(l);  // shaped whole where it places the text
                    }
                    double x = r.left() + 2;
                    if (view.hAlign == HAlign::Right)
                        x = r.right() - 2 - w;
                    else if (view.hAlign == HAlign::Center)
                        x = r.left() + (r.width() - w) / 2;
                    // A pixel to spare on the right: widths measured apart
                    // from the text may differ from its drawing by a hair.
                    ink.translate(x, y + ascent);
                    const bool inside = ink.left() >= r.left() && ink.right() <= r.right() - 1 && ink.top() >= r.top()
                                        && ink.bottom() <= r.bottom();
                    // The last argument is true when the text's ink leaves the view.
                    pages.addText(textStyle, r, QPointF(x, y + ascent), l, !inside);
                }
                y += step;
            }
        } else if (view.kind == ViewKind::Picture) {
            // The picture is scaled evenly to fit the view and anchored at its top left. A 200x100
            // picture in a 100x100 view gets s = 0.5 and is drawn at 100x50.
            if (!view.picture.isNull() && r.width() > 0 && r.height() > 0) {
                const double s = std::min(r.width() / view.picture.width(),
                                          r.height() / view.picture.height());
                pages.addPicture(styleOf(styles.picture, DrawItem::Kind::Picture,
                                         [&](DrawItem& d) { d.image = view.picture; }),
                                 QRectF(r.left(), r.top(), view.picture.width() * s, view.picture.height() * s));
            }
            continue;  // pictures have no frame
        } else if (view.kind == ViewKind::Shape) {
            // The shape's rectangle is drawn in black; the frame, if any, is added after it.
            pages.addRect(styleOf(styles.shape, DrawItem::Kind::Rect, [&](DrawItem& d) { d.color = Qt::black; }), r);
        }

        const auto makeLine = [&](DrawItem& d) {
            d.color = view.frame.color;
            d.penWidth = view.frame.width;
            d.penStyle = penStyleOf(view.frame.style);
        };
        if (view.kind == ViewKind::Line) {
            // A line view is drawn along its top edge with the frame's pen, so its height has no
            // effect on the line.
            pages.addLine(styleOf(styles.line, DrawItem::Kind::Line, makeLine), r.topLeft(), r.topRight());
        } else if (view.frame.sides != FrameNone) {
            const std::pair<int, std::pair<QPointF, QPointF>> sides[] = {
                {FrameLeft, {r.topLeft(), r.bottomLeft()}},
                {FrameTop, {r.topLeft(), r.topRight()}},
                {FrameRight, {r.topRight(), r.bottomRight()}},
                {FrameBottom, {r.bottomLeft(), r.bottomRight()}},
            };
            // Each side flag set gives a separate line, all sharing one style.
            for (const auto& [side, ends] : sides)
                if (view.frame.sides & side)
                    pages.addLine(styleOf(styles.line, DrawItem::Kind::Line, makeLine), ends.first, ends.second);
        }
    }
}

const PreparedReport& ReportEngine::prepare()
{
    // Everything from the last run is reset, so the same engine can prepare again after the
    // application changes views or rows.
    prepared_ = PreparedReport();
    sums_.clear();
    memoLayouts_.clear();  // the application may have changed a view since the last run
    bandStyles_.clear();
    dateTexts_.clear();
    pageOpen_ = false;
    stopped_ = false;
    pagesMade_ = 0;
    page_ = nullptr;
    // Only the first template page that has bands is laid out.
    for (const auto& p : report_->pages)
        if (!p->bands.empty()) {
            page_ = p.get();
            break;
        }
    // With no bands anywhere, the result has no pages and pagesMade_ stays 0.
    if (!page_)
        return prepared_;

    // Every SUM over a band, from the texts stored in the template.
    for (const auto& band : page_->bands)
        for (const auto& view : band->views) {
            if (!view->isMemo() || view->literalText)
                continue;
            // A SUM written in two views is collected twice, and readExpression resolves both to
            // the first one.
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
    // `bottom` is the lowest y a band may reach, measured in pixels from the top of the paper.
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
        // A page is broken only when it already holds a body band. A band taller than the page is
        // therefore printed on a fresh page instead of starting pages without end. The 1e-6 allows
        // for rounding.
        if (y + b->height > bottom + 1e-6 && bodyOnPage)
            startPage();
    };

    // Title bands count as body and come before the page headers, on the first page only.
    newPage();
    for (const Band* b : titles) {
        print(b);
        bodyOnPage = true;
    }
    for (const Band* h : headers)
        print(h);

    for (const Band* m : masters) {
        RowSource* src = source(m->dataset);
        // A master band whose dataset has no registered rows prints nothing.
        if (!src)
            continue;
        src->first();
        // The sums over this band, with their rows and field found once.
        struct Adding {
            Sum* sum;
            RowSource* rows;
            int index;
        };
        QList<Adding> adding;
        // A sum belongs to a master band by the band's name. It is dropped when its dataset or
        // field cannot be found.
        for (Sum& s : sums_)
            if (asciiCaseEquals(s.band, m->name))
                if (RowSource* from = source(s.dataset); from && from->fieldIndex(s.field) >= 0)
                    adding.append({&s, from, from->fieldIndex(s.field)});
        // Each row's values are added before the band is printed, so a SUM shown in the band
        // itself is a running total that includes that row.
        for (; !src->eof() && !stopped_; src->next()) {
            fit(m);
            for (const Adding& a : adding) {
                bool ok = false;
                // Values that are not numbers are left out of the sum.
                const double v = toNumber(a.rows->fieldAt(a.index), &ok);
                if (ok)
                    a.sum->add(v);
            }
            print(m);
            bodyOnPage = true;
        }
    }
    // Summaries follow all master bands and can start a new page like any body band.
    for (const Band* s : summaries) {
        if (stopped_)
            break;
        fit(s);
        print(s);
        bodyOnPage = true;
    }
    // Closes the last page; with a sink, this is where it is handed over.
    endPage();
    return prepared_;
}

}  // namespace reporting
