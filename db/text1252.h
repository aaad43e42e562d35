#pragma once
#include <QByteArray>
#include <QString>

namespace db {

// What a text is sent to the database for: to be stored, or to be searched for.
enum class TextUse { Store, Search };

// Texts travel as Windows-1252. Encoding refuses (throws db::Error naming the
// character) what Windows-1252 cannot hold, instead of storing a substitute;
// the message says whether the character cannot be saved or searched for.
QByteArray encode1252(const QString& text, TextUse use = TextUse::Store);
QString decode1252(const QByteArray& bytes);
QString decode1252(const char* bytes, qsizetype size);
// The first character of text that Windows-1252 cannot hold, or an empty string.
QString firstUnencodable1252(const QString& text);

}  // namespace db
