// Backup and restore of a database of 100,000 receipts, as the backup window
// and pravolin-cli do them: the backup with its verification (the file
// restored aside and every table compared), the copy, then a receipt added
// and the day's backup restored: the added receipt must be gone, every other
// row back, and the safety copy must hold it. Each figure is printed beside
// its floor, the server's own backup and restore of the same database with
// no check around them (the embedded engine runs both in this process, so
// its memory counts too). Goal: backup with verification and the restore
// each within a second of their floor; peak memory under 100 MB.
#include "benchsupport.h"

#include "backup/operacoes.h"
#include "db/census.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;

db::Census censusOf(const backup::Banco& banco, const QString& path) {
    db::Connection c;
    c.setDatabaseName(path);
    c.setParams({QStringLiteral("user_name=") + banco.conexao.user, QStringLiteral("password=") + banco.conexao.password,
                 QStringLiteral("lc_ctype=WIN1252")});
    db::Census census = db::takeCensus(c);
    c.close();
    return census;
}

qint64 countWhere(const backup::Banco& banco, const QString& path, const QString& where) {
    db::Connection c;
    db::Transaction t;
    c.setDatabaseName(path);
    c.setParams({QStringLiteral("user_name=") + banco.conexao.user, QStringLiteral("password=") + banco.conexao.password,
                 QStringLiteral("lc_ctype=WIN1252")});
    c.setDefaultTransaction(&t);
    t.setConnection(&c);
    db::Query q;
    q.setDatabase(&c);
    q.setTransaction(&t);
    q.setSql({QStringLiteral("SELECT COUNT(*) FROM RECIBOS WHERE ") + where});
    q.open();
    const qint64 n = q.field(0).asInteger();
    q.close();
    t.commit();
    c.close();
    return n;
}

bool check(bool ok, const char* what) {
    std::printf("  %-66s %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::useHome(home);
    QCoreApplication application(argc, argv);

    QElapsedTimer clock;
    clock.start();
    if (!bench::makeDatabase([](db::Connection* base) { bench::fillReceipts(base, kRows); })) return 1;
    const long memoryAtStart = bench::peakKb();
    const backup::Banco banco = backup::bancoConfigurado();
    std::printf("filled %d receipts in %.1f s: %s, %.1f MB\n", kRows, clock.elapsed() / 1000.0, qPrintable(banco.local.path),
                QFile(banco.local.path).size() / 1048576.0);

    // The floor: the server's own backup and restore of the same database,
    // nothing read, counted or compared around them.
    const db::ServiceManager services(QString(), banco.conexao.user, banco.conexao.password);
    const QString floorFile = home.filePath(QStringLiteral("floor.gbk"));
    const QString floorDatabase = home.filePath(QStringLiteral("floor.fdb"));
    clock.restart();
    services.backup(banco.local.path, floorFile, {});
    const double floorBackup = clock.elapsed() / 1000.0;
    clock.restart();
    services.restore(floorFile, floorDatabase, db::ServiceManager::RestoreMode::Create, {});
    const double floorRestore = clock.elapsed() / 1000.0;
    QFile::remove(floorFile);
    QFile::remove(floorDatabase);
    std::printf("floor: the server's backup %.2f s, its restore %.2f s\n", floorBackup, floorRestore);
    const long memoryBefore = bench::peakKb();

    const db::Census before = censusOf(banco, banco.local.path);
    const QDate today = QDate::currentDate();
    int lines = 0;
    QElapsedTimer stage;
    double backupSeconds = 0;
    clock.restart();
    stage.start();
    const QString file = backup::fazerBackup(banco, today, [&](const QString& etapa, const QString&) {
        ++lines;
        if (etapa == QStringLiteral("Conferindo o backup…") && backupSeconds == 0) backupSeconds = stage.elapsed() / 1000.0;
    });
    const double backupAndCheck = clock.elapsed() / 1000.0;
    std::printf("backup with verification: %.2f s (floor %.2f s = backup + restore): backup %.2f s, verification %.2f s; "
                "%d progress reports; %.1f MB file\n",
                backupAndCheck, floorBackup + floorRestore, backupSeconds, backupAndCheck - backupSeconds, lines,
                QFile(file).size() / 1048576.0);

    clock.restart();
    const QString copy = backup::nomeDaCopia(backup::pastaDeBackup(), QStringLiteral("BKP"), today);
    backup::copiar(file, copy);
    std::printf("copy to %s: %.2f s\n", qPrintable(QDir(home.path()).relativeFilePath(copy)), clock.elapsed() / 1000.0);
    const long memoryBackup = bench::peakKb();

    {
        db::Connection c;
        db::Transaction t;
        c.setDatabaseName(banco.local.path);
        c.setParams({QStringLiteral("user_name=") + banco.conexao.user, QStringLiteral("lc_ctype=WIN1252")});
        c.setDefaultTransaction(&t);
        t.setConnection(&c);
        c.execute(QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, VALOR) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'DEPOIS DO BACKUP', 9.99)"));
        t.commit();
        c.close();
    }

    clock.restart();
    const backup::Restaurado done = backup::restaurar(banco, file, {});
    const double restoreSeconds = clock.elapsed() / 1000.0;
    std::printf("restore into a new file, checked, swapped in: %.2f s (floor %.2f s)\n", restoreSeconds, floorRestore);
    std::printf("peak memory: %.1f MB at start, %.1f MB after the floor's jobs, %.1f MB after backup, verification and copy, "
                "%.1f MB after the restore (goal under 100 MB)\n",
                memoryAtStart / 1024.0, memoryBefore / 1024.0, memoryBackup / 1024.0, bench::peakKb() / 1024.0);

    const db::Census after = censusOf(banco, banco.local.path);
    bool ok = true;
    ok &= check(after.rows == before.rows && after.generators == before.generators,
                "every table and generator as at the backup");
    ok &= check(countWhere(banco, banco.local.path, QStringLiteral("EMITENTE = 'DEPOIS DO BACKUP'")) == 0,
                "the receipt added after the backup is gone");
    ok &= check(countWhere(banco, done.copiaDeSeguranca, QStringLiteral("EMITENTE = 'DEPOIS DO BACKUP'")) == 1 &&
                    censusOf(banco, done.copiaDeSeguranca).rows.value(QStringLiteral("RECIBOS")) == kRows + 1,
                "the safety copy holds it, with the other 100,000");
    std::printf("safety copy: %s\n", qPrintable(QDir(home.path()).relativeFilePath(done.copiaDeSeguranca)));
    return ok ? 0 : 1;
}
