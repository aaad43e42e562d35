/*
 * Builds the single shared data module: one connection, one read-committed transaction bound to
 * it, a query and data source for each table, write statements and key generators taken from the
 * schema, and the two report export filters. The database name and account are read from the
 * settings at construction, but nothing connects here. Each time the connection reports it is
 * connected, ensureIndexes adds what the database lacks and remembers which indexes are still
 * missing. indexed and prefixReach read that record to choose between an index walk and a plain
 * scan. ensurePasswordHashColumn, escreverSenha and emailDoCliente all work through the same Base
 * and Tra.
 */
#include "data/datamodule.h"

#include "data/schema.h"
#include "data/senha.h"
#include "data/settings.h"
#include "platform/filewriter.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "db/error.h"

#include <QApplication>
#include <QWidget>
#include <QFile>

// The constructor does not assign this pointer; it stays null until something stores the module
// here.
TDatamodule1* Datamodule1 = nullptr;

TDatamodule1::TDatamodule1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Datamodule1"));
    Base = new db::Connection(this);
    Base->setObjectName(QStringLiteral("Base"));
    Tra = new db::Transaction(this);
    Tra->setObjectName(QStringLiteral("Tra"));
    // read_committed with rec_version lets reads see every committed change, and nowait makes a
    // lock conflict fail at once instead of waiting for the other desk.
    Tra->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // The link runs both ways: queries given only Base fall back to Tra, and Tra knows which
    // connection it starts on.
    Base->setDefaultTransaction(Tra);
    Tra->setConnection(Base);

    Clientes = makeQuery("Clientes", {"select * from CLIENTES"}, &DSclientes, "DSclientes");
    Emitente = makeQuery("Emitente", {"select *   from EMITENTE"}, &DSemitente, "DSemitente");
    Recibos = makeQuery("Recibos", {"select * from RECIBOS"}, &DSrecibos, "DSrecibos");
    Usuarios = makeQuery("Usuarios", {"select * from USUARIO"}, &DSusuarios, "DSusuarios");
    Tipo = makeQuery("Tipo", {"select *  from TIPO"}, &DStipo, "DStipo");
    Tipo2 = makeQuery("Tipo2", {"select *  from TIPO2"}, &DStipo2, "DStipo2");
    Configuracao = makeQuery("Configuracao", {"select *  from CONFIGURACOES"}, &DSconfiguracao, "DSconfiguracao");
    Agendamentos = makeQuery("Agendamentos", {"select * from  AGENDAMENTOS"}, &DSagendamentos, "DSagendamentos");
    // Has no statement yet: prefixReach writes its SQL on every call and reuses the object between
    // keystrokes.
    reachCount_ = new db::Query(this);
    reachCount_->setObjectName(QStringLiteral("reachCount"));
    reachCount_->setDatabase(Base);
    reachCount_->setTransaction(Tra);

    // The UpdateSql values live in the module itself and the queries get their addresses below, so
    // they last exactly as long as the queries that use them.
    Upclientes = schema::updateSql(schema::table("CLIENTES"));
    Upemitente = schema::updateSql(schema::table("EMITENTE"));
    Uprecibos = schema::updateSql(schema::table("RECIBOS"));
    // Accounts are only ever changed, never added or removed.
    const db::UpdateSql conta = schema::updateSql(schema::table("USUARIO"));
    // Only the modify and refresh statements are copied, so Usuarios gets no statement for
    // inserting or deleting a row.
    Upusuarios.modifySql = conta.modifySql;
    Upusuarios.refreshSql = conta.refreshSql;

    Clientes->setUpdateSql(&Upclientes);
    Emitente->setUpdateSql(&Upemitente);
    Recibos->setUpdateSql(&Uprecibos);
    Usuarios->setUpdateSql(&Upusuarios);
    // Gives new rows of these three tables their key from the named generator into the named
    // column; Usuarios and the lookup tables get none.
    Clientes->setGenerator(QStringLiteral("GEN_CLIENTES_ID"), QStringLiteral("ID_CLIENTE"));
    Emitente->setGenerator(QStringLiteral("GEN_EMITENTE_ID"), QStringLiteral("ID_EMITENTE"));
    Recibos->setGenerator(QStringLiteral("GEN_RECIBOS_ID"), QStringLiteral("ID_RECIBO"));

    // Edit masks are set only where the schema column has one, and only for the three tables that
    // have generators.
    for (const auto& [query, table] : {std::pair{Clientes, "CLIENTES"}, {Emitente, "EMITENTE"}, {Recibos, "RECIBOS"}})
        for (const schema::Column& c : schema::table(QLatin1String(table)).columns)
            if (!c.editMask.isEmpty()) query->setEditMask(c.name, c.editMask);
    // USUARIO gets its column descriptions too, although it gets no edit masks.
    for (const auto& [query, table] :
         {std::pair{Clientes, "CLIENTES"}, {Emitente, "EMITENTE"}, {Recibos, "RECIBOS"}, {Usuarios, "USUARIO"}})
        schema::describeColumns(query, schema::table(QLatin1String(table)));

    rptPDFExport1 = new reporting::PdfExportFilter(this);
    rptPDFExport1->setObjectName(QStringLiteral("rptPDFExport1"));
    rptJPEGExport1 = new reporting::JpegExportFilter(this);
    rptJPEGExport1->setObjectName(QStringLiteral("rptJPEGExport1"));
    // Registers both filters once for all reports.
    reporting::setSharedFilters(rptPDFExport1, rptJPEGExport1);

    // Reading the settings here means the name and account are in place before anything asks Base
    // to connect.
    DataModuleCreate();
    // Runs on every attach, not at construction, because the checks need an open connection; a
    // change to disconnected does nothing.
    connect(Base, &db::Connection::connectedChanged, this, [this](bool connected) {
        if (connected) ensureIndexes();
    });
}

