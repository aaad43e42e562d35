#pragma once
// The backups the program made of a database, for a start that finds the
// database damaged: "CONTROLEddmmyy.gbk" beside the database and its copies
// "BKPddmmyy.gbk" in ~/Pravolin/BACKUP, and the automatic ones
// (see automatico.h). A backup beside which a check file
// "<backup>.conferencia" lies was verified once written, and is offered
// before a newer one that was not.
#include "backup/operacoes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace backup {

struct BackupFeito {
    QString arquivo;     // the file, as this machine (and the database's engine) reads it
    QDate dia;           // the day in its name
    QDateTime gravado;   // when the file was last written
    bool conferido = false;  // a check file lies beside it
};

// The program's backups of the database that this machine can read and the
// database's engine can restore (none for a server elsewhere; only those
// beside the database for a server on this machine), newest first by the
// day in the name; of one day, the one beside the database before its copy.
QList<BackupFeito> backupsFeitos(const Banco& banco);
// The one to offer for a restore: the newest verified, else the newest.
std::optional<BackupFeito> backupAOferecer(const Banco& banco);

}  // namespace backup
