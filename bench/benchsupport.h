#pragma once
// What the benchmarks share: a throw-away HOME, memory figures, the median, and a
// database made and filled by a child process, so that the figures are those
// of a program that opens a full database.
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace bench {

// Points HOME and XDG_CONFIG_HOME at `home`; call before the application object.
// The cache of filled databases stays in the real HOME (PRAVOLIN_BENCH_CACHE,
// else ~/.cache/pravolin-bench).
inline void useHome(const QTemporaryDir& home) {
    if (qEnvironmentVariableIsEmpty("PRAVOLIN_BENCH_CACHE")) {
        const QString cache = qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") ? qEnvironmentVariable("HOME") + QStringLiteral("/.cache")
                                                                            : qEnvironmentVariable("XDG_CACHE_HOME");
        qputenv("PRAVOLIN_BENCH_CACHE", QFile::encodeName(cache + QStringLiteral("/pravolin-bench")));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
}

// A line of /proc/self/status ("VmHWM:", "VmRSS:"), in KB.
inline long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    const int keyLength = int(qstrlen(key));
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(keyLength).trimmed().split(' ').value(0).toLong();
    return 0;
}
// Peak resident memory of this process, in KB.
inline long peakKb() { return statusKb("VmHWM:"); }
// Resident memory of this process now, in KB.
inline long rssKb() { return statusKb("VmRSS:"); }

// The median of the figures (the mean of the middle two of an even count); 0 for none.
template <typename Figures>
double median(Figures v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = size_t(v.size());
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Creates the configured database and fills it in a child process.
inline bool makeDatabase(const std::function<void(db::Connection*)>& fill) {
    const pid_t child = fork();
    if (child == 0) {
        const data::Settings settings = data::readSettings();
        schema::createDatabase(data::attachParams(settings), settings.usuarioLogin, settings.senhaLogin);
        TDatamodule1 dm;
        fill(dm.Base);
        dm.Base->close();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// makeDatabase, kept: the first run with a `key` fills the database and keeps
// a copy in the cache folder; later runs copy it back in a few seconds
// instead of filling a million rows again. Change the key when the filling
// changes.
inline bool makeCachedDatabase(const QString& key, const std::function<void(db::Connection*)>& fill) {
    const QString folder = qEnvironmentVariable("PRAVOLIN_BENCH_CACHE");
    const QString cached = folder + QLatin1Char('/') + key + QStringLiteral(".fdb");
    const QString target = data::databaseName(data::readSettings());
    if (!QFile::exists(cached)) {
        if (!makeDatabase(fill) || !QDir().mkpath(folder)) return false;
        QFile::remove(cached + QStringLiteral(".tmp"));
        return QFile::copy(target, cached + QStringLiteral(".tmp")) && QFile::rename(cached + QStringLiteral(".tmp"), cached);
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    return QFile::copy(cached, target) && QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An issuer and `rows` receipts of ten years, both kinds, committed.
inline void fillReceipts(db::Connection* base, int rows) {
    base->execute(QStringLiteral(
        "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES "
        "(GEN_ID(GEN_EMITENTE_ID, 1), 'PADARIA', '12.345.678/0001-95', 'SÃO PAULO')"));
    base->execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
        "WHILE (i < %1) DO BEGIN "
        "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CPFCNPJEMITENTE, CLIENTE, VALOR, VALOREXTENSO, DATARECIBO, DATA, TIPO, "
        "REFERENTE, OBS) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'CLIENTE NÚMERO ' || :i, '123.456.789-09', 'PADARIA', "
        "MOD(:i, 100000) + 0.55, 'Um Real.', '05 de março de 2026', DATEADD(-MOD(:i, 3650) DAY TO DATE '2026-12-12'), "
        "IIF(MOD(:i, 2) = 0, 'RECEBIMENTO', 'PAGAMENTO'), 'SERVIÇOS', 'SEGUNDA LINHA'); "
        "i = i + 1; END END").arg(rows));
    base->defaultTransaction()->commitRetaining();
}

// `n` monthly receipts made in December 2025, due from January 2026 on, of
// issuer 1: half linked to a client registered for it. `comoNoAviso`: one of
// every three issued in January 2026 already and one of every ten paused, as
// the login's notice finds them. Committed.
inline void fillMonthly(db::Connection* base, int n, bool comoNoAviso) {
    base->execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE c INTEGER; DECLARE m INTEGER; BEGIN WHILE (i < %1) DO BEGIN "
        "c = NULL; "
        "IF (MOD(i, 2) = 0) THEN BEGIN c = GEN_ID(GEN_CLIENTES_ID, 1); "
        "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF, CLASSIFICACAO) VALUES (:c, 'INQUILINO ' || :i, '529.982.247-25', 'FÍSICA'); END "
        "m = GEN_ID(GEN_RECIBOS_MENSAIS_ID, 1); "
        "INSERT INTO RECIBOS_MENSAIS (ID_MENSAL, ID_CLIENTE, ID_EMITENTE, EMITENTE, CPFCNPJEMITENTE, CLIENTE, VALOR, TIPO, LOCAL, OBS, "
        "REFERENTE, DIA, PRIMEIRO_MES, PAUSADO) VALUES (:m, :c, 1, 'INQUILINO ' || :i, '111.444.777-35', 'PADARIA', "
        "800 + MOD(:i, 1000) + 0.5, 'RECEBIMENTO', 'SÃO PAULO', 'RUA DAS FLORES, ' || :i, 'ALUGUEL DE {MÊS}/{ANO}', 1 + MOD(:i, 28), "
        "202512, %2); "
        "%3 "
        "i = i + 1; END END")
                      .arg(n)
                      .arg(comoNoAviso ? QStringLiteral("IIF(MOD(:i, 10) = 9, 'S', NULL)") : QStringLiteral("NULL"))
                      .arg(comoNoAviso ? QStringLiteral("IF (MOD(:i, 3) = 0) THEN INSERT INTO RECIBOS_MENSAIS_EMITIDOS (ID_RECIBO, ID_MENSAL, MES) "
                                                        "VALUES (-:m, :m, 202601);")
                                       : QString()));
    base->defaultTransaction()->commitRetaining();
}

}  // namespace bench
