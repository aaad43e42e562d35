/*
 * Counts and hashes what a Firebird database holds, each public entry opening its own Snapshot so
 * that every read of one call sees the same committed state. The catalogue queries go through
 * column and number, which read a result forward only into text or one integer. takeFingerprint
 * walks the user tables in name order and hashes each one's rows in a stable order through
 * Blake2b, while takeCensus counts rows and reads generators. dropDatabase attaches on its own,
 * outside any Connection.
 */
#include "db/census.h"

#include "db/error.h"
#include "db/query.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sodium.h>

using namespace Firebird;

namespace db {

namespace {

// Doubles each embedded double quote and wraps the name, so a name with mixed case, spaces or
// quotes is used as the catalogue spells it: My"T becomes "My""T".
QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// The first column of every row as text, in the order the statement returns them; an empty list
// when there are no rows.
QStringList column(Connection& connection, Transaction& transaction, const QString& sql) {
    Query q;
    q.setDatabase(&connection);
    q.setTransaction(&transaction);
    q.setSql({sql});
    q.setForwardOnly(true);
    q.open();
    QStringList values;
    for (; !q.eof(); q.next()) values << q.field(0).asString();
    q.close();
    return values;
}

// Only the first row's first column counts: an empty result or text that is not a whole number
// leaves ok false and throws, naming the statement.
qint64 number(Connection& connection, Transaction& transaction, const QString& sql) {
    const QStringList values = column(connection, transaction, sql);
    bool ok = false;
    const qint64 n = values.value(0).toLongLong(&ok);
    if (!ok) throw Error(QStringLiteral("Resposta inesperada do banco de dados para \"%1\".").arg(sql));
    return n;
}

// A snapshot of its own, so that every count is of the same moment.
struct Snapshot {
    explicit Snapshot(Connection& connection) {
        // concurrency reads one snapshot of what was committed when the transaction starts; nowait
        // makes a lock conflict fail at once instead of blocking.
        transaction.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
        transaction.setConnection(&connection);
    }
    // Only rolls back, since the snapshot only reads; an error from the rollback is swallowed
    // because a throwing destructor would end the program during unwinding.
    ~Snapshot() {
        try {
            transaction.rollback();
        } catch (const Error&) {
        }
    }
    Transaction transaction;
};

// Single quotes doubled, for comparing a table name against the catalogue's text columns.
QString literal(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

// A value in a form that does not depend on the machine or the locale.
QByteArray canonical(FieldType type, const QVariant& v) {
    // Integers and scaled numerics become decimal text, floats 17 significant digits so a double's
    // exact value survives, and times carry milliseconds in ISO form.
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Numeric: return QByteArray::number(v.toLongLong());  // numerics are held scaled
    case FieldType::Float: return QByteArray::number(v.toDouble(), 'g', 17);
    case FieldType::Date: return v.toDate().toString(Qt::ISODate).toLatin1();
    case FieldType::Time: return v.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case FieldType::Timestamp: return v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    case FieldType::Blob: return v.toByteArray();
    case FieldType::Boolean: return v.toBool() ? "1" : "0";
    case FieldType::Text:
    case FieldType::FixedText:
    case FieldType::TextBlob: return v.toString().toUtf8();
    }
    // Reached only for a type value that no case names; such a value hashes as an empty piece.
    return {};
}

class Blake2b {
public:
    Blake2b() {
        // sodium_init returns 1 when the library is already initialised, so only a negative result
        // is a failure and many hashers may be built. The hash is unkeyed and 32 bytes long.
        if (sodium_init() < 0) throw Error(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia (libsodium)."));
        crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES);
    }
    // Each piece carries its length, so that no two sequences of pieces hash alike.
    void add(const QByteArray& piece) {
        // The length goes in as 8 bytes, least significant first on every machine: a 5-byte piece
        // is preceded by 05 00 00 00 00 00 00 00, so "ab","c" and "a","bc" differ.
        const quint64 n = quint64(piece.size());
        unsigned char length[8];
        for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(n >> (8 * i));
        crypto_generichash_update(&state_, length, sizeof length);
        crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(piece.constData()), n);
    }
    // Finalising consumes the state, so each hasher gives one result.
    QByteArray result() {
        QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
        crypto_generichash_final(&state_, reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()));
        return out;
    }

private:
    crypto_generichash_state state_;
};

