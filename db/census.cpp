#include "db/census.h"

#include "db/error.h"
#include "db/query.h"

using namespace Firebird;

namespace db {

namespace {

QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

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
        transaction.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
        transaction.setConnection(&connection);
    }
    ~Snapshot() {
        try {
            transaction.rollback();
        } catch (const Error&) {
        }
    }
    Transaction transaction;
};

}  // namespace

Census takeCensus(Connection& connection) {
    Snapshot snapshot(connection);
    Transaction& t = snapshot.transaction;
    Census census;
    census.online = number(connection, t, QStringLiteral("select mon$shutdown_mode from mon$database")) == 0;
    census.inactiveIndices = column(connection, t, QStringLiteral(
        "select trim(rdb$index_name) from rdb$indices "
        "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) <> 0 order by 1"));
    const QStringList tables = column(connection, t, QStringLiteral(
        "select trim(rdb$relation_name) from rdb$relations "
        "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$relation_type, 0) = 0 order by 1"));
    for (const QString& table : tables)
        census.rows.insert(table, number(connection, t, QStringLiteral("select count(*) from %1").arg(quoted(table))));
    const QStringList generators = column(connection, t, QStringLiteral(
        "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1"));
    for (const QString& g : generators)
        census.generators.insert(g, number(connection, t, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(quoted(g))));
    return census;
}

int otherAttachments(Connection& connection) {
    Snapshot snapshot(connection);
    return int(number(connection, snapshot.transaction, QStringLiteral(
        "select count(*) from mon$attachments "
        "where mon$attachment_id <> current_connection and coalesce(mon$system_flag, 0) = 0")));
}

void dropDatabase(const fb::AttachParams& target) {
    IAttachment* attachment = fb::attach(target);
    fb::Status st;
    try {
        attachment->dropDatabase(&st);  // releases the attachment on success
    } catch (const FbException& e) {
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
