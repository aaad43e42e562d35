#pragma once
// What the backup tests share: a database filled with receipts, files read
// back, a copy with damaged pages, and another program holding a database open.
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QtTest>

namespace apoio {

// The logo of the issuer: a large run of one byte, easy to find in the file's pages.
inline QByteArray logo() { return QByteArray(300000, 'Q'); }

// `recibos` receipts, a client and an issuer with a logo, committed.
inline void preencher(const QString& banco, int recibos) {
    testenv::execute(banco, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO, REFERENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), "
        "'CLIENTE ' || :i, 'PADARIA SÃO JOÃO', MOD(:i, 1000) + 0.25, DATEADD(-MOD(:i, 365) DAY TO DATE '2026-06-30'), "
        "IIF(MOD(:i, 2) = 0, 'RECEBIMENTO', 'PAGAMENTO'), 'SERVIÇOS Nº ' || :i); i = i + 1; END END").arg(recibos));
    testenv::execute(banco, QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), 'JOSÉ DA CONCEIÇÃO', '12345678909')"));
    const qint64 emitente = testenv::queryValue(banco, QStringLiteral("SELECT GEN_ID(GEN_EMITENTE_ID, 1) FROM RDB$DATABASE")).toLongLong();
    testenv::insertRow(banco, QStringLiteral("EMITENTE"),
                       {{"ID_EMITENTE", emitente}, {"EMITENTE", QStringLiteral("PADARIA SÃO JOÃO")}, {"FOTO_MARC", logo()}});
}

// One receipt more, committed: what a backup taken before it does not hold.
inline void acrescentarRecibo(const QString& banco, const QString& emitente = QStringLiteral("DEPOIS DO BACKUP")) {
    testenv::execute(banco, QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), '%1')").arg(emitente));
}

inline qint64 contar(const QString& banco, const QString& tabela) {
    return testenv::queryValue(banco, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).toLongLong();
}

// Rows of every table of the program, "TABELA n" each, and the receipts' generator.
inline QStringList retrato(const QString& banco) {
    QStringList linhas;
    for (const char* t : {"CLIENTES", "EMITENTE", "RECIBOS", "USUARIO", "TIPO", "TIPO2", "CONFIGURACOES", "AGENDAMENTOS"})
        linhas << QStringLiteral("%1 %2").arg(QLatin1String(t)).arg(contar(banco, QLatin1String(t)));
    linhas << QStringLiteral("GEN_RECIBOS_ID ") + testenv::queryValue(banco, QStringLiteral("SELECT GEN_ID(GEN_RECIBOS_ID, 0) FROM RDB$DATABASE"));
    linhas << QStringLiteral("logo ") +
                  testenv::queryValue(banco, QStringLiteral("SELECT OCTET_LENGTH(FOTO_MARC) FROM EMITENTE"));
    return linhas;
}

inline QByteArray resumo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

inline QStringList arquivos(const QString& pasta) { return QDir(pasta).entryList(QDir::Files, QDir::Name); }

// Overwrites the pages that hold the issuer's logo, as a failing disk would:
// counting rows does not read them, a backup does. Answers how many.
inline int danificarOLogo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite)) return 0;
    const QByteArray marca(64, 'Q');
    int paginas = 0;
    for (qint64 pagina = 0; pagina * 4096 < f.size(); ++pagina) {
        f.seek(pagina * 4096);
        const QByteArray conteudo = f.read(4096);
        if (!conteudo.contains(marca)) continue;
        f.seek(pagina * 4096 + 64);
        f.write(QByteArray(4096 - 64, char(0xAB)));
        ++paginas;
    }
    return paginas;
}

// Another program with the database open (the embedded engine of another
// process) until this object goes.
class OutroPrograma {
public:
    explicit OutroPrograma(const QString& banco) {
        processo_.start(QStringLiteral(SEGURA_BANCO), {banco});
        aberto_ = processo_.waitForStarted(10000) && processo_.waitForReadyRead(30000) &&
                  processo_.readAll().startsWith("aberto");
    }
    ~OutroPrograma() {
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(30000)) processo_.kill();
    }
    bool aberto() const { return aberto_; }

private:
    QProcess processo_;
    bool aberto_ = false;
};

}  // namespace apoio
