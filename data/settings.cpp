/*
 * Reads the program's settings from Arquivo.ini, with each key falling back to its value in a
 * defaults file linked in as a resource, and writes back the Backup section. Each read function
 * loads that resource once before its first read. The database's path and the account to attach
 * with are derived from the read Settings.
 */
#include "data/settings.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <algorithm>

// The defaults live in a resource of this static library; make sure they are linked in.
static void initDefaultsResource() { Q_INIT_RESOURCE(data); }

namespace data {

// The defaults file's value for the key is the fallback for the read of Arquivo.ini, so
// Arquivo.ini wins whenever it has the key.
static QString setting(const char* key) {
    const QString section = QLatin1String(kIniSection);
    const QString def = platform::readProfileString(QStringLiteral(":/pravolin/Arquivo.defaults.ini"), section, QLatin1String(key));
    return platform::readProfileString(QLatin1String(kIniFile), section, QLatin1String(key), def);
}

Settings readSettings() {
    // The comma expression runs the resource initialisation once, on the first call. The bool only
    // gives it a static to hang on.
    static const bool loaded = (initDefaultsResource(), true);
    Q_UNUSED(loaded);
    Settings s;
    s.caminhoBD = setting("CaminhoBD");
    s.usuarioBD = setting("UsuarioBD");
    s.senhaBD = setting("SenhaBD");
    s.usuarioLogin = setting("UsuarioLogin");
    s.senhaLogin = setting("SenhaLogin");
    return s;
}

namespace {

const QString kBackupSection = QStringLiteral("Backup");

QString backupSetting(const char* key) {
    const QString def = platform::readProfileString(QStringLiteral(":/pravolin/Arquivo.defaults.ini"), kBackupSection, QLatin1String(key));
    return platform::readProfileString(QLatin1String(kIniFile), kBackupSection, QLatin1String(key), def);
}

// Out-of-range numbers are clamped: "500" gives 365 and "-3" gives 0. Text that is not a number
// keeps the fallback, which is the struct's default.
int days(const char* key, int fallback) {
    bool ok = false;
    const qlonglong n = backupSetting(key).toLongLong(&ok);
    if (!ok) return fallback;
    return int(std::clamp<qlonglong>(n, 0, BackupSettings::kMaxDias));
}

}  // namespace

BackupSettings readBackupSettings() {
    static const bool loaded = (initDefaultsResource(), true);
    Q_UNUSED(loaded);
    BackupSettings s;
    // Any value other than "0" after trimming turns the automatic backup on, an empty value
    // included.
    s.automatico = backupSetting("Automatico").trimmed() != QLatin1String("0");
    s.intervaloDias = days("IntervaloDias", s.intervaloDias);
    s.segundaPasta = backupSetting("SegundaPasta");
    s.lembreteDias = days("LembreteDias", s.lembreteDias);
    return s;
}

bool writeBackupSettings(const BackupSettings& s, QString* error) {
    const QString file = QLatin1String(kIniFile);
    // Values are clamped on writing as well, so the file never holds a number that reading would
    // change.
    const std::pair<const char*, QString> keys[] = {
        {"Automatico", s.automatico ? QStringLiteral("1") : QStringLiteral("0")},
        {"IntervaloDias", QString::number(std::clamp(s.intervaloDias, 0, BackupSettings::kMaxDias))},
        {"SegundaPasta", s.segundaPasta},
        {"LembreteDias", QString::number(std::clamp(s.lembreteDias, 0, BackupSettings::kMaxDias))},
    };
    // Stops at the first key that fails, so the keys before it stay written.
    for (const auto& [key, value] : keys)
        if (!platform::writeProfileString(file, kBackupSection, QLatin1String(key), value, error)) return false;
    return true;
}

QString databaseName(const Settings& settings) {
    return settings.caminhoBD.isEmpty() ? platform::defaultDatabasePath() : settings.caminhoBD;
}

db::fb::AttachParams attachParams(const Settings& settings) {
    db::fb::AttachParams target;
    target.database = databaseName(settings);
    target.user = settings.usuarioBD;
    target.password = settings.senhaBD;
    return target;
}

}  // namespace data
