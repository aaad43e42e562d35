#pragma once
// Damage done to a copy of a database as a failing disk does it: pages of one
// kind overwritten, or a name in the system's tables turned into bytes that
// are no text. The pages are found by their kind in Firebird 3's on-disk
// structure (the first byte of each page; a data page names its table at
// byte 20), so the damage lands where the case says whatever the layout.
#include "support/testenv.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <algorithm>
#include <climits>

namespace danos {

// Kinds of page.
constexpr int kPonteiros = 4;
constexpr int kDados = 5;
constexpr int kIndice = 7;

enum class Parte {
    Conteudo,  // everything after the page's header: what it holds no longer decodes
    Inteira,   // the header too: a page of no kind (the engine takes it for an encrypted one)
    Zeros,     // a page of zeros: a page of the wrong kind
};

inline int tamanhoDaPagina(const QByteArray& banco) {
    return banco.size() < 18 ? 0 : int(quint8(banco[16]) | quint8(banco[17]) << 8);
}

// Overwrites `quantas` pages of the kind `tipo` from the `primeira` of them
// on (for data pages, those of table number `tabela` when it is not -1).
// Answers how many were overwritten.
inline int danificar(const QString& arquivo, int tipo, int tabela, Parte parte, int primeira = 0, int quantas = INT_MAX) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite)) return 0;
    QByteArray banco = f.readAll();
    const int tamanho = tamanhoDaPagina(banco);
    if (tamanho < 1024) return 0;
    const int cabecalho = tipo == kDados ? 64 : 32;
    int vistas = 0, feitas = 0;
    for (qsizetype pagina = 0; (pagina + 1) * tamanho <= banco.size() && feitas < quantas; ++pagina) {
        char* p = banco.data() + pagina * tamanho;
        if (quint8(p[0]) != tipo) continue;
        if (tipo == kDados && tabela >= 0 && int(quint8(p[20]) | quint8(p[21]) << 8) != tabela) continue;
        if (vistas++ < primeira) continue;
        switch (parte) {
        case Parte::Conteudo: std::fill(p + cabecalho, p + tamanho, char(0xAB)); break;
        case Parte::Inteira: std::fill(p, p + tamanho, char(0xAB)); break;
        case Parte::Zeros: std::fill(p, p + tamanho, char(0)); break;
        }
        ++feitas;
    }
    f.seek(0);
    f.write(banco);
    return feitas;
}

// A digest of every page but the header and the transaction pages, which
// every attach writes (counters, the state of its transactions): equal
// before and after, nothing in the database was changed or mended.
inline QByteArray resumoDasPaginas(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray banco = f.readAll();
    const int tamanho = tamanhoDaPagina(banco);
    if (tamanho < 1024) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (qsizetype pagina = 0; (pagina + 1) * tamanho <= banco.size(); ++pagina) {
        const int tipo = quint8(banco[pagina * tamanho]);
        if (tipo != 1 && tipo != 3) h.addData(QByteArrayView(banco.constData() + pagina * tamanho, tamanho));
    }
    return h.result();
}

// The number the database gives the table.
inline int numeroDaTabela(const QString& banco, const QString& tabela) {
    return testenv::queryValue(banco, QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(tabela))
        .toInt();
}

// Turns the name `nome` in the data pages of the system's table number
// `tabelaDoSistema` (5: the columns of every table) into bytes that are not
// UTF-8. Answers how many times it was found.
inline int estragarNome(const QString& arquivo, int tabelaDoSistema, const QByteArray& nome) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite)) return 0;
    QByteArray banco = f.readAll();
    const int tamanho = tamanhoDaPagina(banco);
    if (tamanho < 1024) return 0;
    int feitas = 0;
    for (qsizetype pagina = 0; (pagina + 1) * tamanho <= banco.size(); ++pagina) {
        char* p = banco.data() + pagina * tamanho;
        if (quint8(p[0]) != kDados || int(quint8(p[20]) | quint8(p[21]) << 8) != tabelaDoSistema) continue;
        const QByteArray conteudo(p, tamanho);
        for (qsizetype i = conteudo.indexOf(nome); i >= 0; i = conteudo.indexOf(nome, i + 1)) {
            p[i + 1] = char(0xFF);
            p[i + 2] = char(0xFE);
            ++feitas;
        }
    }
    f.seek(0);
    f.write(banco);
    return feitas;
}

}  // namespace danos
