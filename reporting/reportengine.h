#pragma once
#include "displaylist.h"
#include "reportdata.h"
#include "reporttemplate.h"
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <array>
#include <functional>
#include <utility>
#include <unordered_map>

namespace reporting {

// Prepares the pages of a template. Each prepare() discards the pages of the
// run before; they live until the next run.
class ReportEngine {
public:
    explicit ReportEngine(const Template* report);

    // The rows behind a dataset's user name (or binding name); not owned.
    void setDataset(const QString& name, RowSource* source);
    // The locale of dates and thousands separators; the system's by default.
    void setLocale(const QLocale& locale) { locale_ = locale; }

    const PreparedReport& prepare();
    const PreparedReport& prepared() const { return prepared_; }
    // The pages of the last run, handed over: the engine keeps none.
    PreparedReport takePrepared() { return std::exchange(prepared_, PreparedReport()); }

    // Told of each page as soon as it is complete, in order, instead of the
    // pages being kept: a writer that streams them out holds one page at a
    // time. Answering false stops the run. An empty function keeps the pages.
    using PageSink = std::function<bool(const PreparedPage& page)>;
    void setPageSink(PageSink sink) { sink_ = std::move(sink); }
    // Pages made by the last run, kept or handed to the sink.
    int pagesMade() const { return pagesMade_; }

private:
    // Amounts are summed in whole cents so that a total over many rows stays
    // exact; a value with more decimals than cents goes to `rest`.
    struct Sum {
        QString dataset, field, band;
        qint64 cents = 0;
        double rest = 0;
        void add(double value);
        double total() const { return double(cents) / 100.0 + rest; }
    };
    // An expression between brackets, read once per run.
    struct Expression {
        enum class Kind { Unknown, Field, Sum } kind = Kind::Unknown;
        RowSource* source = nullptr;
        QString field;
        int index = -1;  // the field's position in the source's rows
        int sum = -1;    // index into sums_
    };
    // A piece of a memo's text: literal text, or an expression with the text
    // it was written as (printed as written when it names nothing known).
    struct Segment {
        QString text;
        bool expression = false;
        Expression parsed;
    };
    // A memo's font and metrics, made once per run instead of at every row,
    // and the widths of texts it has already measured (dates and kinds repeat).
    struct MemoLayout {
        QFont font;
        QFontMetricsF metrics{QFont()};
        double ascent = 0, height = 0;  // of metrics, read once: each reading takes the font database's lock

        QHash<QString, double> widths;
        std::vector<std::vector<Segment>> lines;  // the template's text, read into segments
        std::array<double, u':' - u',' + 1> advances{};  // of ",-./0-9:", measured with the font
        // A Latin-1 character's advance and ink box (from its origin on the
        // baseline), measured when first met.
        struct Glyph {
            bool measured = false;
            double advance = 0;
            QRectF ink;
        };
        std::array<Glyph, 256> latin1{};
        double width(const QString& text);
        // Where a text's ink reaches, from the left end of its baseline, and
        // its width as the sum of its characters' advances (the width with
        // kerning off). Accents over capitals rise above the ascent: a text
        // is drawn unclipped only when this box stays inside its view.
        QRectF ink(const QString& text, double* advance);
    };
    // The styles of a view's items in the page list, registered once per run.
    struct ViewStyles {
        int text = -1, fill = -1, line = -1, picture = -1, shape = -1;
    };
    void endPage();
    MemoLayout& memoLayout(const View& view);
    void printBand(const Band& band, double bandLeft, double top);
    void newPage();
    QString evaluate(const View& view, const std::vector<Segment>& line) const;
    QString valueText(const View& view, const QVariant& value) const;
    Expression readExpression(const QString& text) const;
    QVariant expressionValue(const Expression& e, bool* ok) const;
    RowSource* source(const QString& name) const;

    const Template* report_;
    QHash<QString, RowSource*> sources_;
    QLocale locale_;
    PreparedReport prepared_;
    const Page* page_ = nullptr;
    QList<Sum> sums_;
    std::unordered_map<const View*, MemoLayout> memoLayouts_;
    mutable QHash<QDate, QString> dateTexts_;
    std::unordered_map<const Band*, std::vector<ViewStyles>> bandStyles_;  // by view, in band order
    PageSink sink_;
    QStringList lines_;  // the texts of the memo being printed
    bool pageOpen_ = false;
    bool stopped_ = false;
    int pagesMade_ = 0;
};

// Splits one line of a memo at blanks so that every piece fits `width`; a
// word wider than the width is broken between characters.
QStringList wrapLine(const QString& line, const QFontMetricsF& fm, double width);

// "%w.dn": d decimals, integer digits grouped by threes with `group`,
// `decimal` as the decimal separator. Other texts fall back to plain printing.
QString formatNumber(double value, const QString& format, QChar group, QChar decimal);

}  // namespace reporting
