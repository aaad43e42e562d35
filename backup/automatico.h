#pragma once
// The automatic backup: made without a question when the program closes (and
// by pravolin-cli backup --automatico, which the desktop's timer runs) when
// the database changed since the last one and the interval of the settings
// has passed. The same backup and verification as the backup window, into
// AUTO-AAAAMMDD-HHMMSS.gbk files kept in a rotation, copied to a second
// folder when the user chose one. Which computer makes it, when several
// share a database, is decided by the row of BACKUP_AUTOMATICO.
#include "backup/operacoes.h"
#include "data/settings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace backup::automatico {

// Where the automatic backups are made: ~/Pravolin/BACKUP/automatico for the
// embedded database; for a server, the database's folder as the server names
// it (the server writes the file, as it writes the window's backups).
QString pasta(const Banco& banco);

// What the database is now, in a few milliseconds at any size: a hash of
// the value of every generator, the change counter among them (see
// schema::kChangeCounter). Empty when the counter is missing: nothing can
// tell then whether the database changed.
QString impressao(db::Connection& conexao);

enum class Situacao {
    Devido,           // a backup is to be made now
    Desligado,        // Automatico=0
    NadaMudou,        // the fingerprint is the one of the last automatic backup
    NoIntervalo,      // changed, but the last one is more recent than the interval
    OutroComputador,  // another computer is making it now
};

struct Verificacao {
    Situacao situacao = Situacao::Devido;
    QString impressao;         // the database's fingerprint now
    QDateTime ultimo;          // the last automatic backup; invalid when none
    QString reservadoPor;      // the computer making it, for OutroComputador
};
// Reads the fingerprint and the row, writes nothing: whether an automatic
// backup is due at `agora`. Throws Falha when the database cannot be read.
Verificacao verificar(const Banco& banco, const data::BackupSettings& ajustes, const QDateTime& agora);

struct Resultado {
    Verificacao verificacao;
    QString arquivo;           // the backup made (as this computer, or the server, names it); empty when none
    QStringList mantidos;      // the automatic backups kept in its folder, newest first (paths)
    QStringList removidos;     // those removed by the rotation (paths)
    QString segundaCopia;      // the copy in the second folder; empty when none was made
    QStringList removidosNaSegunda;
    // Why the second copy was not made (or its rotation failed), a sentence
    // naming the folder; empty when it was made or none is chosen.
    QString semSegundaCopia;
    // A file the rotation could not remove, in a sentence; the backup itself stands.
    QString avisoDaRotacao;
};
// Makes the automatic backup when one is due (`mesmoSemMudanca`: whatever the
// fingerprint and the interval say, as when the user asks for one now): takes
// the row of BACKUP_AUTOMATICO for this computer, backs up and verifies,
// rotates, copies to the second folder and records it. Nothing is made when
// none is due (the result says why). Throws Falha when the backup failed;
// nothing half-written is left and the row is let go.
Resultado fazer(const Banco& banco, const data::BackupSettings& ajustes, const QDateTime& agora, const Progresso& progresso,
                bool mesmoSemMudanca = false);

// Records in the row that a verified backup was made at `quando` (the
// window's and the command line's backups); the reminder reads it.
// Best effort: a database that cannot be written keeps the old moment.
void registrarBackupConferido(const Banco& banco, const QDateTime& quando);

// The automatic backups of a folder: the files named AUTO-AAAAMMDD-HHMMSS.gbk
// that are regular files, and their removal in the rotation.
struct Guardado {
    QString arquivo;
    QDateTime momento;
    qint64 tamanho = 0;
    bool conferido = false;  // its check file lies beside it
};
// Newest first; none when the folder is missing.
QList<Guardado> guardados(const QString& pasta);
// The automatic backups this computer can read: its folder's, then the second folder's.
QList<Guardado> guardados(const Banco& banco, const data::BackupSettings& ajustes);

// The newest verified backup known, of any kind: the row's record, the
// window's files and the automatic ones with their check files. None when
// there is no trace of one.
std::optional<QDateTime> ultimoConferido(const Banco& banco, const data::BackupSettings& ajustes);

// The computer's name as the row records it.
QString esteComputador();

}  // namespace backup::automatico
