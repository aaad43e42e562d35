/*
 * Turns prepared report pages into one PDF file or into one JPEG file per page, and parses the
 * page lists users type. For PDF, PdfStream opens the target through platform::FileWriter and
 * paints each page with QPainter onto a QPdfWriter at 1200 dpi. Its finish() ends painting, lets
 * PdfUpdate append an incremental update that corrects each MediaBox and adds author and subject,
 * then commits the file. For JPEG, exportJpeg renders each page to an image and writes it to a
 * temporary file, and all files are committed together at the end. Failures come back as
 * Portuguese messages through an optional error string, and a progress callback returning false
 * cancels with an empty message.
 */
#include "reporting/exports.h"

#include "platform/filewriter.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>

namespace reporting {

namespace {

QString pageListHint()
{
    return QStringLiteral("Informe páginas e intervalos separados por vírgula, como 1,3,5-12.");
}

QString noSuchPage(const QString& page, int pageCount)
{
    return pageCount == 1
               ? QStringLiteral("Página %1 não existe: o relatório tem 1 página.").arg(page)
               : QStringLiteral("Página %1 não existe: o relatório tem %2 páginas.").arg(page).arg(pageCount);
}

// Returns false so a caller can write "return fail(...)" in one step. A null error pointer is
// allowed and simply drops the message.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Pages passed in by a caller that did not go through parsePageList.
bool checkPages(const PreparedReport& report, const QList<int>& pages, QString* error)
{
    // Page numbers here are zero-based indexes into report.pages, but the message shows them
    // one-based, so index 4 is reported as page 5.
    if (pages.isEmpty())
        return fail(error, QStringLiteral("Não há páginas para exportar."));
    for (int p : pages)
        if (p < 0 || p >= report.pages.size())
            return fail(error, noSuchPage(QString::number(p + 1), int(report.pages.size())));
    return true;
}

}  // namespace

std::optional<QList<int>> parsePageList(const QString& text, int pageCount, QString* error)
{
    QList<int> out;
    // Blank or whitespace-only text means every page, so "" with pageCount 3 gives 0,1,2. With
    // pageCount 0 this yields an empty list and no error.
    if (text.trimmed().isEmpty()) {
        for (int p = 0; p < pageCount; ++p)
            out << p;
        return out;
    }
    // One item is a number, or two numbers joined by a dash, with spaces allowed anywhere between
    // them. An empty item such as the middle of "1,,2", or a negative number, fails this match.
    static const QRegularExpression itemRe(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
    QSet<int> seen;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const auto m = itemRe.match(item);
        if (!m.hasMatch()) {
            fail(error, QStringLiteral("A lista de páginas \"%1\" não é válida. %2").arg(text.trimmed(), pageListHint()));
            return std::nullopt;
        }
        // A number too long for an int is out of range like any other page past the end.
        auto page = [&](const QString& digits) -> std::optional<int> {
            bool ok = false;
            const int n = digits.toInt(&ok);
            if (ok && n >= 1 && n <= pageCount)
                return n;
            fail(error, noSuchPage(digits, pageCount));
            return std::nullopt;
        };
        const auto firstPage = page(m.captured(1));
        // The last page is only parsed when the first one succeeded, so a bad first number leaves
        // its own message in error. A single number counts as a range from that page to itself.
        const auto lastPage = firstPage && m.hasCaptured(2) ? page(m.captured(2)) : firstPage;
        if (!lastPage)
            return std::nullopt;
        const int first = *firstPage, last = *lastPage;
        if (last < first) {
            fail(error, QStringLiteral("O intervalo %1-%2 está invertido: a primeira página vem antes da última.")
                            .arg(first)
                            .arg(last));
            return std::nullopt;
        }
        // Output is zero-based, without duplicates, in order of first mention. For example "3,1-3"
        // gives 2,0,1: page 3 is already present when the range reaches it.
        for (int p = first - 1; p < last; ++p)
            if (!seen.contains(p)) {
                seen.insert(p);
                out << p;
            }
    }
    return out;
}

QList<int> allPages(const PreparedReport& report)
{
    QList<int> out;
    for (int i = 0; i < report.pages.size(); ++i)
        out << i;
    return out;
}

// ---------------------------------------------------------------- PDF

namespace {

// One point is 1/72 inch and an inch is 25.4 mm, so 210 mm is about 595.2756 pt.
constexpr double kPointsPerMm = 72 / 25.4;

QPageSize pageSizeOf(double widthMm, double heightMm)
{
    const QPageSize a4(QPageSize::A4);
    const QSizeF a4mm = a4.size(QPageSize::Millimeter);
    // A size within 0.05 mm of A4 is handed back as the named A4 size, so readers see "A4" and not
    // an unnamed custom size. Any other size is kept exactly in millimetres.
    if (qAbs(a4mm.width() - widthMm) < 0.05 && qAbs(a4mm.height() - heightMm) < 0.05)
        return a4;
    return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 4);
}

// A PDF text string: a literal string for plain ASCII, UTF-16BE with its byte
// order mark otherwise, as readers expect for accented Portuguese text.
QByteArray pdfString(const QString& s)
{
    // Only printable ASCII (0x20 to 0x7E) qualifies as a literal string. Tabs, newlines and
    // accented letters all take the UTF-16 path.
    const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    if (plain) {
        QByteArray out = s.toLatin1();
        // Backslash is escaped first, so the backslashes added for parentheses are not escaped a
        // second time.
        out.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + out + ')';
    }
    QByteArray utf16 = "\xFE\xFF";
    // QString iteration yields UTF-16 code units, so characters outside the BMP come out as their
    // surrogate pairs, high byte first.
    for (QChar c : s)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xff);
    return '<' + utf16.toHex().toUpper() + '>';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipSpace(const QByteArray& d, qsizetype pos)
{
    while (pos < d.size() && isSpace(d.at(pos)))
        ++pos;
    return pos;
}

// One past the ">>" closing the dictionary that opens at pos, stepping over
// strings (a title may hold any bytes); -1 when it does not close.
qsizetype dictionaryEnd(const QByteArray& d, qsizetype pos)
{
    // A depth counter handles nested dictionaries: "<< /A << >> >>" returns only after the second
    // ">>".
    int depth = 0;
    while (pos < d.size()) {
        if (d.at(pos) == '(') {
            int parens = 0;
            for (; pos < d.size(); ++pos) {
                const char c = d.at(pos);
                // A backslash skips the byte after it, so an escaped parenthesis neither opens nor
                // closes the string.
                if (c == '\\')
                    ++pos;
                else if (c == '(')
                    ++parens;
                else if (c == ')' && --parens == 0)
                    break;
            }
            // Steps past the closing ')', or past the end when the string never closes; the outer
            // loop then ends and -1 is returned.
            ++pos;
        } else if (d.mid(pos, 2) == "<<") {
            ++depth;
            pos += 2;
        } else if (d.mid(pos, 2) == ">>") {
            pos += 2;
            if (--depth == 0)
                return pos;
        } else if (d.at(pos) == '<') {
            pos = d.indexOf('>', pos);
            if (pos < 0)
                return -1;
            ++pos;
        } else {
            ++pos;
        }
    }
    return -1;
}

// The dictionary of object `num` at `offset` when the object is nothing but a
// dictionary (pages and the document information are; streams are not).
std::optional<QByteArray> plainDictionary(const QByteArray& d, int num, qint64 offset)
{
    const QByteArray head = QByteArray::number(num) + " 0 obj";
    // The object must begin exactly at its offset with "num 0 obj"; only generation 0 is accepted.
    if (offset < 0 || d.mid(offset, head.size()) != head)
        return std::nullopt;
    const qsizetype start = skipSpace(d, offset + head.size());
    if (d.mid(start, 2) != "<<")
        return std::nullopt;
    const qsizetype end = dictionaryEnd(d, start);
    // Requires "endobj" right after the dictionary, which rules out stream objects, where "stream"
    // follows instead.
    if (end < 0 || d.mid(skipSpace(d, end), 6) != "endobj")
        return std::nullopt;
    return d.mid(start, end - start);
}

QByteArray withEntries(const QByteArray& dictionary, const QByteArray& entries)
{
    // Expects the dictionary to end in ">>", as plainDictionary and dictionaryEnd return it, and
    // inserts the entries just before that.
    return dictionary.left(dictionary.size() - 2) + entries + ">>";
}

// The same document information as XMP, which newer readers prefer to the
// information dictionary. Empty values are left out.
QByteArray xmpMetadata(const PdfExportFilter& settings, const QString& title)
{
    auto element = [](const char* name, const QString& value, const char* container = nullptr) -> QString {
        // Empty values are left out, so a title-less export has no dc:title element at all.
        if (value.isEmpty())
            return {};
        // Escapes &, < and > (and quotes) so report text cannot break the XML.
        const QString escaped = value.toHtmlEscaped();
        if (!container)
            return QStringLiteral("<%1>%2</%1>\n").arg(QLatin1String(name), escaped);
        // Only rdf:Alt containers get the default language tag; rdf:Seq items such as the author
        // do not.
        const QString lang = qstrcmp(container, "rdf:Alt") == 0 ? QStringLiteral(" xml:lang=\"x-default\"") : QString();
        return QStringLiteral("<%1><%2><rdf:li%3>%4</rdf:li></%2></%1>\n")
            .arg(QLatin1String(name), QLatin1String(container), lang, escaped);
    };
    const QString description = element("dc:title", title, "rdf:Alt") + element("dc:creator", settings.author, "rdf:Seq")
                                + element("dc:description", settings.subject, "rdf:Alt")
                                + element("xmp:CreatorTool", settings.creator)
                                + element("pdf:Producer", QStringLiteral("Qt " QT_VERSION_STR));
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                          " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                          "%1</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>")
        .arg(description)
        .toUtf8();
}

// Qt writes whole points for the MediaBox (A4 becomes 595 x 842) and cannot
// write an author or a subject. Both are put right by a standard incremental
// update appended to Qt's file: new versions of the page and information
// objects, their cross-reference section and a trailer pointing back to Qt's.
// The top edge stays where Qt put it, since Qt draws from the top left.
// Only the objects changed and the cross-reference table are read back, at
// their offsets; the page contents are never read again.
class PdfUpdate {
public:
    explicit PdfUpdate(QFile& file) : file_(file) {}

