#include "data/datamodule.h"

#include "data/schema.h"
#include "data/senha.h"
#include "data/settings.h"

TDatamodule1* Datamodule1 = nullptr;

TDatamodule1::TDatamodule1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Datamodule1"));
    Base = new db::Connection(this);
    Base->setObjectName(QStringLiteral("Base"));
    Tra = new db::Transaction(this);
    Tra->setObjectName(QStringLiteral("Tra"));
    Tra->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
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

    Upclientes = schema::updateSql(schema::table("CLIENTES"));
    Upemitente = schema::updateSql(schema::table("EMITENTE"));
    Uprecibos = schema::updateSql(schema::table("RECIBOS"));
    // Accounts are only ever changed, never added or removed.
    Upusuarios.modifySql = schema::updateSql(schema::table("USUARIO")).modifySql;

    Clientes->setUpdateSql(&Upclientes);
    Emitente->setUpdateSql(&Upemitente);
    Recibos->setUpdateSql(&Uprecibos);
    Usuarios->setUpdateSql(&Upusuarios);
    Clientes->setGenerator(QStringLiteral("GEN_CLIENTES_ID"), QStringLiteral("ID_CLIENTE"));
    Emitente->setGenerator(QStringLiteral("GEN_EMITENTE_ID"), QStringLiteral("ID_EMITENTE"));
    Recibos->setGenerator(QStringLiteral("GEN_RECIBOS_ID"), QStringLiteral("ID_RECIBO"));

    for (const auto& [query, table] : {std::pair{Clientes, "CLIENTES"}, {Emitente, "EMITENTE"}, {Recibos, "RECIBOS"}})
        for (const schema::Column& c : schema::table(QLatin1String(table)).columns)
            if (!c.editMask.isEmpty()) query->setEditMask(c.name, c.editMask);

    rptPDFExport1 = new reporting::PdfExportFilter(this);
    rptPDFExport1->setObjectName(QStringLiteral("rptPDFExport1"));
    rptJPEGExport1 = new reporting::JpegExportFilter(this);
    rptJPEGExport1->setObjectName(QStringLiteral("rptJPEGExport1"));
    reporting::setSharedFilters(rptPDFExport1, rptJPEGExport1);

    DataModuleCreate();
}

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
    const qint64 codigo = Usuarios->isEmpty() ? 0 : Usuarios->fieldByName(QStringLiteral("CODIGO")).asInteger();
    const QStringList sql = Usuarios->sql();
    Usuarios->close();
    Usuarios->setSql(sql);  // lets go of the table before it changes
    Base->execute(QStringLiteral("ALTER TABLE USUARIO ADD SENHA_HASH VARCHAR(128)"));
    Tra->commitRetaining();
    Usuarios->open();
    Usuarios->locate(QStringLiteral("CODIGO"), codigo);
}

void TDatamodule1::escreverSenha(const QString& senha) {
    Usuarios->fieldByName(QStringLiteral("SENHA_HASH")).setAsString(data::hashSenha(senha));
    Usuarios->fieldByName(QStringLiteral("SENHA")).clear();
}

QString TDatamodule1::emailDoCliente(const QString& cliente) {
    db::Query q;
    q.setDatabase(Base);
    q.setTransaction(Tra);
    q.setSql({QStringLiteral("SELECT FIRST 1 EMAIL FROM CLIENTES"),
              QStringLiteral("WHERE CLIENTE = :CLIENTE AND EMAIL IS NOT NULL AND EMAIL <> ''"), QStringLiteral("ORDER BY ID_CLIENTE")});
    q.setParam(QStringLiteral("CLIENTE"), cliente);
    q.open();
    const QString email = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
    q.close();
    return email;
}
