#pragma once
#include "db/firebird.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace db {

class Query;
class Connection;

// The one transaction of a connection: read committed, record version, no wait.
// Started with the connection; kept alive by commitRetaining.
class Transaction : public QObject {
    Q_OBJECT
public:
    explicit Transaction(QObject* parent = nullptr);
    ~Transaction() override;

    void setConnection(Connection* connection) { connection_ = connection; }
    Connection* connection() const { return connection_; }
    // "read_committed", "rec_version", "nowait", one per line.
    QStringList params() const { return params_; }
    void setParams(const QStringList& params) { params_ = params; }

    bool active() const { return handle_ != nullptr; }
    void start();
    // Makes the work so far permanent; the transaction, every open query and
    // its current row stay as they are.
    void commitRetaining();
    void commit();
    void rollback();

    Firebird::ITransaction* handle();

    // What a transaction that only reads asks for: it sees what other users
    // committed up to each statement, and writes nothing.
    static QStringList readOnlyParams() {
        return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")};
    }

private:
    QPointer<Connection> connection_;
    QStringList params_{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
    Firebird::ITransaction* handle_ = nullptr;
};

// The connection to one database, a file path (embedded engine) or
// "host:/path" (a Firebird server).
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name) { databaseName_ = name; }
    // "user_name=...", "password=...", "lc_ctype=...", one per line.
    QStringList params() const { return params_; }
    void setParams(const QStringList& params) { params_ = params; }
    Transaction* defaultTransaction() const { return defaultTransaction_; }
    void setDefaultTransaction(Transaction* t) { defaultTransaction_ = t; }

    bool connected() const { return attachment_ != nullptr; }
    void open();
    // Commits an active transaction, closes every query and detaches.
    void close();

    Firebird::IAttachment* attachment();
    fb::AttachParams attachParams() const;

    // Runs one statement without a result, in the default transaction.
    void execute(const QString& sql);
    // The next value of a generator, "SELECT GEN_ID(name, increment) FROM RDB$DATABASE".
    qint64 generatorValue(const QString& generator, int increment = 1);

    void registerQuery(Query* q) { queries_.append(q); }
    void unregisterQuery(Query* q) { queries_.removeAll(q); }
    void registerTransaction(Transaction* t) { transactions_.append(t); }
    void unregisterTransaction(Transaction* t) { transactions_.removeAll(t); }

signals:
    void connectedChanged(bool connected);

private:
    QString param(const QString& key) const;

    QString databaseName_;
    QStringList params_;
    QPointer<Transaction> defaultTransaction_;
    Firebird::IAttachment* attachment_ = nullptr;
    QList<Query*> queries_;
    QList<Transaction*> transactions_;
};

}  // namespace db
