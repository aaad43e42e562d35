#include "data/settings.h"

#include "platform/paths.h"
#include "platform/profile.h"

// The defaults live in a resource of this static library; make sure they are linked in.
static void initDefaultsResource() { Q_INIT_RESOURCE(data); }

namespace data {

static QString setting(const char* key) {
    const QString section = QLatin1String(kIniSection);
    const QString def = platform::readProfileString(QStringLiteral(":/pravolin/Arquivo.defaults.ini"), section, QLatin1String(key));
    return platform::readProfileString(QLatin1String(kIniFile), section, QLatin1String(key), def);
}

Settings readSettings() {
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
