/*
 * Turns texts into semicolon-separated CSV cells and lines; csvLine runs each text through
 * csvCell. The apostrophe goes on before the quoting test, so "=a;b" becomes "'=a;b" and is then
 * quoted.
 */
#include "reporting/csv.h"

namespace reporting {

QString csvCell(const QString& text) {
    QString t = text;
    if (!t.isEmpty() && QStringLiteral("=+-@\t\r\n").contains(t.at(0))) t.prepend(u'\'');
    // Inner quotes are doubled inside the surrounding quotes, so a"b becomes "a""b".
    if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
        t = u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return t;
}

QByteArray csvLine(const QStringList& texts) {
    QString line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) line += u';';
        line += csvCell(texts[i]);
    }
    return line.toUtf8() + kCsvLineEnd;
}

}  // namespace reporting
