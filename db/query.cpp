/*
 * Runs a statement's result as a list of QVariant rows that a window browses and edits, and writes
 * edits back. open prepares the statement, or reuses one kept by setSql. It binds the named
 * parameters through toPositional and buildInput, reads the output layout into fields_ and its
 * offset tables, and opens a cursor. fetchOne decodes one row at a time into rows_, so most moves
 * fetch only what they reach. edit and insert keep the row as read in editOriginal_, writeValue
 * stores values passed through normalise, and post or deleteRow run the update_ statements with
 * OLD_ parameters taken from that copy. When such a statement does not change exactly one row,
 * refuseStaleRow rereads the row, restores the window and throws RowChanged.
 */
#include "db/query.h"

#include "db/connection.h"
#include "db/error.h"
#include "db/firebird.h"
#include "db/namedparams.h"
#include "db/text1252.h"

#include <QDateTime>
#include <QFile>

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace Firebird;

namespace db {
namespace {

// A blob column's id as read. The bytes are read when the column is first
// asked for and kept beside the id: writing the row back passes the id, so an
// unchanged logo is not sent to the server again (neither as the new value
// nor as the value compared with what is stored).
struct BlobId {
    // The id exactly as the row buffer held it; a write passes it back unchanged.
    ISC_QUAD quad;
    QByteArray bytes;
    // Set by blobBytes after the first read, so an empty blob is not read again.
    bool loaded = false;
};

// Columns and parameters of this character set carry raw bytes: they are read as QByteArray and
// sent through toLatin1, never through Windows-1252.
constexpr unsigned kCharsetOctets = 1;

// Turns a text column's byte length into characters: a UTF8 VARCHAR(10) reports 40 bytes, so its
// length is 10.
int bytesPerChar(unsigned charset) {
    switch (charset) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
    }
}

QString typeName(FieldType t) {
    switch (t) {
    case FieldType::Integer: case FieldType::BigInt: return QStringLiteral("inteiro");
    case FieldType::Numeric: case FieldType::Float: return QStringLiteral("número");
    case FieldType::Date: return QStringLiteral("data");
    case FieldType::Time: return QStringLiteral("hora");
    case FieldType::Timestamp: return QStringLiteral("data e hora");
    default: return QStringLiteral("texto");
    }
}

// The formats are tried in order and the first valid date wins. A two-digit year that Qt reads as
// 19xx and that falls before 1950 moves a century on, so "05/03/24" is 2024 and "05/03/72" stays
// 1972.
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd/MM/yy"}) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            if (QLatin1String(f) == QLatin1String("dd/MM/yy") && d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return {};
}

}  // namespace
}  // namespace db

// Lets a BlobId ride in a row's QVariant and be told apart by userType.
Q_DECLARE_METATYPE(db::BlobId)

namespace db {
namespace {

// The range a whole number stored in `bits` bits holds.
qint64 lowest(int bits) { return bits >= 64 ? std::numeric_limits<qint64>::min() : -(qint64(1) << (bits - 1)); }
// For 16 bits this is -32768 to 32767. At 64 bits both bounds come from numeric_limits rather than
// a shift.
qint64 highest(int bits) { return bits >= 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << (bits - 1)) - 1; }

// A value too large or too small for the column's storage is refused with the
// value and the range in the message, never stored cut or wrapped.
Error outOfRange(const FieldInfo& f, const QString& value) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Types with no whole-number storage have bits 0 and are shown with the 64-bit range.
    const int bits = f.bits > 0 ? f.bits : 64;
    QString kind, from, to;
    if (f.type == FieldType::Numeric) {
        kind = QStringLiteral("número de %1 bits com %2 casas decimais").arg(bits).arg(f.scale);
        // A money column shows its bounds exactly through Money. A 16-bit NUMERIC(4,2), for
        // example, reads "de -327,68 a 327,67". Other scales are shown by dividing in double.
        if (f.scale == 2) {  // money: exact to the centavo
            from = Money::fromCents(lowest(bits)).format(br);
            to = Money::fromCents(highest(bits)).format(br);
        } else {
            from = br.toString(double(lowest(bits)) / std::pow(10.0, f.scale), 'f', f.scale);
            to = br.toString(double(highest(bits)) / std::pow(10.0, f.scale), 'f', f.scale);
        }
    } else {
        kind = QStringLiteral("inteiro de %1 bits").arg(bits);
        from = br.toString(lowest(bits));
        to = br.toString(highest(bits));
    }
    return Error(QStringLiteral("O valor %1 está fora do intervalo do campo %2 (%3: de %4 a %5). Informe um valor dentro "
                                "desse intervalo.")
                     .arg(value, f.name, kind, from, to));
}

// n * 10^power, or nothing when it does not fit 64 bits.
std::optional<qint64> scaledBy(qint64 n, int power) {
    // Multiplies by ten power times and gives nothing at the first overflow: 5 with power 3 is
    // 5000.
    for (; power > 0; --power)
        if (__builtin_mul_overflow(n, qint64(10), &n)) return std::nullopt;
    return n;
}

// Checks a whole or scaled number against the column's storage.
QVariant checked(const FieldInfo& f, qint64 n, const QVariant& given) {
    const int bits = f.bits > 0 ? f.bits : 64;
    // given is only the text that the refusal quotes.
    if (n < lowest(bits) || n > highest(bits)) throw outOfRange(f, given.toString());
    return n;
}

