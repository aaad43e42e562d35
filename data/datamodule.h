#pragma once
// The data module: the one connection, the one transaction and the shared
// query of each table, with their data sources and write statements. Every
// window reads and writes the tables through these members.
#include "db/connection.h"
#include "db/datasource.h"
#include "db/query.h"
#include "reporting/exportfilters.h"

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
    db::Query* makeQuery(const char* name, const QStringList& sql, db::DataSource** source, const char* sourceName);
};

extern TDatamodule1* Datamodule1;