// Each query and its data source are owned by the module and named, so that they can be found by
// object name; the new data source is handed back through `source`, already bound to the query.
db::Query* TDatamodule1::makeQuery(const char* name, const QStringList& sql, db::DataSource** source, const char* sourceName) {
    auto* q = new db::Query(this);
    q->setObjectName(QLatin1String(name));
    q->setDatabase(Base);
    q->setTransaction(Tra);
    q->setSql(sql);
    *source = new db::DataSource(this);
    (*source)->setObjectName(QLatin1String(sourceName));
    (*source)->setDataSet(q);
    return q;
}

void TDatamodule1::DataModuleCreate() {
    // The account comes from the settings, while the character set is always WIN1252, which is the
    // encoding the import checks text against.
    const data::Settings s = data::readSettings();
    Base->setDatabaseName(data::databaseName(s));
    Base->setParams({QStringLiteral("user_name=") + s.usuarioBD, QStringLiteral("password=") + s.senhaBD,
                     QStringLiteral("lc_ctype=WIN1252")});
}

void TDatamodule1::ensurePasswordHashColumn() {
    // Every statement of Usuarios selects every column: an open query without
    // the column is a table without it.
    Usuarios->open();
    if (Usuarios->hasField(QStringLiteral("SENHA_HASH"))) return;
    // The account that was current is remembered by CODIGO (0 for an empty table), so that after
    // the table changes the same account is current again.
    const qint64 codigo = Usuarios->isEmpty() ? 0 : Usuarios->fieldByName(QStringLiteral("CODIGO")).asInteger();
    Usuarios->close();
    // Leaving the statement prepared would keep the table in use, and the ALTER below would then
    // conflict with it.
    Usuarios->unprepare();  // lets go of the table before it changes
    Base->execute(QStringLiteral("ALTER TABLE USUARIO ADD SENHA_HASH VARCHAR(128)"));
    // commitRetaining makes the new column visible while keeping the transaction context, so the
    // module's other queries on Tra stay open.
    Tra->commitRetaining();
    Usuarios->open();
    // With an empty table, codigo is 0 and nothing is found to move to.
    Usuarios->locate(QStringLiteral("CODIGO"), codigo);
}

