#pragma once
// The check file a verified backup carries beside it, named as the backup
// plus ".conferencia" ("BKP131226.gbk.conferencia"): the backup file's size
// and BLAKE2b checksum, and the fingerprint of what it restores to, table by
// table. The backup writes one beside every copy it makes; a restore reads it
// to know the file is the one that was verified, and that the database it
// made holds the same rows.
#include "db/census.h"

#include <QString>

#include <optional>

namespace backup {

struct Conferencia {
    qint64 tamanho = 0;     // bytes of the backup file
    QByteArray soma;        // BLAKE2b-256 of the backup file
    db::Fingerprint conteudo;
};

// The check file's name for a backup file.
QString nomeDaConferencia(const QString& backup);
// BLAKE2b-256 of a file, read a block at a time; throws Falha when it cannot be read.
QByteArray somaDoArquivo(const QString& arquivo);
// The check file beside a backup: none when there is no file of that name;
// throws Falha when there is one that cannot be read or is not a check file.
std::optional<Conferencia> lerConferencia(const QString& backup);
// Writes the check file beside a backup, through a temporary name, with the
// backup's mode; throws Falha when it cannot.
void gravarConferencia(const QString& backup, const Conferencia& conferencia, int modo);

// Where a backup file differs from what its check file says it was, in
// words naming the file; empty when it is the same file.
QString diferencaDoArquivo(const Conferencia& conferencia, const QString& arquivo);
// The first table whose rows differ between the record and a restored
// database, in words naming the table; empty when every table agrees.
QString diferencaDoConteudo(const db::Fingerprint& registrado, const db::Fingerprint& restaurado);

}  // namespace backup
