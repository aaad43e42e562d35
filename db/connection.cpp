/*
 * Wraps a Firebird attachment and its transactions as Qt objects. A Connection attaches on first
 * need from its database name and key=value lines, and keeps the queries and started transactions
 * that register with it so that close can end them before detaching. A Transaction builds its
 * parameter block from its lines when it starts, which handle() triggers on first use, and
 * registers with its connection only once started. execute and generatorValue run one statement
 * each in the default transaction.
 */
#include "db/connection.h"

#include "db/error.h"
#include "db/query.h"
#include "db/text1252.h"

#include <algorithm>

using namespace Firebird;

namespace db {

Transaction::Transaction(QObject* parent) : QObject(parent) {}

// An open transaction is rolled back, never committed, with errors swallowed; the QPointer is null
// once the connection is gone, so only a living connection is told to forget it.
Transaction::~Transaction() {
    if (handle_) {
        try { rollback(); } catch (const Error&) {}
    }
    if (connection_) connection_->unregisterTransaction(this);
}

// Returns at once when already started, so repeated calls are harmless.
void Transaction::start() {
    if (handle_) return;
    if (!connection_) throw Error(QStringLiteral("A transação não tem conexão."));
    if (!connection_->connected()) connection_->open();
    fb::Status st;
    IXpbBuilder* tpb = nullptr;
    try {
        tpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        // A transaction writes unless it is asked to only read.
        const bool soLe = std::any_of(params_.begin(), params_.end(), [](const QString& p) { return p.trimmed().toLower() == QLatin1String("read"); });
        tpb->insertTag(&st, soLe ? isc_tpb_read : isc_tpb_write);
        // Keys are trimmed and lowercased, blank lines are skipped and any unknown key throws.
        for (const QString& p : params_) {
            const QString k = p.trimmed().toLower();
            if (k == "read_committed") tpb->insertTag(&st, isc_tpb_read_committed);
            else if (k == "rec_version") tpb->insertTag(&st, isc_tpb_rec_version);
            else if (k == "no_rec_version") tpb->insertTag(&st, isc_tpb_no_rec_version);
            else if (k == "nowait") tpb->insertTag(&st, isc_tpb_nowait);
            else if (k == "wait") tpb->insertTag(&st, isc_tpb_wait);
            else if (k == "concurrency") tpb->insertTag(&st, isc_tpb_concurrency);
            else if (k == "consistency") tpb->insertTag(&st, isc_tpb_consistency);
            else if (k == "read") continue;
            else if (k.startsWith(QLatin1String("lock_timeout="))) {
                // How long a "wait" transaction waits for another's lock, in seconds.
                bool lido = false;
                // mid(13) skips "lock_timeout=": "lock_timeout=30" gives 30, while 0, 3601 or text
                // throw.
                const int segundos = k.mid(13).toInt(&lido);
                if (!lido || segundos < 1 || segundos > 3600) throw Error(QStringLiteral("Parâmetro de transação inválido: %1").arg(p));
                tpb->insertInt(&st, isc_tpb_lock_timeout, segundos);
            }
            else if (!k.isEmpty()) throw Error(QStringLiteral("Parâmetro de transação desconhecido: %1").arg(p));
        }
        handle_ = connection_->attachment()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
    } catch (const FbException& e) {
        if (tpb) tpb->dispose();
        fb::raise(e);
    }
    // Registered only after the engine started it, so close never sees a transaction without a
    // handle.
    connection_->registerTransaction(this);
}

ITransaction* Transaction::handle() {
    if (!handle_) start();
    return handle_;
}

void Transaction::commitRetaining() {
    // Without a handle there is nothing to commit; after success the handle stays valid.
    if (!handle_) return;
    fb::Status st;
    try {
        handle_->commitRetaining(&st);
    } catch (const FbException& e) {
        fb::raise(e);
    }
}

void Transaction::commit() {
    if (!handle_) return;
    fb::Status st;
    try {
        handle_->commit(&st);  // releases the handle on success
        // Cleared only on success: a failed commit keeps the handle, so a later rollback can still
        // end it.
        handle_ = nullptr;
    } catch (const FbException& e) {
        fb::raise(e);
    }
}

void Transaction::rollback() {
    if (!handle_) return;
    fb::Status st;
    try {
        handle_->rollback(&st);
        handle_ = nullptr;
    } catch (const FbException& e) {
        // A failed rollback still releases the interface and forgets it, so the object never keeps
        // a handle the engine refused.
        handle_->release();
        handle_ = nullptr;
        fb::raise(e);
    }
}

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection() {
    try { close(); } catch (const Error&) {}
}

// The first line whose key before '=' matches, case aside; the value after the first '=' is kept
// untrimmed, so "Password=a=b" gives "a=b". Lines without a key are skipped, and a missing key
// gives an empty string.
QString Connection::param(const QString& key) const {
    for (const QString& line : params_) {
        const int eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

fb::AttachParams Connection::attachParams() const {
    fb::AttachParams target;
    target.database = databaseName_;
    target.user = param(QStringLiteral("user_name"));
    target.password = param(QStringLiteral("password"));
    const QString cs = param(QStringLiteral("lc_ctype"));
    // Without lc_ctype the AttachParams default charset stays.
    if (!cs.isEmpty()) target.charset = cs;
    return target;
}

void Connection::open() {
    if (attachment_) return;
    attachment_ = fb::attach(attachParams());
    emit connectedChanged(true);
    // Binds the default transaction to this connection once attached.
    if (defaultTransaction_) defaultTransaction_->setConnection(this);
}

void Connection::close() {
    if (!attachment_) return;
    // Iterates over copies because closing and committing may change the registered lists; queries
    // close and release their statements before any transaction ends.
    for (Query* q : QList<Query*>(queries_)) q->close();
    for (Query* q : QList<Query*>(queries_)) q->releaseStatement();
    for (Transaction* t : QList<Transaction*>(transactions_)) {
        // Active transactions are committed, not rolled back, so pending work is kept.
        if (t->active()) t->commit();
        transactions_.removeAll(t);
    }
    fb::Status st;
    try {
        attachment_->detach(&st);
        attachment_ = nullptr;
    } catch (const FbException& e) {
        attachment_->release();
        attachment_ = nullptr;
        // Listeners hear of the disconnection on both the success and the failure path.
        emit connectedChanged(false);
        fb::raise(e);
    }
    emit connectedChanged(false);
}

IAttachment* Connection::attachment() {
    if (!attachment_) open();
    return attachment_;
}

void Connection::execute(const QString& sql) {
    Transaction* t = defaultTransaction_;
    if (!t) throw Error(QStringLiteral("A conexão não tem transação."));
    t->setConnection(this);
    fb::Status st;
    try {
        const QByteArray text = encode1252(sql);
        // The text goes through encode1252 first; 3 is the SQL dialect, and no input or output
        // message is passed.
        attachment()->execute(&st, t->handle(), text.size(), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException& e) {
        fb::raise(e);
    }
}

qint64 Connection::generatorValue(const QString& generator, int increment) {
    Transaction* t = defaultTransaction_;
    if (!t) throw Error(QStringLiteral("A conexão não tem transação."));
    t->setConnection(this);
    // The name is inserted unquoted: "GEN_X" with increment 1 runs SELECT GEN_ID(GEN_X, 1) FROM
    // RDB$DATABASE and advances it by 1; an increment of 0 only reads.
    const QByteArray sql = QString::asprintf("SELECT GEN_ID(%s, %d) FROM RDB$DATABASE", qPrintable(generator), increment).toUtf8();
    fb::Status st;
    IMessageMetadata* meta = nullptr;
    IMetadataBuilder* builder = nullptr;
    try {
        builder = fb::master()->getMetadataBuilder(&st, 1);
        // SQL_INT64 + 1 is the nullable form of a 64-bit integer, matching the one column GEN_ID
        // returns.
        builder->setType(&st, 0, SQL_INT64 + 1);
        builder->setLength(&st, 0, sizeof(ISC_INT64));
        builder->setScale(&st, 0, 0);
        meta = builder->getMetadata(&st);
        builder->release();
        builder = nullptr;
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        attachment()->execute(&st, t->handle(), sql.size(), sql.constData(), 3, nullptr, nullptr, meta, buf.data());
        // The value is read at the offset the metadata gives for column 0 in the output buffer.
        const ISC_INT64 value = *reinterpret_cast<ISC_INT64*>(buf.data() + meta->getOffset(&st, 0));
        meta->release();
        return value;
    } catch (const FbException& e) {
        if (builder) builder->release();
        if (meta) meta->release();
        fb::raise(e);
    }
}

}  // namespace db
