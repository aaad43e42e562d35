/*
 * Describes the program's Firebird database as a list of tables and builds everything else from
 * that list: the statements for a new database, the check of an existing one, the creation of the
 * tables, indexes and change-counting triggers a database lacks, and the insert, update, delete
 * and refresh statements of a dataset. `createDatabase` prepares every statement before the file
 * exists, then runs the tables and the first rows in two committed transactions, and drops the new
 * database again if anything fails. The `createMissing…` functions first read the system tables in
 * a transaction that is closed before any change. They then run each missing object's statements
 * in a transaction of its own, so one refusal does not undo the others.
 */
#include "data/schema.h"

#include "data/senha.h"
#include "db/census.h"
#include "db/error.h"
#include "db/text1252.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace Firebird;

namespace schema {

// The list is built on the first call and lives until the program ends, so the pointers and
// references that `column` and `table` return into it stay valid. The order of the columns here is
// their order in CREATE TABLE.
const std::vector<Table>& tables() {
    // A function-local static, so C++ initialises it exactly once, even when several threads call
    // at the same time.
    static const std::vector<Table> all = {
        {"CLIENTES",
         {{"ID_CLIENTE", Type::Integer, 0, true, "", "Id"},
          {"CLIENTE", Type::Text, 50, false, "", "Nome/Razão Social"},
          {"EMAIL", Type::Text, 60, false, "", "E-mail"},
          {"EMAIL2", Type::Text, 60, false, "", "E-mail 2"},
          {"TELEFONE", Type::Text, 20, false, "", "Telefone 1"},
          {"TELEFONE2", Type::Text, 20, false, "", "Telefone 2"},
          {"OBS", Type::Text, 100, false, "", "Observações"},
          {"ENDERECO", Type::Text, 60, false, "", "Endereço"},
          {"BAIRRO", Type::Text, 30, false, "", "Bairro"},
          {"CEP", Type::Text, 10, false, "00000\\-999;1;_", "Cep"},
          {"CIDADE", Type::Text, 40, false, "", "Cidade"},
          {"UF", Type::Text, 2, false, "", "Estado"},
          {"DATANASCIMENTO", Type::Date, 0, false, "!99/99/0000;1;_", "Data Nascimento/Abertura"},
          {"CPF", Type::Text, 20, false, "999\\.999\\.999\\-99;0;_", "CPF"},
          {"PADRAO", Type::FixedText, 1, false, "", "Padrão"},
          {"FOTO_MARC", Type::Blob, 0, false, "", "Foto"},
          {"CNPJ", Type::Text, 20, false, "99\\.999\\.999\\/9999\\-99;0;_", "CNPJ"},
          {"CLASSIFICACAO", Type::Text, 30, false, "", "Física / Jurídica"}},
         "ID_CLIENTE",
         "GEN_CLIENTES_ID",
         {"CLIENTE", "CPF", "CNPJ"}},
        {"EMITENTE",
         {{"ID_EMITENTE", Type::Integer, 0, true, "", "Id"},
          {"EMITENTE", Type::Text, 50, false, "", "Nome ou Razão Social"},
          {"CPFCNPJ", Type::Text, 20, false, "", "CPF/CNPJ"},
          {"CIDADE", Type::Text, 40, false, "", "Cidade"},
          {"FOTO_MARC", Type::Blob, 0, false, "", "Logomarca"},
          {"OBS", Type::Text, 100, false, "", "Observações"}},
         "ID_EMITENTE",
         "GEN_EMITENTE_ID",
         {"EMITENTE"}},
        {"RECIBOS",
         {{"ID_RECIBO", Type::Integer, 0, true, "", "Nº"},
          {"EMITENTE", Type::Text, 50, false, "", "Recebi de / Paguei à"},
          {"CLIENTE", Type::Text, 50, false, "", "Emitente"},
          {"VALOR", Type::Money, 0, false, "", "Valor"},
          {"VALOREXTENSO", Type::Text, 200, false, "", "Valor por extenso"},
          {"DATARECIBO", Type::Text, 100, false, "", "Data por extenso"},
          {"LOCAL", Type::Text, 30, false, "", "Local"},
          {"CPFCNPJCLIENTE", Type::Text, 20, false, "", "CPF/CNPJ do emitente"},
          {"CPFCNPJEMITENTE", Type::Text, 20, false, "", "CPF/CNPJ"},
          {"OBS", Type::Text, 100, false, "", "Referente à (segunda linha)"},
          {"DATA", Type::Date, 0, false, "!00/00/0000;1;_", "Data do Recebimento"},
          {"HORA", Type::Time, 0, false, "", "Hora"},
          {"TIPO", Type::Text, 20, false, "", "Recibo de"},
          {"REFERENTE", Type::Text, 78, false, "", "Referente à"},
          {"REFERENTE2", Type::Text, 78, false, "", "Referente à (terceira linha)"}},
         "ID_RECIBO",
         "GEN_RECIBOS_ID",
         {"EMITENTE", "CLIENTE", "DATA"},
         {"ID_RECIBO"}},
        {"USUARIO",
         {{"CODIGO", Type::Integer, 0, true, "", "Código"},
          {"USUARIO", Type::Text, 60, false, "", "Usuário"},
          {"SENHA", Type::Text, 10, false, "", "Senha", true},
          // Argon2id hash of the password; SENHA stays empty.
          {"SENHA_HASH", Type::Text, 128, false, "", "Senha", true, true}},
         "CODIGO",
         ""},
        {"TIPO", {{"ID_TIPO", Type::Integer, 0, true}, {"TIPO", Type::Text, 20}}, "ID_TIPO", ""},
        {"TIPO2", {{"ID_TIPO2", Type::Integer, 0, true}, {"TIPO2", Type::Text, 20}}, "ID_TIPO2", ""},
        {"CONFIGURACOES",
         {{"ID_CONFIGURACAO", Type::Integer, 0, true},
          {"CONFIGURACAO1", Type::FixedText, 1},
          {"CONFIGURACAO2", Type::FixedText, 1},
          {"CONFIGURACAO3", Type::FixedText, 1}},
         "ID_CONFIGURACAO",
         ""},
        {"AGENDAMENTOS",
         {{"ID_AGENDAMENTO", Type::Integer, 0, true},
          {"DATA", Type::Date},
          {"HORAINICIAL", Type::Time},
          {"HORAFINAL", Type::Time},
          {"HISTORICO", Type::Text, 60},
          {"STATUS", Type::Text, 20}},
         "ID_AGENDAMENTO",
         "GEN_AGENDAMENTOS_ID"},
        // A receipt repeated every month: what each month's receipt copies,
        // its day, the month after which months are due (AAAAMM: the month of
        // the receipt it was made from, or the one before it was resumed in)
        // and the last one, when it has an end. The other party and the
        // issuer are linked by their key when they were registered (a rename
        // follows them); their names as the receipt had them stay beside.
        {"RECIBOS_MENSAIS",
         {{"ID_MENSAL", Type::Integer, 0, true, "", "Nº"},
          {"ID_RECIBO", Type::Integer, 0, false, "", "Recibo de origem"},
          {"ID_CLIENTE", Type::Integer, 0, false, "", "Cliente/Fornecedor"},
          {"ID_EMITENTE", Type::Integer, 0, false, "", "Emitente (cadastro)"},
          {"EMITENTE", Type::Text, 50, false, "", "Recebi de / Paguei à"},
          {"CPFCNPJEMITENTE", Type::Text, 20, false, "", "CPF/CNPJ"},
          {"CLIENTE", Type::Text, 50, false, "", "Emitente"},
          {"VALOR", Type::Money, 0, false, "", "Valor"},
          {"TIPO", Type::Text, 20, false, "", "Recibo de"},
          {"LOCAL", Type::Text, 30, false, "", "Local"},
          {"OBS", Type::Text, 100, false, "", "Referente à (segunda linha)"},
          {"REFERENTE", Type::Text, 78, false, "", "Referente à"},
          {"REFERENTE2", Type::Text, 78, false, "", "Referente à (terceira linha)"},
          {"DIA", Type::Integer, 0, true, "", "Dia"},
          {"PRIMEIRO_MES", Type::Integer, 0, true, "", "Repete após o mês"},
          {"ULTIMO_MES", Type::Integer, 0, false, "", "Até"},
          {"PAUSADO", Type::FixedText, 1, false, "", "Pausado"}},
         "ID_MENSAL",
         "GEN_RECIBOS_MENSAIS_ID",
         {"EMITENTE"},
         {},
         {},
         true},
        // Each month a repeated receipt was issued for (AAAAMM) and the receipt
        // issued: never twice for one month, whoever issues it.
        {"RECIBOS_MENSAIS_EMITIDOS",
         {{"ID_RECIBO", Type::Integer, 0, true, "", "Recibo"},
          {"ID_MENSAL", Type::Integer, 0, true, "", "Recibo mensal"},
          {"MES", Type::Integer, 0, true, "", "Mês"}},
         "ID_RECIBO",
         "",
         {},
         {},
         {"ID_MENSAL", "MES"},
         true},
        // One row (ID 1): the last automatic backup, the fingerprint of the
        // database it was made of, the last verified backup of any kind, and
        // the computer making one now. Moments are kept as
        // "AAAA-MM-DDTHH:MM:SS" of the computer that wrote them.
        {"BACKUP_AUTOMATICO",
         {{"ID", Type::Integer, 0, true, "", "Id"},
          {"ULTIMO_AUTOMATICO", Type::Text, 19, false, "", "Último backup automático"},
          {"IMPRESSAO", Type::Text, 64, false, "", "Impressão do banco"},
          {"ARQUIVO", Type::Text, 250, false, "", "Arquivo"},
          {"ULTIMO_BACKUP", Type::Text, 19, false, "", "Último backup conferido"},
          {"RESERVA", Type::Text, 19, false, "", "Reservado em"},
          {"RESERVADO_POR", Type::Text, 60, false, "", "Reservado por"}},
         "ID",
         "",
         {},
         {},
         {},
         true},
    };
    return all;
}

// Linear search ignoring case. Answers nullptr when the table has no such column.
const Column* Table::column(const QString& n) const {
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Unlike `column`, an unknown name throws a db::Error that names the table, rather than answering
// null.
const Table& table(const QString& name) {
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    throw db::Error(QStringLiteral("Tabela desconhecida: %1").arg(name));
}

namespace {

// Whether a column as the engine describes it (RDB$FIELD_TYPE and scale)
// holds what the program keeps in it. Lengths are not compared: a text is a
// text, CHAR or VARCHAR.
bool holds(Type type, int fieldType, int scale) {
    // These are the engine's RDB$FIELD_TYPE codes. A NUMERIC or DECIMAL is stored as one of these
    // whole types with a negative scale, so NUMERIC(18,2) arrives as BIGINT with scale -2. That is
    // why Money and Integer differ only by the scale.
    const bool whole = fieldType == 7 || fieldType == 8 || fieldType == 16;  // SMALLINT, INTEGER, BIGINT
    switch (type) {
    case Type::Integer: return whole && scale == 0;
    case Type::Money: return whole && scale < 0;
    case Type::Text:
    // TIMESTAMP is accepted for both a date and a time, since it holds either.
    case Type::FixedText: return fieldType == 14 || fieldType == 37;  // CHAR, VARCHAR
    case Type::Date: return fieldType == 12 || fieldType == 35;       // DATE, TIMESTAMP
    case Type::Time: return fieldType == 13 || fieldType == 35;       // TIME, TIMESTAMP
    case Type::Blob: return fieldType == 261;
    }
    // Reached only by a value outside the enum.
    return false;
}

// The kind of value named in the sentence `differences` writes when a column does not hold it.
QString kindName(Type type) {
    switch (type) {
    case Type::Integer: return QStringLiteral("número inteiro");
    case Type::Money: return QStringLiteral("valor com casas decimais");
    case Type::Text:
    case Type::FixedText: return QStringLiteral("texto");
    case Type::Date: return QStringLiteral("data");
    case Type::Time: return QStringLiteral("hora");
    case Type::Blob: return QStringLiteral("arquivo binário");
    }
    return {};
}

}  // namespace

// Answers one Portuguese sentence for each table or column the program needs but the database
// lacks, and for each column whose stored type cannot hold its values. An empty list means the
// database fits. Tables and columns the database has beyond the list are not reported. Missing
// ones flagged to be added when missing are skipped, because the `createMissing…` functions make
// them.
QStringList differences(db::Connection& connection) {
    db::Transaction transaction;
    // A concurrency transaction gives one consistent view of the metadata, and nowait makes a
    // conflict fail at once instead of waiting.
    transaction.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
    transaction.setConnection(&connection);
    db::Query q;
    q.setDatabase(&connection);
    q.setTransaction(&transaction);
    q.setSql({QStringLiteral("select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
                             "coalesce(f.rdb$field_scale, 0) from rdb$relation_fields rf "
                             "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                             "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                             "where coalesce(r.rdb$system_flag, 0) = 0")});
    q.setForwardOnly(true);
    q.open();
    struct Described {
        int fieldType;
        int scale;
    };
    // Names arrive trimmed, because RDB$ names are padded CHAR. The schema's names are all
    // capitals, which is how the engine stores unquoted names, so lookups here are exact and
    // ignore no case.
    QHash<QString, QHash<QString, Described>> found;  // by table, by column
    for (; !q.eof(); q.next())
        found[q.field(0).asString()].insert(q.field(1).asString(), {int(q.field(2).asInteger()), int(q.field(3).asInteger())});
    q.close();
    // Nothing was written, so the transaction is rolled back rather than committed.
    transaction.rollback();

    QStringList out;
    for (const Table& t : tables()) {
        if (!found.contains(t.name)) {
            if (!t.addedWhenMissing) out << QStringLiteral("falta a tabela %1").arg(t.name);
            continue;
        }
        const QHash<QString, Described>& columns = found.value(t.name);
        for (const Column& c : t.columns) {
            if (!columns.contains(c.name)) {
                if (!c.addedWhenMissing) out << QStringLiteral("falta a coluna %1 da tabela %2").arg(c.name, t.name);
            } else if (const Described d = columns.value(c.name); !holds(c.type, d.fieldType, d.scale)) {
                out << QStringLiteral("a coluna %1 da tabela %2 não guarda %3").arg(c.name, t.name, kindName(c.type));
            }
        }
    }
    return out;
}

// Gives each column's type as it is written in CREATE TABLE. NUMERIC(18,2) and BLOB SUB_TYPE 0
// (binary) are what `holds` later accepts as Money and Blob.
QString sqlType(const Column& c) {
    switch (c.type) {
    case Type::Integer: return QStringLiteral("INTEGER");
    case Type::Text: return QStringLiteral("VARCHAR(%1)").arg(c.length);
    case Type::FixedText: return QStringLiteral("CHAR(%1)").arg(c.length);
    case Type::Money: return QStringLiteral("NUMERIC(18,2)");
    case Type::Date: return QStringLiteral("DATE");
    case Type::Time: return QStringLiteral("TIME");
    case Type::Blob: return QStringLiteral("BLOB SUB_TYPE 0 SEGMENT SIZE 80");
    }
    return {};
}

// Answers the CREATE TABLE, with its primary key, its UNIQUE constraint when the table lists one,
// and its CREATE GENERATOR when it names one. Both come back together so `executeAlone` can make
// them all or none. USUARIO names no generator, so it gets only the table.
QStringList tableDdl(const Table& t) {
    QStringList cols;
    for (const Column& c : t.columns) cols << QStringLiteral("%1 %2%3").arg(c.name, sqlType(c), c.required ? " NOT NULL" : "");
    cols << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(t.name, t.key);
    if (!t.unique.isEmpty()) cols << QStringLiteral("CONSTRAINT UQ_%1 UNIQUE (%2)").arg(t.name, t.unique.join(", "));
    QStringList out{QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, cols.join(",\n  "))};
    if (!t.generator.isEmpty()) out << QStringLiteral("CREATE GENERATOR %1").arg(t.generator);
    return out;
}

// `createMissingChangeCounter` looks for this name in RDB$TRIGGERS to decide whether a table's
// trigger exists.
static QString changeTrigger(const Table& t) { return QStringLiteral("ALT_") + t.name; }

// Any insert, update or delete on the table adds one to the shared change-counter generator. A
// different value of the generator therefore shows that something changed somewhere. N only
// receives GEN_ID's result. POSITION 32000 places the trigger after triggers with lower positions.
static QStringList changeCounterDdl(const Table& t) {
    return {QStringLiteral("CREATE TRIGGER %1 FOR %2 AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS "
                           "DECLARE N BIGINT; BEGIN N = GEN_ID(%3, 1); END")
                .arg(changeTrigger(t), t.name, QLatin1String(kChangeCounter))};
}

// Exactly one table, the one named by kChangeCounterExempt, gets no trigger.
static bool countsChanges(const Table& t) { return t.name != QLatin1String(kChangeCounterExempt); }

// The order is required: tables before the indexes on them, and the generator before the triggers
// whose GEN_ID refers to it.
QStringList ddl() {
    QStringList out;
    for (const Table& t : tables()) out << tableDdl(t);
    for (const Index& i : indexes()) out << i.createSql();
    out << QStringLiteral("CREATE GENERATOR %1").arg(QLatin1String(kChangeCounter));
    for (const Table& t : tables())
        if (countsChanges(t)) out << changeCounterDdl(t);
    return out;
}

// Names follow IX_<table>_<column>, with _DESC added for a descending index: a CPF index on
// CLIENTES would be IX_CLIENTES_CPF.
std::vector<Index> indexes() {
    std::vector<Index> out;
    for (const Table& t : tables()) {
        for (const QString& c : t.indexed) out.push_back({QStringLiteral("IX_%1_%2").arg(t.name, c), t.name, c});
        for (const QString& c : t.indexedDescending)
            out.push_back({QStringLiteral("IX_%1_%2_DESC").arg(t.name, c), t.name, c, true});
    }
    return out;
}

QString Index::createSql() const {
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)").arg(descending ? "DESCENDING " : "", name, table, column);
}

