#pragma once
// The data module: the one connection, the one transaction and the shared
// query of each table, with their data sources and write statements. Every
// window reads and writes the tables through these members.
#include "db/connection.h"
#include "db/datasource.h"
#include "db/query.h"
#include "reporting/exportfilters.h"
#include "widgets/prefixsearch.h"

#include <QObject>

class TDatamodule1 : public QObject {
    Q_OBJECT
public:
    explicit TDatamodule1(QObject* parent = nullptr);

    // Reads CaminhoBD and the database account from "Arquivo.ini"; does not connect.
    void DataModuleCreate();

    // Opens Usuarios if it is closed, and gives USUARIO its password hash
    // column when the database was made without it (Usuarios is then opened
    // again on the account it was on).
    void ensurePasswordHashColumn();
    // Gives the database the tables a newer version added and the indexes of
    // the schema it lacks; runs at every attach. When the engine refuses (the account may not change the
    // tables, another user has them open) the program goes on without them
    // and says so once for that database: on the screen when a window of the
    // program is shown, else on the error output.
    void ensureIndexes();
    // Whether the database has an index for searching this column.
    bool indexed(const QString& table, const QString& column) const;
    // How a search for names beginning with `typed` in these columns of the
    // table is best run. Through the columns' indexes when the names that
    // begin with the text's literal part are few (counted through the
    // indexes, at most a thousand, a matter of a millisecond);
    // otherwise by reading the rows in the statement's own order, which soon
    // finds a screenful when the matches are many. Without the indexes, always
    // by reading the rows.
    widgets::Reach prefixReach(const QString& table, const QStringList& columns, const QString& typed);
    // What the user was told when indexes were refused; empty when none were.
    QString indexNotice() const { return indexNotice_; }
    // The tables a newer version added that the engine refused to create.
    QStringList missingTables() const { return missingTables_; }

    // Writes a new password into the current account of Usuarios, which is
    // being edited: its Argon2id hash in SENHA_HASH, SENHA emptied. The
    // login and the account window both store passwords through here.
    void escreverSenha(const QString& senha);
    // The e-mail address of the registered client of this exact name (the
    // first one that has an address); empty when there is none.
    QString emailDoCliente(const QString& cliente);

    db::Connection* Base;
    db::Transaction* Tra;

    db::Query* Clientes;
    db::DataSource* DSclientes;
    db::UpdateSql Upclientes;

    db::Query* Emitente;
    db::DataSource* DSemitente;
    db::UpdateSql Upemitente;

    db::Query* Recibos;
    db::DataSource* DSrecibos;
    db::UpdateSql Uprecibos;

    db::Query* Usuarios;
    db::DataSource* DSusuarios;
    db::UpdateSql Upusuarios;

    db::Query* Tipo;
    db::DataSource* DStipo;
    db::Query* Tipo2;
    db::DataSource* DStipo2;
    db::Query* Configuracao;
    db::DataSource* DSconfiguracao;
    db::Query* Agendamentos;
    db::DataSource* DSagendamentos;

    reporting::PdfExportFilter* rptPDFExport1;
    reporting::JpegExportFilter* rptJPEGExport1;

private:
    QStringList missingIndexes_;  // "TABLE.COLUMN" of the indexes the database lacks
    QString indexNotice_;
    QStringList missingTables_;
    db::Query* reachCount_;  // prefixReach's count, kept prepared between keystrokes

    db::Query* makeQuery(const char* name, const QStringList& sql, db::DataSource** source, const char* sourceName);
};

extern TDatamodule1* Datamodule1;
