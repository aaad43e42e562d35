// The clients' import and export: spreadsheets' CSV and phones' vCards read
// line by line into the register's form, each line classified against a
// real database, the new ones written all or none, and the export read back.
#include "support/testenv.h"
#include "support/testmain.h"

#include "data/importacao.h"
#include "db/query.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using importacao::Leitura;
using importacao::Linha;
using importacao::Situacao;

namespace {

// A line as the cases write it: its number, its situation, then each
// non-empty member of the client ("nome=MARIA"), then the reason.
QString descrever(const Linha& l) {
    // The fields come in a fixed order, whatever order the file's columns had, and empty ones are
    // left out: a null nascimento gives an empty ISO string and so disappears too.
    const importacao::Cliente& c = l.cliente;
    QStringList p{QString::number(l.numero), importacao::textoDaSituacao(l.situacao)};
    const auto campo = [&](const char* nome, const QString& v) {
        if (!v.isEmpty()) p << QStringLiteral("%1=%2").arg(QLatin1String(nome), v);
    };
    campo("nome", c.nome);
    campo("cpf", c.cpf);
    campo("cnpj", c.cnpj);
    campo("classificacao", c.classificacao);
    campo("email", c.email);
    campo("email2", c.email2);
    campo("telefone", c.telefone);
    campo("telefone2", c.telefone2);
    campo("endereco", c.endereco);
    campo("bairro", c.bairro);
    campo("cidade", c.cidade);
    campo("uf", c.uf);
    campo("cep", c.cep);
    campo("nascimento", c.nascimento.toString(Qt::ISODate));
    campo("obs", c.obs);
    campo("motivo", l.motivo);
    // Joined with " | ", the parts read, for example, "2 | novo | nome=ANA": the line's number,
    // the situation's text, then the fields.
    return p.join(QStringLiteral(" | "));
}

// One description for each read line, in the order of the reading.
QStringList descrever(const Leitura& leitura) {
    QStringList linhas;
    for (const Linha& l : leitura.linhas) linhas << descrever(l);
    return linhas;
}

// Every client as stored, ordered by name, without the key: what two
// databases must agree on.
QStringList clientesGravados(const QString& banco) {
    // Reads through a connection of its own, so only committed rows are seen. Ordering by name,
    // CPF and CNPJ and leaving out ID_CLIENTE let two databases whose keys differ compare equal
    // line by line.
    testenv::SecondConnection c(banco);
    db::Query q;
    q.setDatabase(&c.connection);
    q.setTransaction(&c.transaction);
    q.setSql({QStringLiteral("SELECT CLIENTE, CPF, CNPJ, CLASSIFICACAO, EMAIL, EMAIL2, TELEFONE, TELEFONE2, ENDERECO, BAIRRO, "
                             "CIDADE, UF, CEP, DATANASCIMENTO, OBS, PADRAO FROM CLIENTES ORDER BY CLIENTE, CPF, CNPJ")});
    q.open();
    QStringList linhas;
    for (; !q.eof(); q.next()) {
        QStringList l;
        // A null column is shown as "<null>", so a null and an empty string do not look alike in
        // the comparison.
        for (int i = 0; i < q.fieldCount(); ++i) l << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
        linhas << l.join(u'|');
    }
    q.close();
    // The transaction only read, so it is rolled back.
    c.transaction.rollback();
    c.connection.close();
    return linhas;
}

}  // namespace

// One temporary folder and one sandbox serve the whole test case, since initTestCase and
// cleanupTestCase run once; the tests that write to the database call novoBanco first.
class TestImportacao : public QObject {
    Q_OBJECT
    QTemporaryDir pasta;
    std::unique_ptr<testenv::Sandbox> sandbox;
    QString db() const { return sandbox->databasePath(); }

    // The bytes are written as they are, and a later call with the same name overwrites the
    // earlier file. qFatal stops the run because this helper returns a value, which a QVERIFY
    // failure cannot give.
    QString arquivo(const QByteArray& conteudo, const QString& nome = QStringLiteral("clientes.csv")) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size()) qFatal("cannot write %s", qPrintable(caminho));
        return caminho;
    }

    // Each test that writes starts from a database of its own.
    void novoBanco() {
        // The drop happens only when a database is already there, since the first writing test
        // finds none.
        if (QFile::exists(db())) sandbox->dropDatabase();
        sandbox->createDatabase();
    }

    // The file read and classified against the sandbox's database.
    Leitura lerEClassificar(const QString& caminho) {
        // ler reads the file without any database; classificar then sets each line's situation
        // against the database through a second connection, which is rolled back because
        // classifying keeps nothing.
        Leitura leitura = importacao::ler(caminho);
        testenv::SecondConnection c(db());
        importacao::classificar(&c.connection, leitura);
        c.transaction.rollback();
        c.connection.close();
        return leitura;
    }

    int importar(const Leitura& leitura) {
        testenv::SecondConnection c(db());
        // No commit is made here; later reads through separate connections see the rows, so
        // importar ends its own transaction before this connection closes.
        const int n = importacao::importar(&c.connection, leitura);
        c.connection.close();
        return n;
    }

    // Inserts directly with a chosen ID_CLIENTE, outside the generator. CPF and CNPJ are set only
    // when given, so otherwise those columns stay null.
    void cliente(int id, const QString& nome, const QString& cpf = {}, const QString& cnpj = {}) {
        QVariantHash v{{"ID_CLIENTE", id}, {"CLIENTE", nome}};
        if (!cpf.isEmpty()) v.insert("CPF", cpf);
        if (!cnpj.isEmpty()) v.insert("CNPJ", cnpj);
        testenv::insertRow(db(), QStringLiteral("CLIENTES"), v);
    }

