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
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QString key;
    QString generator;  // empty when the key is not generated
    // Columns searched by name prefix or range: an index each.
    QStringList indexed = {};
    const Column* column(const QString& name) const;
};

const std::vector<Table>& tables();
const Table& table(const QString& name);

// SQL type of a column, e.g. "VARCHAR(50)", "NUMERIC(18,2)".
QString sqlType(const Column& c);
// CREATE TABLE, primary keys, generators.
QStringList ddl();
// The rows of a new database: the two receipt kinds, the two client
// classifications and the account "veruzo" (its password stored as a hash).
QStringList initialRows(const QString& loginUser, const QString& loginPassword);

// The four write statements of a table, every column bound by name; the key
// of the row written is the "OLD_" parameter of the key column.
db::UpdateSql updateSql(const Table& t);

// Creates the database with this schema and these rows. Refuses, with a clear
// message, when the database already exists.
void createDatabase(const db::fb::AttachParams& target, const QString& loginUser, const QString& loginPassword);

}  // namespace schema