    bool append(const QList<QSizeF>& pageSizesMm, const QString& author, const QString& subject)
    {
        const qint64 size = file_.size();
        // The last kilobyte should hold "startxref" and its offset. A shorter file is read from
        // byte 0.
        const QByteArray tail = readAt(qMax<qint64>(0, size - 1024), 1024);
        const qsizetype startxref = tail.lastIndexOf("startxref");
        if (startxref < 0)
            return false;
        bool ok = false;
        // Reads the number after the nine letters of "startxref", up to the end of that line. For
        // example "startxref\n12345\n%%EOF" gives 12345.
        const qint64 xrefOffset = tail.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xrefOffset <= 0 || xrefOffset >= size)
            return false;
        // The cross-reference table and the trailer: 20 bytes per object.
        const QByteArray d = readAt(xrefOffset, size - xrefOffset);
        if (!d.startsWith("xref"))
            return false;

        // Qt's classic cross-reference table: subsections of 20-byte entries.
        qsizetype pos = skipSpace(d, 4);
        // Each subsection starts with a "first count" line, such as "0 12", followed by count
        // fixed-width entries.
        while (pos < d.size() && d.mid(pos, 7) != "trailer") {
            const qsizetype eol = d.indexOf('\n', pos);
            const QList<QByteArray> header = d.mid(pos, eol - pos).simplified().split(' ');
            bool okFirst = false, okCount = false;
            const int first = header.value(0).toInt(&okFirst), count = header.value(1).toInt(&okCount);
            // Rejects a malformed header, and any subsection whose entries would run past the
            // bytes read.
            if (eol < 0 || header.size() != 2 || !okFirst || !okCount || count < 0 || eol + 1 + 20LL * count > d.size())
                return false;
            pos = eol + 1;
            // Byte 17 of an entry is its 'n' or 'f' type. Only objects in use get an offset from
            // the first ten digits.
            for (int i = 0; i < count; ++i, pos += 20)
                if (d.at(pos + 17) == 'n')
                    offsets_.insert(first + i, d.mid(pos, 10).toLongLong());
            pos = skipSpace(d, pos);
        }
        // Seven is the length of "trailer"; the trailer dictionary follows it.
        const qsizetype trailerStart = skipSpace(d, pos + 7);
        const qsizetype trailerEnd = dictionaryEnd(d, trailerStart);
        if (trailerEnd < 0)
            return false;
        const QByteArray trailer = d.mid(trailerStart, trailerEnd - trailerStart);
        const int infoNum = reference(trailer, "Info");
        const auto info = dictionary(infoNum);
        if (!info)
            return false;

