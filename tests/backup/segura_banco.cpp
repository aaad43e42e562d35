// Another program holding a database open: attaches with the embedded engine,
// says "aberto" and keeps the database until its input closes.
#include "db/connection.h"
#include "db/error.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) return 2;
    db::Connection c;
    c.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    c.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1252")});
    try {
        c.open();
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::puts("aberto");
    std::fflush(stdout);
    char linha[64];
    while (std::fgets(linha, sizeof linha, stdin)) {
    }
    c.close();
    return 0;
}
