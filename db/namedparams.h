#pragma once
#include <QString>
#include <QStringList>

namespace db {

// A statement with ":name" parameters rewritten to Firebird's "?" markers.
// names holds one entry per marker, in order, as written (compare them
// without regard to letter case).
struct PositionalSql {
    QString sql;
    QStringList names;
};

// Replaces each ":name" outside string literals, quoted identifiers and
// comments by "?". A lone "?" is kept and gets an empty name.
PositionalSql toPositional(const QString& sql);

}  // namespace db