// Converts a value to what a column of the given kind holds in a row buffer:
// texts as QString, whole numbers as qint64, numerics as qint64 scaled by
// 10^scale, dates, times, blobs as bytes. Throws when it cannot.
QVariant normalise(const FieldInfo& f, const QVariant& v) {
    // An invalid QVariant is how every null is held, in rows and in parameters alike.
    if (!v.isValid() || v.isNull()) return {};
    // A blob id passes through untouched, so a logo that was not changed keeps its id rather than
    // being rewritten.
    if (v.userType() == qMetaTypeId<BlobId>()) return v;
    const auto bad = [&] {
        return Error(QStringLiteral("'%1' não é um valor de %2 válido para o campo %3.")
                         .arg(v.toString(), typeName(f.type), f.name));
    };
    switch (f.type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::TextBlob: {
        // Money becomes "1234.50" and a date becomes "dd/MM/yyyy" before the length check.
        QString s = v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toPlainString()
                  : v.typeId() == QMetaType::QDate     ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                       : v.toString();
        // Text blobs have no length limit; an empty text is stored as null.
        if (f.type == FieldType::TextBlob) return s.isEmpty() ? QVariant() : QVariant(s);
        // The whole text is encoded before it is cut, so a character the database cannot store is
        // refused even when it lies past the column's length.
        if (f.length > 0 && s.size() > f.length) {
            encode1252(s);  // what was typed is refused whole, before anything is cut off
            s.truncate(f.length);
        }
        if (s.isEmpty()) return {};
        return s;
    }
    case FieldType::Integer:
    case FieldType::BigInt: {
        // A text that does not parse but is all digits is too large for 64 bits and gets the range
        // message. For example "99999999999999999999" is refused as out of range, while "12a" is
        // refused as not a number.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return {};
            bool ok = false;
            const qint64 n = s.toLongLong(&ok);
            if (ok) return checked(f, n, s);
            static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
            if (digits.match(s).hasMatch()) throw outOfRange(f, s);  // more than 64 bits
            throw bad();
        }
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // A double must be whole, and must be below 2^63 in magnitude before the cast to
            // qint64.
            if (!std::isfinite(d) || d != std::trunc(d)) throw bad();
            if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) throw outOfRange(f, v.toString());
            return checked(f, qint64(d), v);
        }
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong || v.typeId() == QMetaType::UInt) {
            const qulonglong u = v.toULongLong();
            // An unsigned value above the qint64 maximum is refused before the cast, which would
            // make it negative.
            if (u > qulonglong(std::numeric_limits<qint64>::max())) throw outOfRange(f, v.toString());
            return checked(f, qint64(u), v);
        }
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok) throw bad();
        return checked(f, n, v);
    }
    case FieldType::Numeric: {
        // The value arrives as cents and is brought to the column's scale. At scale 4, 12345 cents
        // becomes 1234500. At scale 1 it goes through toScaled, so 12345 becomes 1235.
        const auto scaled = [&](qint64 cents, const QString& given) {
            // Held as cents; the column keeps f.scale decimals.
            std::optional<qint64> n = f.scale >= 2 ? scaledBy(cents, f.scale - 2) : Money::fromCents(cents).toScaled(f.scale);
            if (!n) throw outOfRange(f, given);
            return checked(f, *n, given);
        };
        // Money's formatted text is what a range refusal quotes.
        if (v.userType() == qMetaTypeId<Money>()) return scaled(v.value<Money>().cents(), v.value<Money>().format());
        if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty()) return {};
            // In the user's locale only: read as "1,234.00", "1,234" typed in
            // Brazil would be stored as a thousand times the amount.
            const auto m = Money::parse(v.toString());
            if (!m) throw bad();
            return scaled(m->cents(), v.toString().trimmed());
        }
        // A double is scaled by 10^scale and rounded to the nearest unit: 12.5 at scale 2 is
        // stored as 1250.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble() * std::pow(10.0, f.scale);
            if (!std::isfinite(d)) throw bad();
            if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) throw outOfRange(f, v.toString());
            return checked(f, qint64(std::llround(d)), v);
        }
        // Any other value is read as whole reais: 7 becomes 700 cents, and then the column's
        // scale.
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok) throw bad();
        const std::optional<qint64> cents = scaledBy(n, 2);
        if (!cents) throw outOfRange(f, v.toString());
        return scaled(*cents, v.toString());
    }
    case FieldType::Float: {
        // Money becomes reais as a double: 12345 cents is 123.45.
        if (v.userType() == qMetaTypeId<Money>()) return double(v.value<Money>().cents()) / 100.0;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) throw bad();
        return d;
    }
    case FieldType::Date: {
        // An invalid QDate is stored as null rather than sent.
        if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        const QString s = v.toString();
        if (s.trimmed().isEmpty()) return {};
        const QDate d = parseDate(s);
        if (!d.isValid()) throw bad();
        return d;
    }
    case FieldType::Time: {
        if (v.typeId() == QMetaType::QTime) return v;
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        // Seconds are optional: "HH:mm:ss" is tried first, then "HH:mm".
        QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("HH:mm"));
        if (!t.isValid()) throw bad();
        return t;
    }
    case FieldType::Timestamp: {
        if (v.typeId() == QMetaType::QDateTime) return v;
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        // Text is read only in ISO form, such as "2024-01-31T10:00:00".
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid()) throw bad();
        return dt;
    }
    case FieldType::Blob:
        // Non-byte values are stored as the UTF-8 of their text; empty bytes or text become null.
        if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isEmpty() ? QVariant() : v;
        return v.toString().isEmpty() ? QVariant() : QVariant(v.toString().toUtf8());
    case FieldType::Boolean:
        return v.toBool();
    }
    return v;
}

// Used by locate. A wanted value that cannot be converted matches nothing, and two nulls match.
// For texts, normalise may have cut the wanted value to the column length, so the uncut string is
// compared instead. With a 3-character column holding "abc", a search for "abcd" does not match.
bool sameValue(const FieldInfo& f, const QVariant& stored, const QVariant& wanted) {
    QVariant w;
    try {
        w = normalise(f, wanted);
    } catch (const Error&) {
        return false;
    }
    if (!stored.isValid() || !w.isValid()) return !stored.isValid() && !w.isValid();
    switch (f.type) {
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::TextBlob:
        // normalise cut the wanted text to the column: compare the uncut text
        return stored.toString() == (wanted.typeId() == QMetaType::QString ? wanted.toString() : w.toString());
    default:
        return stored == w;
    }
}

// Bits of the storage of a whole or scaled number: SMALLINT, INTEGER, BIGINT
// (NUMERIC(18,2) is a BIGINT of cents).
int storageBits(unsigned sqlType) {
    switch (sqlType) {
    case SQL_SHORT: return 16;
    case SQL_LONG: return 32;
    case SQL_INT64: return 64;
    default: return 0;
    }
}

// Firebird gives scales as negative numbers; any negative scale on a whole-number storage makes a
// Numeric. Blob subtype 1 is text. Unknown types are treated as text.
FieldType fieldTypeOf(unsigned sqlType, int scale, int subType) {
    switch (sqlType) {
    case SQL_VARYING: return FieldType::Text;
    case SQL_TEXT: return FieldType::FixedText;
    case SQL_SHORT:
    case SQL_LONG: return scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::Timestamp;
    case SQL_BLOB: return subType == 1 ? FieldType::TextBlob : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::Text;
    }
}

// Reads segments of up to 32 KiB and stops at the first result other than a full or partial
// segment, which is the blob's end. On failure the blob is released and the error is raised as
// db::Error.
QByteArray readBlobBytes(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    fb::Status st;
    IBlob* blob = nullptr;
    try {
        blob = att->openBlob(&st, tra, &id, 0, nullptr);
        QByteArray out;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) out.append(chunk, int(got));
            else break;
        }
        blob->close(&st);
        return out;
    } catch (const FbException& e) {
        if (blob) blob->release();
        fb::raise(e);
    }
}

// createBlob fills id. The bytes go out in 32 KiB segments, and empty bytes give a blob with no
// segments. The returned id is what the parameter carries.
ISC_QUAD writeBlobBytes(IAttachment* att, ITransaction* tra, const QByteArray& bytes) {
    fb::Status st;
    IBlob* blob = nullptr;
    ISC_QUAD id{};
    try {
        blob = att->createBlob(&st, tra, &id, 0, nullptr);
        for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
            const auto len = unsigned(std::min<qsizetype>(32768, bytes.size() - pos));
            blob->putSegment(&st, len, bytes.constData() + pos);
        }
        blob->close(&st);
        return id;
    } catch (const FbException& e) {
        if (blob) blob->release();
        fb::raise(e);
    }
}

