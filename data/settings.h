#pragma once
#include "db/firebird.h"

#include <QString>

namespace data {

// The settings of section Configuracoes of "Arquivo.ini". A key the file
// lacks takes its value from the defaults that ship with the program.
struct Settings {
    QString caminhoBD;     // CaminhoBD: the database as Firebird names it, or empty
    QString usuarioBD;     // UsuarioBD: database account
    QString senhaBD;       // SenhaBD: its password
    QString usuarioLogin;  // UsuarioLogin: the user name pre-filled in the login window
    QString senhaLogin;    // SenhaLogin: the password pre-filled there
};

inline constexpr const char* kIniFile = "Arquivo.ini";
inline constexpr const char* kIniSection = "Configuracoes";

Settings readSettings();
// The database the program uses: CaminhoBD when set, else ~/Pravolin/CONTROLE.FDB.
QString databaseName(const Settings& settings);
// The database and the account the program attaches with.
db::fb::AttachParams attachParams(const Settings& settings);

}  // namespace data
