/*
 * Encodes texts for the database as Windows-1252, refusing any character that encoding cannot
 * hold, and decodes its bytes back. encode1252 encodes the whole text at once and only on a
 * failure calls firstUnencodable1252 to name the offending character in the error. decode1252 does
 * not use a converter: it maps each byte by a table.
 */
#include "db/text1252.h"

#include "db/error.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace db {

QString firstUnencodable1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    for (int i = 0; i < text.size();) {
        // A high surrogate with a following unit is taken as one pair; a lone one at the very end
        // is tried alone.
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        // ICU maps unmappable characters to the substitute 0x1A.
        const QByteArray b = encoder.encode(ch);
        // A 0x1A that came from an input 0x1A is genuine, so only a substitute for some other
        // character counts as a failure.
        if (encoder.hasError() || (b == "\x1a" && ch != QChar(0x1A))) return ch;
        i += len;
    }
    return {};
}

QByteArray encode1252(const QString& text, TextUse use) {
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    // The whole text is tried first, so the character-by-character search runs only when something
    // failed.
    if (encoder.hasError() || (bytes.contains('\x1a') && !text.contains(QChar(0x1A)))) {
        const QString bad = firstUnencodable1252(text);
        // The code is printed in hex with at least four digits: 0x3B1 shows as 03B1, and a code
        // above 0xFFFF keeps all its digits.
        const uint code = bad.isEmpty() ? 0 : bad.toUcs4().value(0);
        const QString character = QStringLiteral("O caractere \"%1\" (U+%2)")
                                      .arg(bad, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        if (use == TextUse::Search)
            throw Error(QStringLiteral("%1 não pode ser usado na pesquisa: o banco de dados guarda os textos no conjunto de "
                                       "caracteres Windows-1252, que não o contém. Apague-o e pesquise de novo.")
                            .arg(character));
        throw Error(QStringLiteral("%1 não pode ser gravado: o banco de dados guarda os textos no conjunto de caracteres "
                                   "Windows-1252, que não o contém.")
                        .arg(character));
    }
    return bytes;
}

// Windows-1252 is Latin-1 except for 0x80-0x9F. Decoding by table keeps the
// reading of large results fast: a converter looked up by name for every
// value costs more than the fetch itself.
static constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decode1252(const QByteArray& bytes) { return decode1252(bytes.constData(), bytes.size()); }

QString decode1252(const char* bytes, qsizetype size) {
    // One byte always yields one UTF-16 unit, so the length equals the byte count and every unit
    // is written below.
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Byte 0xE9 becomes U+00E9 directly; byte 0x80 takes the table's first entry.
        out[i] = (c >= 0x80 && c < 0xA0) ? k1252High[c - 0x80] : char16_t(c);
    }
    return text;
}

}  // namespace db