// Lays a message buffer out for the statement's input parameters. Texts are
// sent as VARCHAR as long as the value needs, so a search text longer than the
// column it is compared with is not refused.
struct InputMessage {
    // Built by buildInput and released with the message. buffer holds every value and null flag at
    // the offsets this metadata gives.
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buffer;
    ~InputMessage() { if (meta) meta->release(); }
};

// Works in two passes. The first lays out the metadata: each non-null text parameter becomes a
// nullable VARCHAR of the encoded length, and every other type keeps its own type with the
// nullable bit set, so a null can be sent. The second pass fills the buffer. A count of values
// that differs from the statement's parameters is refused before anything is built.
void buildInput(IStatement* stmt, IAttachment* att, ITransaction* tra, const std::vector<QVariant>& values,
                const QStringList& names, InputMessage& msg, TextUse use) {
    fb::Status st;
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    const unsigned count = in->getCount(&st);
    if (count != values.size()) {
        in->release();
        throw Error(QStringLiteral("O comando espera %1 parâmetros e recebeu %2.").arg(count).arg(values.size()));
    }
    // The encoded bytes are kept from the first pass so that the length declared there matches
    // what the second pass copies.
    std::vector<QByteArray> texts(count);
    IMetadataBuilder* builder = in->getBuilder(&st);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = in->getType(&st, i);
        const QVariant& v = values[i];
        if ((type == SQL_TEXT || type == SQL_VARYING) && v.isValid() && !v.isNull()) {
            QString s = v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toPlainString()
                      : v.typeId() == QMetaType::QDate     ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                           : v.toString();
            if (in->getCharSet(&st, i) == kCharsetOctets) {
                texts[i] = s.toLatin1();
            } else {
                try {
                    // encode1252 may refuse a character. The builder and the metadata are released
                    // before the refusal goes on.
                    texts[i] = encode1252(s, use);
                } catch (...) {
                    builder->release();
                    in->release();
                    throw;
                }
            }
            builder->setType(&st, i, SQL_VARYING + 1);
            // A parameter declared VARCHAR(10) that receives 25 encoded bytes is declared 25 long,
            // so a longer search text is compared rather than refused.
            builder->setLength(&st, i, std::max<unsigned>(in->getLength(&st, i), unsigned(texts[i].size())));
        } else {
            builder->setType(&st, i, type | 1);
        }
    }
    msg.meta = builder->getMetadata(&st);
    builder->release();
    in->release();
    msg.buffer.assign(msg.meta->getMessageLength(&st), 0);
    unsigned char* buf = msg.buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = values[i];
        unsigned char* p = buf + msg.meta->getOffset(&st, i);
        short* isNull = reinterpret_cast<short*>(buf + msg.meta->getNullOffset(&st, i));
        // A null flag of -1 marks a null; the value bytes are left as zeros.
        if (!v.isValid() || v.isNull()) { *isNull = -1; continue; }
        *isNull = 0;
        // Masks off the nullable bit that the first pass set.
        const unsigned type = msg.meta->getType(&st, i) & ~1u;
        const int scale = msg.meta->getScale(&st, i);
        FieldInfo as;
        // as gives normalise the parameter's name for messages, the scale as a positive count and
        // the storage bits for the range check.
        as.name = names.value(int(i));
        as.scale = -scale;
        as.bits = storageBits(type);
        auto number = [&](FieldType t) { as.type = t; return normalise(as, v).toLongLong(); };
        switch (type) {
        case SQL_VARYING: {
            const QByteArray& b = texts[i];
            const auto len = static_cast<unsigned short>(b.size());
            std::memcpy(p, &len, 2);
            std::memcpy(p + 2, b.constData(), size_t(b.size()));
            break;
        }
        case SQL_SHORT: { const auto n = short(number(scale < 0 ? FieldType::Numeric : FieldType::Integer)); std::memcpy(p, &n, sizeof n); break; }
        case SQL_LONG: { const auto n = ISC_LONG(number(scale < 0 ? FieldType::Numeric : FieldType::Integer)); std::memcpy(p, &n, sizeof n); break; }
        case SQL_INT64: { const ISC_INT64 n = number(scale < 0 ? FieldType::Numeric : FieldType::BigInt); std::memcpy(p, &n, sizeof n); break; }
        case SQL_FLOAT: {
            as.type = FieldType::Float;
            const double wide = normalise(as, v).toDouble();
            // The value is converted as a double and checked against float's range before
            // narrowing.
            if (std::fabs(wide) > double(std::numeric_limits<float>::max())) throw outOfRange(as, v.toString());
            const float d = float(wide);
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_DOUBLE: { as.type = FieldType::Float; const double d = normalise(as, v).toDouble(); std::memcpy(p, &d, sizeof d); break; }
        case SQL_TYPE_DATE: {
            as.type = FieldType::Date;
            const QDate d = normalise(as, v).toDate();
            const ISC_DATE x = fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            as.type = FieldType::Time;
            const QTime t = normalise(as, v).toTime();
            // Firebird's time fraction counts tenths of a millisecond, hence msec * 10 here and f
            // / 10 in fetchOne.
            const ISC_TIME x = fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec() * 10));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            as.type = FieldType::Timestamp;
            const QDateTime dt = normalise(as, v).toDateTime();
            ISC_TIMESTAMP x;
            x.timestamp_date = fb::util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
            x.timestamp_time = fb::util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()), unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            // A BlobId as read is sent as its existing id. Any other value is written as a new
            // blob: bytes as they are, anything else as its text in Windows-1252.
            if (v.userType() == qMetaTypeId<BlobId>()) id = v.value<BlobId>().quad;
            else id = writeBlobBytes(att, tra, v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encode1252(v.toString()));
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_BOOLEAN: { const FB_BOOLEAN b = v.toBool() ? FB_TRUE : FB_FALSE; std::memcpy(p, &b, sizeof b); break; }
        default:
            throw Error(QStringLiteral("Tipo de parâmetro não suportado (%1).").arg(type));
        }
    }
}

// If free fails, the interface is still released, so the handle is let go either way.
void freeStatement(IStatement* statement) {
    fb::Status st;
    try { statement->free(&st); } catch (const FbException&) { statement->release(); }
}

}  // namespace

// ---------------------------------------------------------------- Field

const FieldInfo& Field::info() const { return query_->fieldInfo(index_); }
// Reads through the query, so it follows the current row and reads a blob's bytes on demand.
QVariant Field::value() const { return query_->readValue(index_); }
bool Field::isNull() const { return !value().isValid(); }

