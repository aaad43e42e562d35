// A run of the program that had the database open, as its mark shows it:
// "cai" marks the database and dies by a signal, as a crash leaves it;
// "vive" marks it, says "marcado" and lives until its input closes.
#include "platform/bancoaberto.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3 || !platform::marcarBancoAberto(QString::fromLocal8Bit(argv[1]))) return 2;
    if (QByteArray(argv[2]) == "cai") std::raise(SIGKILL);
    std::puts("marcado");
    std::fflush(stdout);
    char linha[64];
    while (std::fgets(linha, sizeof linha, stdin)) {
    }
    platform::desmarcarBancoAberto();
    return 0;
}