namespace {

// Runs the statements in a transaction of their own and commits it: all of
// them or none. Answers the engine's reason when it refused, else nothing.
QString executeAlone(db::Connection* connection, const QStringList& statements) {
    // Each text is passed as Latin-1 bytes. The 3 is the SQL dialect.
    db::fb::Status st;
    ITransaction* t = nullptr;
    try {
        t = connection->attachment()->startTransaction(&st, 0, nullptr);
        for (const QString& statement : statements) {
            const QByteArray text = statement.toLatin1();
            connection->attachment()->execute(&st, t, unsigned(text.size()), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        }
        // A table another user has open is refused here, at the commit.
        t->commit(&st);
        return {};
    } catch (const FbException& e) {
        // A failed rollback still leaves a handle to free, so it is released instead.
        if (t) {
            db::fb::Status rst;
            try { t->rollback(&rst); } catch (const FbException&) { t->release(); }
        }
        // `db::fb::raise` turns the engine's exception into a db::Error; only its message is kept
        // and returned.
        try {
            db::fb::raise(e);
        } catch (const db::Error& error) {
            return error.message();
        }
    }
    // Reached by no path: the try block returns, and the handler returns or lets an exception pass
    // through.
    return {};
}

}  // namespace

// Makes each index from `indexes()` that the database lacks. It answers only the refused ones,
// each beside its reason; the others stay made.
MissingIndexes createMissingIndexes(db::Connection* connection) {
    MissingIndexes out;
    db::Transaction tra;
    tra.setConnection(connection);
    // Only the first segment of each active index is recorded, with 1 for descending
    // (RDB$INDEX_TYPE 1). Any active index that starts with the column in the same direction
    // counts, including those behind a primary key or UNIQUE constraint. A primary key on ID_X
    // counts as "T|ID_X|0", so a descending index on ID_X is still made.
    QSet<QString> present;  // "TABLE|COLUMN|descending"
    {
        db::Query q;
        q.setDatabase(connection);
        q.setTransaction(&tra);
        q.setSql({QStringLiteral("SELECT TRIM(I.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME), COALESCE(I.RDB$INDEX_TYPE, 0)"),
                  QStringLiteral("FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"),
                  QStringLiteral("WHERE S.RDB$FIELD_POSITION = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0")});
        q.open();
        for (q.first(); !q.eof(); q.next())
            present << QStringLiteral("%1|%2|%3").arg(q.field(0).asString(), q.field(1).asString()).arg(int(q.field(2).asInteger() == 1));
        q.close();
    }
    // The metadata read is committed before any index is created, since each creation runs in a
    // transaction of its own.
    tra.commit();
    for (const Index& i : indexes()) {
        if (present.contains(QStringLiteral("%1|%2|%3").arg(i.table, i.column).arg(int(i.descending)))) continue;
        if (const QString refused = executeAlone(connection, {i.createSql()}); !refused.isEmpty()) {
            out.indexes.push_back(i);
            out.reasons << refused;
        }
    }
    return out;
}

// Only tables flagged to be added when missing are made. Each table goes with its generator in one
// transaction, so a refused table leaves neither behind. Answers the refused names beside their
// reasons.
MissingTables createMissingTables(db::Connection* connection) {
    QSet<QString> present;
    {
        db::Transaction tra;
        tra.setConnection(connection);
        db::Query q;
        q.setDatabase(connection);
        q.setTransaction(&tra);
        q.setSql({QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")});
        q.open();
        for (q.first(); !q.eof(); q.next()) present << q.field(0).asString();
        q.close();
        tra.commit();
    }
    MissingTables out;
    for (const Table& t : tables()) {
        if (!t.addedWhenMissing || present.contains(t.name)) continue;
        if (const QString refused = executeAlone(connection, tableDdl(t)); !refused.isEmpty()) {
            out.tables << t.name;
            out.reasons << refused;
        }
    }
    return out;
}

// Answers the engine's reasons for every refusal, or an empty list when the generator and every
// trigger exist or were made.
QStringList createMissingChangeCounter(db::Connection* connection) {
    QSet<QString> present;
    bool generator = false;
    {
        db::Transaction tra;
        tra.setParams(db::Transaction::readOnlyParams());
        tra.setConnection(connection);
        db::Query q;
        q.setDatabase(connection);
        q.setTransaction(&tra);
        q.setSql({QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")});
        q.open();
        for (q.first(); !q.eof(); q.next()) present << q.field(0).asString();
        q.close();
        q.setSql({QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '%1'").arg(QLatin1String(kChangeCounter))});
        q.open();
        generator = q.field(0).asInteger() > 0;
        q.close();
        tra.commit();
    }
    QStringList refused;
    // The triggers call GEN_ID on this generator, so it must exist first. When its creation is
    // refused, no trigger is tried and only that reason comes back.
    if (!generator) {
        const QString reason = executeAlone(connection, {QStringLiteral("CREATE GENERATOR %1").arg(QLatin1String(kChangeCounter))});
        if (!reason.isEmpty()) return {reason};
    }
    for (const Table& t : tables()) {
        if (!countsChanges(t) || present.contains(changeTrigger(t))) continue;
        if (const QString reason = executeAlone(connection, changeCounterDdl(t)); !reason.isEmpty()) refused << reason;
    }
    return refused;
}

// Makes an SQL string literal, doubling any quote inside: d'Ávila becomes 'd''Ávila'.
static QString literal(const QString& s) { return '\'' + QString(s).replace('\'', "''") + '\''; }

// The first login is stored only as an Argon2id hash; its SENHA is left NULL. The rows with
// non-ASCII text use QStringLiteral so the accents reach the statement intact.
QStringList initialRows(const QString& loginUser, const QString& loginPassword) {
    return {
        "INSERT INTO TIPO (ID_TIPO, TIPO) VALUES (1, 'PAGAMENTO')",
        "INSERT INTO TIPO (ID_TIPO, TIPO) VALUES (2, 'RECEBIMENTO')",
        QStringLiteral("INSERT INTO TIPO2 (ID_TIPO2, TIPO2) VALUES (1, 'FÍSICA')"),
        QStringLiteral("INSERT INTO TIPO2 (ID_TIPO2, TIPO2) VALUES (2, 'JURÍDICA')"),
        QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, SENHA, SENHA_HASH) VALUES (1, %1, NULL, %2)")
            .arg(literal(loginUser), literal(data::hashSenha(loginPassword))),
    };
}

// Builds the four statements a dataset uses for the table. Modify and delete match the row only if
// its key is unique and every other column still equals what was read. A row changed by someone
// else after it was read therefore matches nothing. For TIPO the modify ends "where ID_TIPO =
// :OLD_ID_TIPO and TIPO is not distinct from :OLD_TIPO and (select count(*) from TIPO ONLY_ROW
// where ONLY_ROW.ID_TIPO = :OLD_ID_TIPO) = 1".
db::UpdateSql updateSql(const Table& t) {
    QStringList names, params, sets, unchanged;
    for (const Column& c : t.columns) {
        names << c.name;
        params << ':' + c.name;
        sets << QStringLiteral("%1 = :%1").arg(c.name);
        // NULL-safe; blobs are compared by their bytes.
        if (c.name != t.key) unchanged << QStringLiteral("and %1 is not distinct from :OLD_%1").arg(c.name);
    }
    // The row as it was read, and the only row with its key.
    const QString asRead = QStringLiteral("%1 = :OLD_%1\n  %2\n  and (select count(*) from %3 ONLY_ROW where ONLY_ROW.%1 = :OLD_%1) = 1")
                               .arg(t.key, unchanged.join(QStringLiteral("\n  ")), t.name);
    db::UpdateSql u;
    u.insertSql = QStringLiteral("insert into %1\n  (%2)\nvalues\n  (%3)").arg(t.name, names.join(", "), params.join(", "));
    u.modifySql = QStringLiteral("update %1\nset\n  %2\nwhere\n  %3").arg(t.name, sets.join(",\n  "), asRead);
    u.deleteSql = QStringLiteral("delete from %1\nwhere\n  %2").arg(t.name, asRead);
    // Reads the row back by the key as it is now. An update that changed the key is refreshed
    // under its new value.
    u.refreshSql = QStringLiteral("Select \n  %1\nfrom %2 \nwhere\n  %3 = :%3").arg(names.join(",\n  "), t.name, t.key);
    return u;
}

// Copies each column's caption and its secret flag onto the query's fields; columns without a
// caption keep the field's default.
void describeColumns(db::Query* query, const Table& t) {
    for (const Column& c : t.columns) {
        if (!c.caption.isEmpty()) query->setFieldCaption(c.name, c.caption);
        if (c.secret) query->setSecretField(c.name);
    }
}

namespace {

// A server may create the file and then refuse the connection (a server
// without the WIN1252 character set does): the empty database it left would
// make the next attempt say it exists. It is dropped again once it is plainly
// the one just made: no table of its own, created moments ago.
void dropHalfMadeDatabase(const db::fb::AttachParams& target) {
    // The connection asks for character set NONE, because WIN1252 may be exactly what the server
    // refused.
    db::fb::AttachParams plain = target;
    plain.charset = QStringLiteral("NONE");
    try {
        db::Connection c;
        c.setDatabaseName(plain.database);
        c.setParams({QStringLiteral("user_name=") + plain.user, QStringLiteral("password=") + plain.password,
                     QStringLiteral("lc_ctype=NONE")});
        db::Transaction t;
        t.setConnection(&c);
        db::Query q;
        q.setDatabase(&c);
        q.setTransaction(&t);
        q.setSql({QStringLiteral("select (select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0), "
                                 "datediff(second from mon$creation_date to current_timestamp) from mon$database")});
        q.open();
        // The database counts as ours only when it has no table of its own and was created less
        // than 120 seconds ago. One created 30 seconds ago and still empty is dropped. One with
        // any table, or one that is older, is left alone.
        const bool ours = q.field(0).asInteger() == 0 && q.field(1).asInteger() < 120;
        q.close();
        t.rollback();
        c.close();
        if (ours) db::dropDatabase(plain);
    } catch (const db::Error&) {
        // Not reachable either: nothing of ours to drop.
    }
}

}  // namespace

// Refuses with "já existe" and changes nothing when the target exists. Otherwise it either leaves
// a complete new database, with its tables, indexes, change-counting triggers and first rows, or
// leaves nothing and throws.
void createDatabase(const db::fb::AttachParams& target, const QString& loginUser, const QString& loginPassword) {
    const auto exists = [&] {
        return db::Error(QStringLiteral("O banco de dados %1 já existe; nada foi alterado.").arg(target.database));
    };
    if (target.embedded()) {
        // QFileInfo::exists is false for a link whose target is missing, so a dangling link is
        // refused separately instead of being created through.
        if (QFileInfo::exists(target.database) || QFileInfo(target.database).isSymLink()) throw exists();
        const QString folder = QFileInfo(target.database).absolutePath();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) throw db::Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
    } else {
        // A server answers a create over an existing database in several ways
        // ("file exists", "object in use"); asking it to open the file first tells plainly.
        IAttachment* existing = nullptr;
        try {
            existing = db::fb::attach(target);
        } catch (const db::Error&) {
        }
        if (existing) {
            db::fb::Status st;
            // When detach fails, the attachment handle is released instead, so it is not left
            // open.
            try { existing->detach(&st); } catch (const FbException&) { existing->release(); }
            throw exists();
        }
    }
    // Every statement is made before the file is: a text the database cannot
    // hold (a login name outside Windows-1252) is refused with nothing created.
    QList<QByteArray> tables, rows;
    // db::encode1252 throws a db::Error for text Windows-1252 cannot hold. Here that can only come
    // from the login user's name, so the message points to UsuarioLogin in Arquivo.ini.
    try {
        for (const QString& s : ddl()) tables << db::encode1252(s);
        for (const QString& s : initialRows(loginUser, loginPassword)) rows << db::encode1252(s);
    } catch (const db::Error& e) {
        throw db::Error(QStringLiteral("O banco de dados %1 não foi criado: o usuário inicial (UsuarioLogin de %2) não pode "
                                       "ser gravado. %3 Troque o nome em %2 e tente novamente.")
                            .arg(target.database, QStringLiteral("Arquivo.ini"), e.message()));
    }

    // From here on the file is ours: whatever fails, it goes away again, so
    // that the next attempt starts from nothing.
    const auto removeOurFile = [&] {
        // Only an embedded database is a local file this program can delete. On a server the
        // half-made database is dropped instead.
        if (target.embedded()) QFile::remove(target.database);
    };
    IAttachment* att = nullptr;
    try {
        att = db::fb::create(target);
    } catch (const db::Error& e) {
        // A refusal saying the file exists is answered before anything is removed or dropped,
        // because that database may belong to someone else.
        if (e.message().contains(QLatin1String("exist"), Qt::CaseInsensitive))
            throw db::Error(QStringLiteral("O banco de dados %1 já existe; nada foi alterado.\n%2").arg(target.database, e.message()));
        removeOurFile();  // a create that failed half way (a full disk) may leave a piece of a file
        if (!target.embedded()) dropHalfMadeDatabase(target);
        throw;
    }
    db::fb::Status st;
    ITransaction* tra = nullptr;
    // Each list runs in its own committed transaction. tra is set back to nullptr after the
    // commit, so the handler below knows whether a transaction is still open.
    const auto run = [&](const QList<QByteArray>& statements) {
        tra = att->startTransaction(&st, 0, nullptr);
        for (const QByteArray& text : statements)
            att->execute(&st, tra, unsigned(text.size()), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&st);
        tra = nullptr;
    };
    try {
        // The tables first, so the inserts that follow have their tables.
        run(tables);
        run(rows);
        att->detach(&st);
        att = nullptr;
    } catch (...) {
        // Leave nothing half made: the new file goes away again.
        if (tra) tra->release();
        // The database is dropped through the attachment that made it. If the drop fails, the
        // attachment is released and an embedded file is deleted instead.
        bool dropped = false;
        try {
            att->dropDatabase(&st);
            dropped = true;
        } catch (const FbException&) {
            att->release();
        }
        if (!dropped) removeOurFile();
        // Rethrows the original failure. An engine exception becomes a db::Error through
        // `db::fb::raise`; any other exception passes through as it is.
        try {
            throw;
        } catch (const FbException& e) {
            db::fb::raise(e);
        }
    }
}

}  // namespace schema