QString Field::asString() const {
    const QVariant v = value();
    if (!v.isValid()) return {};
    switch (info().type) {
    // A scaled numeric is shown as money in the default locale: 12345 at scale 2 reads "123,45" in
    // Brazil.
    case FieldType::Numeric: return Money::fromScaled(v.toLongLong(), info().scale).format();
    case FieldType::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Blob: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    // Only the reais of a numeric, truncated toward zero: 12399 at scale 2 gives 123.
    if (info().type == FieldType::Numeric) return Money::fromScaled(v.toLongLong(), info().scale).reais();
    return v.toLongLong();
}

QDate Field::asDate() const {
    const QVariant v = value();
    // A timestamp gives its date part; a plain date column comes through as it is.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime Field::asTime() const {
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

Money Field::asMoney() const {
    const QVariant v = value();
    if (!v.isValid()) return {};
    if (info().type == FieldType::Numeric) return Money::fromScaled(v.toLongLong(), info().scale);
    // A float is taken as reais and rounded to the nearest centavo. Whole numbers are also reais,
    // so 7 gives 700 cents.
    if (info().type == FieldType::Float) return Money::fromCents(std::llround(v.toDouble() * 100));
    return Money::fromCents(v.toLongLong() * 100);
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    // Blobs give their bytes; every other value gives the UTF-8 of its text.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Goes through writeValue, so it is refused unless the query is editing or inserting.
void Field::setValue(const QVariant& value) { query_->writeValue(index_, value); }
void Field::setAsString(const QString& text) { setValue(text); }

void Field::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, f.errorString()));
    setAsBytes(f.readAll());
}

// ---------------------------------------------------------------- Query

Query::Query(QObject* parent) : QObject(parent) {}

// The cursor is closed before the statements it runs on are freed.
Query::~Query() {
    releaseCursor();
    releaseStatement();
    if (connection_) connection_->unregisterQuery(this);
}

// Statements prepared on the old connection's attachment are freed when the connection changes.
// The transaction falls back to the connection's default only when none was set.
void Query::setDatabase(Connection* connection) {
    if (connection != connection_) {
        if (isOpen()) throw Error(QStringLiteral("Não é possível mudar o banco de dados de uma consulta aberta (%1).").arg(objectName()));
        releaseStatement();  // prepared on the other connection's attachment
    }
    if (connection_) connection_->unregisterQuery(this);
    connection_ = connection;
    if (connection_) connection_->registerQuery(this);
    if (!transaction_ && connection_) transaction_ = connection_->defaultTransaction();
}

void Query::setTransaction(Transaction* transaction) { transaction_ = transaction; }

Connection* Query::requireConnection() const {
    if (!connection_) throw Error(QStringLiteral("A consulta %1 não tem banco de dados.").arg(objectName()));
    return connection_;
}

Transaction* Query::requireTransaction() const {
    // A transaction that has no connection yet adopts this query's.
    Transaction* t = transaction_ ? transaction_.data() : requireConnection()->defaultTransaction();
    if (!t) throw Error(QStringLiteral("A consulta %1 não tem transação.").arg(objectName()));
    if (!t->connection()) t->setConnection(connection_);
    return t;
}

// Changing the text keeps up to three earlier prepared statements, keyed by their text. Going from
// A to B keeps A's statement, and going back to A takes it again without preparing. Text that is
// unchanged keeps statement_ and drops nothing.
void Query::setSql(const QStringList& lines) {
    if (isOpen()) throw Error(QStringLiteral("Não é possível mudar o comando de uma consulta aberta (%1).").arg(objectName()));
    const QString before = sql_.join(QLatin1Char('\n')), after = lines.join(QLatin1Char('\n'));
    sql_ = lines;
    if (before == after) return;
    constexpr size_t kKept = 3;
    if (statement_) {
        kept_.insert(kept_.begin(), Prepared{before, statement_});
        statement_ = nullptr;
    }
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Prepared& p) { return p.text == after; });
    if (found != kept_.end()) {
        statement_ = found->statement;
        kept_.erase(found);
    }
    // The oldest kept statements are freed past three.
    while (kept_.size() > kKept) {
        freeStatement(kept_.back().statement);
        kept_.pop_back();
    }
}

void Query::clearSql() { setSql({}); }
// Goes through setSql, so it is refused on an open query like any other change.
void Query::addSql(const QString& line) { setSql(sql_ + QStringList{line}); }

// Names are stored upper-case, so "Codigo" and "CODIGO" are one parameter. open looks them up the
// same way. A parameter never set is sent as null.
void Query::setParam(const QString& name, const QVariant& value) { params_.insert(name.toUpper(), value); }
QVariant Query::param(const QString& name) const { return params_.value(name.toUpper()); }

void Query::setGenerator(const QString& generator, const QString& keyField, int increment) {
    generator_ = generator;
    generatorField_ = keyField;
    generatorIncrement_ = increment;
}

void Query::ensureOpen(const char* operation) const {
    if (!isOpen()) throw Error(QStringLiteral("Operação não permitida com a consulta %1 fechada (%2).").arg(objectName(), QLatin1String(operation)));
}

void Query::ensureEditing() const {
    if (!isEditing()) throw Error(QStringLiteral("A consulta %1 não está em modo de edição ou inclusão.").arg(objectName()));
}

void Query::setState(State s) {
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

// Names compare without regard to case, and the first match wins.
int Query::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Field Query::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0) throw Error(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), name));
    return Field(this, i);
}

