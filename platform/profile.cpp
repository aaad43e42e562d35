/*
 * Reads and rewrites single keys of INI text files found through profilePath. Both sides decode
 * the same way (UTF-8, else Windows-1252), drop a leading byte-order mark and match section and
 * key names regardless of letter case. Writing reads the whole file into lines, replaces one line
 * or inserts one, and saves the whole file back through writeFile.
 */
#include "platform/profile.h"

#include "platform/filewriter.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace platform {

QString profilePath(const QString& fileName) {
    // Any slash, even in a relative name such as sub/x.ini, makes the name be used as it stands.
    if (fileName.contains('/')) return fileName;
    return systemFolder() + '/' + fileName;
}

static QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // Used only when the bytes are not valid UTF-8.
    QStringDecoder ansi("windows-1252");  // files written by Windows editors
    return ansi.decode(bytes);
}

static QString sectionOf(const QString& line) {
    const int end = line.indexOf(']');
    // "[Geral]" gives "Geral"; "[]", or a line with no closing bracket, gives an empty name.
    return end > 0 ? line.mid(1, end - 1).trimmed() : QString();
}

static bool isKey(const QString& line, const QString& key) {
    const int eq = line.indexOf('=');
    // Lines starting with ';' never match; readProfileString skips them the same way.
    return eq >= 0 && !line.startsWith(';') && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

bool writeProfileString(const QString& fileName, const QString& section, const QString& key, const QString& value, QString* error) {
    const QString path = profilePath(fileName);
    QFile file(path);
    const bool existed = file.exists();
    QStringList lines;
    if (existed) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(path, file.errorString());
            return false;
        }
        QString text = decodeText(file.readAll());
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        lines = text.split('\n');
        // The empty piece after the final newline is dropped, so that joining and adding '\n' on
        // save does not add a blank line each time.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (QString& l : lines)
            if (l.endsWith('\r')) l.chop(1);
    }
    const QString entry = key + '=' + value;
    qsizetype sectionEnd = -1;  // the line after the section's last non-blank line
    bool inSection = false, done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith('[')) {
            // The next section's header ends the search; a missing key is then inserted at
            // sectionEnd.
            if (inSection) break;
            inSection = sectionOf(line).compare(section, Qt::CaseInsensitive) == 0;
            // For a header "[A]" at index 2 with no keys under it, sectionEnd is 3, right after
            // the header.
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (isKey(line, key)) {
            lines[i] = entry;
            done = true;
        } else if (!line.isEmpty()) {
            // Blank lines do not move sectionEnd, so a new key goes before the blank lines that
            // separate this section from the next.
            sectionEnd = i + 1;
        }
    }
    if (!done) {
        if (sectionEnd >= 0) {
            lines.insert(sectionEnd, entry);
        } else {
            // A blank line separates the new section from non-blank text before it.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
            lines << '[' + section + ']' << entry;
        }
    }
    QString why;
    // The folder is created first because the system folder may not exist yet; if it cannot be
    // created, the write below fails and reports why.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A new file gets mode 0600; an existing one keeps its mode and owner.
    if (!writeFile(path, (lines.join('\n') + '\n').toUtf8(), &why, existed ? -1 : 0600)) {
        if (error) *error = why;
        return false;
    }
    return true;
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
        // Only a matching pair is stripped: 'x' gives x, but 'x is kept as it is.
        if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return def;
}

}  // namespace platform