namespace {

// The databases whose missing indexes the user has been told of, one name a
// line: the notice is shown once, not at every start.
QString noticeRecord() { return platform::systemFolder() + QStringLiteral("/IndicesAvisados.txt"); }

// A missing or unreadable record counts as never told; a name matches only when it fills a whole
// line exactly.
bool toldBefore(const QString& database) {
    QFile f(noticeRecord());
    if (!f.open(QIODevice::ReadOnly)) return false;
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).contains(database);
}

// Example: a record holding "a.fdb" with no final newline becomes "a.fdb\nb.fdb\n"; without the
// newline added first, the two names would run together into one line.
void rememberTold(const QString& database) {
    QFile f(noticeRecord());
    QByteArray lines = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    if (!lines.isEmpty() && !lines.endsWith('\n')) lines += '\n';
    platform::writeFile(noticeRecord(), lines + database.toUtf8() + '\n');
}

// A command line without a QApplication counts as having no window, and so does a GUI program
// whose top-level widgets are all hidden.
bool windowShown() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

}  // namespace

void TDatamodule1::ensureIndexes() {
    // The tables a newer version added come first: their indexes need them.
    try {
        const schema::MissingTables tables = schema::createMissingTables(Base);
        // Replaced on every attach, so it reflects only the latest check; reasons pair with tables
        // by position, and value(i) gives an empty text when there are fewer reasons than tables.
        missingTables_ = tables.tables;
        for (int i = 0; i < tables.tables.size(); ++i)
            qWarning("A tabela %s não pôde ser criada no banco de dados %s: %s", qPrintable(tables.tables[i]),
                     qPrintable(Base->databaseName()), qPrintable(tables.reasons.value(i)));
    } catch (const db::Error& e) {
        qWarning("As tabelas do banco de dados %s não puderam ser conferidas: %s", qPrintable(Base->databaseName()), qPrintable(e.message()));
    }
    // Without the change counter every close takes the database for changed:
    // a backup too many, never one too few.
    try {
        for (const QString& reason : schema::createMissingChangeCounter(Base))
            qWarning("O contador de alterações do banco de dados %s não pôde ser criado: %s", qPrintable(Base->databaseName()),
                     qPrintable(reason));
    } catch (const db::Error& e) {
        qWarning("O contador de alterações do banco de dados %s não pôde ser conferido: %s", qPrintable(Base->databaseName()),
                 qPrintable(e.message()));
    }
    // Starts empty, so a successful check that finds nothing leaves no missing index.
    schema::MissingIndexes missing;
    try {
        missing = schema::createMissingIndexes(Base);
    } catch (const db::Error& e) {
        // Not even the catalogue could be read: searches go on as if no index were there.
        for (const schema::Index& i : schema::indexes()) missing.indexes.push_back(i);
        // Only the one reason is kept, and it is the one the notice will show.
        missing.reasons << e.message();
    }
    // Rebuilt as "TABLE.COLUMN" keys in the same form indexed() builds from its upper-cased
    // arguments.
    missingIndexes_.clear();
    for (const schema::Index& i : missing.indexes) missingIndexes_ << i.table + QLatin1Char('.') + i.column;
    // The notice text is built once for the life of the module: later attaches refresh
    // missingIndexes_ but never repeat the message.
    if (missing.indexes.empty() || !indexNotice_.isEmpty()) return;

    // Only the first reason goes into the notice, after the database name.
    const QString database = Base->databaseName();
    indexNotice_ = QStringLiteral(
                       "Não foi possível criar no banco de dados %1 os índices que agilizam as consultas; o programa "
                       "continua funcionando sem eles, mas as consultas ficam lentas com muitos recibos. Entre uma vez no "
                       "Pravolin com a conta dona do banco de dados (SYSDBA), sem nenhum outro usuário conectado, para "
                       "que sejam criados.\n%2")
                       .arg(database, missing.reasons.value(0));
    // The error output costs nothing to repeat; a box on the screen at every
    // start would, so the screen says it once for each database.
    if (!windowShown()) {
        // With no window shown, the warning goes out on every start; the record of notices is
        // neither read nor written.
        qWarning("%s", qPrintable(indexNotice_));
    } else if (!toldBefore(database)) {
        // The database is recorded before the box is shown, so a program that ends while the box
        // is open does not show it again.
        rememberTold(database);
        platform::showInformation(indexNotice_);
    }
}