        QMap<int, QByteArray> changed;
        QByteArray entries;
        // Qt cannot write these two entries, so they are added here. Empty values add nothing, but
        // the information object is rewritten either way.
        if (!author.isEmpty())
            entries += "/Author " + pdfString(author) + '\n';
        if (!subject.isEmpty())
            entries += "/Subject " + pdfString(subject) + '\n';
        changed.insert(infoNum, withEntries(*info, entries));

        // The exact box for each paper size exported, by the whole points Qt wrote for it.
        QMap<QPair<int, int>, QSizeF> exactPoints;
        // Keyed by whole points as Qt writes them: A4's 595.2756 x 841.8898 pt becomes key (595,
        // 842).
        for (const QSizeF& mm : pageSizesMm) {
            const QSizeF pt = mm * kPointsPerMm;
            exactPoints.insert({qRound(pt.width()), qRound(pt.height())}, pt);
        }
        // Only matches boxes with origin 0 0 and whole-number sizes, with an optional ".0". Any
        // other box is left untouched.
        static const QRegularExpression boxRe(
            QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+(\\d+(?:\\.0*)?)\\s+(\\d+(?:\\.0*)?)\\s*\\]"));
        const auto root = dictionary(reference(trailer, "Root"));
        if (!root)
            return false;
        for (const auto& [num, page] : pages(reference(*root, "Pages"))) {
            QString text = QString::fromLatin1(page);
            const auto box = boxRe.match(text);
            if (!box.hasMatch())
                continue;
            // The box's top stays fixed, because Qt draws from the top left, and the bottom moves
            // up instead.
            const int top = qRound(box.captured(2).toDouble());
            const auto exact = exactPoints.constFind({qRound(box.captured(1).toDouble()), top});
            if (exact == exactPoints.cend())
                continue;
            // For A4 this gives [0 0.1102 595.2756 842]: the bottom is 842 - 841.8898 and the
            // width is the exact value.
            const QByteArray newBox = "/MediaBox [0 " + number(top - exact->height()) + ' ' + number(exact->width())
                                      + ' ' + QByteArray::number(top) + ']';
            changed.insert(num, text.replace(box.capturedStart(), box.capturedLength(), QString::fromLatin1(newBox)).toLatin1());
        }

