#pragma once
#include "db/connection.h"
#include "db/error.h"
#include "db/money.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace db {

class Connection;
class Transaction;
class Query;

enum class FieldType { Integer, BigInt, Numeric, Float, Text, FixedText, Date, Time, Timestamp, Blob, TextBlob, Boolean };

// What a result column is, from the statement's metadata.
struct FieldInfo {
    QString name;
    FieldType type = FieldType::Text;
    int length = 0;  // characters, for texts
    int scale = 0;   // digits after the point, for numerics
    int bits = 0;    // storage of whole and scaled numbers: 16, 32 or 64 (SMALLINT, INTEGER, BIGINT)
    bool required = false;
};

// The four statements that write a query's rows back. A parameter named
// after a column carries the row's new value, "OLD_" plus the name the value
// as read before the edit. A modify or delete that changes no row was
// refused by its own conditions: the row is no longer as it was read.
struct UpdateSql {
    QString insertSql;
    QString modifySql;
    QString deleteSql;
    QString refreshSql;
};

// A save or a delete refused because another user changed or deleted the
// row after this program read it: nothing was written, and the query's
// current row is the row as stored now (or, when it was deleted, it left the
// result). The message says so in Portuguese, with the values stored now and
// what the user had typed, and what to do.
class RowChanged : public Error {
public:
    RowChanged(const QString& message, bool deleted) : Error(message), deleted_(deleted) {}
    // The row is no longer in the table.
    bool deleted() const { return deleted_; }

private:
    bool deleted_;
};

// One column of a query's current row, by name. A light handle: it reads and
// writes the query's buffer; it does not hold a value of its own.
class Field {
public:
    Field(Query* query, int index) : query_(query), index_(index) {}
    const FieldInfo& info() const;
    QString name() const { return info().name; }
    int size() const { return info().length; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    qint64 asInteger() const;
    QDate asDate() const;
    QTime asTime() const;
    Money asMoney() const;
    QByteArray asBytes() const;

    void setValue(const QVariant& value);
    void setAsString(const QString& text);
    void setAsInteger(qint64 value) { setValue(value); }
    void setAsDate(const QDate& date) { setValue(date); }
    void setAsTime(const QTime& time) { setValue(time); }
    void setAsMoney(Money value) { setValue(QVariant::fromValue(value)); }
    void setAsBytes(const QByteArray& bytes) { setValue(bytes); }
    // Reads a file's bytes into a blob column.
    void loadFromFile(const QString& path);
    void clear() { setValue(QVariant()); }

private:
    Query* query_;
    int index_;
};

// A data set over one SQL text with a current row and a state. Rows are read
// from the server as they are needed, so opening a large table reads only the
// rows that are looked at. Every post and delete runs its statement at once.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };
    Q_ENUM(State)

    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setDatabase(Connection* connection);
    void setTransaction(Transaction* transaction);
    Connection* database() const { return connection_; }
    Transaction* transaction() const { return transaction_; }

    // SQL text, as lines; the lines together form one statement.
    QStringList sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void clearSql();
    void addSql(const QString& line);
    // Lets go of the prepared statements, so that the tables they read can be
    // altered.
    void unprepare() { releaseStatement(); }

    // Named parameters (":pini"), compared without regard to letter case.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    void setUpdateSql(const UpdateSql* update) { update_ = update; }
    // The edit mask a bound box applies to a column (see widgets::DBEdit).
    void setEditMask(const QString& field, const QString& mask) { editMasks_.insert(field.toUpper(), mask); }
    QString editMask(const QString& field) const { return editMasks_.value(field.toUpper()); }
    // The key filled from a generator when an inserted row is posted with it empty.
    void setGenerator(const QString& generator, const QString& keyField, int increment = 1);
    // How a column is named to the user when a save is refused (RowChanged);
    // the column's name when none is given. A secret column's values are
    // never shown, only whether it changed.
    void setFieldCaption(const QString& field, const QString& caption) { captions_.insert(field.toUpper(), caption); }
    // The name the user knows a column by (its box's label), else its name.
    QString caption(int column) const;
    void setSecretField(const QString& field) { secrets_.insert(field.toUpper()); }
    // For a result walked once from first to last (a report's rows): the rows
    // already passed are let go, so a large result does not stay in memory.
    // Going back to a row let go runs the statement again.
    void setForwardOnly(bool on) { forwardOnly_ = on; }