// While Base is disconnected, every column counts as unindexed, so prefixReach falls back to a
// scan.
bool TDatamodule1::indexed(const QString& table, const QString& column) const {
    return Base->connected() && !missingIndexes_.contains(table.toUpper() + QLatin1Char('.') + column.toUpper());
}

widgets::Reach TDatamodule1::prefixReach(const QString& table, const QStringList& columns, const QString& typed) {
    // Past this many candidates, reading in the statement's order finds a
    // screenful within some tens of thousands of rows of a table of millions.
    constexpr int kFew = 1000;
    // A single column without an index is enough for Scan, because the union below would then read
    // that column's rows the slow way.
    for (const QString& c : columns)
        if (!indexed(table, c)) return widgets::Reach::Scan;
    // Each column's index is walked in order and the count stops at kFew
    // candidates in all: a prefix that half the table shares costs no more
    // than a rare one.
    QStringList sides;
    // Each side reads at most kFew rows of one column that start with the prefix, ordered by that
    // column so the engine walks its index; a row matching in two columns is counted once for each
    // column.
    for (const QString& c : columns)
        sides << QStringLiteral("SELECT UM FROM (SELECT FIRST %1 1 AS UM FROM %2 WHERE %3 STARTING WITH :PREFIXO ORDER BY %3)")
                     .arg(kFew)
                     .arg(table, c);
    db::Query& q = *reachCount_;
    // The outer FIRST caps the total across all sides. Example: two columns with 600 and 500
    // matches give 1100 rows, capped at 1000, so the result is Scan; one column with 300 matches
    // gives Index.
    q.setSql({QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 UM FROM (").arg(kFew),
              sides.join(QStringLiteral(" UNION ALL ")), QStringLiteral("))")});
    // The prefix parameter is bound from the typed text by the search widget's own helper, so the
    // count sees the same prefix the search will use.
    widgets::setPrefixParams(&q, typed);
    q.open();
    const qint64 candidates = q.field(0).asInteger();
    q.close();
    // Exactly kFew candidates counts as too many, since the cap hides whether there were more.
    return candidates < kFew ? widgets::Reach::Index : widgets::Reach::Scan;
}

// Expects Usuarios to be in edit on the account being changed, and SENHA_HASH to exist, which
// ensurePasswordHashColumn provides; SENHA is cleared so the old password does not stay alongside
// the hash.
void TDatamodule1::escreverSenha(const QString& senha) {
    Usuarios->fieldByName(QStringLiteral("SENHA_HASH")).setAsString(data::hashSenha(senha));
    Usuarios->fieldByName(QStringLiteral("SENHA")).clear();
}

// Uses a short-lived query on the shared transaction, so it sees what Tra sees; CLIENTE must match
// exactly, and among clients with a non-empty address the lowest ID_CLIENTE wins.
QString TDatamodule1::emailDoCliente(const QString& cliente) {
    db::Query q;
    q.setDatabase(Base);
    q.setTransaction(Tra);
    q.setSql({QStringLiteral("SELECT FIRST 1 EMAIL FROM CLIENTES"),
              QStringLiteral("WHERE CLIENTE = :CLIENTE AND EMAIL IS NOT NULL AND EMAIL <> ''"), QStringLiteral("ORDER BY ID_CLIENTE")});
    q.setParam(QStringLiteral("CLIENTE"), cliente);
    q.open();
    // The address is trimmed, so one stored with surrounding blanks comes back without them.
    const QString email = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
    q.close();
    return email;
}
