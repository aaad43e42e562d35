#pragma once
// Another program on the same database: a connection and a transaction of
// its own, with the settings of the program's (read committed, record
// version, no wait). Nothing it does is committed until it says so.
#include "support/testenv.h"
#include "db/connection.h"
#include "db/query.h"

#include <QStringList>

struct OutraConexao : testenv::SecondConnection {
    db::Connection& conexao = connection;
    db::Transaction& transacao = transaction;

    explicit OutraConexao(const QString& banco) : SecondConnection(banco) {}

    void executar(const QString& sql) { conexao.execute(sql); }

    // The first column of the first row as text, empty when there is none.
    QString valor(const QString& sql) {
        db::Query q;
        q.setDatabase(&conexao);
        q.setTransaction(&transacao);
        q.setSql({sql});
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    }
};

// Runs statements on another connection and commits them.
inline void executarEConfirmar(const QString& banco, const QStringList& comandos) {
    OutraConexao outra(banco);
    for (const QString& c : comandos) outra.executar(c);
    outra.transacao.commit();
}

// A text as an SQL literal.
inline QString literal(const QString& texto) { return '\'' + QString(texto).replace('\'', "''") + '\''; }
