// Damaged database files: copies of a real database with their header page
// damaged are refused with a clear message before the engine opens them (a
// damaged header has made the engine crash or hang while attaching); the
// intact copy opens. Copies with other pages damaged are read: the engine's
// refusal opens with the sentence that the database is damaged and what to
// do, and is told apart from other failures.
#include "support/danos.h"
#include "support/testenv.h"

#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "db/services.h"
#include "support/testmain.h"

#include <ibase.h>

#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

void putWord(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putDword(QByteArray& b, int at, quint32 v) {
    putWord(b, at, quint16(v & 0xFFFF));
    putWord(b, at + 2, quint16(v >> 16));
}

}  // namespace

class TestBancoDanificado : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QByteArray intact;
    int recibos = 0;  // the table's number, which its data pages carry

    // Attaches to a copy with the given bytes; answers the error's text, or
    // "aberto" when it opens.
    QString open(const QByteArray& bytes) {
        const QString copy = sandbox->home() + "/COPIA.FDB";
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("sem cópia");
        f.write(bytes);
        f.close();
        try {
            testenv::attachAndDetach(copy);
        } catch (const db::Error& e) {
            return db::userMessage(e);
        }
        return QStringLiteral("aberto");
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // Receipts over many data pages, so that damaging some leaves the rest.
        testenv::execute(sandbox->databasePath(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 3000) DO BEGIN "
            "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO, REFERENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), "
            "'CLIENTE ' || :i, 'PADARIA', MOD(:i, 1000) + 0.25, DATE '2026-06-30', 'RECEBIMENTO', 'SERVIÇOS Nº ' || :i); "
            "i = i + 1; END END"));
        recibos = danos::numeroDaTabela(sandbox->databasePath(), QStringLiteral("RECIBOS"));
        QVERIFY(recibos >= 128);
        QFile f(sandbox->databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        intact = f.readAll();
        QVERIFY(intact.size() > 8 * 4096);
    }

    void headerDamage_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensagem");  // empty: the copy opens
        const QString damaged = QStringLiteral("não é um banco de dados válido ou está danificado");
        const struct {
            const char* name;
            const char* message;
        } cases[] = {
            {"intacto", ""},
            {"primeira página de outro tipo", "a primeira página não é a página de cabeçalho"},
            {"número de página no cabeçalho", "a primeira página não é a página de cabeçalho"},
            {"página de 0 bytes", "tamanho de página 0"},
            {"página de 3000 bytes", "tamanho de página 3000"},
            {"estrutura 11 (Firebird 2.5)", "foi gravado por outra versão do Firebird (estrutura 11.0)"},
            {"estrutura 12.1", "foi gravado por outra versão do Firebird (estrutura 12.1)"},
            {"estrutura desconhecida", "versão de estrutura desconhecida"},
            {"páginas de memória demais", "cabeçalho com valores impossíveis"},
            {"fim do cabeçalho fora da página", "cabeçalho com valores impossíveis"},
            {"primeira página de ponteiros fora do arquivo", "cabeçalho com valores impossíveis"},
            {"cortado no meio de uma página", "o tamanho do arquivo, "},
            {"só o começo do cabeçalho", "tem só 100 bytes"},
            {"uma página só", "tem só 4096 bytes"},
        };
        int n = 0;
        for (const auto& c : cases) {
            const QString message = QString::fromUtf8(c.message);
            QTest::newRow(c.name) << n++
                                  << (message.isEmpty() || message.startsWith(QLatin1String("foi gravado"))
                                          ? message
                                          : damaged + QStringLiteral(" (") + message);
        }
    }

    void headerDamage() {
        QFETCH(int, caso);
        QFETCH(QString, mensagem);
        QByteArray b = intact;
        switch (caso) {
        case 1: b[0] = char(5); break;
        case 2: putDword(b, 12, 7); break;
        case 3: putWord(b, 16, 0); break;
        case 4: putWord(b, 16, 3000); break;
        case 5: putWord(b, 18, 0x800B); break;
        case 6: putWord(b, 64, 1); break;
        case 7: putWord(b, 18, 0x1234); break;
        case 8: putDword(b, 68, 0x2C000000); break;  // made the engine hang
        case 9: putWord(b, 66, 0xFFFF); break;
        case 10: putDword(b, 20, 0x7FFFFFFF); break;
        case 11: b.chop(1000); break;
        case 12: b.truncate(100); break;
        case 13: b.truncate(4096); break;
        default: break;
        }
        const QString text = open(b);
        if (mensagem.isEmpty()) {
            QCOMPARE(text, QStringLiteral("aberto"));
        } else {
            QVERIFY2(text.contains(mensagem), qPrintable(text));
            QVERIFY2(text.contains(sandbox->home() + "/COPIA.FDB"), qPrintable(text));
        }
    }

    // Pages past the header damaged as a failing disk does it: the engine
    // refuses, with its own codes, and the user reads first that the database
    // is damaged and what to do about it, then the engine's text.
    void pageDamage_data() {
        QTest::addColumn<QString>("dano");
        QTest::addColumn<QString>("passo");      // "ler": attach and read every receipt; "validar": the server's validation
        QTest::addColumn<QList<long>>("codigos");  // engine codes the refusal carries
        QTest::addColumn<QString>("frase");      // how the message begins; empty: the step works
        QTest::addColumn<bool>("danificado");
        const QString danificado = QStringLiteral("O banco de dados está danificado: o Firebird encontrou nele dados que não consegue ler.");
        QTest::newRow("intacto") << "nenhum" << "ler" << QList<long>() << "" << false;
        QTest::newRow("registros que não se descomprimem (Firebird consistency check)")
            << "registros" << "ler" << QList<long>{isc_bug_check} << danificado << true;
        QTest::newRow("páginas inteiras sobrescritas (parecem criptografadas)")
            << "paginas" << "ler" << QList<long>{isc_decrypt_error} << danificado << true;
        QTest::newRow("páginas de zeros (página de outro tipo)")
            << "zeros" << "ler" << QList<long>{isc_db_corrupt, isc_page_type_err} << danificado << true;
        QTest::newRow("nome de coluna que não é texto (Malformed string)")
            << "nome" << "ler" << QList<long>{isc_malformed_string} << danificado << true;
        QTest::newRow("páginas de ponteiros (arquivo menor do que deveria)")
            << "ponteiros" << "ler" << QList<long>{isc_io_error, isc_random}
            << QStringLiteral("O arquivo do banco de dados está incompleto ou danificado") << true;
        QTest::newRow("a validação do servidor encontra os registros")
            << "registros" << "validar" << QList<long>{db::kValidationErrors} << danificado << true;
        // Not every refusal is damage: a table that is not there is a mistake of the statement.
        QTest::newRow("tabela que não existe") << "nenhum" << "tabela" << QList<long>{isc_dsql_relation_err} << "" << false;
    }

    void pageDamage() {
        QFETCH(QString, dano);
        QFETCH(QString, passo);
        QFETCH(QList<long>, codigos);
        QFETCH(QString, frase);
        QFETCH(bool, danificado);
        // A copy of its own for each case: the engine remembers a consistency
        // check failed on a database until the process ends.
        const QString copia = sandbox->home() + QStringLiteral("/COPIA-%1-%2.FDB").arg(dano, passo);
        QFile::remove(copia);
        QVERIFY(QFile::copy(sandbox->databasePath(), copia));
        if (dano == "registros") QCOMPARE(danos::danificar(copia, danos::kDados, recibos, danos::Parte::Conteudo, 10, 4), 4);
        if (dano == "paginas") QCOMPARE(danos::danificar(copia, danos::kDados, recibos, danos::Parte::Inteira, 10, 4), 4);
        if (dano == "zeros") QCOMPARE(danos::danificar(copia, danos::kDados, recibos, danos::Parte::Zeros, 10, 4), 4);
        if (dano == "nome") QCOMPARE(danos::estragarNome(copia, 5, "VALOREXTENSO"), 1);
        if (dano == "ponteiros") QVERIFY(danos::danificar(copia, danos::kPonteiros, -1, danos::Parte::Conteudo) > 0);

        std::optional<db::Error> erro;
        try {
            if (passo == "validar") {
                db::ServiceManager(QString(), QStringLiteral("SYSDBA"), QString()).validate(copia, {});
            } else {
                testenv::SecondConnection outro(copia);
                db::Query q;
                q.setDatabase(&outro.connection);
                q.setTransaction(&outro.transaction);
                q.setSql({passo == "tabela" ? QStringLiteral("SELECT * FROM NADA") : QStringLiteral("SELECT * FROM RECIBOS")});
                q.open();
                int linhas = 0;
                for (; !q.eof(); q.next(), ++linhas)
                    for (int c = 0; c < q.fieldCount(); ++c) q.field(c).value();
                QCOMPARE(linhas, 3000);
                outro.transaction.rollback();
                outro.connection.close();
            }
        } catch (const db::Error& e) {
            erro = e;
        }
        if (codigos.isEmpty()) {
            QVERIFY2(!erro, erro ? qPrintable(erro->message()) : "");
            return;
        }
        QVERIFY2(erro, "the engine read the damaged copy without complaint");
        for (long c : codigos) QVERIFY2(erro->codes().contains(c), qPrintable(QStringLiteral("%1 in %2").arg(c).arg(erro->message())));
        const QString texto = db::userMessage(*erro);
        QCOMPARE(db::saysDamaged(*erro), danificado);
        QVERIFY2(texto.endsWith(erro->message()), qPrintable(texto));
        if (frase.isEmpty()) {
            QCOMPARE(texto, erro->message());
        } else {
            QVERIFY2(texto.startsWith(frase), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("\"pravolin-cli verificar\"")), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("restaure o backup mais recente")), qPrintable(texto));
        }
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestBancoDanificado)
#include "tst_bancodanificado.moc"