    State state() const { return state_; }
    bool isOpen() const { return state_ != State::Inactive; }
    bool isEditing() const { return state_ == State::Insert || state_ == State::Edit; }

    void open();
    void close();
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Rows in the result (reads them all from the server); a new row not
    // posted yet does not count.
    int recordCount();
    bool isEmpty();
    // Goes to the first row and searches forward for an exact match of the
    // column; when none matches the current row stays.
    bool locate(const QString& field, const QVariant& value);

    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void deleteRow();
    void applyUpdates() {}

    int fieldCount() const { return int(fields_.size()); }
    const FieldInfo& fieldInfo(int index) const { return fields_.at(size_t(index)); }
    int fieldIndex(const QString& name) const;
    Field fieldByName(const QString& name);
    Field field(int index) { return Field(this, index); }
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Row access for grids, without moving the current row.
    int currentIndex() const { return current_; }
    int fetchedCount() const { return int(rows_.size()); }
    bool canFetchMore() const;
    int fetchMore(int count);
    QVariant valueAt(int row, int column);
    void setCurrentIndex(int row);

    // Values as read, before the pending edit (the "OLD_" parameters).
    QVariant oldValue(const QString& field) const;

signals:
    void stateChanged();
    // The current row moved, or the rows changed (open, close, delete, post).
    void dataChanged();
    void fieldChanged(int index);
    // Asks bound controls to write what they show into the current row; sent
    // before a post.
    void updateRecord();
    void rowsFetched(int first, int last);
    // A post or delete was refused because another user had changed or
    // deleted the row (RowChanged follows): the current row is the stored
    // one now, in browse state. Windows editing it go back to browse mode.
    void rowConflict();

private:
    friend class Field;
    friend class Connection;
    using Row = std::vector<QVariant>;

    Connection* requireConnection() const;
    Transaction* requireTransaction() const;
    void ensureOpen(const char* operation) const;
    void ensureEditing() const;
    void releaseCursor();
    void releaseStatement();
    bool fetchOne();
    void fetchAll();
    void setState(State s);
    void moveTo(int index);
    void refetchTo(int row);
    QVariant readValue(int index);
    QByteArray readBlob(const QVariant& id);
    void writeValue(int index, const QVariant& value);
    // Runs a write statement with the current row's values; answers the
    // rows it changed.
    unsigned runWrite(const QString& sql);
    // A modify or delete changed no row: reads the row as stored now, makes
    // it current in browse state (or drops it when it is gone) and throws
    // RowChanged. `asRead` is the row as this query read it.
    [[noreturn]] void refuseStaleRow(Row asRead, bool deleting);
    std::vector<Row> readStoredRows(const Row& asRead);
    void dropCurrentRow();
    bool sameStored(int column, QVariant a, QVariant b);
    QVariant blobBytes(QVariant& slot);
    QString shownValue(int column, const QVariant& value);
    void setFromCursorRow(int index);

    QPointer<Connection> connection_;
    QPointer<Transaction> transaction_;
    QStringList sql_;
    QHash<QString, QVariant> params_;  // keys upper-cased
    const UpdateSql* update_ = nullptr;
    QHash<QString, QString> editMasks_;
    QString generator_;
    QString generatorField_;
    int generatorIncrement_ = 1;
    QHash<QString, QString> captions_;  // keys upper-cased
    QSet<QString> secrets_;

    State state_ = State::Inactive;
    std::vector<FieldInfo> fields_;
    std::vector<Row> rows_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool allFetched_ = true;
    bool forwardOnly_ = false;
    int released_ = 0;  // rows let go at the front (forward-only results)
    Row editOriginal_;  // the row as it was before edit()
    int insertReturnTo_ = -1;

    Firebird::IStatement* statement_ = nullptr;  // prepared for sql_
    // Statements prepared for this query's last few other texts: a lookup
    // going back and forth between its listing and its search, or between
    // two plans, prepares each text once.
    struct Prepared {
        QString text;
        Firebird::IStatement* statement;
    };
    std::vector<Prepared> kept_;
    // The write statements, prepared at their first use: a save prepares
    // nothing after the first.
    std::vector<Prepared> writes_;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    std::vector<unsigned char> outBuffer_;
    std::vector<unsigned> outOffsets_, nullOffsets_, outTypes_, outLengths_, outCharsets_;
    std::vector<int> outSubTypes_;
};

}  // namespace db