        // Makes the appended objects start on a line of their own when Qt's file does not end in a
        // newline.
        QByteArray update = readAt(size - 1, 1) == "\n" ? QByteArray() : QByteArray("\n");
        QMap<int, qint64> newOffsets;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // An object's offset is the file's old size plus the bytes queued ahead of it, since
            // the update is written right at the end.
            newOffsets.insert(it.key(), size + update.size());
            update += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
        }
        const qint64 newXref = size + update.size();
        update += "xref\n";
        // Groups consecutive object numbers into one subsection. For example, changed objects 3, 4
        // and 9 give "3 2" with two entries, then "9 1".
        for (auto it = newOffsets.cbegin(); it != newOffsets.cend();) {
            auto runEnd = it;
            int count = 0;
            while (runEnd != newOffsets.cend() && runEnd.key() == it.key() + count)
                ++runEnd, ++count;
            update += QByteArray::number(it.key()) + ' ' + QByteArray::number(count) + '\n';
            for (; it != runEnd; ++it)
                update += QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
        }
        // The new trailer repeats Qt's entries and adds /Prev, so readers still find every
        // unchanged object through Qt's table.
        update += "trailer\n" + withEntries(trailer, "/Prev " + QByteArray::number(xrefOffset) + '\n')
                  + "\nstartxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
        return file_.seek(size) && file_.write(update) == update.size() && file_.flush();
    }