// Does nothing when already open, and opens the connection if needed. It prepares only when no
// statement is held (dialect 3, metadata fetched with it), so a reopen after close reuses the
// prepared statement.
void Query::open() {
    if (isOpen()) return;
    Connection* conn = requireConnection();
    if (!conn->connected()) conn->open();
    Transaction* tra = requireTransaction();
    const PositionalSql ps = toPositional(sql_.join('\n'));
    fb::Status st;
    try {
        IAttachment* att = conn->attachment();
        if (!statement_) {
            const QByteArray text = encode1252(ps.sql);
            statement_ = att->prepare(&st, tra->handle(), unsigned(text.size()), text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        }
        std::vector<QVariant> values;
        for (const QString& n : ps.names) values.push_back(params_.value(n.toUpper()));
        InputMessage in;
        buildInput(statement_, att, tra->handle(), values, ps.names, in, TextUse::Search);

        // A statement without output columns, such as an UPDATE, is refused here; writes go
        // through runWrite instead.
        outMeta_ = statement_->getOutputMetadata(&st);
        const unsigned count = outMeta_->getCount(&st);
        if (count == 0) {
            outMeta_->release();
            outMeta_ = nullptr;
            throw Error(QStringLiteral("O comando da consulta %1 não devolve linhas.").arg(objectName()));
        }
        fields_.clear();
        outOffsets_.assign(count, 0); nullOffsets_.assign(count, 0); outTypes_.assign(count, 0);
        outLengths_.assign(count, 0); outCharsets_.assign(count, 0); outSubTypes_.assign(count, 0);
        for (unsigned i = 0; i < count; ++i) {
            FieldInfo f;
            // The column's alias is preferred; the field name is used only when the alias is
            // empty.
            f.name = QString::fromUtf8(outMeta_->getAlias(&st, i));
            if (f.name.isEmpty()) f.name = QString::fromUtf8(outMeta_->getField(&st, i));
            outTypes_[i] = outMeta_->getType(&st, i);
            outLengths_[i] = outMeta_->getLength(&st, i);
            outCharsets_[i] = outMeta_->getCharSet(&st, i);
            outSubTypes_[i] = outMeta_->getSubType(&st, i);
            outOffsets_[i] = outMeta_->getOffset(&st, i);
            nullOffsets_[i] = outMeta_->getNullOffset(&st, i);
            // Stored as a positive count of decimals, the way FieldInfo and Money use it.
            f.scale = -outMeta_->getScale(&st, i);
            f.bits = storageBits(outTypes_[i] & ~1u);
            f.type = fieldTypeOf(outTypes_[i], -f.scale, outSubTypes_[i]);
            if (f.type == FieldType::Text || f.type == FieldType::FixedText)
                f.length = int(outLengths_[i]) / bytesPerChar(outCharsets_[i]);
            f.required = !outMeta_->isNullable(&st, i);
            fields_.push_back(f);
        }
        outBuffer_.assign(outMeta_->getMessageLength(&st), 0);
        cursor_ = statement_->openCursor(&st, tra->handle(), in.meta, in.buffer.data(), outMeta_, 0);
    } catch (const FbException& e) {
        // A failure anywhere above leaves the query closed. The prepared statement is kept.
        releaseCursor();
        fb::raise(e);
    } catch (...) {
        releaseCursor();
        throw;
    }
    // The first row is fetched at once so that eof_ already tells whether the result is empty.
    rows_.clear();
    allFetched_ = false;
    try {
        fetchOne();
    } catch (...) {
        releaseCursor();
        throw;
    }
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    state_ = State::Browse;
    emit stateChanged();
    emit dataChanged();
}

// A failing close still releases the cursor. The output metadata goes with it, because the next
// open reads it again.
void Query::releaseCursor() {
    if (cursor_) {
        fb::Status st;
        try { cursor_->close(&st); } catch (const FbException&) { cursor_->release(); }
        cursor_ = nullptr;
    }
    if (outMeta_) {
        outMeta_->release();
        outMeta_ = nullptr;
    }
}

// Frees the current statement, the three kept for earlier texts and every cached write statement.
void Query::releaseStatement() {
    if (statement_) freeStatement(statement_);
    statement_ = nullptr;
    for (const Prepared& p : kept_) freeStatement(p.statement);
    kept_.clear();
    for (const Prepared& p : writes_) freeStatement(p.statement);
    writes_.clear();
}

// Prepared statements are kept for the next open. allFetched_ makes fetchOne do nothing until
// then. Signals go out only when the query was open.
void Query::close() {
    releaseCursor();
    const bool wasOpen = isOpen();
    rows_.clear();
    released_ = 0;
    editOriginal_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    allFetched_ = true;
    if (wasOpen) {
        state_ = State::Inactive;
        emit stateChanged();
        emit dataChanged();
    }
}

// Decodes one row from the cursor into rows_. At the end of the result, the cursor is released and
// allFetched_ stops further fetches. A column whose null flag is set stays an invalid QVariant.
bool Query::fetchOne() {
    if (allFetched_ || !cursor_) return false;
    fb::Status st;
    try {
        if (cursor_->fetchNext(&st, outBuffer_.data()) != IStatus::RESULT_OK) {
            allFetched_ = true;
            releaseCursor();
            return false;
        }
    } catch (const FbException& e) {
        fb::raise(e);
    }
    const unsigned char* buf = outBuffer_.data();
    Row row(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (*reinterpret_cast<const short*>(buf + nullOffsets_[i])) continue;
        const unsigned char* p = buf + outOffsets_[i];
        switch (outTypes_[i] & ~1u) {
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, p, 2);
            const char* text = reinterpret_cast<const char*>(p + 2);
            // A VARCHAR's two-byte length comes first. OCTETS columns give bytes; every other
            // character set is decoded as Windows-1252.
            row[i] = outCharsets_[i] == kCharsetOctets ? QVariant(QByteArray(text, len)) : QVariant(decode1252(text, len));
            break;
        }
        case SQL_TEXT: {
            const char* text = reinterpret_cast<const char*>(p);
            // A CHAR is read at its full declared length, with the blanks that pad it; sameStored
            // ignores them.
            const qsizetype len = qsizetype(outLengths_[i]);
            row[i] = outCharsets_[i] == kCharsetOctets ? QVariant(QByteArray(text, len)) : QVariant(decode1252(text, len));
            break;
        }
        case SQL_SHORT: { short n; std::memcpy(&n, p, sizeof n); row[i] = qint64(n); break; }
        case SQL_LONG: { ISC_LONG n; std::memcpy(&n, p, sizeof n); row[i] = qint64(n); break; }
        case SQL_INT64: { ISC_INT64 n; std::memcpy(&n, p, sizeof n); row[i] = qint64(n); break; }
        case SQL_FLOAT: { float d; std::memcpy(&d, p, sizeof d); row[i] = double(d); break; }
        case SQL_DOUBLE: case SQL_D_FLOAT: { double d; std::memcpy(&d, p, sizeof d); row[i] = d; break; }
        case SQL_TYPE_DATE: {
            ISC_DATE x; std::memcpy(&x, p, sizeof x);
            unsigned y, m, d;
            fb::util()->decodeDate(x, &y, &m, &d);
            row[i] = QDate(int(y), int(m), int(d));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x; std::memcpy(&x, p, sizeof x);
            unsigned h, m, s, f;
            fb::util()->decodeTime(x, &h, &m, &s, &f);
            row[i] = QTime(int(h), int(m), int(s), int(f / 10));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x; std::memcpy(&x, p, sizeof x);
            unsigned y, mo, d, h, mi, s, f;
            fb::util()->decodeDate(x.timestamp_date, &y, &mo, &d);
            fb::util()->decodeTime(x.timestamp_time, &h, &mi, &s, &f);
            row[i] = QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(f / 10)));
            break;
        }
        // Only the id is kept here. blobBytes reads the bytes when the column is first asked for.
        case SQL_BLOB: { BlobId id; std::memcpy(&id.quad, p, sizeof id.quad); row[i] = QVariant::fromValue(id); break; }
        case SQL_BOOLEAN: row[i] = *p != 0; break;
        default: break;
        }
    }
    rows_.push_back(std::move(row));
    emit rowsFetched(int(rows_.size()) - 1, int(rows_.size()) - 1);
    return true;
}

