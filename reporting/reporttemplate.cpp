/*
 * Implements ASCII case-insensitive name matching, and the template lookups that use it by walking
 * pages, bands and views in order and returning the first match. Also implements the view setters
 * for text and picture.
 */
#include "reporttemplate.h"

namespace reporting {

bool asciiCaseEquals(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        // Only A-Z are folded, by adding 32, so "É" and "é" still differ.
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

void View::setText(const QString& text)
{
    QString t = text;
    // CRLF must become LF before lone CRs do; otherwise "a\r\nb" would turn into "a\n\nb", with an
    // empty line between.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // An empty text still gives one empty line.
    lines = t.split(u'\n');
    literalText = true;
}

void View::setPicture(const QImage& image)
{
    picture = image.copy();  // a deep copy: later changes of the source never reach the view
}

View* Template::findObject(const QString& wanted) const
{
    for (const auto& page : pages)
        for (const auto& band : page->bands)
            for (const auto& view : band->views)
                if (asciiCaseEquals(view->name, wanted))
                    return view.get();
    return nullptr;
}

Band* Template::findBand(const QString& wanted) const
{
    for (const auto& page : pages)
        for (const auto& band : page->bands)
            if (asciiCaseEquals(band->name, wanted))
                return band.get();
    return nullptr;
}

}  // namespace reporting
