/*
 * Reads a JSON report template into a Template of pages, bands and views, checking each field's
 * type, range and allowed values as it goes. loadTemplate parses the bytes and reports JSON syntax
 * errors with a line and column. It then hands the root object to readTemplate, which reads the
 * datasets first, then each page, its bands and, through readView, each band's views. A failed
 * check calls refuse, which throws Refused with a Portuguese message prefixed by where the problem
 * lies. loadTemplate catches it, so the result holds either a whole template or only an error;
 * loadTemplateFile adds file opening and the path to the error.
 */
#include "templateloader.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace reporting {
namespace {

// Thrown only through refuse and caught only in loadTemplate; message already carries the location
// prefix.
struct Refused {
    QString message;
};

// Produces "where: what", or just "what" when where is empty, and throws. Because it never
// returns, callers such as choice may end on it without a return statement.
[[noreturn]] void refuse(const QString& where, const QString& what)
{
    throw Refused{where.isEmpty() ? what : QStringLiteral("%1: %2").arg(where, what)};
}


// Only a key that is present is checked, so an absent key passes and each caller decides its
// default. typeName is the Portuguese phrase shown in the message, such as "um número".
void checkType(const QJsonObject& o, const QString& key, QJsonValue::Type type,
               const QString& where, const char* typeName)
{
    if (o.contains(key) && o.value(key).type() != type)
        refuse(where, QStringLiteral("o campo \"%1\" deveria ser %2").arg(key, QString::fromUtf8(typeName)));
}

// The name must be present, be a string and stay non-empty after trimming. The trimmed text is
// what gets stored, so " Memo1 " becomes "Memo1" and "   " is refused.
QString requiredName(const QJsonObject& o, const QString& where)
{
    if (!o.contains(QStringLiteral("name")))
        refuse(where, QStringLiteral("falta o nome (campo \"name\")"));
    checkType(o, QStringLiteral("name"), QJsonValue::String, where, "um texto");
    const QString n = o.value(QStringLiteral("name")).toString().trimmed();
    if (n.isEmpty())
        refuse(where, QStringLiteral("o nome (campo \"name\") está vazio"));
    return n;
}

// The values a number may take, in the unit it is written in.
struct Range {
    // Bounds in the template's own unit, as produced by within; both ends are inclusive in number.
    double low, high;
    QString unit;  // "mm" or "px", for the message
};

// Paper up to 2 m, margins within it, everything on a page within 10 m of
// its corner, fonts and frame lines up to 1000 pixels.
constexpr double kLargestPaperMm = 2000;
constexpr double kFarthestMm = 10000;
constexpr double kLargestPx = 1000;

// `units` engine pixels make one template unit.
Range within(double lowMm, double highMm, double units)
{
    // Converts millimetre limits to engine pixels, then into the template unit. With units 1 the
    // limits stay in pixels; with units equal to kPixelsPerMm the factors cancel and the limits
    // come back in millimetres, so a 10000 mm bound reads as 10000 in an "mm" template.
    return {lowMm * kPixelsPerMm / units, highMm * kPixelsPerMm / units,
            units == 1 ? QStringLiteral("px") : QStringLiteral("mm")};
}

// An absent key gives def, or is refused when required; def itself is never range-checked. A
// present value must be a JSON number, finite and inside range. For example, "left": -20000 in an
// "mm" template falls below -10000 and is refused.
double number(const QJsonObject& o, const QString& key, double def, const QString& where, const Range& range,
              bool required = false)
{
    if (!o.contains(key)) {
        if (required)
            refuse(where, QStringLiteral("falta o campo \"%1\"").arg(key));
        return def;
    }
    checkType(o, key, QJsonValue::Double, where, "um número");
    const double v = o.value(key).toDouble();
    if (!std::isfinite(v) || v < range.low || v > range.high)
        refuse(where, QStringLiteral("o campo \"%1\" deve estar entre %2 e %3 %4 (é %5)")
                          .arg(key)
                          .arg(range.low)
                          .arg(range.high)
                          .arg(range.unit)
                          .arg(v));
    return v;
}

bool boolean(const QJsonObject& o, const QString& key, bool def, const QString& where)
{
    if (!o.contains(key))
        return def;
    checkType(o, key, QJsonValue::Bool, where, "verdadeiro ou falso");
    return o.value(key).toBool();
}

// A present empty string is returned as it is; def replaces only a missing key.
QString text(const QJsonObject& o, const QString& key, const QString& def, const QString& where)
{
    if (!o.contains(key))
        return def;
    checkType(o, key, QJsonValue::String, where, "um texto");
    return o.value(key).toString();
}

// "none" or an empty string yields an invalid QColor, meaning no colour, even when def is a
// colour. So a frame's "color": "none" turns off its default black. Any other text must be
// accepted by QColor::fromString, such as "#808080".
QColor colour(const QJsonObject& o, const QString& key, const QColor& def, const QString& where)
{
    if (!o.contains(key))
        return def;
    const QString s = text(o, key, QString(), where);
    if (s == QLatin1String("none") || s.isEmpty())
        return QColor();
    const QColor c = QColor::fromString(s);
    if (!c.isValid())
        refuse(where, QStringLiteral("a cor \"%1\" do campo \"%2\" não é válida").arg(s, key));
    return c;
}

// Matches a string field exactly and case-sensitively against the options in order; an absent key
// returns def. An unknown value is refused with every accepted name quoted, e.g. (aceitos: "none",
// "center"). Falling out of the loop always reaches refuse, so no value is returned there.
template <typename E>
E choice(const QJsonObject& o, const QString& key, E def, const QString& where,
         std::initializer_list<std::pair<const char*, E>> options)
{
    if (!o.contains(key))
        return def;
    const QString s = text(o, key, QString(), where);
    QStringList names;
    for (const auto& [n, v] : options) {
        if (s == QLatin1String(n))
            return v;
        names << QStringLiteral("\"%1\"").arg(QLatin1String(n));
    }
    refuse(where, QStringLiteral("o valor \"%1\" do campo \"%2\" é desconhecido (aceitos: %3)")
                      .arg(s, key, names.join(QStringLiteral(", "))));
}

// An absent key passes checkType and gives an empty object, so a missing section reads as having
// no fields.
QJsonObject object(const QJsonObject& o, const QString& key, const QString& where)
{
    checkType(o, key, QJsonValue::Object, where, "um objeto");
    return o.value(key).toObject();
}

// Likewise an absent list gives an empty array, so missing "datasets", "bands" or "views" mean
// none, not an error.
QJsonArray array(const QJsonObject& o, const QString& key, const QString& where)
{
    checkType(o, key, QJsonValue::Array, where, "uma lista");
    return o.value(key).toArray();
}

// Used for list entries, whose where names their 1-based position.
QJsonObject element(const QJsonValue& v, const QString& where)
{
    if (!v.isObject())
        refuse(where, QStringLiteral("deveria ser um objeto"));
    return v.toObject();
}

// Builds one View from its JSON object. where0 names the view by position. Once the name is read,
// where appends it in quotes, so later messages give both the position and the name.
std::unique_ptr<View> readView(const QJsonObject& o, const QString& where0, double unit)
{
    auto view = std::make_unique<View>();
    view->name = requiredName(o, where0);
    const QString where = QStringLiteral("%1 (\"%2\")").arg(where0, view->name);
    // "kind" is mandatory even though choice is given a default, because that default would only
    // apply to a missing key.
    if (!o.contains(QStringLiteral("kind")))
        refuse(where, QStringLiteral("falta o tipo (campo \"kind\")"));
    view->kind = choice(o, QStringLiteral("kind"), ViewKind::Memo, where,
                        {{"memo", ViewKind::Memo}, {"sysMemo", ViewKind::SysMemo},
                         {"picture", ViewKind::Picture}, {"line", ViewKind::Line},
                         {"shape", ViewKind::Shape}});
    // Positions may lie from -10 m to 10 m and sizes from 0 to 10 m, expressed in the template
    // unit. Each value read is then multiplied by unit, so the View always holds engine pixels.
    const Range place = within(-kFarthestMm, kFarthestMm, unit), size = within(0, kFarthestMm, unit);
    view->left = number(o, QStringLiteral("left"), 0, where, place) * unit;
    view->top = number(o, QStringLiteral("top"), 0, where, place) * unit;
    view->width = number(o, QStringLiteral("width"), 0, where, size, true) * unit;
    // Height is required for every kind except a line, which may omit it and get 0.
    view->height = number(o, QStringLiteral("height"), 0, where, size, view->kind != ViewKind::Line) * unit;
    view->background = colour(o, QStringLiteral("background"), QColor(), where);
    // bandAlign maps onto a bool, where only "center" sets bandCentered.
    view->bandCentered = choice(o, QStringLiteral("bandAlign"), false, where,
                                {{"none", false}, {"center", true}});

    // frame.sides accepts a string ("all" or "none") or a list of side names OR-ed together; when
    // sides is absent, the View's own initial sides are kept. The 0 passed to choice is never
    // used, because the key is known to exist.
    if (o.contains(QStringLiteral("frame"))) {
        const QJsonObject f = object(o, QStringLiteral("frame"), where);
        const QString fw = where + QStringLiteral(", moldura");
        const QJsonValue sides = f.value(QStringLiteral("sides"));
        if (sides.isString()) {
            view->frame.sides = choice(f, QStringLiteral("sides"), 0, fw,
                                       {{"all", int(FrameAll)}, {"none", int(FrameNone)}});
        } else if (sides.isArray()) {
            // A non-string list entry converts to an empty string and is refused as an unknown
            // side; a repeated side is harmless because of the OR.
            for (const QJsonValue& s : sides.toArray()) {
                const QString n = s.toString();
                if (n == QLatin1String("left")) view->frame.sides |= FrameLeft;
                else if (n == QLatin1String("top")) view->frame.sides |= FrameTop;
                else if (n == QLatin1String("right")) view->frame.sides |= FrameRight;
                else if (n == QLatin1String("bottom")) view->frame.sides |= FrameBottom;
                else refuse(fw, QStringLiteral("o lado \"%1\" é desconhecido").arg(n));
            }
        } else if (!sides.isUndefined()) {
            refuse(fw, QStringLiteral("o campo \"sides\" deveria ser \"all\", \"none\" ou uma lista"));
        }
        view->frame.style = choice(f, QStringLiteral("style"), FrameStyle::Solid, fw,
                                   {{"solid", FrameStyle::Solid}, {"dotted", FrameStyle::Dotted},
                                    {"squareDotted", FrameStyle::SquareDotted}});
        // The frame width is not scaled by unit: it stays 0 to 1000 px whatever the template
        // units, with 1 px as the default.
        view->frame.width = number(f, QStringLiteral("width"), 1, fw, {0, kLargestPx, QStringLiteral("px")});
        view->frame.color = colour(f, QStringLiteral("color"), Qt::black, fw);
    }

    // Text, font, alignment and format are read only for views that isMemo accepts; for other
    // kinds these fields are ignored unchecked.
    if (view->isMemo()) {
        const QJsonValue t = o.value(QStringLiteral("text"));
        if (t.isString()) {
            // A single string is split at newlines, so "a\nb" gives two lines; a list gives one
            // line per entry, and each entry must be a string.
            view->lines = t.toString().split(u'\n');
        } else if (t.isArray()) {
            for (const QJsonValue& l : t.toArray()) {
                if (!l.isString())
                    refuse(where, QStringLiteral("cada linha do campo \"text\" deveria ser um texto"));
                view->lines << l.toString();
            }
        } else if (!t.isUndefined()) {
            refuse(where, QStringLiteral("o campo \"text\" deveria ser um texto ou uma lista de linhas"));
        }
        if (o.contains(QStringLiteral("font"))) {
            const QJsonObject f = object(o, QStringLiteral("font"), where);
            const QString fw = where + QStringLiteral(", fonte");
            // The family and height default to the View's own font values. The height is rounded
            // to the nearest whole pixel, so 12.6 becomes 13.
            view->font.family = text(f, QStringLiteral("family"), view->font.family, fw);
            const double h = number(f, QStringLiteral("height"), view->font.height, fw, {1, kLargestPx, QStringLiteral("px")});
            view->font.height = int(h + 0.5);
            // bold and color fall back to false and black whenever a font object is present, not
            // to the View's prior values.
            view->font.bold = boolean(f, QStringLiteral("bold"), false, fw);
            view->font.color = colour(f, QStringLiteral("color"), Qt::black, fw);
        }
        view->hAlign = choice(o, QStringLiteral("hAlign"), HAlign::Left, where,
                              {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
        view->vAlign = choice(o, QStringLiteral("vAlign"), VAlign::Top, where,
                              {{"top", VAlign::Top}, {"center", VAlign::Center}});
        view->wordWrap = boolean(o, QStringLiteral("wordWrap"), true, where);
        view->autoWidth = boolean(o, QStringLiteral("autoWidth"), false, where);
        // The upper bound is the font height read just above, so the font must be read first. With
        // height 13, shrinkToFit may go up to 13, and 9.4 rounds to 9.
        view->shrinkToFit = int(number(o, QStringLiteral("shrinkToFit"), 0, where,
                                       {0, double(view->font.height), QStringLiteral("px")}) + 0.5);
        if (o.contains(QStringLiteral("format"))) {
            const QJsonObject f = object(o, QStringLiteral("format"), where);
            const QString fw = where + QStringLiteral(", formato");
            view->format.kind = choice(f, QStringLiteral("kind"), DisplayFormat::Kind::Text, fw,
                                       {{"text", DisplayFormat::Kind::Text},
                                        {"numeric", DisplayFormat::Kind::Numeric}});
            view->format.text = text(f, QStringLiteral("text"), QString(), fw);
            // The separator defaults to a comma and must be exactly one QChar, so "" and ".," are
            // both refused.
            const QString sep = text(f, QStringLiteral("decimalSeparator"), QStringLiteral(","), fw);
            if (sep.size() != 1)
                refuse(fw, QStringLiteral("o separador decimal deve ser um único caractere"));
            view->format.decimalSeparator = sep.at(0);
        }
    }
    return view;
}

// "report" gives the name, empty by default, and "title" defaults to that name. units picks the
// factor for band and view geometry: 1 for px or kPixelsPerMm for mm. Paper and margins are always
// in mm, and font heights and frame widths are always in px.
Template readTemplate(const QJsonObject& root)
{
    Template t;
    t.name = text(root, QStringLiteral("report"), QString(), QStringLiteral("relatório"));
    t.title = text(root, QStringLiteral("title"), t.name, QStringLiteral("relatório"));
    const QString units = text(root, QStringLiteral("units"), QStringLiteral("px"), QStringLiteral("relatório"));
    double unit = 1;
    if (units == QLatin1String("mm"))
        unit = kPixelsPerMm;
    else if (units != QLatin1String("px"))
        refuse(QStringLiteral("relatório"),
               QStringLiteral("a unidade \"%1\" é desconhecida (aceitas: \"px\", \"mm\")").arg(units));

    // Datasets are read before the pages so masterData bands can be checked against the full list.
    // Dataset names do not join the uniqueness check below.
    const QJsonArray datasets = array(root, QStringLiteral("datasets"), QStringLiteral("relatório"));
    for (qsizetype i = 0; i < datasets.size(); ++i) {
        const QString where = QStringLiteral("conjunto de dados nº %1").arg(i + 1);
        const QJsonObject d = element(datasets.at(i), where);
        DatasetEntry e;
        e.name = requiredName(d, where);
        // userName defaults to name, so a band may refer to a dataset by either.
        e.userName = text(d, QStringLiteral("userName"), e.name, where);
        t.datasets.push_back(e);
    }

    // "pages" is required and must hold at least one page.
    if (!root.contains(QStringLiteral("pages")))
        refuse(QStringLiteral("relatório"), QStringLiteral("falta a lista de páginas (campo \"pages\")"));
    const QJsonArray pages = array(root, QStringLiteral("pages"), QStringLiteral("relatório"));
    if (pages.isEmpty())
        refuse(QStringLiteral("relatório"), QStringLiteral("não há nenhuma página"));
    // Page, band and view names share one list across the whole template. They are compared with
    // asciiCaseEquals against every earlier name, so a band and a view may not share a name
    // anywhere in the template.
    QStringList names;
    auto unique = [&](const QString& n, const QString& where) {
        for (const QString& other : names)
            if (asciiCaseEquals(other, n))
                refuse(where, QStringLiteral("o nome \"%1\" já foi usado neste modelo").arg(n));
        names << n;
    };
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QString pw0 = QStringLiteral("página nº %1").arg(p + 1);
        const QJsonObject po = element(pages.at(p), pw0);
        auto page = std::make_unique<Page>();
        page->name = requiredName(po, pw0);
        const QString pw = QStringLiteral("página \"%1\"").arg(page->name);
        unique(page->name, pw);
        // Paper runs from 1 to 2000 mm and defaults to 210 × 297 mm (A4). Each margin runs from 0
        // to 2000 mm; margins are read only when the "margins" object exists, otherwise the Page's
        // own values stay.
        const Range paper{1, kLargestPaperMm, QStringLiteral("mm")}, margin{0, kLargestPaperMm, QStringLiteral("mm")};
        page->paperWidthMm = number(po, QStringLiteral("paperWidth"), 210, pw, paper);
        page->paperHeightMm = number(po, QStringLiteral("paperHeight"), 297, pw, paper);
        if (po.contains(QStringLiteral("margins"))) {
            const QJsonObject m = object(po, QStringLiteral("margins"), pw);
            const QString mw = pw + QStringLiteral(", margens");
            page->leftMm = number(m, QStringLiteral("left"), 0, mw, margin);
            page->rightMm = number(m, QStringLiteral("right"), 0, mw, margin);
            page->topMm = number(m, QStringLiteral("top"), 0, mw, margin);
            page->bottomMm = number(m, QStringLiteral("bottom"), 0, mw, margin);
        }
        // Margins that add up to the paper size or more are refused. For instance, left 105 and
        // right 105 on 210 mm paper leave nothing and fail.
        if (page->leftMm + page->rightMm >= page->paperWidthMm
            || page->topMm + page->bottomMm >= page->paperHeightMm)
            refuse(pw, QStringLiteral("as margens não deixam espaço para impressão"));
        const QJsonArray bands = array(po, QStringLiteral("bands"), pw);
        for (qsizetype b = 0; b < bands.size(); ++b) {
            const QString bw0 = QStringLiteral("%1, faixa nº %2").arg(pw).arg(b + 1);
            const QJsonObject bo = element(bands.at(b), bw0);
            auto band = std::make_unique<Band>();
            band->name = requiredName(bo, bw0);
            const QString bw = QStringLiteral("faixa \"%1\"").arg(band->name);
            unique(band->name, bw);
            // As with views, the band kind must be given explicitly; the default passed to choice
            // would never apply.
            if (!bo.contains(QStringLiteral("kind")))
                refuse(bw, QStringLiteral("falta o tipo (campo \"kind\")"));
            band->kind = choice(bo, QStringLiteral("kind"), BandKind::ReportTitle, bw,
                                {{"reportTitle", BandKind::ReportTitle},
                                 {"pageHeader", BandKind::PageHeader},
                                 {"masterData", BandKind::MasterData},
                                 {"reportSummary", BandKind::ReportSummary}});
            // Height is required, lies between 0 and 10 m in template units, and is stored in
            // engine pixels.
            band->height = number(bo, QStringLiteral("height"), 0, bw, within(0, kFarthestMm, unit), true) * unit;
            band->dataset = text(bo, QStringLiteral("dataset"), QString(), bw);
            // Only masterData bands with a non-empty dataset are checked, matching either a
            // dataset's userName or its name. Other kinds keep whatever dataset text they have.
            if (band->kind == BandKind::MasterData && !band->dataset.isEmpty()) {
                bool known = false;
                for (const DatasetEntry& e : t.datasets)
                    known = known || e.userName == band->dataset || e.name == band->dataset;
                if (!known)
                    refuse(bw, QStringLiteral("o conjunto de dados \"%1\" não está na lista \"datasets\"")
                                   .arg(band->dataset));
            }
            const QJsonArray views = array(bo, QStringLiteral("views"), bw);
            for (qsizetype v = 0; v < views.size(); ++v) {
                const QString vw = QStringLiteral("%1, objeto nº %2").arg(bw).arg(v + 1);
                // The view's name is registered only after readView has read and checked the whole
                // view.
                auto view = readView(element(views.at(v), vw), vw, unit);
                unique(view->name, QStringLiteral("%1 (\"%2\")").arg(vw, view->name));
                band->views.push_back(std::move(view));
            }
            page->bands.push_back(std::move(band));
        }
        t.pages.push_back(std::move(page));
    }
    return t;
}

}  // namespace

LoadResult loadTemplate(const QByteArray& json)
{
    LoadResult r;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        int line = 1, column = 1;
        for (int i = 0; i < pe.offset && i < json.size(); ++i) {
            if (json.at(i) == '\n') { ++line; column = 1; } else { ++column; }
        }
        r.error = QStringLiteral("Modelo de relatório inválido: erro de JSON na linha %1, coluna %2 (%3).")
                      .arg(line).arg(column).arg(pe.errorString());
        return r;
    }
    // A document whose top level is an array or a scalar is refused here, before readTemplate
    // runs.
    if (!doc.isObject()) {
        r.error = QStringLiteral("Modelo de relatório inválido: o documento deveria ser um objeto JSON.");
        return r;
    }
    try {
        r.report = readTemplate(doc.object());
    } catch (const Refused& e) {
        // Keeps report empty on refusal, so callers can tell success by report alone.
        r.report.reset();
        r.error = QStringLiteral("Modelo de relatório inválido: %1.").arg(e.message);
    }
    return r;
}

LoadResult loadTemplateFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        LoadResult r;
        r.error = QStringLiteral("Não foi possível abrir o modelo de relatório \"%1\": %2.")
                      .arg(path, f.errorString());
        return r;
    }
    LoadResult r = loadTemplate(f.readAll());
    // The path is appended only to errors from loadTemplate; the open-failure message above
    // already names it.
    if (!r.report)
        r.error = QStringLiteral("%1 (arquivo \"%2\")").arg(r.error, path);
    return r;
}

}  // namespace reporting