private:
    QByteArray readAt(qint64 offset, qint64 size)
    {
        // Returns nothing for a zero or negative size, or when the seek fails; at the end of file
        // it returns whatever is left.
        if (size <= 0 || !file_.seek(offset))
            return {};
        return file_.read(size);
    }

    // The object number of "/Name N 0 R" in a dictionary; -1 when absent.
    static int reference(const QByteArray& dictionary, const char* name)
    {
        // Only generation-0 references match. The first match wins, so a longer name with the same
        // prefix could also match.
        const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(name)));
        const auto m = re.match(QString::fromLatin1(dictionary));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // Object `num` when it is nothing but a dictionary, read a piece at a time
    // until the dictionary closes.
    std::optional<QByteArray> dictionary(int num)
    {
        const auto at = offsets_.constFind(num);
        if (at == offsets_.cend())
            return std::nullopt;
        // Reads 4 KiB, then 16 KiB, 64 KiB and so on, up to 256 MiB. It stops early when a read
        // comes back short, which means the end of the file.
        constexpr qint64 kLargest = 256 << 20;
        for (qint64 size = 4096;; size *= 4) {
            const QByteArray piece = readAt(*at, size);
            // The piece begins at the object itself, so the offset passed is 0.
            if (const auto dict = plainDictionary(piece, num, 0))
                return dict;
            if (piece.size() < size || size >= kLargest)
                return std::nullopt;
        }
    }

    // The page objects under a page tree node, in order.
    QList<std::pair<int, QByteArray>> pages(int num, int depth = 0)
    {
        QList<std::pair<int, QByteArray>> out;
        const auto node = dictionary(num);
        // The depth limit of 32 stops a looping or very deep page tree from recursing without end.
        if (!node || depth > 32)
            return out;
        // The \b keeps "/Type /Pages" from counting as a page, because 's' is a word character.
        static const QRegularExpression pageRe(QStringLiteral("/Type\\s*/Page\\b"));
        static const QRegularExpression kidsRe(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
        static const QRegularExpression refRe(QStringLiteral("(\\d+)\\s+0\\s+R"));
        const QString text = QString::fromLatin1(*node);
        if (pageRe.match(text).hasMatch())
            return {{num, *node}};
        const auto kids = kidsRe.match(text);
        // Kids are visited in array order, so pages come out in document order. A node with no
        // /Kids yields no pages.
        for (auto it = refRe.globalMatch(kids.captured(1)); it.hasNext();)
            out += pages(it.next().captured(1).toInt(), depth + 1);
        return out;
    }

    QFile& file_;
    QMap<int, qint64> offsets_;
};

}  // namespace

struct PdfStream::State {
    // Painting is scaled from 96 dpi to this value, 12.5 times, so page coordinates keep their
    // 96-dpi meaning.
    static constexpr int kResolution = 1200;
    QString fileName;
    QString author, subject;  // of the filter, for the document information
    platform::FileWriter files;
    QFile* file = nullptr;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QList<QSizeF> sizes;  // the paper sizes written, once each
    QString failed;       // set once the file cannot be completed
    int pageCount = 0;

    QString cannotWrite() const { return QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\".").arg(fileName); }
    QString incomplete() const
    {
        return QStringLiteral("Não foi possível concluir o arquivo PDF \"%1\". Verifique o espaço livre no disco.")
            .arg(fileName);
    }
};

PdfStream::PdfStream(const QString& fileName, const PdfExportFilter& settings, const QString& title)
    : d_(std::make_unique<State>())
{
    d_->fileName = fileName;
    d_->author = settings.author;
    d_->subject = settings.subject;
    // When opening fails, failed is set and no writer exists. Every later call returns that
    // message before touching the writer.
    d_->file = d_->files.open(fileName);
    if (!d_->file) {
        d_->failed = d_->files.errorString();
        return;
    }
    d_->writer = std::make_unique<QPdfWriter>(d_->file);
    d_->writer->setResolution(State::kResolution);
    d_->writer->setCreator(settings.creator);
    if (!title.isEmpty())
        d_->writer->setTitle(title);
    d_->writer->setDocumentXmpMetadata(xmpMetadata(settings, title));
}

PdfStream::~PdfStream()
{
    // Not finished: the painter lets the writer go, and the temporary file
    // goes away with the file writer.
    if (d_->painter.isActive())
        d_->painter.end();
}

int PdfStream::pageCount() const
{
    // Stays 0 until the painter has begun on a first page.
    return d_->writer && d_->painter.isActive() ? d_->pageCount : 0;
}

bool PdfStream::addPage(const PreparedPage& page, QString* error)
{
    if (!d_->failed.isEmpty())
        return fail(error, d_->failed);
    const QSizeF size(page.widthMm, page.heightMm);
    // Keeps each distinct paper size once, for PdfUpdate's box corrections.
    if (!d_->sizes.contains(size))
        d_->sizes << size;
    const QPageLayout layout(pageSizeOf(page.widthMm, page.heightMm), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                             QPageLayout::Millimeter);
    // Set before begin() or newPage(), so the new page takes this layout.
    d_->writer->setPageLayout(layout);
    // The first page starts the painter, and every later page calls newPage(). A failed begin is
    // remembered, so later pages fail too.
    if (!d_->painter.isActive()) {
        if (!d_->painter.begin(d_->writer.get())) {
            d_->failed = d_->cannotWrite();
            return fail(error, d_->failed);
        }
    } else {
        d_->writer->newPage();
    }
    d_->painter.save();
    d_->painter.scale(State::kResolution / 96.0, State::kResolution / 96.0);
    renderPage(d_->painter, page);
    d_->painter.restore();
    ++d_->pageCount;
    return true;
}

