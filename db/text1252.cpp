#include "db/text1252.h"

#include "db/error.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace db {

QString firstUnencodable1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    for (int i = 0; i < text.size();) {
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        // ICU maps unmappable characters to the substitute 0x1A.
        const QByteArray b = encoder.encode(ch);
        if (encoder.hasError() || (b == "\x1a" && ch != QChar(0x1A))) return ch;
        i += len;
    }
    return {};
}

QByteArray encode1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || (bytes.contains('\x1a') && !text.contains(QChar(0x1A)))) {
        const QString bad = firstUnencodable1252(text);
        const uint code = bad.isEmpty() ? 0 : bad.toUcs4().value(0);
        throw Error(QStringLiteral("O caractere \"%1\" (U+%2) não pode ser gravado: o banco de dados guarda os textos "
                                   "no conjunto de caracteres Windows-1252, que não o contém.")
                        .arg(bad, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    return bytes;
}

QString decode1252(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

}  // namespace db
