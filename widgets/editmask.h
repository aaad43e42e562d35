#pragma once
#include <QString>

namespace widgets {

// An edit mask written as "mask;save-literals;blank" ("0" a required digit,
// "9" an optional one, "\" a literal next, a leading "!" for leading blanks),
// turned into what a QLineEdit takes, and the rule for what is stored.
struct EditMask {
    QString qtMask;             // for QLineEdit::setInputMask, blank included
    bool saveLiterals = true;   // the literal characters are stored with the value
    QString pattern;            // the mask without the save and blank parts
    QChar blank = '_';          // shown for a place not typed yet

    static EditMask parse(const QString& mask);
    bool isEmpty() const { return qtMask.isEmpty(); }
    // The value to store for the box's displayed text (blanks included):
    // empty when nothing was typed, only the typed characters when literals
    // are not stored.
    QString valueOf(const QString& displayed) const;
    // Whether the displayed text may be stored: nothing typed, or every
    // required place ("0", "L", "A", "C") typed.
    bool isComplete(const QString& displayed) const;
    // The text to show for a stored value (a value stored without its
    // literals is laid into the mask).
    QString textOf(const QString& value) const;
};

}  // namespace widgets
