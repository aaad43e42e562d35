// pravolin-cli repetir and mensais on a real embedded database: what each
// writes and stores, its exit codes, and the PDF of a month's receipts read
// back with pdfinfo and pdftotext.
#include "support/testenv.h"
#include "support/testmain.h"

#include "db/money.h"
#include "receipts/linhadecomando.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using linhadecomando::Saida;

namespace {

// The command with the environment's LANG replaced: the receipts' dates in
// words must come out in Portuguese whatever the user's language.
Saida executar(const QStringList& argumentos, const QByteArray& lang = "en_US.UTF-8") {
    // Runs the command-line program as a child process under a copy of the system environment.
    // LANG defaults to en_US so that any Portuguese in the output has to come from the program
    // itself. The result is a Saida holding exit code, stdout and stderr. A run that ends by a
    // signal reports code -1, so a test that expects 0, 1 or 2 fails instead of reading an exit
    // code that means nothing.
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    // LC_ALL overrides LANG for every locale category, and LC_TIME overrides it for dates, so both
    // are removed. Otherwise the caller's shell settings, not the LANG given here, would decide
    // the language of the dates.
    ambiente.remove(QStringLiteral("LC_ALL"));
    ambiente.remove(QStringLiteral("LC_TIME"));
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(PRAVOLIN_CLI), argumentos);
    // A run that hangs past two minutes is killed so that it does not outlive the test. Its output
    // so far is still read below.
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs an outside tool such as pdfinfo or pdftotext and answers only its stdout, ignoring exit
// code and stderr. A missing tool gives empty text, so the caller's contains() checks fail and
// print that empty text.
QString rodar(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// All cases share one sandbox database. Register rows are made once in initTestCase, and monthly
// receipts are wiped before each case by init. Ordinary receipts in RECIBOS pile up from case to
// case, so tests compare counts taken before and after a command instead of absolute totals.
class TestMensaisCli : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Folder shared by the PDF cases and removed with the object. QtTest runs slots in declaration
    // order, so thePdfOfTheIssue runs before the later PDF cases and finds only its own file here.
    QTemporaryDir saida;
    QString db() const { return sandbox->databasePath(); }
    // Answers the first value of a query as text. contar turns it into an int, which is 0 when the
    // text is not a number.
    QString valor(const QString& sql) { return testenv::queryValue(db(), sql); }
    int contar(const QString& sql) { return valor(sql).toInt(); }
    int recibos() { return contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")); }
    // Counts the records of which monthly receipt was issued for which month. init clears them, so
    // within a case this is the number issued by that case.
    int emitidos() { return contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS")); }

    // A receipt as the editor saves it; answers its number.
    qint64 recibo(const QString& outro, const QVariant& data, const QString& referente, qint64 centavos = 125000,
                  const QString& emitente = QStringLiteral("IMOBILIÁRIA CENTRAL")) {
        // Takes the next receipt number from the generator before inserting, so the row carries it
        // explicitly and the caller gets it back. After the SET GENERATOR in initTestCase, the
        // first call answers 5101.
        const qint64 numero = valor(QStringLiteral("SELECT GEN_ID(GEN_RECIBOS_ID, 1) FROM RDB$DATABASE")).toLongLong();
        // The first argument goes into the EMITENTE column and the last into CLIENTE. The
        // deleted-party case shows that the command matches the EMITENTE value against CLIENTES.
        // The amount is in cents: 125000 becomes R$ 1.250,00 and 80050 becomes R$ 800,50 in the
        // listings below.
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", numero}, {"EMITENTE", outro}, {"CPFCNPJEMITENTE", QStringLiteral("111.444.777-35")},
                            {"CLIENTE", emitente}, {"VALOR", QVariant::fromValue(db::Money::fromCents(centavos))}, {"DATA", data},
                            {"TIPO", QStringLiteral("RECEBIMENTO")}, {"REFERENTE", referente}});
        return numero;
    }

    // `pravolin-cli repetir`, answering the monthly receipt's number it printed.
    qint64 repetir(qint64 numero, const QStringList& opcoes = {}) {
        const Saida r = executar(QStringList{QStringLiteral("repetir"), QString::number(numero)} + opcoes);
        // The anchored match captures the monthly receipt's own number (ID_MENSAL), not the
        // original receipt's. On failure it only warns, and the empty capture turns into 0, which
        // callers can test for.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Recibo mensal nº (\\d+):")).match(r.out);
        if (r.codigo != 0 || !m.hasMatch()) qWarning("repetir: %d %s %s", r.codigo, qPrintable(r.out), qPrintable(r.err));
        return m.captured(1).toLongLong();
    }

    // The receipts a `mensais` run says it issued, in its order.
    static QList<qint64> numerosEmitidos(const QString& out) {
        QList<qint64> numeros;
        // MultilineOption lets ^ match at every line start, so each issued line is found.
        // globalMatch walks them in output order, which the PDF case relies on to pair pages with
        // numbers.
        static const QRegularExpression linha(QStringLiteral("^Recibo nº (\\d+) - "), QRegularExpression::MultilineOption);
        for (auto it = linha.globalMatch(out); it.hasNext();) numeros << it.next().captured(1).toLongLong();
        return numeros;
    }

private slots:
    void initTestCase() {
        // The temporary folder is checked first, since every PDF case writes into it.
        QVERIFY(saida.isValid());
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // New receipt numbers come from this generator, so they start above this value in every
        // case.
        testenv::execute(db(), "SET GENERATOR GEN_RECIBOS_ID TO 5100");
        // The issuer's register row. Its CIDADE is what the PDF case finds on each page. Its name
        // is the default last argument of recibo, so test receipts name this issuer.
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("IMOBILIÁRIA CENTRAL")}, {"CIDADE", QStringLiteral("SANTOS")},
                            {"CPFCNPJ", QStringLiteral("12.345.678/0001-95")}});
        // The client register row. Issued receipts take CPFCNPJEMITENTE from this row, not from
        // the CPF stored on the original receipt, as listingThenIssuingAMonthOnce checks.
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 1}, {"CLIENTE", QStringLiteral("MARIA DA SILVA")}, {"CPF", QStringLiteral("529.982.247-25")},
                            {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
    }

    // Each case starts with no monthly receipt: every one in the database is
    // due up to any later month.
    void init() {
        // Issued records name a monthly receipt by ID_MENSAL, so they are cleared before the
        // monthly receipts themselves, leaving none pointing at a removed one.
        testenv::execute(db(), "DELETE FROM RECIBOS_MENSAIS_EMITIDOS");
        testenv::execute(db(), "DELETE FROM RECIBOS_MENSAIS");
    }

    // Columns: the original receipt's text, extra options, the rest of the first output line, the
    // stored template, the stored day, the stored last month as AAAAMM (empty when no --ate is
    // given), and part of the warning expected on stderr (empty when none is expected).
    void repetirStoresTheRepetition_data() {
        QTest::addColumn<QString>("referente");
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("ultimo");
        QTest::addColumn<QString>("aviso");
        // The receipt's date fills the placeholders: "MARÇO/2024" from a March 2024 receipt
        // becomes {MÊS}/{ANO}. Lower-case "março" becomes {MÊS} as well, while a text without the
        // month is stored unchanged and a warning is printed.
        QTest::newRow("the receipt's day and text")
            << "ALUGUEL DE MARÇO/2024" << QStringList{} << "todo dia 10, de abril/2024 em diante."
            << "ALUGUEL DE {MÊS}/{ANO}" << "10" << "" << "";
        QTest::newRow("text in lower case")
            << "Mensalidade de março" << QStringList{} << "todo dia 10, de abril/2024 em diante." << "Mensalidade de {MÊS}" << "10"
            << "" << "";
        QTest::newRow("day, text and last month given")
            << "ALUGUEL DE MARÇO/2024" << QStringList{"--dia", "31", "--referente", "CONDOMÍNIO {MÊS}", "--ate", "12/2024"}
            << "todo dia 31 (ou o último dia do mês, quando o mês é mais curto), de abril/2024 a dezembro/2024."
            << "CONDOMÍNIO {MÊS}" << "31" << "202412" << "";
        QTest::newRow("a text without the month: the same every month, with a warning")
            << "HONORÁRIOS" << QStringList{"--dia", "5"} << "todo dia 5, de abril/2024 em diante." << "HONORÁRIOS" << "5" << ""
            << "não tem {MÊS} nem {ANO}";
    }
    // Every row starts from a receipt dated 10/03/2024. PRIMEIRO_MES is therefore 202403, while
    // the printed line says the repetition runs from April, the month after the receipt.
    void repetirStoresTheRepetition() {
        QFETCH(QString, referente);
        QFETCH(QStringList, opcoes);
        QFETCH(QString, linha);
        QFETCH(QString, modelo);
        QFETCH(QString, dia);
        QFETCH(QString, ultimo);
        QFETCH(QString, aviso);
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 3, 10), referente);
        const Saida r = executar(QStringList{QStringLiteral("repetir"), QString::number(numero)} + opcoes);
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        // Captures the monthly number, the original receipt number, and the rest of the first line
        // up to its newline.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Recibo mensal nº (\\d+): recibo nº (\\d+) (.*)\\n")).match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        QCOMPARE(m.captured(2).toLongLong(), numero);
        QCOMPARE(m.captured(3), linha);
        const QString onde = QStringLiteral(" FROM RECIBOS_MENSAIS WHERE ID_MENSAL = %1").arg(m.captured(1));
        QCOMPARE(valor("SELECT ID_RECIBO" + onde), QString::number(numero));
        QCOMPARE(valor("SELECT REFERENTE" + onde), modelo);
        QCOMPARE(valor("SELECT DIA" + onde), dia);
        QCOMPARE(valor("SELECT PRIMEIRO_MES" + onde), QStringLiteral("202403"));
        QCOMPARE(valor("SELECT ULTIMO_MES" + onde), ultimo);
        // The output also previews the template as it would be filled for the first month due,
        // April 2024.
        QVERIFY2(r.out.contains(QStringLiteral("Referente à: %1 (em abril/2024: ").arg(modelo)), qPrintable(r.out));
        // With no warning expected, stderr must be entirely empty, not just free of errors.
        if (aviso.isEmpty()) QCOMPARE(r.err, QString());
        else QVERIFY2(r.err.contains(aviso), qPrintable(r.err));
    }

    // Nothing is stored; 2 for what the command line got wrong, 1 for what
    // the receipt or the setting does not allow.
    void repetirRefusals_data() {
        // "%1" in the arguments is replaced by the number of a receipt that the case makes first.
        QTest::addColumn<QStringList>("argumentos");  // %1: a receipt of 10/03/2024
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no number") << QStringList{"repetir"} << 2 << "uso: repetir";
        QTest::newRow("a number that is none") << QStringList{"repetir", "cinco"} << 2 << "uso: repetir";
        QTest::newRow("number 0") << QStringList{"repetir", "0"} << 2 << "uso: repetir";
        QTest::newRow("day not a number") << QStringList{"repetir", "%1", "--dia", "dez"} << 2 << "uso: repetir";
        QTest::newRow("day 0") << QStringList{"repetir", "%1", "--dia", "0"} << 2 << "de 1 a 31";
        QTest::newRow("day 32") << QStringList{"repetir", "%1", "--dia", "32"} << 2 << "de 1 a 31";
        QTest::newRow("month 13") << QStringList{"repetir", "%1", "--ate", "13/2024"} << 2 << "não é um mês";
        QTest::newRow("a date for a month") << QStringList{"repetir", "%1", "--ate", "31/12/2024"} << 2 << "não é um mês";
        QTest::newRow("an option it does not take") << QStringList{"repetir", "%1", "--mes", "04/2024"} << 2 << "uso: repetir";
        QTest::newRow("an option without its value") << QStringList{"repetir", "%1", "--dia"} << 2 << "uso: repetir";
        // --ate 03/2024 is the receipt's own month, so it is refused because the repetition starts
        // in April. It gets code 1 because the command line itself parsed.
        QTest::newRow("ends before it starts") << QStringList{"repetir", "%1", "--ate", "03/2024"} << 1 << "deve ser depois de 03/2024";
        // The template is 75 characters, under the 78 the message names, yet it is refused. The
        // check therefore goes beyond the template's own length.
        QTest::newRow("a text too long")
            << QStringList{"repetir", "%1", "--referente", QString(70, QLatin1Char('A')) + "{MÊS}"} << 1 << "cabem 78";
        // The generator is far below this number, so no receipt carries it.
        QTest::newRow("no such receipt") << QStringList{"repetir", "999999"} << 1 << "não existe";
    }
    // init emptied RECIBOS_MENSAIS, so a count of 0 afterwards proves the refusal stored nothing.
    void repetirRefusals() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 3, 10), QStringLiteral("ALUGUEL"));
        for (QString& a : argumentos) a.replace(QLatin1String("%1"), QString::number(numero));
        const Saida r = executar(argumentos);
        QCOMPARE(r.codigo, codigo);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
        // A refusal prints only to stderr.
        QCOMPARE(r.out, QString());
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS")), 0);
    }

    // A receipt with a null DATA is refused with code 1, since the first month of a repetition
    // comes from the receipt's date.
    void repetirAReceiptWithoutADate() {
        const qint64 numero = recibo(QStringLiteral("MARIA DA SILVA"), QVariant(), QStringLiteral("ALUGUEL"));
        const Saida r = executar({QStringLiteral("repetir"), QString::number(numero)});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.err.contains(QStringLiteral("não tem data")), qPrintable(r.err));
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS")), 0);
    }

    // Every row is a command-line error with code 2: --mes is required even for --listar, --listar
    // and --pdf exclude each other, and a month given twice is refused.
    void mensaisUsage_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no month") << QStringList{"mensais"} << "uso: mensais";
        QTest::newRow("listing without a month") << QStringList{"mensais", "--listar"} << "uso: mensais";
        QTest::newRow("month 13") << QStringList{"mensais", "--mes", "13/2024"} << "não é um mês";
        QTest::newRow("a month's name") << QStringList{"mensais", "--mes", "abril"} << "não é um mês";
        QTest::newRow("listing and PDF") << QStringList{"mensais", "--mes", "04/2024", "--listar", "--pdf", "x.pdf"} << "uso: mensais";
        QTest::newRow("the month twice") << QStringList{"mensais", "--mes", "04/2024", "--mes", "05/2024"} << "uso: mensais";
        QTest::newRow("an option it does not take") << QStringList{"mensais", "--mes", "04/2024", "--dia", "5"} << "uso: mensais";
    }
    void mensaisUsage() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensagem);
        // A monthly receipt is due here, so a bad command that ran anyway would issue something
        // and change the receipt count checked below.
        repetir(recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 3, 10), QStringLiteral("ALUGUEL")));
        const int antes = recibos();
        const Saida r = executar(argumentos);
        QCOMPARE(r.codigo, 2);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(recibos(), antes);
    }

    void nothingDue_data() {
        QTest::addColumn<QStringList>("opcoes");
        QTest::newRow("issue") << QStringList{};
        QTest::newRow("list") << QStringList{"--listar"};
    }
    // The receipt dated 10/04/2024 starts its repetition in May. Both issuing and listing April
    // print the same message, exit 0 and add no receipt.
    void nothingDue() {
        QFETCH(QStringList, opcoes);
        // Due from May on: nothing in April.
        repetir(recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 4, 10), QStringLiteral("ALUGUEL")));
        const int antes = recibos();
        const Saida r = executar(QStringList{QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024")} + opcoes);
        QCOMPARE(r.codigo, 0);
        QCOMPARE(r.out, QStringLiteral("Nenhum recibo mensal a emitir em 04/2024.\n"));
        QCOMPARE(r.err, QString());
        QCOMPARE(recibos(), antes);
    }

    // The listing shows each month due, a month left behind on a line of its
    // own, and issues nothing; the issue makes one ordinary receipt of each,
    // and a second issue of the month finds nothing.
    void listingThenIssuingAMonthOnce() {
        // The February receipt repeats from March and the 31 March receipt repeats from April.
        // Issuing April therefore also catches up the March month that was never issued.
        const qint64 maria = recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 2, 10), QStringLiteral("ALUGUEL DE FEVEREIRO/2024"));
        const qint64 joao = recibo(QStringLiteral("JOÃO PEREIRA"), QDate(2024, 3, 31), QStringLiteral("MENSALIDADE"), 80050);
        repetir(maria);
        repetir(joao, {QStringLiteral("--referente"), QStringLiteral("Mensalidade de {MÊS}")});
        const int antes = recibos();

        const Saida lista = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024"), QStringLiteral("--listar")});
        QCOMPARE(lista.codigo, 0);
        // The listing goes by month. Within April the two names come in alphabetical order.
        QCOMPARE(lista.out, QStringLiteral("03/2024 - MARIA DA SILVA - R$ 1.250,00\n"
                                           "04/2024 - JOÃO PEREIRA - R$ 800,50\n"
                                           "04/2024 - MARIA DA SILVA - R$ 1.250,00\n"));
        QCOMPARE(recibos(), antes);
        QCOMPARE(emitidos(), 0);

        const Saida r = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024")});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        const QList<qint64> numeros = numerosEmitidos(r.out);
        QCOMPARE(numeros.size(), 3);
        // Issuing follows the listing's order, so the three numbers printed map to March, then the
        // two April receipts.
        QCOMPARE(r.out, QStringLiteral("Recibo nº %1 - MARIA DA SILVA - R$ 1.250,00\n"
                                       "Recibo nº %2 - JOÃO PEREIRA - R$ 800,50\n"
                                       "Recibo nº %3 - MARIA DA SILVA - R$ 1.250,00\n")
                            .arg(numeros[0])
                            .arg(numeros[1])
                            .arg(numeros[2]));
        QCOMPARE(recibos(), antes + 3);
        QCOMPARE(emitidos(), 3);
        const auto coluna = [&](const char* c, qint64 n) {
            return valor(QStringLiteral("SELECT %1 FROM RECIBOS WHERE ID_RECIBO = %2").arg(QLatin1String(c)).arg(n));
        };
        QCOMPARE(coluna("REFERENTE", numeros[0]), QStringLiteral("ALUGUEL DE MARÇO/2024"));
        // The March receipt keeps the original's day, 10.
        QCOMPARE(coluna("DATA", numeros[0]), QStringLiteral("10/03/2024"));
        // In Portuguese although the command ran with LANG=en_US.
        QCOMPARE(coluna("DATARECIBO", numeros[0]), QStringLiteral("10 de março de 2024"));
        QCOMPARE(coluna("CPFCNPJEMITENTE", numeros[0]), QStringLiteral("529.982.247-25"));  // the register's
        QCOMPARE(coluna("REFERENTE", numeros[1]), QStringLiteral("Mensalidade de abril"));
        // Day 31 in a 30-day month falls back to the month's last day, 30/04/2024.
        QCOMPARE(coluna("DATA", numeros[1]), QStringLiteral("30/04/2024"));
        QCOMPARE(coluna("DATARECIBO", numeros[1]), QStringLiteral("30 de abril de 2024"));
        QCOMPARE(coluna("REFERENTE", numeros[2]), QStringLiteral("ALUGUEL DE ABRIL/2024"));

        // The three issued records now cover every month due up to April, so a repeat run finds
        // nothing.
        const Saida deNovo = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024")});
        QCOMPARE(deNovo.codigo, 0);
        QCOMPARE(deNovo.out, QStringLiteral("Nenhum recibo mensal a emitir em 04/2024.\n"));
        QCOMPARE(recibos(), antes + 3);
        QCOMPARE(emitidos(), 3);
    }

    // A monthly receipt whose client or issuer was deleted from the register
    // is listed as such and left out of the issue, which issues the others
    // and ends with 1.
    void aDeletedPartyIsReportedAndNotIssued_data() {
        // Columns: which register table loses its row, the middle of the listing line for that
        // party, and the reason expected on stderr.
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("naLista");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("client") << "CLIENTES" << "PEDRO ALVES (excluído do cadastro)" << "o cliente PEDRO ALVES foi excluído do cadastro";
        QTest::newRow("issuer") << "EMITENTE" << "PEDRO ALVES - emitente LOJA DO PEDRO (excluído do cadastro)"
                                << "o emitente LOJA DO PEDRO foi excluído do cadastro";
    }
    void aDeletedPartyIsReportedAndNotIssued() {
        QFETCH(QString, tabela);
        QFETCH(QString, naLista);
        QFETCH(QString, motivo);
        // The case runs once per data row and each run deletes only one of these, so both are
        // cleared before being inserted again with ID 2.
        testenv::execute(db(), "DELETE FROM CLIENTES WHERE ID_CLIENTE = 2");
        testenv::execute(db(), "DELETE FROM EMITENTE WHERE ID_EMITENTE = 2");
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 2}, {"CLIENTE", QStringLiteral("PEDRO ALVES")}, {"CLASSIFICACAO", QStringLiteral("FÍSICA")}});
        // The second issuer row has no city or CPF.
        testenv::insertRow(db(), QStringLiteral("EMITENTE"), {{"ID_EMITENTE", 2}, {"EMITENTE", QStringLiteral("LOJA DO PEDRO")}});
        // Dated January 2025, so February 2025 is the first month due.
        repetir(recibo(QStringLiteral("MARIA DA SILVA"), QDate(2025, 1, 5), QStringLiteral("ALUGUEL")));
        // 90000 cents is the R$ 900,00 shown below. The monthly number must be positive for the
        // checks that follow to name the right row.
        const qint64 pedro = repetir(recibo(QStringLiteral("PEDRO ALVES"), QDate(2025, 1, 5), QStringLiteral("ALUGUEL"), 90000,
                                            QStringLiteral("LOJA DO PEDRO")));
        QVERIFY(pedro > 0);
        // The register row is deleted only after the repetition was stored with both parties
        // present.
        testenv::execute(db(), tabela == QLatin1String("CLIENTES") ? QStringLiteral("DELETE FROM CLIENTES WHERE ID_CLIENTE = 2")
                                                                   : QStringLiteral("DELETE FROM EMITENTE WHERE ID_EMITENTE = 2"));

        // Listing still exits 0 and shows the party flagged; only issuing refuses it.
        const Saida lista = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("02/2025"), QStringLiteral("--listar")});
        QCOMPARE(lista.codigo, 0);
        QCOMPARE(lista.out, QStringLiteral("02/2025 - MARIA DA SILVA - R$ 1.250,00\n02/2025 - %1 - R$ 900,00\n").arg(naLista));

        const int antes = recibos();
        const Saida r = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("02/2025")});
        // Exit code 1 even though the other receipt was issued.
        QCOMPARE(r.codigo, 1);
        const QList<qint64> numeros = numerosEmitidos(r.out);
        QCOMPARE(numeros.size(), 1);
        QCOMPARE(r.out, QStringLiteral("Recibo nº %1 - MARIA DA SILVA - R$ 1.250,00\n").arg(numeros[0]));
        QVERIFY2(r.err.contains(QStringLiteral("o recibo mensal nº %1 (PEDRO ALVES, R$ 900,00) de fevereiro/2025 não foi emitido: %2")
                                    .arg(pedro)
                                    .arg(motivo)),
                 qPrintable(r.err));
        QCOMPARE(recibos(), antes + 1);
        // No issued record for this monthly receipt, so it stays due for February.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS_MENSAIS_EMITIDOS WHERE ID_MENSAL = %1").arg(pedro)), 0);
        // Looks only at receipts numbered from the one issued in this run upward (ID greater than
        // that number minus 1).
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS WHERE ID_RECIBO > %1 AND EMITENTE = 'PEDRO ALVES'").arg(numeros[0] - 1)), 0);
        // Still due, and still left out.
        const Saida deNovo = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("02/2025")});
        QCOMPARE(deNovo.codigo, 1);
        // The other receipt's February was issued by the run above, so this run prints nothing on
        // stdout and the refused one is reported again.
        QCOMPARE(deNovo.out, QString());
        QVERIFY2(deNovo.err.contains(motivo), qPrintable(deNovo.err));
        QCOMPARE(recibos(), antes + 1);
    }

    // One receipt per sheet, in the order printed, each page the receipt of
    // its line.
    void thePdfOfTheIssue() {
        const QStringList nomes{QStringLiteral("ANA SOUZA"), QStringLiteral("BRUNO LIMA"), QStringLiteral("CARLA DIAS")};
        // All three are dated 20 May 2026, so June 2026 is the first month due and "MAIO" in the
        // text is turned into the month placeholder.
        for (const QString& nome : nomes) repetir(recibo(nome, QDate(2026, 5, 20), QStringLiteral("ALUGUEL DE MAIO/2026")));
        const QString pdf = saida.filePath(QStringLiteral("junho.pdf"));
        const Saida r = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("06/2026"), QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        const QList<qint64> numeros = numerosEmitidos(r.out);
        QCOMPARE(numeros.size(), 3);
        const QString info = rodar(QStringLiteral("pdfinfo"), {pdf});
        // One sheet per receipt gives exactly three pages.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        // Page n must hold the nth name and the nth number printed, which checks the pages' order
        // against stdout.
        for (int pagina = 1; pagina <= 3; ++pagina) {
            const QString texto = rodar(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"), QString::number(pagina), pdf,
                                         QStringLiteral("-")});
            QVERIFY2(texto.contains(nomes[pagina - 1]), qPrintable(texto));
            QVERIFY2(texto.contains(QString::number(numeros[pagina - 1])), qPrintable(texto));
            // The June receipt fills the placeholder with JUNHO and keeps day 20 from the original
            // date.
            QVERIFY2(texto.contains(QStringLiteral("ALUGUEL DE JUNHO/2026")), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("20 de junho de 2026")), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("SANTOS")), qPrintable(texto));  // the issuer's register
        }
        // Nothing left behind beside it.
        QCOMPARE(QDir(saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("junho.pdf")});
    }

    // A target the command cannot write is refused before anything is
    // issued; with nothing issued, no file is written.
    void aPdfTargetRefusedIssuesNothing_data() {
        // Paths are relative to the temporary folder: a file inside a subfolder that does not
        // exist, or the folder itself.
        QTest::addColumn<QString>("alvo");
        QTest::newRow("missing folder") << "nao-existe/mes.pdf";
        QTest::newRow("a folder") << ".";
    }
    void aPdfTargetRefusedIssuesNothing() {
        QFETCH(QString, alvo);
        repetir(recibo(QStringLiteral("MARIA DA SILVA"), QDate(2024, 3, 10), QStringLiteral("ALUGUEL")));
        const int antes = recibos();
        const Saida r = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024"), QStringLiteral("--pdf"),
                                  saida.filePath(alvo)});
        // Exit code 1, and the unchanged receipt count with no issued record shows the target was
        // refused before any receipt was made.
        QCOMPARE(r.codigo, 1);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(r.out, QString());
        QCOMPARE(recibos(), antes);
        QCOMPARE(emitidos(), 0);
    }

    // init left no monthly receipt, so April has nothing due, and the command reports that without
    // creating the PDF file.
    void aPdfOfNothingIsNotWritten() {
        const QString pdf = saida.filePath(QStringLiteral("vazio.pdf"));
        const Saida r = executar({QStringLiteral("mensais"), QStringLiteral("--mes"), QStringLiteral("04/2024"), QStringLiteral("--pdf"), pdf});
        QCOMPARE(r.codigo, 0);
        QCOMPARE(r.out, QStringLiteral("Nenhum recibo mensal a emitir em 04/2024.\n"));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Each syntax must sit on its own line, indented by two spaces.
    void theHelpListsBoth() {
        const Saida r = executar({QStringLiteral("ajuda")});
        QCOMPARE(r.codigo, 0);
        QVERIFY(r.out.contains(QStringLiteral("\n  repetir NUMERO [--dia DIA] [--referente TEXTO] [--ate MM/AAAA]\n")));
        QVERIFY(r.out.contains(QStringLiteral("\n  mensais --mes MM/AAAA [--listar | --pdf ARQUIVO]\n")));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestMensaisCli)
#include "tst_mensaiscli.moc"