private slots:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        sandbox = std::make_unique<testenv::Sandbox>();
    }
    void cleanupTestCase() { sandbox.reset(); }

    void readsSpreadsheetsAsBrazilianOfficeSuitesSaveThem_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QStringList>("ignoradas");

        // The example shows each field's rule: the name is upper-cased, the CPF keeps only its
        // digits and sets FÍSICA, the e-mail is lower-cased, and 15/03/1980 becomes 1980-03-15.
        QTest::newRow("semicolons, UTF-8 mark, CR LF")
            << QByteArray("\xEF\xBB\xBFNome;CPF;E-mail;Nascimento\r\nmaria da silva;529.982.247-25;Maria@Exemplo.com;15/03/1980\r\n")
            << QStringList{"2 | novo | nome=MARIA DA SILVA | cpf=52998224725 | classificacao=FÍSICA | email=maria@exemplo.com | "
                           "nascimento=1980-03-15"}
            << QStringList{};
        QTest::newRow("commas, no mark, LF")
            << QByteArray("nome,cnpj,telefone\nPadaria Pão Quente,11.222.333/0001-81,(11) 3333-4444\n")
            << QStringList{"2 | novo | nome=PADARIA PÃO QUENTE | cnpj=11222333000181 | classificacao=JURÍDICA | telefone=(11) 3333-4444"}
            << QStringList{};
        // The header has ';' outside quotes and ',' only inside them, so ';' is the separator.
        // "Cidade, UF" matches no field and is ignored, while Obs keeps its commas.
        QTest::newRow("the separator is the header's, not a comma inside quotes")
            << QByteArray("Nome;\"Cidade, UF\";Obs\nAna;Santos;a, b, c\n")
            << QStringList{"2 | novo | nome=ANA | obs=a, b, c"} << QStringList{"Cidade, UF"};
        QTest::newRow("quotes around ; and a line break, doubled quotes")
            << QByteArray("Nome;Observações;Endereço\r\n\"Silva; João\";\"primeira\r\nsegunda\";\"Rua \"\"A\"\", 5\"\r\nAna;x;\r\n")
            << QStringList{"2 | novo | nome=SILVA; JOÃO | endereco=RUA \"A\", 5 | obs=primeira\r\nsegunda", "4 | novo | nome=ANA | obs=x"}
            << QStringList{};
        // Name and Bairro hold one line, so a break inside them becomes a single blank; Obs, in
        // the row above, keeps its break.
        QTest::newRow("a line break inside a one-line column becomes a blank")
            << QByteArray("Nome;Bairro\n\"Pedro\nSegundo\";\"Vila\r\nNova\"\n")
            << QStringList{"2 | novo | nome=PEDRO SEGUNDO | bairro=VILA NOVA"} << QStringList{};
        // These bytes are not UTF-8, so the file is read as Windows-1252, giving the accented,
        // quote and currency characters of the expected text.
        QTest::newRow("Windows-1252 bytes")
            << QByteArray("Nome;Cidade;Observa\xE7\xF5" "es\r\nJo\xE3o Concei\xE7\xE3o;S\xE3o Paulo;\x93\x61spas\x94 \x80 5\r\n")
            << QStringList{QString::fromUtf8("2 | novo | nome=JOÃO CONCEIÇÃO | cidade=SÃO PAULO | obs=“aspas” € 5")} << QStringList{};
        // Titles match whatever their letter case, accents or surrounding blanks, and synonyms
        // count: RAZÃO SOCIAL for the name, Celular for the phone, Município for the city, Estado
        // for the UF, Data de Nascimento for the date.
        QTest::newRow("titles in any case, with or without accents, blanks around")
            << QByteArray("  RAZÃO SOCIAL ;e-mail; Celular ;Endereco;BAIRRO;Município;Estado;Cep;Data de Nascimento;OBS;CPF\n"
                          "ana;A@B.COM;11 9999-0000;rua um, 1;centro;santos;SP;11010-000;01/02/1990;nota;111.444.777-35\n")
            << QStringList{"2 | novo | nome=ANA | cpf=11144477735 | classificacao=FÍSICA | email=a@b.com | telefone=11 9999-0000 | "
                           "endereco=RUA UM, 1 | bairro=CENTRO | cidade=SANTOS | uf=SP | cep=11010-000 | nascimento=1990-02-01 | obs=nota"}
            << QStringList{};
        // A state written by name becomes its abbreviation in either case. A CEP missing its
        // leading zero gets it back, and 1310100 becomes 01310-100.
        QTest::newRow("Cliente and Abertura, the state by name, the CEP's digits")
            << QByteArray("Cliente;Abertura;UF;CEP\nLoja;2001-07-09;São Paulo;01310100\nBar;;rio grande do sul;1310100\n")
            << QStringList{"2 | novo | nome=LOJA | uf=SP | cep=01310-100 | nascimento=2001-07-09",
                           "3 | novo | nome=BAR | uf=RS | cep=01310-100"}
            << QStringList{};
        // With one column for both, 11 digits make a CPF and 14 characters a CNPJ. A 12-character
        // value is refused with both lengths in the reason, and a CNPJ with letters keeps them.
        QTest::newRow("one CPF/CNPJ column split by length")
            << QByteArray("Nome;CPF/CNPJ\nAna;529.982.247-25\nLoja;11.222.333/0001-81\nBar;123456789012\nAlfa;12.ABC.345/01DE-35\n")
            << QStringList{"2 | novo | nome=ANA | cpf=52998224725 | classificacao=FÍSICA",
                           "3 | novo | nome=LOJA | cnpj=11222333000181 | classificacao=JURÍDICA",
                           "4 | com erro | nome=BAR | cpf=123456789012 | motivo=CPF/CNPJ inválido (123456789012): tem 12 caracteres, "
                           "e um CPF tem 11 dígitos, um CNPJ 14 caracteres",
                           "5 | novo | nome=ALFA | cnpj=12ABC34501DE35 | classificacao=JURÍDICA"}
            << QStringList{};
        // The check digits are verified. The stored value loses its punctuation, while the reason
        // quotes the cell as written. Ten digits get one leading zero (1234567890 becomes
        // 01234567890), but four digits get none and are refused.
        QTest::newRow("check digits, and the zeros a spreadsheet drops")
            << QByteArray("Nome;CPF;CNPJ\nAna;123.456.789-00;\nBia;;11.222.333/0001-00\nCid;1234567890;\nDu;1234;\n")
            << QStringList{"2 | com erro | nome=ANA | cpf=12345678900 | motivo=CPF inválido (123.456.789-00)",
                           "3 | com erro | nome=BIA | cnpj=11222333000100 | motivo=CNPJ inválido (11.222.333/0001-00)",
                           "4 | novo | nome=CID | cpf=01234567890 | classificacao=FÍSICA",
                           "5 | com erro | nome=DU | cpf=1234 | motivo=CPF inválido (1234): tem 4 caracteres, e um CPF tem 11 dígitos"}
            << QStringList{};
        // A line with both numbers is refused, though the CPF still sets FÍSICA.
        QTest::newRow("CPF and CNPJ on one line")
            << QByteArray("Nome;CPF;CNPJ\nAna;529.982.247-25;11.222.333/0001-81\n")
            << QStringList{"2 | com erro | nome=ANA | cpf=52998224725 | cnpj=11222333000181 | classificacao=FÍSICA | "
                           "motivo=a linha tem CPF e CNPJ, e o cadastro guarda um só: deixe o do cliente"}
            << QStringList{};
        // Dashes are accepted, "80" is read as 1980, and a time after the date is dropped. 31/02
        // and month 13 are "inexistente", while text that is no date is "ilegível".
        QTest::newRow("dates: missing days, unreadable, short years")
            << QByteArray("Nome;Nascimento\nA;31/02/2020\nB;30-04-1999\nC;15/03/80\nD;ontem\nE;1980-13-01\nF;15/03/1980 00:00:00\n")
            << QStringList{"2 | com erro | nome=A | motivo=data inexistente (31/02/2020)",
                           "3 | novo | nome=B | nascimento=1999-04-30",
                           "4 | novo | nome=C | nascimento=1980-03-15",
                           "5 | com erro | nome=D | motivo=data ilegível (ontem): escreva-a como DD/MM/AAAA",
                           "6 | com erro | nome=E | motivo=data inexistente (1980-13-01)",
                           "7 | novo | nome=F | nascimento=1980-03-15"}
            << QStringList{};
        // Values are kept whole, not cut to fit, and each overlong column adds its own reason to
        // one motivo joined by "; ": 51 > 50, 3 > 2, 12 > 10.
        QTest::newRow("values too long for their columns")
            << QByteArray("Nome;UF;CEP\n" + QByteArray(51, 'A') + ";XYZ;123456789012\n")
            << QStringList{"2 | com erro | nome=" + QString(51, u'A') + " | uf=XYZ | cep=123456789012 | motivo=Nome com 51 caracteres, e a "
                           "coluna CLIENTE guarda até 50; UF com 3 caracteres, e a coluna UF guarda até 2; CEP com 12 caracteres, e "
                           "a coluna CEP guarda até 10"}
            << QStringList{};
        // A character outside Windows-1252 refuses the line; the reason names the character and
        // its code point.
        QTest::newRow("a character Windows-1252 does not hold")
            << QByteArray("Nome\nAna \xF0\x9F\x98\x80\n")
            << QStringList{QString::fromUtf8("2 | com erro | nome=ANA 😀 | motivo=Nome com o caractere \"😀\" (U+1F600), que o banco "
                                             "de dados não guarda (Windows-1252)")}
            << QStringList{};
        // A line without a name is refused, but its other fields are still read.
        QTest::newRow("no name")
            << QByteArray("Nome;CPF\n;529.982.247-25\n")
            << QStringList{"2 | com erro | cpf=52998224725 | classificacao=FÍSICA | motivo=sem nome"} << QStringList{};
        QTest::newRow("blank lines and lines of separators skipped")
            << QByteArray("\r\nNome;CPF\r\n\r\n;;\r\nAna;\r\n   \r\nBia;\r\n;\r\n")
            << QStringList{"5 | novo | nome=ANA", "7 | novo | nome=BIA"} << QStringList{};
        // Only titles with text are reported as ignored; the empty column between them is not
        // listed.
        QTest::newRow("columns matching no field listed")
            << QByteArray("Nome;Profissão;;Apelido\nAna;médica;;Aninha\n")
            << QStringList{"2 | novo | nome=ANA"} << QStringList{"Profissão", "Apelido"};
        QTest::newRow("Excel's sep= line")
            << QByteArray("sep=,\nNome,Obs\nAna,\"a;b\"\n") << QStringList{"3 | novo | nome=ANA | obs=a;b"} << QStringList{};
        {
            // The file is UTF-16 little-endian behind the bytes FF FE, with tabs between the
            // columns.
            const QString texto = QStringLiteral("Nome\tCPF\tCidade\r\nJoão\t529.982.247-25\tGoiânia\r\n");
            QTest::newRow("UTF-16 with tabs, as Excel's Unicode text")
                << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(texto))
                << QStringList{"2 | novo | nome=JOÃO | cpf=52998224725 | classificacao=FÍSICA | cidade=GOIÂNIA"} << QStringList{};
        }
        // One leading apostrophe comes off each cell, so "'=1+1" is stored as "=1+1" and shown as
        // "obs==1+1".
        QTest::newRow("a formula guard comes off")
            << QByteArray("Nome;Telefone;Obs\nAna;'+55 11 9999-0000;'=1+1\n")
            << QStringList{"2 | novo | nome=ANA | telefone=+55 11 9999-0000 | obs==1+1"} << QStringList{};
        QTest::newRow("the last line without its line break")
            << QByteArray("Nome;Obs\nAna;fim") << QStringList{"2 | novo | nome=ANA | obs=fim"} << QStringList{};
        // An unclosed quote takes the rest of the file into Obs; the line is kept, marked with an
        // error.
        QTest::newRow("a quote never closed")
            << QByteArray("Nome;Obs\nAna;\"aberta\nBia;x\n")
            << QStringList{"2 | com erro | nome=ANA | obs=aberta\nBia;x | motivo=as aspas abertas nesta linha não se fecham até o "
                           "fim do arquivo"}
            << QStringList{};
        // A header with no lines gives an empty reading, not the refusal a blank file gets.
        QTest::newRow("only the header") << QByteArray("Nome;CPF\r\n") << QStringList{} << QStringList{};
        // Telefone is empty, so Celular fills telefone. A Classificação column sets JURÍDICA
        // without any CNPJ.
        QTest::newRow("Phone and Cell: the first filled one")
            << QByteArray("Nome;Telefone;Celular;Telefone 2;E-mail 2;Classificação\nAna;;9999;3333;b@c.d;Jurídica\n")
            << QStringList{"2 | novo | nome=ANA | classificacao=JURÍDICA | email2=b@c.d | telefone=9999 | telefone2=3333"}
            << QStringList{};
    }
    void readsSpreadsheetsAsBrazilianOfficeSuitesSaveThem() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, ignoradas);
        const Leitura leitura = importacao::ler(arquivo(conteudo));
        QCOMPARE(leitura.formato, QStringLiteral("CSV"));
        QCOMPARE(descrever(leitura), linhas);
        QCOMPARE(leitura.colunasIgnoradas, ignoradas);
    }

    // A null QByteArray means no file is written, while QByteArray("") writes an empty one;
    // "trecho" is a piece the refusal's text must contain.
    void anUnreadableFileIsRefusedWithASentence_data() {
        QTest::addColumn<QByteArray>("conteudo");  // null: no file at all
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("missing") << QByteArray() << "nenhum.csv" << "não existe";
        QTest::newRow("empty") << QByteArray("") << "vazio.csv" << "está vazio";
        QTest::newRow("blank") << QByteArray("\r\n  \r\n") << "branco.csv" << "está em branco";
        QTest::newRow("no name column") << QByteArray("CPF;Telefone\n529.982.247-25;1\n") << "semnome.csv"
                                        << "não tem a coluna do nome: a primeira linha deve trazer os títulos das colunas, um deles "
                                           "\"Nome\" (ou \"Razão Social\", ou \"Cliente\"). A primeira linha traz \"CPF\", \"Telefone\"";
        // The row's bytes start the way a saved workbook does, so the text asks for the file to be
        // saved as CSV.
        QTest::newRow("a workbook") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) << "planilha.csv" << "salve-a como \"CSV";
        QTest::newRow("binary") << QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00", 9) << "programa.csv" << "não é um texto";
        // The .vcf name makes the file read as a vCard despite its CSV content, so no contact is
        // found.
        QTest::newRow("a vCard without cards") << QByteArray("Nome;CPF\nAna;\n") << "contatos.vcf" << "nenhum contato";
    }
    void anUnreadableFileIsRefusedWithASentence() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, nome);
        QFETCH(QString, trecho);
        // isNull, not isEmpty, tells the "missing" row, which writes no file, from the "empty"
        // one, which writes a file with no bytes.
        const QString caminho = conteudo.isNull() ? pasta.filePath(nome) : arquivo(conteudo, nome);
        try {
            importacao::ler(caminho);
            QFAIL("read");
        } catch (const importacao::Ilegivel& e) {
            QVERIFY2(e.texto().contains(trecho), qPrintable(e.texto()));
            // Every refusal must name the file's path as well as the reason.
            QVERIFY2(e.texto().contains(caminho), qPrintable(e.texto()));
        }
    }

    void aFolderIsRefused() {
        // A folder in place of a file is refused with the same exception.
        QVERIFY_THROWS_EXCEPTION(importacao::Ilegivel, importacao::ler(pasta.path()));
    }

    // 10 MB made of 85,000 clients: read in pieces, each line where it stands.
    void readsATenMegabyteFile() {
        // Each line is roughly 120 bytes, and the loop stops past 10 MiB with n lines. n % 28 + 1
        // keeps every day a valid one in March, and the last line is number n + 1 behind the
        // header.
        QByteArray conteudo("\xEF\xBB\xBFNome;CPF;E-mail;Telefone;Endereço;Cidade;UF;Nascimento;Observações\r\n");
        int n = 0;
        while (conteudo.size() < 10 * 1024 * 1024) {
            ++n;
            conteudo += QStringLiteral("Cliente Número %1;;cliente%1@exemplo.com.br;(11) 9%2;Rua José Bonifácio, %1;São Paulo;SP;"
                                       "%3/03/1980;\"observação; com separador\"\r\n")
                            .arg(n)
                            .arg(n, 8, 10, QLatin1Char('0'))
                            .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                            .toUtf8();
        }
        const Leitura leitura = importacao::ler(arquivo(conteudo));
        // resumir counts the lines by situation, so all n must come out new and none with an
        // error.
        const importacao::Resumo r = importacao::resumir(leitura);
        QCOMPARE(r.novos, n);
        QCOMPARE(r.comErro, 0);
        QCOMPARE(descrever(leitura.linhas.last()),
                 QStringLiteral("%1 | novo | nome=CLIENTE NÚMERO %2 | email=cliente%2@exemplo.com.br | telefone=(11) 9%3 | "
                                "endereco=RUA JOSÉ BONIFÁCIO, %2 | cidade=SÃO PAULO | uf=SP | nascimento=1980-03-%4 | "
                                "obs=observação; com separador")
                     .arg(n + 1)
                     .arg(n)
                     .arg(n, 8, 10, QLatin1Char('0'))
                     .arg(n % 28 + 1, 2, 10, QLatin1Char('0')));
    }

    // Bytes that are not UTF-8 near the end: the whole file is read again
    // as Windows-1252, the first lines included.
    void aFileFoundNotUtf8LateIsReadAgainAsWindows1252() {
        // More than 3 MiB of ASCII, which reads the same in UTF-8 and Windows-1252, then a last
        // line whose byte is not valid UTF-8 there; the expected GOIÂNIA shows it read as
        // Windows-1252.
        QByteArray conteudo("Nome;Cidade\r\n");
        int n = 0;
        while (conteudo.size() < 3 * 1024 * 1024) conteudo += QByteArray("Cliente ") + QByteArray::number(++n) + ";Santos\r\n";
        conteudo += "Bia;Goi\xE2nia\r\n";
        const Leitura leitura = importacao::ler(arquivo(conteudo));
        // The first and the n-th lines, read before the restart, must appear once and unchanged.
        QCOMPARE(descrever(leitura.linhas.first()), QStringLiteral("2 | novo | nome=CLIENTE 1 | cidade=SANTOS"));
        QCOMPARE(descrever(leitura.linhas.at(n - 1)), QStringLiteral("%1 | novo | nome=CLIENTE %2 | cidade=SANTOS").arg(n + 1).arg(n));
        // Read once: the lines before the restart are not there twice.
        QCOMPARE(leitura.linhas.size(), n + 1);
        QCOMPARE(descrever(leitura.linhas.last()), QStringLiteral("%1 | novo | nome=BIA | cidade=GOIÂNIA").arg(n + 2));
    }

    // As a phone exports its contacts: vCard 2.1 with quoted-printable
    // values broken by soft line breaks, and 3.0/4.0 with folded lines,
    // escapes and TYPE parameters.
    void readsAPhonesVCard() {
        // Each card takes the number of its BEGIN line: 1, 17, 30 and 36. FN is preferred to N,
        // and an "=" at a line's end joins the next line. The first TEL goes to telefone, the
        // second to telefone2. In ADR the extended part is the bairro, and the region becomes the
        // UF. The NOTE's declared ISO-8859-1 is honoured. The folded PHOTO and the blank line add
        // nothing.
        const QByteArray conteudo =
            "BEGIN:VCARD\r\n"
            "VERSION:2.1\r\n"
            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Concei=C3=A7=C3=A3o;Jo=C3=A3o;;;\r\n"
            "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Jo=C3=A3o da Concei=C3=A7=C3=A3o Ara=C3=BAjo Pereira dos=\r\n"
            "=20Santos\r\n"
            "TEL;CELL;PREF:+55 11 98765-4321\r\n"
            "TEL;HOME:11 3333-4444\r\n"
            "EMAIL;HOME:Joao@Exemplo.com\r\n"
            "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;Centro;Rua das Flores=2C 10;S=C3=A3o Paulo;S=C3=A3o Paulo;=\r\n"
            "01310-100;Brasil\r\n"
            "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:cliente desde 2010=0D=0Apaga em dia, =E0 vista\r\n"
            "BDAY:19800315\r\n"
            "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
            " /2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL\r\n"
            "\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "FN:Ana Maria\r\n"
            "  de Souza\r\n"
            "N:Souza;Ana;Maria;;\r\n"
            "item1.TEL;TYPE=CELL,VOICE:(21) 99999-0000\r\n"
            "item1.X-ABLabel:celular\r\n"
            "EMAIL;TYPE=INTERNET;TYPE=HOME:ana@exemplo.com\r\n"
            "EMAIL;TYPE=INTERNET;TYPE=WORK:ana@empresa.com\r\n"
            "ADR;TYPE=WORK:;;Av. Atl\xC3\xA2ntica\\, 100;Rio de Janeiro;RJ;22010-000;Brasil\r\n"
            "BDAY:--0412\r\n"
            "NOTE:primeira\\nsegunda\\, com v\xC3\xADrgula\\; e ponto\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:4.0\r\n"
            "N:Lima;Carlos;;;\r\n"
            "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+55-61-3333-0000\r\n"
            "BDAY:1990-02-30\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "ORG:Padaria Central;Vendas\r\n"
            "BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-01\r\n"
            "END:VCARD\r\n";
        const Leitura leitura = importacao::ler(arquivo(conteudo, QStringLiteral("contatos.vcf")));
        QCOMPARE(leitura.formato, QStringLiteral("vCard"));
        // The second card shows folding, with one leading blank removed; the item1. group prefix;
        // a second EMAIL going to email2; a yearless BDAY storing no date; and the \n, \, and \;
        // escapes. The third card has no FN and takes its name from N, with given name first; its
        // tel: prefix comes off and its nonexistent date refuses it. The fourth card is named from
        // ORG's first part, and a year equal to X-APPLE-OMIT-YEAR gives no date.
        QCOMPARE(descrever(leitura),
                 QStringList({QString::fromUtf8("1 | novo | nome=JOÃO DA CONCEIÇÃO ARAÚJO PEREIRA DOS SANTOS | email=joao@exemplo.com | "
                                                "telefone=+55 11 98765-4321 | telefone2=11 3333-4444 | endereco=RUA DAS FLORES, 10 | "
                                                "bairro=CENTRO | cidade=SÃO PAULO | uf=SP | cep=01310-100 | nascimento=1980-03-15 | "
                                                "obs=cliente desde 2010\r\npaga em dia, à vista"),
                              QString::fromUtf8("17 | novo | nome=ANA MARIA DE SOUZA | email=ana@exemplo.com | email2=ana@empresa.com | "
                                                "telefone=(21) 99999-0000 | endereco=AV. ATLÂNTICA, 100 | cidade=RIO DE JANEIRO | uf=RJ | "
                                                "cep=22010-000 | obs=primeira\nsegunda, com vírgula; e ponto"),
                              QStringLiteral("30 | com erro | nome=CARLOS LIMA | telefone=+55-61-3333-0000 | "
                                             "motivo=data inexistente (1990-02-30)"),
                              QStringLiteral("36 | novo | nome=PADARIA CENTRAL")}));
    }

    // A file with no .vcf name is a vCard when it starts as one.
    void aVCardIsKnownByItsContent() {
        // The byte order mark and a blank line come before a lower-case begin:vcard in a .txt
        // file; the card is numbered 2 because its BEGIN is on the second line.
        const Leitura leitura = importacao::ler(arquivo("\xEF\xBB\xBF\r\nbegin:vcard\nversion:3.0\nfn:Ana\nend:vcard\n", "contatos.txt"));
        QCOMPARE(leitura.formato, QStringLiteral("vCard"));
        QCOMPARE(descrever(leitura), QStringList{"2 | novo | nome=ANA"});
    }

    // Against a real register: CPF and CNPJ stored bare or with the punctuation
    // of older data, a name without either, and repetitions inside the file.
    void classifiesAgainstTheRegisterAndTheFileItself() {
        // A line matches a registered client by CPF or CNPJ whatever the punctuation, and by name,
        // in any case, only when the line has no number. Repeats inside the file are found the
        // same way. A refused line does not count as an earlier client.
        novoBanco();
        cliente(12, QStringLiteral("MARIA DA SILVA"), QStringLiteral("529.982.247-25"));
        cliente(13, QStringLiteral("PADARIA"), {}, QStringLiteral("11222333000181"));
        cliente(14, QStringLiteral("JOSÉ SEM DOCUMENTO"));
        const Leitura leitura = lerEClassificar(arquivo(
            "Nome;CPF;CNPJ\n"
            "Maria S.;52998224725;\n"          // 2: the CPF, stored with its punctuation
            "Outra Padaria;;11.222.333/0001-81\n"  // 3: the CNPJ, stored bare
            "José sem documento;;\n"           // 4: the name, when the line has no number
            "Ana;111.444.777-35;\n"            // 5: new
            "Ana Repetida;11144477735;\n"      // 6: the CPF of line 5
            "Carlos;;\n"                       // 7: new
            "carlos;;\n"                       // 8: the name of line 7
            "Carlos;012.345.678-90;\n"         // 9: a CPF: the name alone does not repeat it
            "Errada;123.456.789-00;\n"         // 10: refused
            "Errada;;\n"));                    // 11: new, line 10 being no client
        QCOMPARE(descrever(leitura),
                 QStringList({"2 | já cadastrado | nome=MARIA S. | cpf=52998224725 | classificacao=FÍSICA | "
                              "motivo=já cadastrado: MARIA DA SILVA (nº 12)",
                              "3 | já cadastrado | nome=OUTRA PADARIA | cnpj=11222333000181 | classificacao=JURÍDICA | "
                              "motivo=já cadastrado: PADARIA (nº 13)",
                              "4 | já cadastrado | nome=JOSÉ SEM DOCUMENTO | motivo=já cadastrado: JOSÉ SEM DOCUMENTO (nº 14)",
                              "5 | novo | nome=ANA | cpf=11144477735 | classificacao=FÍSICA",
                              "6 | já cadastrado | nome=ANA REPETIDA | cpf=11144477735 | classificacao=FÍSICA | "
                              "motivo=repetido da linha 5",
                              "7 | novo | nome=CARLOS", "8 | já cadastrado | nome=CARLOS | motivo=repetido da linha 7",
                              "9 | novo | nome=CARLOS | cpf=01234567890 | classificacao=FÍSICA",
                              "10 | com erro | nome=ERRADA | cpf=12345678900 | motivo=CPF inválido (123.456.789-00)",
                              "11 | novo | nome=ERRADA"}));
        // The count is 4 new (5, 7, 9, 11), 5 already registered (2, 3, 4, 6, 8) and 1 with an
        // error (10).
        QCOMPARE(importacao::textoDoResumo(importacao::resumir(leitura)), QStringLiteral("4 novos, 5 já cadastrados, 1 com erro"));
    }

    // Only a count of exactly 1 takes the singular; "com erro" reads the same either way.
    void theSummaryUsesTheSingularForOne_data() {
        QTest::addColumn<int>("novos");
        QTest::addColumn<int>("ja");
        QTest::addColumn<int>("erro");
        QTest::addColumn<QString>("texto");
        QTest::newRow("many") << 120 << 3 << 2 << "120 novos, 3 já cadastrados, 2 com erro";
        QTest::newRow("one") << 1 << 1 << 1 << "1 novo, 1 já cadastrado, 1 com erro";
        QTest::newRow("none") << 0 << 0 << 0 << "0 novos, 0 já cadastrados, 0 com erro";
    }
    void theSummaryUsesTheSingularForOne() {
        QFETCH(int, novos);
        QFETCH(int, ja);
        QFETCH(int, erro);
        QFETCH(QString, texto);
        // The Resumo is built from the three counts in the order new, already registered, with an
        // error.
        QCOMPARE(importacao::textoDoResumo({novos, ja, erro}), texto);
    }

    // The new lines written as the register writes a new client: keys from
    // its generator, the columns the file gave, nothing else.
    void writesTheNewLinesAsTheRegisterWould() {
        // With the generator at 40, the three new lines take 41, 42 and 43. The client inserted as
        // 7 matches the "Já Estava" line, which is not written again.
        novoBanco();
        testenv::execute(db(), QStringLiteral("SET GENERATOR GEN_CLIENTES_ID TO 40"));
        cliente(7, QStringLiteral("JÁ ESTAVA"), QStringLiteral("52998224725"));
        const Leitura leitura = lerEClassificar(arquivo(
            "Nome;CPF;CNPJ;E-mail;Telefone;Endereço;Bairro;Cidade;UF;CEP;Nascimento;Observações\n"
            "Ana;111.444.777-35;;ana@x.com;1111;Rua A, 1;Centro;Santos;SP;11010-000;01/02/1990;nota\n"
            "Já Estava;529.982.247-25;;;;;;;;;;\n"
            "Loja;;11.222.333/0001-81;;;;;;;;;\n"
            "Sem Nada;;;;;;;;;;;\n"));
        QCOMPARE(importar(leitura), 3);
        // Empty cells are stored as null, not as empty strings. The date comes back as the
        // DATANASCIMENTO column's asString text, and PADRAO, which the file never gives, stays
        // null.
        QCOMPARE(clientesGravados(db()),
                 QStringList({"ANA|11144477735|<null>|FÍSICA|ana@x.com|<null>|1111|<null>|RUA A, 1|CENTRO|SANTOS|SP|11010-000|"
                              "01/02/1990|nota|<null>",
                              "JÁ ESTAVA|52998224725|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                              "<null>|<null>|<null>",
                              "LOJA|<null>|11222333000181|JURÍDICA|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                              "<null>|<null>|<null>",
                              "SEM NADA|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                              "<null>|<null>"}));
        // LIST over the ordered subquery gives the keys in ascending order, which shows which keys
        // the generator assigned.
        QCOMPARE(testenv::queryValue(db(), "SELECT LIST(ID_CLIENTE, ',') FROM (SELECT ID_CLIENTE FROM CLIENTES ORDER BY ID_CLIENTE)"),
                 QStringLiteral("7,41,42,43"));
    }

    // A refusal in the middle of the writing (a trigger refusing one name)
    // leaves none of the file's clients written, and reaches the caller.
    void aFailureInTheMiddleWritesNothing() {
        // The trigger refuses CARLOS, the third of four new lines, so Ana and Bia, already sent,
        // must not remain. Only ANTES stays, with its 15 other columns null.
        novoBanco();
        testenv::execute(db(), QStringLiteral("CREATE EXCEPTION RECUSADO 'cliente recusado'"));
        testenv::execute(db(), QStringLiteral("CREATE TRIGGER RECUSA_CARLOS FOR CLIENTES BEFORE INSERT AS BEGIN "
                                              "IF (NEW.CLIENTE = 'CARLOS') THEN EXCEPTION RECUSADO; END"));
        cliente(100, QStringLiteral("ANTES"));
        const Leitura leitura = lerEClassificar(arquivo("Nome\nAna\nBia\nCarlos\nDora\n"));
        QCOMPARE(importacao::resumir(leitura).novos, 4);
        try {
            importar(leitura);
            QFAIL("written");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("cliente recusado")), qPrintable(e.message()));
        }
        QCOMPARE(clientesGravados(db()), QStringList{QStringLiteral("ANTES") + QStringLiteral("|<null>").repeated(15)});
    }

    // Clients registered by another desk between the preview and the import
    // (by number, by name, or the same file imported twice): nothing
    // written, each named; classified again, those lines are registered and
    // the rest goes in.
    void clientsRegisteredMeanwhileStopTheImport() {
        // After the classification, which found 3 new lines, two clients are inserted directly:
        // one with Ana's CPF, one named BIA. importar checks again before writing and refuses the
        // whole file.
        novoBanco();
        cliente(100, QStringLiteral("ANTES"));
        const QString caminho = arquivo("Nome;CPF\nAna;111.444.777-35\nBia;\nCarlos;\n");
        Leitura leitura = lerEClassificar(caminho);
        QCOMPARE(importacao::resumir(leitura).novos, 3);
        cliente(101, QStringLiteral("ANA OUTRA"), QStringLiteral("11144477735"));
        cliente(102, QStringLiteral("BIA"));
        try {
            importar(leitura);
            QFAIL("written");
        } catch (const importacao::CadastradosNoMeioTempo& e) {
            QCOMPARE(e.texto(), QStringLiteral("2 dos clientes novos foram cadastrados depois da leitura do arquivo (ANA OUTRA (nº 101), "
                                               "BIA (nº 102)); nenhum cliente foi importado. A lista foi conferida de novo: "
                                               "confira-a e clique em Importar outra vez."));
        }
        // The 3 rows are ANTES and the two clients inserted in between; none of the file's clients
        // were added.
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("3"));

        testenv::SecondConnection c(db());
        // Classified again, Ana and Bia become "already registered" and only Carlos is new, so one
        // row is written.
        importacao::classificar(&c.connection, leitura);
        c.transaction.rollback();
        c.connection.close();
        QCOMPARE(importacao::textoDoResumo(importacao::resumir(leitura)), QStringLiteral("1 novo, 2 já cadastrados, 0 com erro"));
        QCOMPARE(importar(leitura), 1);
        // The same lines imported a second time: refused, nothing doubled.
        QVERIFY_THROWS_EXCEPTION(importacao::CadastradosNoMeioTempo, importar(leitura));
        QCOMPARE(testenv::queryValue(db(), "SELECT COUNT(*) FROM CLIENTES"), QStringLiteral("4"));
    }

    // Every client exported, the database made anew, the file imported:
    // the same clients, column by column.
    void exportThenImportGivesTheSameClients() {
        // The values hold separators, quotes, a CR LF, a leading "=", a CNPJ with letters, a CPF
        // with a leading zero and characters outside ASCII, so that each must survive the round
        // trip through the exported file.
        novoBanco();
        const QList<QVariantHash> clientes = {
            {{"CLIENTE", "MARIA DA SILVA"}, {"CPF", "52998224725"}, {"CLASSIFICACAO", "FÍSICA"}, {"EMAIL", "maria@exemplo.com"},
             {"TELEFONE", "+55 11 98765-4321"}, {"ENDERECO", "RUA \"DAS FLORES\"; 10"}, {"BAIRRO", "CENTRO"}, {"CIDADE", "SÃO PAULO"},
             {"UF", "SP"}, {"CEP", "01310-100"}, {"DATANASCIMENTO", QDate(1980, 3, 15)}, {"OBS", "paga; à vista\r\nsempre"},
             {"EMAIL2", "m2@exemplo.com"}, {"TELEFONE2", "-"}},
            {{"CLIENTE", "PADARIA PÃO QUENTE LTDA"}, {"CNPJ", "11222333000181"}, {"CLASSIFICACAO", "JURÍDICA"},
             {"DATANASCIMENTO", QDate(2001, 7, 9)}, {"OBS", "=SOMA(A1)"}},
            {{"CLIENTE", "ALFA"}, {"CNPJ", "12ABC34501DE35"}, {"CLASSIFICACAO", "JURÍDICA"}},
            {{"CLIENTE", "JOSÉ SEM DOCUMENTO"}, {"CLASSIFICACAO", "FÍSICA"}, {"CIDADE", "BRASÍLIA"}},
            {{"CLIENTE", "ZÉLIA"}, {"CPF", "01234567890"}, {"CLASSIFICACAO", "FÍSICA"}, {"OBS", "“aspas” € 5"}},
        };
        int id = 0;
        for (QVariantHash c : clientes) {
            c.insert("ID_CLIENTE", ++id);
            testenv::insertRow(db(), QStringLiteral("CLIENTES"), c);
        }
        const QStringList antes = clientesGravados(db());
        const QString csv = pasta.filePath(QStringLiteral("exportados.csv"));
        {
            testenv::SecondConnection c(db());
            // exportar returns how many clients it wrote, one per registered row.
            QCOMPARE(importacao::exportar(&c.connection, csv), int(clientes.size()));
            c.connection.close();
        }
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every exported title is one the reader recognizes, which is why the reading further down
        // ignores no column.
        QCOMPARE(f.readLine(), QByteArray("\xEF\xBB\xBFNome;CPF;CNPJ;E-mail;Telefone;Endereço;Bairro;Cidade;UF;CEP;Nascimento;"
                                          "Observações;E-mail 2;Telefone 2;Classificação\r\n"));
        // Numbers laid out, so that a spreadsheet keeps their leading zeros.
        QCOMPARE(f.readLine(), QByteArray("ALFA;;12.ABC.345/01DE-35;;;;;;;;;;;;JURÍDICA\r\n"));
        f.close();

        sandbox->dropDatabase();
        sandbox->createDatabase();
        // The database is made anew, so all five come out new; after the import the rows, keys
        // aside, equal those before the export.
        const Leitura leitura = lerEClassificar(csv);
        QCOMPARE(leitura.colunasIgnoradas, QStringList());
        QCOMPARE(importacao::textoDoResumo(importacao::resumir(leitura)), QStringLiteral("5 novos, 0 já cadastrados, 0 com erro"));
        importar(leitura);
        QCOMPARE(clientesGravados(db()), antes);
    }

    // The report of a reading: each line with its situation and reason, in
    // the program's spreadsheet format.
    void theReportListsEveryLine() {
        // The report writes each line's own values laid out: the CPF with its punctuation and the
        // date as DD/MM/YYYY. The refused line keeps its reason and its cell as written, but no
        // classification.
        const Leitura leitura = importacao::ler(arquivo("Nome;CPF;Nascimento\nAna;529.982.247-25;15/03/1980\nBia;123.456.789-00;\n"));
        const QString relatorio = pasta.filePath(QStringLiteral("relatorio.csv"));
        importacao::salvarRelatorio(leitura, relatorio);
        QFile f(relatorio);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("\xEF\xBB\xBFLinha;Situação;Motivo;Nome;CPF;CNPJ;E-mail;Telefone;Endereço;Bairro;Cidade;UF;CEP;Nascimento;"
                            "Observações;E-mail 2;Telefone 2;Classificação\r\n"
                            "2;novo;;ANA;529.982.247-25;;;;;;;;;15/03/1980;;;;FÍSICA\r\n"
                            "3;com erro;CPF inválido (123.456.789-00);BIA;123.456.789-00;;;;;;;;;;;;;\r\n"));
    }

    // The target lies in a folder that does not exist. NaoGravado names that folder, and the
    // folder must not be created by the attempt.
    void aReportThatCannotBeWrittenSaysSo() {
        const Leitura leitura = importacao::ler(arquivo("Nome\nAna\n"));
        const QString alvo = pasta.filePath(QStringLiteral("faltando/relatorio.csv"));
        try {
            importacao::salvarRelatorio(leitura, alvo);
            QFAIL("written");
        } catch (const importacao::NaoGravado& e) {
            QVERIFY2(e.texto().contains(QStringLiteral("a pasta \"%1\" não existe").arg(pasta.filePath(QStringLiteral("faltando")))),
                     qPrintable(e.texto()));
        }
        QVERIFY(!QDir(pasta.filePath(QStringLiteral("faltando"))).exists());
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestImportacao)
#include "tst_importacao.moc"
