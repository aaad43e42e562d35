/*
 * Turns an edit mask of the "mask;save-literals;blank" form into a QLineEdit input mask, and
 * converts between the text a box shows and the value stored. Each method walks the same position
 * list from positions(), so that a displayed character's index matches one mask position. parse
 * must fill pattern, blank and qtMask before valueOf, isComplete or textOf give masked results.
 */
#include "widgets/editmask.h"

#include <QStringList>

namespace widgets {

namespace {
// Positions of the mask: true for a place the user types, false for a literal.
QList<std::pair<bool, QChar>> positions(const QString& pattern) {
    QList<std::pair<bool, QChar>> out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A leading "!" is a flag rather than a position, so it is dropped; a "!" anywhere else
        // stays as a literal.
        if (c == '!' && i == 0) continue;
        // A backslash at the end has nothing to escape, so it falls through and is kept as a
        // literal backslash.
        if (c == '\\' && i + 1 < pattern.size()) {
            out.append({false, pattern.at(++i)});
        } else if (QStringLiteral("09#LlAaCc").contains(c)) {
            out.append({true, c});
        } else {
            out.append({false, c});
        }
    }
    return out;
}
}  // namespace

EditMask EditMask::parse(const QString& mask) {
    EditMask m;
    if (mask.isEmpty()) return m;
    const QStringList parts = mask.split(';');
    m.pattern = parts.value(0);
    // Only an explicit "0" turns literal saving off; a missing or any other second part leaves it
    // on.
    m.saveLiterals = parts.value(1, QStringLiteral("1")) != QLatin1String("0");
    const QString blank = parts.value(2, QStringLiteral("_")).left(1);
    // An empty third part, as in "00;1;", gives a space as blank; a missing one gives "_".
    m.blank = blank.isEmpty() ? QChar(' ') : blank.at(0);
    QString qt;
    for (const auto& [typed, c] : positions(m.pattern)) {
        if (!typed) {
            qt += '\\';
            qt += c;
            continue;
        }
        // Here "0" is required and "9" optional, while QLineEdit reads "9" as required and "0" as
        // optional, so the two are swapped.
        switch (c.unicode()) {
        case '0': qt += '9'; break;  // required digit
        case '9': qt += '0'; break;  // optional digit
        case '#': qt += '#'; break;
        case 'L': qt += 'A'; break;
        case 'l': qt += 'a'; break;
        case 'A': qt += 'N'; break;
        case 'a': qt += 'n'; break;
        case 'C': qt += 'X'; break;
        default: qt += 'x'; break;
        }
    }
    m.qtMask = qt + ';' + (blank.isEmpty() ? QStringLiteral(" ") : blank);
    return m;
}

QString EditMask::valueOf(const QString& displayed) const {
    if (isEmpty()) return displayed;
    const auto pos = positions(pattern);
    QString typed, whole;
    for (int i = 0; i < displayed.size() && i < pos.size(); ++i) {
        // A blank is read as a space, so a place not yet typed never counts as typed.
        const QChar c = displayed.at(i) == blank ? QChar(' ') : displayed.at(i);
        if (pos[i].first && c != ' ') typed += c;
        whole += c;
    }
    // With pattern "00/00", blank "_" and displayed "12/3_", typed is "123" and whole is "12/3 ".
    // Saving literals stores "12/3"; otherwise it stores "123".
    if (typed.isEmpty()) return {};
    if (!saveLiterals) return typed;
    return whole.trimmed();
}

bool EditMask::isComplete(const QString& displayed) const {
    if (valueOf(displayed).isEmpty()) return true;
    const auto pos = positions(pattern);
    for (int i = 0; i < pos.size(); ++i) {
        const auto& [typed, c] = pos[i];
        // Only required places are checked; optional and literal ones may stay blank.
        if (!typed || !QStringLiteral("0LAC").contains(c)) continue;
        const QChar shown = i < displayed.size() ? displayed.at(i) : QChar(' ');
        if (shown == blank || shown == ' ') return false;
    }
    return true;
}

QString EditMask::textOf(const QString& value) const {
    if (isEmpty() || saveLiterals || value.isEmpty()) return value;
    QString out;
    int v = 0;
    for (const auto& [typed, c] : positions(pattern)) {
        // With pattern "00/00" and value "123", the result is "12/3 ", and the unfilled place is
        // left as a space.
        if (typed) out += v < value.size() ? value.at(v++) : QChar(' ');
        else out += c;
    }
    return out;
}

}  // namespace widgets
