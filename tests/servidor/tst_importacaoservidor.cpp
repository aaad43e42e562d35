// The clients' import and export through a Firebird server on localhost
// (PRAVOLIN_TEST_SERVER_*): pravolin-cli importar-clientes classifies against
// the server's register and writes the new clients, exportar-clientes writes
// them back out, and importing that file again finds every one registered.
#include "support/testenv.h"
#include "support/testmain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one CLI run; a code of -1 stands for a run that timed out or did not exit normally.
struct Saida {
    int codigo = -1;
    QString out, err;
};

// Runs the CLI with the given arguments and waits up to 120 s; on timeout it returns the default
// Saida (code -1, empty output), and a crash also yields -1.
Saida executar(const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestImportacaoServidor : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QTemporaryDir pasta;
    QString banco;

    QString valor(const QString& sql) const { return testenv::queryValue(banco, sql); }

private slots:
    // Without a server the test is skipped, unless PRAVOLIN_REQUIRE_SERVER is set, in which case
    // it fails.
    void initTestCase() {
        const QString servidor = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (servidor.isEmpty()) {
            QVERIFY2(qEnvironmentVariable("PRAVOLIN_REQUIRE_SERVER").isEmpty(), "no Firebird server was started");
            QSKIP("no Firebird server on localhost: run the tests through scripts/test");
        }
        QVERIFY(pasta.isValid());
        sandbox = std::make_unique<testenv::Sandbox>();
        // A database of its own beside the server test's.
        banco = servidor.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/IMPORTACAO.FDB");
        // The ini is written before the drop and create below, so both act on IMPORTACAO.FDB and
        // not on the other server test's database.
        sandbox->writeIni({"CaminhoBD=" + banco, "UsuarioBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER"),
                           "SenhaBD=" + qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD")});
        QVERIFY2(testenv::dropConfiguredDatabase(), "the server did not drop a database left by a run cut short");
        sandbox->createDatabase();
        // The seeded client has the same CPF as the sheet's "Maria" row, which must therefore come
        // back as already registered under number 1.
        testenv::execute(banco, QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF, CLASSIFICACAO) "
                                               "VALUES (GEN_ID(GEN_CLIENTES_ID, 1), 'MARIA DA SILVA', '52998224725', 'FÍSICA')"));
    }

    // sandbox stays null when initTestCase skipped, so a skipped run drops nothing.
    void cleanupTestCase() {
        if (sandbox) QVERIFY2(testenv::dropConfiguredDatabase(), "the server did not drop the test's database");
    }

    void importThenExportThenImportAgain() {
        const QString planilha = pasta.filePath(QStringLiteral("clientes.csv"));
        QFile f(planilha);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Four data rows: two new clients (one CPF, one alphanumeric CNPJ), one matching the
        // seeded CPF, and one CPF the import must reject.
        f.write("Nome;CPF/CNPJ;Cidade\r\n"
                "Ana Souza;111.444.777-35;Niterói\r\n"
                "Oficina do Zé Ltda;12.ABC.345/01DE-35;Santo André\r\n"
                "Maria;529.982.247-25;\r\n"
                "Bia;123.456.789-00;\r\n");
        f.close();

        const Saida primeira = executar({QStringLiteral("importar-clientes"), planilha});
        QCOMPARE(primeira.out, QStringLiteral("2 novos, 1 já cadastrado, 1 com erro\n"
                                              "linha 4: já cadastrado: MARIA DA SILVA (nº 1)\n"
                                              "linha 5: CPF inválido (123.456.789-00)\n"
                                              "2 clientes gravados.\n"));
        // Exit code 1 reports the row in error, yet the two valid rows are still written.
        QCOMPARE(primeira.codigo, 1);
        // Each row as stored: the name in capitals, the number bare.
        const auto linha = [this](const char* inicio) {
            return valor(QStringLiteral("SELECT CLIENTE || '|' || COALESCE(CPF, '') || '|' || COALESCE(CNPJ, '') || '|' || "
                                        "COALESCE(CIDADE, '') FROM CLIENTES WHERE CLIENTE STARTING WITH '%1'")
                             .arg(QLatin1String(inicio)));
        };
        // The name is stored in capitals and the number bare, as digits or letters with no dots,
        // slashes or dashes; an absent CPF or CNPJ shows as an empty field.
        QCOMPARE(linha("ANA"), QStringLiteral("ANA SOUZA|11144477735||NITERÓI"));
        QCOMPARE(linha("OFICINA"), QStringLiteral("OFICINA DO ZÉ LTDA||12ABC34501DE35|SANTO ANDRÉ"));
        // 3 is the seeded client plus the two imported.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringLiteral("3"));

        const QString exportado = pasta.filePath(QStringLiteral("exportados.csv"));
        const Saida exportacao = executar({QStringLiteral("exportar-clientes"), exportado});
        QVERIFY2(exportacao.codigo == 0, qPrintable(exportacao.err));

        // The exported file is fed straight back in, so its header and number format must be ones
        // the import reads.
        const Saida denovo = executar({QStringLiteral("importar-clientes"), exportado});
        QVERIFY2(denovo.codigo == 0, qPrintable(denovo.err));
        // All three exported clients are found registered and none rejected, so the run exits with
        // 0.
        QVERIFY2(denovo.out.startsWith(QStringLiteral("0 novos, 3 já cadastrados, 0 com erro\n")), qPrintable(denovo.out));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringLiteral("3"));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestImportacaoServidor)
#include "tst_importacaoservidor.moc"
