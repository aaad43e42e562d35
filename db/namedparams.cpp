/*
 * Rewrites ":name" parameters to "?" in one left-to-right scan. Quoted texts and comments are
 * copied unchanged, so a colon inside them is never taken as a parameter. Each marker appends one
 * entry to names.
 */
#include "db/namedparams.h"

namespace db {

static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

PositionalSql toPositional(const QString& sql) {
    PositionalSql out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // The quoted run is copied through its closing quote; an unclosed quote runs to the end,
        // and mid clamps the length.
        if (c == '\'' || c == '"') {  // literal or quoted identifier, doubled quote escapes
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            int j = sql.indexOf('\n', i);
            if (j < 0) j = n;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && isNameChar(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j))) ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.sql += '?';
            i = j;
        } else {
            // A written "?" gets an empty name so names stays aligned with the markers.
            if (c == '?') out.names << QString();
            out.sql += c;
            ++i;
        }
    }
    return out;
}

}  // namespace db