bool PdfStream::finish(QString* error)
{
    if (!d_->failed.isEmpty())
        return fail(error, d_->failed);
    if (!d_->painter.isActive())
        return fail(error, QStringLiteral("Não há páginas para exportar."));
    // Ending the painter writes Qt's trailer. Resetting the writer next releases the file before
    // PdfUpdate reads and appends to it.
    if (!d_->painter.end())
        return fail(error, d_->incomplete());
    d_->writer.reset();
    if (!PdfUpdate(*d_->file).append(d_->sizes, d_->author, d_->subject))
        return fail(error, d_->incomplete());
    // Only after the update is appended does the finished file replace the target.
    if (!d_->files.commit())
        return fail(error, d_->files.errorString());
    return true;
}

bool exportPdf(const PreparedReport& report, const QList<int>& pages, const QString& fileName,
               const PdfExportFilter& settings, QString* error, const ExportProgress& progress, const QString& title)
{
    if (!checkPages(report, pages, error))
        return false;
    PdfStream pdf(fileName, settings, title);
    for (int n = 0; n < pages.size(); ++n) {
        if (!pdf.addPage(report.pages.at(pages.at(n)), error))
            return false;
        // Cancelled: the temporary file goes away with the stream.
        if (progress && !progress(n + 1, int(pages.size())))
            return fail(error, QString());
    }
    return pdf.finish(error);
}

// ---------------------------------------------------------------- JPEG

QStringList jpegFileNames(const QString& fileName, const QList<int>& pages, const QString& defaultExt)
{
    // Only a dot inside the last path segment counts as an extension. With "out.d/report" and
    // defaultExt "jpg", the extension becomes ".jpg".
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString stem = fileName, ext;
    // A dot at the start of the name, as in ".report", is not taken as an extension.
    if (dot > nameStart) {
        stem = fileName.left(dot);
        ext = fileName.mid(dot);
    } else {
        ext = defaultExt.startsWith(QLatin1Char('.')) ? defaultExt : QLatin1Char('.') + defaultExt;
    }
    // A single page keeps the plain name. Several pages become stem_N.ext with one-based N, such
    // as report_1.jpg and report_3.jpg for indexes 0 and 2.
    if (pages.size() == 1)
        return {stem + ext};
    QStringList out;
    for (int p : pages)
        out << QStringLiteral("%1_%2%3").arg(stem).arg(p + 1).arg(ext);
    return out;
}

bool exportJpeg(const PreparedReport& report, const QList<int>& pages, const QString& fileName,
                const JpegExportFilter& settings, QString* error, const ExportProgress& progress)
{
    if (!checkPages(report, pages, error))
        return false;
    if (settings.resolution <= 0)
        return fail(error, QStringLiteral("Resolução inválida para JPEG: %1 dpi.").arg(settings.resolution));
    // The name given is checked too: a device or a folder is not the stem of page files.
    const QStringList names = jpegFileNames(fileName, pages, settings.defaultExt);
    for (const QString& name : QStringList{fileName} + names)
        if (const QString why = platform::refuseTarget(name); !why.isEmpty())
            return fail(error, why);
    const double dpi = settings.resolution;
    // Every page goes to a temporary file first; the pages replace their
    // files together once all are written.
    platform::FileWriter files;
    for (int n = 0; n < pages.size(); ++n) {
        const PreparedPage& page = report.pages.at(pages.at(n));
        // Renders at dpi/96 times the 96-dpi layout, so 300 dpi means a scale of 3.125.
        QImage image = renderPageImage(page, dpi / 96.0);
        if (image.isNull())
            return fail(error, QStringLiteral("Não há memória para a imagem de %1 dpi da página %2.")
                                   .arg(settings.resolution)
                                   .arg(pages.at(n) + 1));
        // For example, 96 dpi divided by 0.0254 m per inch gives 3779.5, rounded to 3780 dots per
        // metre.
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        QFile* file = files.open(names.at(n));
        if (!file)
            return fail(error, files.errorString());
        if (!image.save(file, "JPG", settings.quality))
            return fail(error, QStringLiteral("Não foi possível gravar o arquivo JPEG \"%1\". Verifique o espaço livre no disco.")
                                   .arg(names.at(n)));
        // Closes each page's file before the next is opened, so only one is open at a time.
        file->close();
        if (progress && !progress(n + 1, int(pages.size())))
            return fail(error, QString());
    }
    // Until commit no target is replaced, so a failure or cancel earlier leaves the existing files
    // as they were.
    if (!files.commit())
        return fail(error, files.errorString());
    return true;
}

}  // namespace reporting
