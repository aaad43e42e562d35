// pravolin-cli verificar on real embedded databases: a sound one, copies
// damaged as a failing disk does it (records, whole pages, a name in the
// system's tables, the header), one another program holds open. It says what
// it found and what to do, exits 0, 1 or 3, and mends nothing.
#include "backup/apoio.h"
#include "receipts/linhadecomando.h"
#include "support/danos.h"
#include "support/testmain.h"

using linhadecomando::executar;

class TestVerificar : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QByteArray intacto;
    QString banco() const { return sandbox->databasePath(); }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        apoio::preencher(banco(), 2000);
        QFile f(banco());
        QVERIFY(f.open(QIODevice::ReadOnly));
        intacto = f.readAll();
    }

    void init() {
        QFile f(banco());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(intacto);
    }

    void verificar_data() {
        QTest::addColumn<QString>("dano");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QStringList>("diz");  // in what it writes, standard output or error
        const QString danificado = QStringLiteral("pravolin-cli: O banco de dados BANCO está danificado: ");
        const QString restaure = QStringLiteral("Restaure o backup mais recente");
        QTest::newRow("íntegro") << "nenhum" << 0
                                 << QStringList{"O banco de dados BANCO está íntegro: a verificação leu todas as páginas, todos os registros"};
        QTest::newRow("registros que não se descomprimem")
            << "registros" << 1 << QStringList{danificado, restaure, "Mensagem do Firebird:"};
        QTest::newRow("páginas inteiras sobrescritas")
            << "paginas" << 1 << QStringList{danificado + "o Firebird não conseguiu lê-lo até o fim", restaure,
                                             "Missing crypt plugin, but page appears encrypted"};
        // The validation reads pages, not names: the read of each table finds it.
        QTest::newRow("nome de coluna que não é texto")
            << "nome" << 1 << QStringList{danificado + "a tabela RECIBOS não pôde ser lida", restaure, "Malformed string"};
        QTest::newRow("cabeçalho danificado")
            << "cabecalho" << 1 << QStringList{danificado + "o cabeçalho do arquivo", restaure, "Detalhe:\nO arquivo BANCO não é um banco de dados válido"};
        QTest::newRow("aberto em outro programa")
            << "aberto" << 3 << QStringList{"pravolin-cli: O banco de dados BANCO não pôde ser verificado.", "está aberto em outro programa"};
    }

    void verificar() {
        QFETCH(QString, dano);
        QFETCH(int, codigo);
        QFETCH(QStringList, diz);
        diz.replaceInStrings(QStringLiteral("BANCO"), banco());
        const int recibos = danos::numeroDaTabela(banco(), QStringLiteral("RECIBOS"));
        QVERIFY(recibos >= 128);  // the system's tables come first
        if (dano == "registros") QCOMPARE(danos::danificar(banco(), danos::kDados, recibos, danos::Parte::Conteudo, 10, 4), 4);
        if (dano == "paginas") QCOMPARE(danos::danificar(banco(), danos::kDados, recibos, danos::Parte::Inteira, 10, 4), 4);
        if (dano == "nome") QCOMPARE(danos::estragarNome(banco(), 5, "VALOREXTENSO"), 1);
        if (dano == "cabecalho") {
            QFile f(banco());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("\x05");  // the first page is no longer a header page
        }
        std::unique_ptr<apoio::OutroPrograma> outro;
        if (dano == "aberto") {
            outro = std::make_unique<apoio::OutroPrograma>(banco());
            QVERIFY(outro->aberto());
        }
        const QByteArray antes = danos::resumoDasPaginas(banco());
        const auto r = executar({"verificar"});
        const QString escrito = r.out + r.err;
        QVERIFY2(r.codigo == codigo, qPrintable(QStringLiteral("%1: %2").arg(r.codigo).arg(escrito)));
        for (const QString& frase : diz) QVERIFY2(escrito.contains(frase), qPrintable(frase + '\n' + escrito));
        QCOMPARE(codigo == 0 ? r.err : r.out, QString());
        // Nothing mended: only what every attach writes may differ.
        QCOMPARE(danos::resumoDasPaginas(banco()), antes);
    }

    void usoErrado() {
        const auto r = executar({"verificar", "--tudo"});
        QCOMPARE(r.codigo, 2);
        QCOMPARE(r.err, QStringLiteral("pravolin-cli: uso: verificar\n"));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestVerificar)
#include "tst_verificar.moc"
