#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace reporting {

// Engine pixels: 96 per inch. Paper size and page margins are millimetres.
constexpr double kPixelsPerMm = 96.0 / 25.4;
inline double mmToPx(double mm) { return mm * kPixelsPerMm; }
inline double pxToMm(double px) { return px / kPixelsPerMm; }

enum class ViewKind { Memo, SysMemo, Picture, Line, Shape };
enum class BandKind { ReportTitle, PageHeader, MasterData, ReportSummary };
enum class FrameStyle { Solid, Dotted, SquareDotted };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center };

enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8,
                 FrameAll = 15 };

struct Frame {
    int sides = FrameNone;
    FrameStyle style = FrameStyle::Solid;
    double width = 1;
    QColor color = Qt::black;
};

struct FontStyle {
    QString family = QStringLiteral("Arial");
    int height = 13;  // character height in engine pixels
    bool bold = false;
    QColor color = Qt::black;
};

struct DisplayFormat {
    enum class Kind { Text, Numeric };
    Kind kind = Kind::Text;
    QString text;                  // e.g. "%2.2n"
    QChar decimalSeparator = u',';
};

// One view of a band. Memo fields are ignored by the other kinds.
class View {
public:
    QString name;
    ViewKind kind = ViewKind::Memo;
    double left = 0, top = 0, width = 0, height = 0;  // engine pixels, from the band's corner
    QColor background;                                // invalid: transparent
    Frame frame;
    bool bandCentered = false;

    // memo and system memo
    QStringList lines;
    FontStyle font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    // When not 0, a text that does not fit the view whole is drawn a pixel
    // smaller at a time, down to this height, until it fits; the view keeps
    // its size and place.
    int shrinkToFit = 0;
    DisplayFormat format;
    // Text set by the application prints as it is: square brackets in it are
    // never read as expressions. Texts stored in the template are evaluated.
    bool literalText = false;

    // picture
    QImage picture;

    bool isMemo() const { return kind == ViewKind::Memo || kind == ViewKind::SysMemo; }

    // The given text replaces every line; a text without line breaks is one line.
    void setText(const QString& text);
    QString text() const { return lines.join(u'\n'); }
    // The view keeps its own copy; an empty image empties the view.
    void setPicture(const QImage& image);
};

struct Band {
    QString name;
    BandKind kind = BandKind::ReportTitle;
    double height = 0;        // engine pixels
    QString dataset;          // user name of the dataset (master data only)
    std::vector<std::unique_ptr<View>> views;
};

struct Page {
    QString name;
    double paperWidthMm = 210, paperHeightMm = 297;
    double leftMm = 0, rightMm = 0, topMm = 0, bottomMm = 0;
    std::vector<std::unique_ptr<Band>> bands;

    double widthPx() const { return mmToPx(paperWidthMm); }
    double heightPx() const { return mmToPx(paperHeightMm); }
    double bandWidthPx() const { return mmToPx(paperWidthMm - leftMm - rightMm); }
};

struct DatasetEntry {
    QString name;      // the binding's own name, e.g. "fdsEvento"
    QString userName;  // the name expressions use, e.g. "qryEvento"
};

class Template {
public:
    QString name;
    QString title;  // what the user sees: preview window, document title, file name offered
    std::vector<DatasetEntry> datasets;
    std::vector<std::unique_ptr<Page>> pages;

    Template() = default;
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    Template(Template&&) = default;
    Template& operator=(Template&&) = default;

    // The first view, in template order, whose name equals `name` when ASCII
    // letter case is ignored; nullptr when there is none.
    View* findObject(const QString& name) const;
    // Same rule for bands.
    Band* findBand(const QString& name) const;
};

// True when a and b are equal once ASCII letters A-Z are folded to a-z; any
// other character must match exactly.
bool asciiCaseEquals(const QString& a, const QString& b);

}  // namespace reporting