void Query::fetchAll() {
    while (fetchOne()) {}
}

bool Query::canFetchMore() const { return isOpen() && !allFetched_; }

int Query::fetchMore(int count) {
    int n = 0;
    while (n < count && fetchOne()) ++n;
    return n;
}

QByteArray Query::readBlob(const QVariant& id) {
    Transaction* tra = requireTransaction();
    return readBlobBytes(requireConnection()->attachment(), tra->handle(), id.value<BlobId>().quad);
}

// The bytes of a blob slot as read, reading them once.
QVariant Query::blobBytes(QVariant& slot) {
    BlobId id = slot.value<BlobId>();
    if (!id.loaded) {
        id.bytes = readBlob(slot);
        id.loaded = true;
        slot = QVariant::fromValue(id);
    }
    return id.bytes;
}

// Fetches until the row exists. A row let go by a forward-only walk, or a position out of range,
// gives null.
QVariant Query::valueAt(int row, int column) {
    while (row >= int(rows_.size()) && fetchOne()) {}
    if (row < released_ || row >= int(rows_.size()) || column < 0 || column >= int(fields_.size())) return {};
    QVariant& v = rows_[size_t(row)][size_t(column)];
    if (v.userType() == qMetaTypeId<BlobId>()) return blobBytes(v);
    return v;
}

QVariant Query::readValue(int index) {
    ensureOpen("ler campo");
    if (current_ < 0) return {};
    return valueAt(current_, index);
}

// The value is normalised under the column's caption so that a refusal names it as the user sees
// it. Texts, except text blobs, are encoded once only to refuse characters Windows-1252 cannot
// hold. An equal value with the same nullness changes nothing and sends no fieldChanged.
void Query::writeValue(int index, const QVariant& value) {
    ensureEditing();
    const FieldInfo& f = fields_.at(size_t(index));
    FieldInfo named = f;  // a refusal names the column as the user knows it
    named.name = caption(index);
    QVariant v = normalise(named, value);
    if (v.typeId() == QMetaType::QString && f.type != FieldType::TextBlob) encode1252(v.toString());  // refuses what the database cannot hold
    QVariant& slot = rows_[size_t(current_)][size_t(index)];
    if (slot == v && slot.isValid() == v.isValid()) return;
    slot = v;
    emit fieldChanged(index);
}

void Query::moveTo(int index) {
    // A pending edit is posted before the move, so leaving a row with unsaved changes writes them,
    // or throws if the write fails.
    if (isEditing()) post();
    if (index == current_) return;
    current_ = index;
    emit dataChanged();
}

// Runs the statement again and walks to `row`, for a forward-only result
// whose rows up to there were let go.
void Query::refetchTo(int row) {
    close();
    open();
    while (current_ < row && !eof_) next();
}

