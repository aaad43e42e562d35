#pragma once
// Backup and restore of the program's database, with what makes them safe to
// trust: a backup is restored and compared with the database before it is
// called a backup; a restore builds a new database file and puts it in the
// database's place only once it is whole, keeping the old one beside it.
// The backup window and pravolin-cli backup / restaurar both go through here.
#include "db/firebird.h"
#include "db/services.h"

namespace db {
class Connection;
}

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace backup {

// Every failure and refusal: a Portuguese sentence saying what happened and
// what to do, then the server's own text when it gave one.
class Falha : public std::runtime_error {
public:
    explicit Falha(const QString& mensagem, const QString& doServidor = {});
    QString mensagem() const { return mensagem_; }
    QString doServidor() const { return doServidor_; }
    // Both, one after the other, as a message box shows them.
    QString texto() const;

private:
    QString mensagem_;
    QString doServidor_;
};

// Told of each stage ("Fazendo backup…") and of what the server is doing in
// it ("Tabela RECIBOS: 10000 registros"), between the lines the server writes.
using Progresso = std::function<void(const QString& etapa, const QString& detalhe)>;

// The database, as Firebird names it, and the account the program uses.
struct Banco {
    db::fb::AttachParams conexao;
    db::DatabaseLocation local;
    // Whether its files can be reached from this machine: the embedded
    // engine's database, or a server's on this machine whose folder is here.
    bool nesteComputador = false;
};
// The database named so (a file path or "host:/path"), with the account of Arquivo.ini.
Banco banco(const QString& nome);
// The configured database (CaminhoBD, or ~/Pravolin/CONTROLE.FDB).
Banco bancoConfigurado();

// F: the database's name without ".FDB", the day as "ddmmyy", ".gbk";
// a path as the database's server sees it.
QString arquivoDoDia(const Banco& banco, const QDate& dia);
// The folder the backups are copied to, ~/Pravolin/BACKUP.
QString pastaDeBackup();
// C: the folder, the prefix, the day as "ddmmyy", ".gbk".
QString nomeDaCopia(const QString& pasta, const QString& prefixo, const QDate& dia);

// Backs the database up into F for the day, waits for the server to finish,
// restores F into a scratch database beside the live one and compares their
// rows; answers F only when they agree. Where the program reaches the file
// (on this machine), F is never left half-written, gets the database's mode,
// and carries its check file (see conferencia.h).
QString fazerBackup(const Banco& banco, const QDate& dia, const Progresso& progresso);
// The same, into a file named by the caller (a path as the database's server
// sees it; the folder must exist).
QString fazerBackupEm(const Banco& banco, const QString& arquivo, const Progresso& progresso);
// The folder of the database, as its server names it, with the separator at the end.
QString pastaDoBanco(const Banco& banco);
// Sets a connection to the database with the program's account (not opened).
void configurarConexao(db::Connection& conexao, const Banco& banco);
// Copies a backup file, and its check file when it has one, to the given
// name through a temporary name in its folder, creating the folder when it
// is missing; the copies get the backup's mode.
void copiar(const QString& arquivo, const QString& destino);
// The warning a restore of this file deserves: it has no check file (made by
// an older version or another program), so nothing can tell whether it is
// whole. Empty when it has one.
QString avisoSemConferencia(const Banco& banco, const QString& arquivo);

struct Restaurado {
    // Where the database as it was before the restore is kept: a renamed
    // copy of the file, or (on a server) a verified backup beside it; empty
    // when there was no database before.
    QString copiaDeSeguranca;
};
// Restores the database from a backup file without ever destroying the only
// copy: a file with a check file must match it before anything starts, and
// the database it makes must hold the recorded rows and the program's tables
// and columns before it takes the database's place; see the steps in the
// definition.
Restaurado restaurar(const Banco& banco, const QString& arquivo, const Progresso& progresso);

// The day typed as "dd/mm/aa" in the restore box; an empty, incomplete or
// impossible date gives no day and a sentence naming the problem.
std::optional<QDate> lerData(const QString& texto, QString* problema);

}  // namespace backup
