#include "platform/profile.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace platform {

QString profilePath(const QString& fileName) {
    if (fileName.contains('/')) return fileName;
    return systemFolder() + '/' + fileName;
}

static QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder ansi("windows-1252");  // files written by Windows editors
    return ansi.decode(bytes);
}

QString readProfileString(const QString& fileName, const QString& section, const QString& key, const QString& def) {
    QFile file(profilePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) return def;
    QString text = decodeText(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    bool inSection = false;
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const int eq = line.indexOf('=');
        if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return def;
}

}  // namespace platform
