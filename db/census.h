#pragma once
// What a database holds, counted through an attachment: compared between a
// database and the copy restored from its backup, and checked on a restored
// database before it takes the place of the live one.
#include "db/connection.h"

#include <QMap>
#include <QStringList>

namespace db {

struct Census {
    // A restore that stopped midway leaves its database shut down and its
    // indices inactive: what it restored is only part of the backup.
    bool online = false;
    QStringList inactiveIndices;
    QMap<QString, qint64> rows;        // rows of every table of the database's own
    QMap<QString, qint64> generators;  // current value of every generator of its own
};

// Counts through the connection (attaching when it is not), in one snapshot.
Census takeCensus(Connection& connection);
// Attachments to the same database other than this one and the server's own,
// as far as the connection's account may see them.
int otherAttachments(Connection& connection);
// Drops a database through the engine: the file goes with it.
void dropDatabase(const fb::AttachParams& target);

}  // namespace db