TableFingerprint fingerprintOf(Connection& connection, Transaction& t, const QString& table) {
    // The primary key's columns in their key position; empty when the table has none.
    const QStringList key = column(connection, t, QStringLiteral(
        "select trim(s.rdb$field_name) from rdb$relation_constraints c "
        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$constraint_type = 'PRIMARY KEY' and c.rdb$relation_name = %1 order by s.rdb$field_position").arg(literal(table)));
    Query q;
    q.setDatabase(&connection);
    q.setTransaction(&t);
    q.setForwardOnly(true);
    // Opened unordered first only to learn the column count and types, needed to pick the order
    // columns when there is no key.
    q.setSql({QStringLiteral("select * from %1").arg(quoted(table))});
    q.open();
    QStringList order;
    for (const QString& k : key) order << quoted(k);
    if (order.isEmpty()) {
        // Without a key, every column but the blobs orders the rows: rows
        // that tie are alike in everything the order can see.
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.fieldInfo(i).type != FieldType::Blob && q.fieldInfo(i).type != FieldType::TextBlob) order << QString::number(i + 1);
    }
    // A table with no key whose columns are all blobs keeps the unordered query, so its rows come
    // in whatever order the engine gives.
    if (!order.isEmpty()) {
        q.close();
        q.setSql({QStringLiteral("select * from %1 order by %2").arg(quoted(table), order.join(QStringLiteral(", ")))});
        q.open();
    }
    Blake2b hash;
    // The table's name and each column's name and type enter before any row, so a renamed column
    // or a changed type alters the hash even of an empty table.
    hash.add(table.toUtf8());
    for (int i = 0; i < q.fieldCount(); ++i) {
        hash.add(q.fieldInfo(i).name.toUtf8());
        hash.add(QByteArray::number(int(q.fieldInfo(i).type)));
    }
    TableFingerprint f;
    for (; !q.eof(); q.next()) {
        ++f.rows;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QVariant v = q.field(i).value();
            // The "v" and "-" prefixes keep an invalid value apart from one whose canonical form
            // is empty, such as an empty text.
            hash.add(v.isValid() ? QByteArray("v") + canonical(q.fieldInfo(i).type, v) : QByteArray("-"));
        }
    }
    q.close();
    f.hash = hash.result();
    return f;
}

}  // namespace

// Every table is read inside one snapshot; onTable hears of each before its rows are read.
Fingerprint takeFingerprint(Connection& connection, const std::function<void(const QString& table)>& onTable) {
    Snapshot snapshot(connection);
    Transaction& t = snapshot.transaction;
    // System flag 0 keeps the database's own relations, and relation type 0 keeps ordinary
    // persistent tables, leaving out views and the other kinds.
    const QStringList tables = column(connection, t, QStringLiteral(
        "select trim(rdb$relation_name) from rdb$relations "
        "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$relation_type, 0) = 0 order by 1"));
    Fingerprint fingerprint;
    for (const QString& table : tables) {
        if (onTable) onTable(table);
        fingerprint.insert(table, fingerprintOf(connection, t, table));
    }
    return fingerprint;
}

Census takeCensus(Connection& connection) {
    Snapshot snapshot(connection);
    Transaction& t = snapshot.transaction;
    Census census;
    // Shutdown mode 0 is the only one counted as online.
    census.online = number(connection, t, QStringLiteral("select mon$shutdown_mode from mon$database")) == 0;
    census.inactiveIndices = column(connection, t, QStringLiteral(
        "select trim(rdb$index_name) from rdb$indices "
        "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) <> 0 order by 1"));
    const QStringList tables = column(connection, t, QStringLiteral(
        "select trim(rdb$relation_name) from rdb$relations "
        "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$relation_type, 0) = 0 order by 1"));
    for (const QString& table : tables)
        census.rows.insert(table, number(connection, t, QStringLiteral("select count(*) from %1").arg(quoted(table))));
    // Read in the same snapshot, so the generator values match the row counts.
    census.generators = generatorValues(connection, t);
    return census;
}

// One statement reads every generator: names A and B give select gen_id("A", 0), gen_id("B", 0)
// from rdb$database, and an increment of 0 reads without advancing.
QMap<QString, qint64> generatorValues(Connection& connection, Transaction& transaction) {
    const QStringList names = column(connection, transaction, QStringLiteral(
        "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1"));
    QMap<QString, qint64> values;
    // With no generators the statement would have an empty select list, so it is not run.
    if (names.isEmpty()) return values;
    QStringList reads;
    for (const QString& g : names) reads << QStringLiteral("gen_id(%1, 0)").arg(quoted(g));
    Query q;
    q.setDatabase(&connection);
    q.setTransaction(&transaction);
    q.setSql({QStringLiteral("select %1 from rdb$database").arg(reads.join(QStringLiteral(", ")))});
    q.open();
    for (int i = 0; i < names.size(); ++i) values.insert(names[i], q.field(i).asInteger());
    q.close();
    return values;
}

int otherAttachments(Connection& connection) {
    Snapshot snapshot(connection);
    // current_connection leaves out this attachment and the system flag the engine's own.
    return int(number(connection, snapshot.transaction, QStringLiteral(
        "select count(*) from mon$attachments "
        "where mon$attachment_id <> current_connection and coalesce(mon$system_flag, 0) = 0")));
}

// Attaches directly from the parameters, so no Connection holds the database open.
void dropDatabase(const fb::AttachParams& target) {
    IAttachment* attachment = fb::attach(target);
    fb::Status st;
    try {
        attachment->dropDatabase(&st);  // releases the attachment on success
    } catch (const FbException& e) {
        // A failed drop leaves the attachment alive: it is detached with a separate status,
        // released if even that fails, and the drop's own error is then passed on.
        fb::Status quietStatus;
        try {
            attachment->detach(&quietStatus);
        } catch (const FbException&) {
            attachment->release();
        }
        fb::raise(e);
    }
}

}  // namespace db
