// pravolin-cli importar-clientes and exportar-clientes on a real embedded
// database: what each prints, its exit code, and what it stores or writes.
#include "support/testenv.h"
#include "support/testmain.h"

#include "receipts/linhadecomando.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using linhadecomando::Saida;

// Each test slot calls linhadecomando::executar directly and gets back stdout, stderr and the exit
// code as a Saida. It then reads the CLIENTES table through clientes(), so every check covers both
// what was printed and what was stored.
class TestClientesCli : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // One temporary folder serves every row and slot for the life of the test object. arquivo()
    // truncates before writing, so a row never sees bytes left by an earlier row.
    QTemporaryDir pasta;
    // The path belongs to the current sandbox, so this is only valid between init() and cleanup().
    QString db() const { return sandbox->databasePath(); }

    // Returns the full path of a file in pasta that holds exactly these bytes.
    QString arquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        // A failed open or a short write aborts the whole run, so no row ever tests against a
        // half-written file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size()) qFatal("cannot write %s", qPrintable(caminho));
        return caminho;
    }

    // The clients as stored: name, CPF, CNPJ and birth date, by name.
    QStringList clientes() {
        // The database joins one "NAME|CPF|CNPJ|DATE" string per client with ';', and the result
        // is split here. Absent values become empty fields. The date cast gives the ISO form, so
        // 15/03/1980 in a file reads back as 1980-03-15. An empty table yields an empty list
        // thanks to SkipEmptyParts.
        return testenv::queryValue(db(), QStringLiteral("SELECT LIST(L, ';') FROM (SELECT CLIENTE || '|' || COALESCE(CPF, '') || '|' || "
                                                        "COALESCE(CNPJ, '') || '|' || COALESCE(CAST(DATANASCIMENTO AS VARCHAR(10)), '') AS L FROM CLIENTES "
                                                        "ORDER BY CLIENTE)"))
            .split(u';', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() { QVERIFY(pasta.isValid()); }
    // MARIA DA SILVA registered as older data kept her CPF, with its punctuation.
    void init() {
        // Each test function, and each data row, gets a fresh sandbox and database, so writes from
        // one row never reach the next.
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // The generator is set to match the hand-inserted client id 1, so the next value drawn
        // from it is 2 and cannot collide with that row.
        testenv::execute(db(), QStringLiteral("SET GENERATOR GEN_CLIENTES_ID TO 1"));
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 1}, {"CLIENTE", QStringLiteral("MARIA DA SILVA")}, {"CPF", QStringLiteral("529.982.247-25")},
                            {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
    }
    // Dropping the sandbox here is what isolates the data rows from each other.
    void cleanup() { sandbox.reset(); }

    void importarClientes_data() {
        // A null QByteArray means no file is written, and ARQ then points at a name that never
        // exists. "" would instead write an empty file.
        QTest::addColumn<QByteArray>("conteudo");  // null: no file
        QTest::addColumn<QStringList>("argumentos");  // ARQ stands for the file
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("saida");
        QTest::addColumn<QString>("erro");  // a part of the error output; empty: none at all
        QTest::addColumn<QStringList>("gravados");

        const QByteArray comErro = "Nome;CPF;Nascimento;Profissão\r\n"
                                   "Ana;111.444.777-35;15/03/1980;médica\r\n"
                                   "Bia;123.456.789-00;;\r\n"
                                   "Maria;52998224725;;\r\n";
        const QString maria = QStringLiteral("MARIA DA SILVA|529.982.247-25||");
        const QString ignorada = QStringLiteral("pravolin-cli: aviso: a coluna Profissão não corresponde a nenhum campo do cadastro "
                                                "e foi ignorada.");
        // Exit 1 because one line failed even though another was written. The new client is stored
        // upper-cased, with a bare CPF and an ISO date.
        QTest::newRow("lines with errors: the others written, exit 1")
            << comErro << QStringList{"ARQ"} << 1
            << "1 novo, 1 já cadastrado, 1 com erro\nlinha 3: CPF inválido (123.456.789-00)\n"
               "linha 4: já cadastrado: MARIA DA SILVA (nº 1)\n1 cliente gravado.\n"
            << ignorada << QStringList{"ANA|11144477735||1980-03-15", maria};
        // Same report and same exit code as the real run, but the table keeps only the seeded
        // client.
        QTest::newRow("--simular writes nothing")
            << comErro << QStringList{"ARQ", "--simular"} << 1
            << "1 novo, 1 já cadastrado, 1 com erro\nlinha 3: CPF inválido (123.456.789-00)\n"
               "linha 4: já cadastrado: MARIA DA SILVA (nº 1)\nSimulação: nada foi gravado.\n"
            << ignorada << QStringList{maria};
        // The option comes before the file name here. A name with an empty CPF counts as new, and
        // LF line endings are accepted. With no line in error the exit code is 0.
        QTest::newRow("every line new or already registered: exit 0")
            << QByteArray("Nome;CPF\nAna;111.444.777-35\nZeca;\nMaria;529.982.247-25\n") << QStringList{"--simular", "ARQ"} << 0
            << "2 novos, 1 já cadastrado, 0 com erro\nlinha 4: já cadastrado: MARIA DA SILVA (nº 1)\nSimulação: nada foi gravado.\n"
            << "" << QStringList{maria};
        // The file is still written as clientes.csv, so the vCard is recognised from its content.
        // FN becomes the name and BDAY the birth date.
        QTest::newRow("a vCard")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Zeca\nBDAY:2000-01-31\nEND:VCARD\n") << QStringList{"ARQ"} << 0
            << "1 novo, 0 já cadastrados, 0 com erro\n1 cliente gravado.\n" << "" << QStringList{maria, "ZECA|||2000-01-31"};
        // Every exit-2 row prints nothing on stdout and leaves the table as init() made it.
        QTest::newRow("no such file: exit 2") << QByteArray() << QStringList{"ARQ"} << 2 << "" << "não existe" << QStringList{maria};
        QTest::newRow("no name column: exit 2")
            << QByteArray("CPF\n111.444.777-35\n") << QStringList{"ARQ"} << 2 << "" << "não tem a coluna do nome" << QStringList{maria};
        QTest::newRow("no file named") << QByteArray() << QStringList{} << 2 << ""
                                       << "uso: importar-clientes ARQUIVO [--simular]" << QStringList{maria};
        QTest::newRow("two files") << comErro << QStringList{"ARQ", "ARQ"} << 2 << "" << "uso: importar-clientes" << QStringList{maria};
        QTest::newRow("an unknown option") << comErro << QStringList{"ARQ", "--tudo"} << 2 << "" << "uso: importar-clientes"
                                           << QStringList{maria};
    }
    void importarClientes() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, saida);
        QFETCH(QString, erro);
        QFETCH(QStringList, gravados);
        // For the null-content rows the path names nenhum.csv, which is never created. In the "no
        // file named" row it goes unused because that row has no ARQ.
        const QString caminho = conteudo.isNull() ? pasta.filePath(QStringLiteral("nenhum.csv")) : arquivo(QStringLiteral("clientes.csv"), conteudo);
        // Every occurrence is replaced, so the "two files" row passes the same path twice.
        argumentos.replaceInStrings(QStringLiteral("ARQ"), caminho);
        const Saida r = linhadecomando::executar(QStringList{QStringLiteral("importar-clientes")} + argumentos);
        QCOMPARE(r.out, saida);
        // An empty expectation demands that stderr be exactly empty, so a stray warning fails the
        // row.
        if (erro.isEmpty()) QCOMPARE(r.err, QString());
        else QVERIFY2(r.err.contains(erro), qPrintable(r.err));
        QCOMPARE(r.codigo, codigo);
        // Rows are compared in name order. This checks both what was added and that the seeded
        // client was left alone.
        QCOMPARE(clientes(), gravados);
    }

    // The export read back by the import into a new database: the same clients.
    void exportarClientesRoundTrips() {
        // A company client with a CNPJ stored bare and a birth date, added beside the seeded
        // person.
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 2}, {"CLIENTE", QStringLiteral("PADARIA PÃO QUENTE")}, {"CNPJ", QStringLiteral("11222333000181")},
                            {"CLASSIFICACAO", QStringLiteral("JURÍDICA")}, {"DATANASCIMENTO", QDate(2001, 7, 9)}});
        // Taken before the export. Entry 1 is the company row, which must come back identical
        // after the round trip.
        const QStringList antes = clientes();
        const QString csv = pasta.filePath(QStringLiteral("todos.csv"));
        const Saida exportado = linhadecomando::executar({QStringLiteral("exportar-clientes"), csv});
        QCOMPARE(exportado.out, QStringLiteral("2 clientes exportados para %1.\n").arg(csv));
        QCOMPARE(exportado.err, QString());
        QCOMPARE(exportado.codigo, 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The export starts with a UTF-8 BOM, uses ';' and CRLF, and has fixed header columns. The
        // CNPJ gains its punctuation, the CPF keeps the punctuation it was stored with, and the
        // date is written as dd/mm/yyyy.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QString::fromUtf8("\xEF\xBB\xBFNome;CPF;CNPJ;E-mail;Telefone;Endereço;Bairro;Cidade;UF;CEP;Nascimento;Observações;"
                                   "E-mail 2;Telefone 2;Classificação\r\n"
                                   "MARIA DA SILVA;529.982.247-25;;;;;;;;;;;;;FÍSICA\r\n"
                                   "PADARIA PÃO QUENTE;;11.222.333/0001-81;;;;;;;;09/07/2001;;;;JURÍDICA\r\n"));
        f.close();

        // A fresh empty database, so every exported line must count as new on import.
        sandbox->dropDatabase();
        sandbox->createDatabase();
        const Saida importado = linhadecomando::executar({QStringLiteral("importar-clientes"), csv});
        QCOMPARE(importado.out, QStringLiteral("2 novos, 0 já cadastrados, 0 com erro\n2 clientes gravados.\n"));
        QCOMPARE(importado.codigo, 0);
        // The CPF stored bare now, as the register stores it.
        QCOMPARE(clientes(), QStringList({"MARIA DA SILVA|52998224725||", antes.at(1)}));
    }

    void exportarClientesRefusesWhatItCannotWrite_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("erro");
        // File problems exit 1, and wrong argument counts exit 2.
        QTest::newRow("a missing folder") << QStringList{pasta.filePath(QStringLiteral("faltando/todos.csv"))} << 1 << "não existe";
        QTest::newRow("a folder") << QStringList{pasta.path()} << 1 << "é uma pasta, não um arquivo";
        QTest::newRow("no file named") << QStringList{} << 2 << "uso: exportar-clientes ARQUIVO.csv";
        QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << 2 << "uso: exportar-clientes ARQUIVO.csv";
    }
    void exportarClientesRefusesWhatItCannotWrite() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, erro);
        // The listing includes hidden entries, so a temporary file left by a failed write would
        // show up in the comparison.
        const QStringList antes = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const Saida r = linhadecomando::executar(QStringList{QStringLiteral("exportar-clientes")} + argumentos);
        QVERIFY2(r.err.contains(erro), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(r.codigo, codigo);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), antes);
    }

    void theHelpListsBoth() {
        const Saida r = linhadecomando::executar({QStringLiteral("ajuda")});
        QCOMPARE(r.codigo, 0);
        // Each usage must stand on a line of its own with a two-space indent, matched between
        // newlines.
        QVERIFY(r.out.contains(QStringLiteral("\n  importar-clientes ARQUIVO [--simular]\n")));
        QVERIFY(r.out.contains(QStringLiteral("\n  exportar-clientes ARQUIVO.csv\n")));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestClientesCli)
#include "tst_clientescli.moc"
