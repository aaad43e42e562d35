#pragma once
// What a start of the program does with ~/Pravolin before the login window:
// on a first start it creates the database (the same step as
// `pravolin-cli criar-banco`) and copies the manual in. It never replaces a
// file: a missing CONTROLE.FDB beside copies or backups is reported, not
// made anew empty.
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
    bool manualCopiado = false;
};

// Looks at ~/Pravolin and does what a first start needs; installedManual is
// the folder the manual was installed in (empty: none).
Preparo prepararPasta(const data::Settings& settings, const QString& installedManual);

// Where the manual was installed beside the program: <prefix>/share/pravolin/manual.
QString manualInstalado();

}  // namespace app
