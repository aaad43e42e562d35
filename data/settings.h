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

// The settings of section Backup: the automatic backup when the program
// closes, and the reminder at the login. Read values out of range take the
// nearest one allowed; an unreadable number, the default.
struct BackupSettings {
    bool automatico = true;  // Automatico: 1 or 0
    int intervaloDias = 1;   // IntervaloDias: 0 (every close after a change) to kMaxDias
    QString segundaPasta;    // SegundaPasta: a folder for a second copy, or empty
    int lembreteDias = 7;    // LembreteDias: 0 (never) to kMaxDias
    static constexpr int kMaxDias = 365;
};

inline constexpr const char* kIniFile = "Arquivo.ini";
inline constexpr const char* kIniSection = "Configuracoes";

Settings readSettings();
BackupSettings readBackupSettings();
// Writes the four keys of section Backup into Arquivo.ini, every other line
// kept; false (and `error`) when the file could not be written.
bool writeBackupSettings(const BackupSettings& settings, QString* error = nullptr);
// The database the program uses: CaminhoBD when set, else ~/Pravolin/CONTROLE.FDB.
QString databaseName(const Settings& settings);
// The database and the account the program attaches with.
db::fb::AttachParams attachParams(const Settings& settings);

}  // namespace data
