#pragma once
// What a database holds, counted through an attachment: compared between a
// database and the copy restored from its backup, and checked on a restored
// database before it takes the place of the live one.
#include "db/connection.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <functional>

namespace db {

struct Census {
    // A restore that stopped midway leaves its database shut down and its
    // indices inactive: what it restored is only part of the backup.
    bool online = false;
    QStringList inactiveIndices;
    QMap<QString, qint64> rows;        // rows of every table of the database's own
    QMap<QString, qint64> generators;  // current value of every generator of its own
};

// What every row of a table holds, as one hash: the rows read in the order
// of the table's primary key, each column's value in a fixed binary form,
// through BLAKE2b. Two databases with the same fingerprint hold the same data,
// whatever their files look like.
struct TableFingerprint {
    qint64 rows = 0;
    QByteArray hash;  // 32 bytes
    friend bool operator==(const TableFingerprint&, const TableFingerprint&) = default;
};
using Fingerprint = QMap<QString, TableFingerprint>;  // by table, every table of the database's own

// Counts through the connection (attaching when it is not), in one snapshot.
Census takeCensus(Connection& connection);
// The current value of every generator of the database's own, by name: the
// catalogue read, then every value in one statement of the transaction.
QMap<QString, qint64> generatorValues(Connection& connection, Transaction& transaction);
// Reads every row of every table of the database's own in one snapshot;
// `onTable` is told of each table as its reading starts.
Fingerprint takeFingerprint(Connection& connection, const std::function<void(const QString& table)>& onTable = {});

// Attachments to the same database other than this one and the server's own,
// as far as the connection's account may see them.
int otherAttachments(Connection& connection);
// Drops a database through the engine: the file goes with it.
void dropDatabase(const fb::AttachParams& target);

}  // namespace db
