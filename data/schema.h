#pragma once
#include "db/firebird.h"
#include "db/query.h"

#include <QString>
#include <QStringList>
#include <vector>

// The database's tables, columns, keys and generators, and the rows a new
// database starts with. Creating the database, the data module's write
// statements and the tests all read them from here.
namespace schema {

enum class Type { Integer, Text, FixedText, Money, Date, Time, Blob };

struct Column {
    QString name;
    Type type;
    int length = 0;  // characters, for texts
    bool required = false;
    // Edit mask: the mask, ";1" when its literals are stored with the value
    // (";0" when only the typed characters are), ";" and the blank character.
    QString editMask = {};
    // How the windows name the column to the user (when a save is refused
    // because another user changed the row); a secret's values are never shown.
    QString caption = {};
    bool secret = false;
    // Added by the program to a database that lacks it (a database made by
    // an older version): it may be missing from a backup.
    bool addedWhenMissing = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QString key;
    QString generator;  // empty when the key is not generated
    // Columns searched by name prefix or range, or ordered by: an index each.
    QStringList indexed = {};
    // Columns listed newest first (descending order): a descending index each.
    QStringList indexedDescending = {};
    // Columns whose values together no two rows share (a unique constraint).
    QStringList unique = {};
    // Made by the program in a database that lacks it (one made by an older
    // version): it may be missing from a backup.
    bool addedWhenMissing = false;
    const Column* column(const QString& name) const;
};

const std::vector<Table>& tables();
const Table& table(const QString& name);

// One index of the schema; `name` is what a new database calls it.
struct Index {
    QString name;
    QString table;
    QString column;
    bool descending = false;
    QString createSql() const;
};
// Every index of the tables, in table order.
std::vector<Index> indexes();

// Brings an existing database up to `indexes()`: an index is missing when
// no index of its table, under any name, starts with its column in its
// direction. Each missing one is created in a transaction of its own, so
// that one refused leaves the others made. Answers the indexes still
// missing and, for each, the engine's reason.
struct MissingIndexes {
    std::vector<Index> indexes;
    QStringList reasons;
};
MissingIndexes createMissingIndexes(db::Connection* connection);

// Brings an existing database up to the tables of `tables()` that a newer
// version added (`addedWhenMissing`): each missing one is created, with its
// generator, in a transaction of its own. Answers the tables still missing
// and, for each, the engine's reason.
struct MissingTables {
    QStringList tables;
    QStringList reasons;
};
MissingTables createMissingTables(db::Connection* connection);

// The generator every change of a row moves: each table but
// BACKUP_AUTOMATICO (which the automatic backup writes itself) has a trigger
// "ALT_<table>" that adds one to it after every insert, update and delete.
// With the other generators it tells in a moment whether the database changed.
inline constexpr const char* kChangeCounter = "GEN_ALTERACOES";
inline constexpr const char* kChangeCounterExempt = "BACKUP_AUTOMATICO";
// Brings an existing database up to the counter: its generator and each
// table's trigger, each in a transaction of its own. Answers the engine's
// reasons for what it refused; empty when all is there.
QStringList createMissingChangeCounter(db::Connection* connection);

// Where a database's tables fall short of this schema: a table or a column
// missing, a column of another kind (a number where a text should be). Each
// difference a Portuguese phrase ("falta a coluna VALOR da tabela RECIBOS");
// empty when the program can work with it. Extra tables and columns are fine,
// and so is the lack of a table or a column the program adds itself.
QStringList differences(db::Connection& connection);

// SQL type of a column, e.g. "VARCHAR(50)", "NUMERIC(18,2)".
QString sqlType(const Column& c);
// CREATE TABLE, primary keys, generators, indexes.
QStringList ddl();
// CREATE TABLE with its keys, and its generator: one table's part of ddl().
QStringList tableDdl(const Table& t);
// The rows of a new database: the two receipt kinds, the two client
// classifications and the account "veruzo" (its password stored as a hash).
QStringList initialRows(const QString& loginUser, const QString& loginPassword);

// The four write statements of a table, every column bound by name; the key
// of the row written is the "OLD_" parameter of the key column. The modify
// and the delete change the row only while every column still holds what was
// read (its "OLD_" parameter) and no other row has its key, so that they
// change exactly one row or none: none means another user changed or deleted
// the row since it was read, and nothing was written (db::Query then says so).
db::UpdateSql updateSql(const Table& t);
// Tells a query how the columns of the table are named to the user.
void describeColumns(db::Query* query, const Table& t);

// Creates the database with this schema and these rows. Refuses, with a clear
// message, when the database already exists.
void createDatabase(const db::fb::AttachParams& target, const QString& loginUser, const QString& loginPassword);

}  // namespace schema
