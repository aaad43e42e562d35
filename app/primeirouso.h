#pragma once
// What a start of the program does with ~/Pravolin before the login window:
// on a first start it creates the database (the same step as
// `pravolin-cli criar-banco`) and copies the manual in; after an upgrade it
// brings that copy up to the installed manual. A missing CONTROLE.FDB beside
// copies or backups is reported, not made anew empty, and no file of the
// user's is replaced or removed.
#include "data/settings.h"

#include <QString>
#include <QStringList>

namespace app {

struct Preparo {
    enum class Banco {
        Configurado,  // CaminhoBD names the database: nothing to do here
        Existe,       // ~/Pravolin/CONTROLE.FDB is there
        Criado,       // made now, in a folder that held no database
        Falta,        // missing beside copies or backups: reported, nothing made
        Erro,         // the creation failed; nothing was left behind
    };
    Banco banco = Banco::Existe;
    // For the user: the one-line notice of a database made, or what is wrong
    // and what to do. Empty when there is nothing to say.
    QString mensagem;
    // A file of ~/Pravolin/MANUAL was copied, replaced or removed.
    bool manualCopiado = false;
};

// Looks at ~/Pravolin and does what a first start needs; installedManual is
// the folder the manual was installed in (empty: none).
//
// The copy in ~/Pravolin/MANUAL keeps a record beside it (kRegistroDoManual):
// the installed manual's version (a hash of its files) and each file the
// program wrote there, with a hash of what it wrote. A start that finds the
// installed manual at another version replaces the recorded files still as
// written, adds the new manual's files the folder lacks and removes the
// recorded files the new manual dropped (if still as written); a file the
// user changed or put there is left alone, and the record is written anew.
// A folder with the user's files and no record gets only the files it lacks.
Preparo prepararPasta(const data::Settings& settings, const QString& installedManual);

// The record's name inside ~/Pravolin/MANUAL; its lines: "pravolin-manual 1",
// "versao <hash>", then "<hash> <path inside the folder>" for each file.
inline constexpr const char* kRegistroDoManual = ".pravolin-manual";

// Where the manual was installed beside the program: <prefix>/share/pravolin/manual.
QString manualInstalado();

// The page "MANUAL DO SISTEMA" opens: the installed manual's index.html, else
// the copy's in ~/Pravolin/MANUAL. Empty when neither is there, and then
// *mensagem says so and where it looked.
QString paginaDoManual(const QString& installedManual, QString* mensagem);

}  // namespace app
