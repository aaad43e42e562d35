#pragma once
// Runs pravolin-cli with the given arguments and answers what it wrote.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace linhadecomando {

struct Saida {
    int codigo = -1;  // -1: did not end normally
    QString out;
    QString err;
};

inline Saida executar(const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace linhadecomando
