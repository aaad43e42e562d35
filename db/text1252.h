#pragma once
#include <QByteArray>
#include <QString>

namespace db {

// Texts travel as Windows-1252. Encoding refuses (throws db::Error naming the
// character) what Windows-1252 cannot hold, instead of storing a substitute.
QByteArray encode1252(const QString& text);
QString decode1252(const QByteArray& bytes);
QString decode1252(const char* bytes, qsizetype size);
// The first character of text that Windows-1252 cannot hold, or an empty string.
QString firstUnencodable1252(const QString& text);

}  // namespace db