void Query::first() {
    ensureOpen("first");
    if (isEditing()) post();
    // Rows already let go cannot be shown again without running the statement anew.
    if (released_ > 0) refetchTo(0);
    moveTo(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
}

void Query::last() {
    ensureOpen("last");
    if (isEditing()) post();
    // Every remaining row is fetched, so a large result is read whole.
    fetchAll();
    moveTo(int(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void Query::next() {
    ensureOpen("next");
    if (isEditing()) post();
    // Takes a row already held or fetches one. Forward-only then empties the row behind: moving
    // from row 4 to row 5 empties row 4 and sets released_ to 5.
    if (current_ + 1 < int(rows_.size()) || fetchOne()) {
        moveTo(current_ + 1);
        bof_ = eof_ = false;
        if (forwardOnly_ && current_ > 0) {
            rows_[size_t(current_ - 1)] = Row();
            released_ = current_;
        }
    } else {
        // With no further row, the position stays where it is and only eof_ is set.
        eof_ = true;
    }
}

void Query::prior() {
    ensureOpen("prior");
    if (isEditing()) post();
    // Stepping back into a row that was let go runs the statement again up to it.
    if (current_ > 0 && current_ - 1 < released_) {
        refetchTo(current_ - 1);
        bof_ = eof_ = false;
        return;
    }
    if (current_ > 0) {
        moveTo(current_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

// A position beyond the result, once everything is fetched, or a negative one, leaves the position
// unchanged.
void Query::setCurrentIndex(int row) {
    ensureOpen("posicionar");
    if (row >= 0 && row < released_) {
        refetchTo(row);
        return;
    }
    while (row >= int(rows_.size()) && fetchOne()) {}
    if (row < 0 || row >= int(rows_.size())) return;
    moveTo(row);
    bof_ = eof_ = false;
}

int Query::recordCount() {
    if (!isOpen()) return 0;
    fetchAll();
    // A new row not posted yet is not a row of the result.
    return int(rows_.size()) - (state_ == State::Insert ? 1 : 0);
}

// Fetches at most one row. A pending insert row does not count.
bool Query::isEmpty() {
    if (!isOpen()) return true;
    const size_t pending = state_ == State::Insert ? 1 : 0;
    if (rows_.size() <= pending) fetchOne();
    return rows_.size() <= pending;
}

bool Query::locate(const QString& fieldName, const QVariant& value) {
    ensureOpen("locate");
    const int col = fieldIndex(fieldName);
    if (col < 0) throw Error(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), fieldName));
    if (isEditing()) post();
    // Searches from the first row, fetching as it goes, and stops at the first match. Blob cells
    // are compared by their bytes.
    for (int i = 0; i < int(rows_.size()) || fetchOne(); ++i) {
        QVariant& v = rows_[size_t(i)][size_t(col)];
        if (sameValue(fields_[size_t(col)], v.userType() == qMetaTypeId<BlobId>() ? blobBytes(v) : v, value)) {
            moveTo(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// The new empty row goes in before the current row, or first when there is none. insertReturnTo_
// lets cancel go back to that row. editOriginal_ is all nulls, so OLD_ parameters bind null.
void Query::insert() {
    ensureOpen("insert");
    if (isEditing()) post();
    const int pos = current_ < 0 ? 0 : current_;
    insertReturnTo_ = current_;
    rows_.insert(rows_.begin() + pos, Row(fields_.size()));
    current_ = pos;
    editOriginal_ = Row(fields_.size());
    eof_ = bof_ = false;
    setState(State::Insert);
    emit dataChanged();
}

void Query::edit() {
    ensureOpen("edit");
    if (isEditing()) return;
    // Editing an empty result becomes an insert.
    if (isEmpty()) {
        insert();
        return;
    }
    editOriginal_ = rows_[size_t(current_)];
    setState(State::Edit);
}

// Binds each parameter name to a column of the current row. "OLD_X" takes X's value from
// editOriginal_, unless a column is itself named "OLD_X". Numerics are turned back into Money so
// buildInput rescales them to the parameter. Write statements are prepared once per text and kept
// until releaseStatement. The result is the number of rows changed.
unsigned Query::runWrite(const QString& sqlText) {
    if (sqlText.trimmed().isEmpty()) throw Error(QStringLiteral("A consulta %1 não tem o comando de gravação necessário.").arg(objectName()));
    Connection* conn = requireConnection();
    Transaction* tra = requireTransaction();
    const PositionalSql ps = toPositional(sqlText);
    std::vector<QVariant> values;
    const Row& now = rows_[size_t(current_)];
    for (const QString& name : ps.names) {
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const int col = fieldIndex(old ? name.mid(4) : name);
        const int direct = fieldIndex(name);
        const int index = direct >= 0 ? direct : col;
        if (index < 0) throw Error(QStringLiteral("%1: parâmetro '%2' sem campo correspondente.").arg(objectName(), name));
        const QVariant& v = direct < 0 && old ? editOriginal_[size_t(index)] : now[size_t(index)];
        // Numerics are held scaled in the row; the parameter takes them as money.
        const FieldInfo& f = fields_[size_t(index)];
        values.push_back(f.type == FieldType::Numeric && v.isValid() ? QVariant::fromValue(Money::fromScaled(v.toLongLong(), f.scale)) : v);
    }
    fb::Status st;
    try {
        IAttachment* att = conn->attachment();
        auto found = std::find_if(writes_.begin(), writes_.end(), [&](const Prepared& p) { return p.text == sqlText; });
        if (found == writes_.end()) {
            const QByteArray text = encode1252(ps.sql);
            writes_.push_back({sqlText, att->prepare(&st, tra->handle(), unsigned(text.size()), text.constData(), 3, 0)});
            found = writes_.end() - 1;
        }
        IStatement* stmt = found->statement;
        InputMessage in;
        // Store rather than Search: the text is one to keep, not one to compare with.
        buildInput(stmt, att, tra->handle(), values, ps.names, in, TextUse::Store);
        stmt->execute(&st, tra->handle(), in.meta, in.buffer.data(), nullptr, nullptr);
        return unsigned(stmt->getAffectedRecords(&st));
    } catch (const FbException& e) {
        fb::raise(e);
    }
}

// The caption is looked up by the upper-case field name; without one, the field name is shown.
QString Query::caption(int column) const {
    const QString name = fields_[size_t(column)].name;
    return captions_.value(name.toUpper(), name);
}

// Whether two values of a column are the same, as the database would keep
// them: blobs by their bytes, fixed texts without the blanks that pad them.
bool Query::sameStored(int column, QVariant a, QVariant b) {
    // Two ids that are the same blob are equal without reading. Otherwise the bytes are compared.
    // A null equals only a null. "AB  " and "AB" match in a CHAR column.
    const int blob = qMetaTypeId<BlobId>();
    if (a.userType() == blob && b.userType() == blob) {
        const ISC_QUAD x = a.value<BlobId>().quad, y = b.value<BlobId>().quad;
        if (std::memcmp(&x, &y, sizeof x) == 0) return true;
    }
    if (a.userType() == blob) a = blobBytes(a);
    if (b.userType() == blob) b = blobBytes(b);
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    if (fields_[size_t(column)].type == FieldType::FixedText) {
        static const QRegularExpression trailing(QStringLiteral(" +$"));
        return a.toString().remove(trailing) == b.toString().remove(trailing);
    }
    return a == b;
}

// A value as the user reads it in the message of a refused save.
QString Query::shownValue(int column, const QVariant& value) {
    const FieldInfo& f = fields_[size_t(column)];
    // A null or a blank text reads "(vazio)"; blobs are never shown as bytes.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QStringLiteral("(vazio)");
    switch (f.type) {
    case FieldType::Blob: return QStringLiteral("(imagem)");
    case FieldType::Numeric: return Money::fromScaled(value.toLongLong(), f.scale).format();
    case FieldType::Date: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::TextBlob: return value.userType() == qMetaTypeId<BlobId>() ? QStringLiteral("(texto)") : value.toString();
    default: return value.toString();
    }
}

// The rows of the table whose key is the key as read, through the refresh
// statement, laid out as this query's rows; a column the statement does
// not read keeps its value as read.
std::vector<Query::Row> Query::readStoredRows(const Row& asRead) {
    // Uses a separate Query on the same connection and transaction. An OLD_ prefix on a parameter
    // is stripped to find its column, and the value comes from the row as read. Result columns are
    // matched to this query's by name.
    if (!update_ || update_->refreshSql.trimmed().isEmpty())
        throw Error(QStringLiteral("A consulta %1 não tem o comando que relê um registro.").arg(objectName()));
    Query stored;
    stored.setObjectName(objectName());
    stored.setDatabase(requireConnection());
    stored.setTransaction(requireTransaction());
    stored.setSql({update_->refreshSql});
    for (const QString& name : toPositional(update_->refreshSql).names) {
        const QString column = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name;
        const int index = fieldIndex(column);
        if (index < 0) throw Error(QStringLiteral("%1: parâmetro '%2' sem campo correspondente.").arg(objectName(), name));
        const QVariant& v = asRead[size_t(index)];
        const FieldInfo& f = fields_[size_t(index)];
        stored.setParam(name, f.type == FieldType::Numeric && v.isValid() ? QVariant::fromValue(Money::fromScaled(v.toLongLong(), f.scale)) : v);
    }
    stored.open();
    stored.fetchAll();
    std::vector<Row> out;
    for (const Row& found : stored.rows_) {
        Row row = asRead;
        for (size_t i = 0; i < fields_.size(); ++i) {
            const int j = stored.fieldIndex(fields_[i].name);
            if (j >= 0) row[i] = found[size_t(j)];
        }
        out.push_back(std::move(row));
    }
    stored.close();
    return out;
}

// Called when a write changed other than one row. More than one stored row with that key is
// refused before anything in the window changes. Otherwise the message compares the stored row
// (theirs) with the row as read, and the typed row (mine) with the row as read. The window then
// shows the stored row, or drops it when it is gone, returns to Browse and throws RowChanged.
void Query::refuseStaleRow(Row asRead, bool deleting) {
    const Row typed = rows_[size_t(current_)];
    const std::vector<Row> stored = readStoredRows(asRead);
    if (stored.size() > 1)
        throw Error(QStringLiteral("Há %1 registros com o mesmo código na tabela, e nada foi gravado, para não alterar "
                                   "todos eles. Peça ao responsável pelo banco de dados que corrija o código repetido.")
                        .arg(stored.size()));
    const bool gone = stored.empty();
    // The generated key is left out of the user's lines; for a row that is gone it would not be
    // reused.
    const int key = generatorField_.isEmpty() ? -1 : fieldIndex(generatorField_);

    // One line per column: what another user left against what was read,
    // and what the user had typed. A secret column says only that it
    // changed; a picture, what happened to it.
    const auto line = [this](int i, const QVariant& now, const QVariant& before, bool showBefore) {
        const FieldInfo& f = fields_[size_t(i)];
        QString what;
        // A column listed in secrets_ only says that it changed, so its value never reaches the
        // message.
        if (secrets_.contains(f.name.toUpper())) what = QStringLiteral("alterada");
        else if (f.type == FieldType::Blob && !now.isValid()) what = QStringLiteral("retirada");
        else if (f.type == FieldType::Blob) what = before.isValid() ? QStringLiteral("outra imagem") : QStringLiteral("uma imagem");
        else if (showBefore) what = QStringLiteral("%1 (era %2)").arg(shownValue(i, now), shownValue(i, before));
        else what = shownValue(i, now);
        return QStringLiteral("%1: %2").arg(caption(i), what);
    };
    QStringList theirs, mine;
    for (int i = 0; i < fieldCount(); ++i) {
        const size_t c = size_t(i);
        // Other users' changes are listed only while the row still exists.
        if (!gone && !sameStored(i, asRead[c], stored[0][c])) theirs << line(i, stored[0][c], asRead[c], true);
        if (deleting || i == key) continue;
        const bool changed = !sameStored(i, asRead[c], typed[c]);
        // Once the row is gone the user needs every value to make it again.
        if (changed || (gone && typed[c].isValid() && !secrets_.contains(fields_[c].name.toUpper())))
            mine << line(i, typed[c], gone ? QVariant() : asRead[c], false);
    }
    // Duplicate lines are dropped, so each one shows once.
    theirs.removeDuplicates();
    mine.removeDuplicates();
    const QString nl = QStringLiteral("\n");

    QString message;
    if (deleting && gone) {
        message = QStringLiteral("Outro usuário já tinha excluído este registro. A janela mostra os registros que restam; "
                                 "nada mais precisa ser feito.");
    } else if (deleting) {
        message = QStringLiteral("Outro usuário alterou este registro depois que ele foi lido, e ele não foi excluído. "
                                 "Agora ele está gravado assim:\n%1\n\nA janela mostra de novo o registro gravado. Se ainda "
                                 "quiser excluí-lo, peça a exclusão de novo.")
                      .arg(theirs.isEmpty() ? QStringLiteral("(com os mesmos valores de antes)") : theirs.join(nl));
    } else if (gone) {
        message = QStringLiteral("Outro usuário excluiu este registro enquanto você o alterava, e nada foi gravado. "
                                 "Os dados que você tinha na janela:\n%1\n\nA janela mostra os registros que restam. Se ainda "
                                 "precisar dele, cadastre-o de novo com esses dados.")
                      .arg(mine.isEmpty() ? QStringLiteral("(nenhum)") : mine.join(nl));
    } else {
        message = QStringLiteral("Outro usuário alterou este registro enquanto você o alterava, e nada foi gravado. "
                                 "Agora ele está gravado assim:\n%1\n\nO que você tinha digitado:\n%2\n\nA janela mostra de "
                                 "novo o registro gravado. Se ainda quiser mudá-lo, faça a alteração de novo e salve.")
                      .arg(theirs.isEmpty() ? QStringLiteral("(com os mesmos valores de antes)") : theirs.join(nl),
                           mine.isEmpty() ? QStringLiteral("(nenhuma mudança)") : mine.join(nl));
    }

    editOriginal_.clear();
    // A row that is gone leaves the result the way a delete does; otherwise the stored values
    // replace what was typed.
    if (gone) dropCurrentRow();
    else rows_[size_t(current_)] = stored[0];
    setState(State::Browse);
    emit dataChanged();
    emit rowConflict();
    throw RowChanged(message, gone);
}

// updateRecord is emitted before anything is written. An insert takes a generator value into a
// null key column first and runs insertSql, whose row count is not checked. An edit runs
// modifySql, and a count other than 1 goes to refuseStaleRow. Without update_ the text is empty
// and runWrite refuses it.
void Query::post() {
    ensureOpen("post");
    ensureEditing();
    emit updateRecord();
    if (state_ == State::Insert) {
        if (!generator_.isEmpty()) {
            const int key = fieldIndex(generatorField_);
            if (key >= 0 && !rows_[size_t(current_)][size_t(key)].isValid()) {
                // Taken at post, kept when the insert fails: the next post reuses it.
                rows_[size_t(current_)][size_t(key)] = requireConnection()->generatorValue(generator_, generatorIncrement_);
                emit fieldChanged(key);
            }
        }
        runWrite(update_ ? update_->insertSql : QString());
    } else if (runWrite(update_ ? update_->modifySql : QString()) != 1) {
        // The statement's conditions refused the row: nothing was written.
        refuseStaleRow(editOriginal_, false);
    }
    editOriginal_.clear();
    setState(State::Browse);
    emit dataChanged();
}

// An insert removes its row and returns to the row that was current before, clamped to the result,
// or to the first row. An edit puts back the copy taken when it began.
void Query::cancel() {
    if (!isEditing()) return;
    if (state_ == State::Insert) {
        rows_.erase(rows_.begin() + current_);
        current_ = std::min(insertReturnTo_, int(rows_.size()) - 1);
        if (current_ < 0 && !rows_.empty()) current_ = 0;
    } else {
        rows_[size_t(current_)] = editOriginal_;
    }
    editOriginal_.clear();
    eof_ = bof_ = rows_.empty();
    setState(State::Browse);
    emit dataChanged();
}

void Query::deleteRow() {
    ensureOpen("delete");
    // A new row not posted yet is not in the database: deleting it only drops
    // it, and the row current before the insert stays.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (isEditing()) cancel();
    if (isEmpty()) throw Error(QStringLiteral("Não há registro para excluir (%1).").arg(objectName()));
    // The row as read feeds the delete's OLD_ parameters, and is cleared again if the write
    // throws.
    editOriginal_ = rows_[size_t(current_)];
    unsigned changed = 0;
    try {
        changed = runWrite(update_ ? update_->deleteSql : QString());
    } catch (...) {
        editOriginal_.clear();
        throw;
    }
    const Row asRead = std::move(editOriginal_);
    editOriginal_.clear();
    // Zero rows, or more than one, means the row was not the one read: refuseStaleRow explains
    // this and throws.
    if (changed != 1) refuseStaleRow(asRead, true);
    dropCurrentRow();
    emit dataChanged();
}

// The current row leaves the result; the next row (or, after the last, the
// new last row) becomes current.
void Query::dropCurrentRow() {
    rows_.erase(rows_.begin() + current_);
    // After the last buffered row, one more row is fetched so that the next row becomes current;
    // without one, the new last row does.
    if (current_ >= int(rows_.size())) fetchOne();
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    eof_ = rows_.empty();
    bof_ = rows_.empty();
}

QVariant Query::oldValue(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0 || current_ < 0) return {};
    // While editing, the copy from when editing began; during an insert that copy is all nulls.
    if (isEditing()) return editOriginal_[size_t(i)];
    return rows_[size_t(current_)][size_t(i)];
}

}  // namespace db
