#pragma once
// The rotation of the automatic backups: which files named
// AUTO-AAAAMMDD-HHMMSS.gbk a folder keeps (the newest of each of the 7
// latest days, of each of the 5 latest weeks and of each of the 12 latest
// months that have one) and which go. A name that is not exactly of that
// form is never in either list: the program removes only its own files.
#include <QDateTime>
#include <QStringList>

namespace backup::rotacao {

// The moment an automatic backup's name carries; an invalid QDateTime when
// the name is not exactly "AUTO-AAAAMMDD-HHMMSS.gbk" with a real date and time.
QDateTime momentoDoNome(const QString& nome);
// "AUTO-20240410-183005.gbk"
QString nomeDoMomento(const QDateTime& momento);

struct Plano {
    QStringList manter;   // newest first
    QStringList remover;  // newest first
};
// The plan for the names found in one folder (file names only, no paths).
Plano planejar(const QStringList& nomes);

}  // namespace backup::rotacao
