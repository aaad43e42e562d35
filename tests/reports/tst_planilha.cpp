// The receipts-by-period report as a spreadsheet: the cells a spreadsheet
// must not run, the columns and their titles, and the files written by
// `pravolin-cli relatorio --csv` and by the preview's "Planilha CSV", read
// back and summed.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"
#include "receipts/linhadecomando.h"

#include "data/datamodule.h"
#include "reports/abrerecibos.h"
#include "reports/periodo.h"
#include "reports/planilha.h"
#include "widgets/buttons.h"
#include "support/testmain.h"

#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QtTest>

namespace {

// The rows of a file written the way the program writes it, each split into
// its cells, quotes undone. Empty when the file lacks its mark or its CRLFs.
QList<QStringList> lerPlanilha(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n")) return {};
    const QString texto = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> linhas;
    QStringList linha;
    QString cell;
    bool entreAspas = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (entreAspas) {
            if (c == u'"' && i + 1 < texto.size() && texto.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                entreAspas = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            entreAspas = true;
        } else if (c == u';') {
            linha << cell;
            cell.clear();
        } else if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n') {
            linha << cell;
            cell.clear();
            linhas << linha;
            linha.clear();
            ++i;
        } else if (c == u'\n') {
            return {};  // a bare line feed outside quotes: not the program's file
        } else {
            cell += c;
        }
    }
    return linhas;
}

// "1234567,89" in cents; -1 when the text is not an amount written so.
qint64 centavos(const QString& valor) {
    static const QRegularExpression forma(QStringLiteral("^(-?)(\\d+),(\\d\\d)$"));
    const QRegularExpressionMatch m = forma.match(valor);
    if (!m.hasMatch()) return -1;
    const qint64 c = m.captured(2).toLongLong() * 100 + m.captured(3).toLongLong();
    return m.captured(1).isEmpty() ? c : -c;
}

}  // namespace

class TestPlanilha : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;
    QString db() const { return sandbox->databasePath(); }
    QString pasta() const { return sandbox->home() + QStringLiteral("/planilhas/"); }

    void recibo(int id, const QString& tipo, const QDate& data, const QString& outro, const QString& valor) {
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", id}, {"TIPO", tipo}, {"EMITENTE", outro}, {"CLIENTE", QStringLiteral("PADARIA BOM PÃO")},
                            {"VALOR", valor}, {"DATA", data}});
    }

    // An embedded database is one process's at a time: the program lets go of
    // it while the command runs, and attaches again when next asked.
    static linhadecomando::Saida executar(const QStringList& argumentos) {
        if (Datamodule1->Base->connected()) Datamodule1->Base->close();
        return linhadecomando::executar(argumentos);
    }

    QList<QStringList> relatorioPelaLinhaDeComando(const QString& tipo, const QString& nome) {
        const linhadecomando::Saida r =
            executar({"relatorio", "--tipo", tipo, "--de", "01/03/2026", "--ate", "31/03/2026", "--csv", pasta() + nome});
        if (r.codigo != 0) qWarning() << r.err;
        return r.codigo == 0 ? lerPlanilha(pasta() + nome) : QList<QStringList>{};
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        QVERIFY(QDir().mkpath(pasta()));
        recibo(1, "RECEBIMENTO", QDate(2026, 3, 1), QStringLiteral("JOÃO D'ÁVILA"), "150.00");
        recibo(2, "RECEBIMENTO", QDate(2026, 3, 5), QStringLiteral("=HYPERLINK(\"http://exemplo.com\")"), "0.10");
        recibo(3, "PAGAMENTO", QDate(2026, 3, 31), QStringLiteral("AÇOUGUE; FILHOS \"ZÉ\""), "1234567.89");
        recibo(4, "PAGAMENTO", QDate(2026, 4, 1), QStringLiteral("FORA DO PERÍODO"), "99.00");
        recibo(5, "RECEBIMENTO", QDate(2026, 3, 10), QStringLiteral("-SEM NOME"), "0.01");
        recibo(6, "RECEBIMENTO", QDate(2026, 3, 11), QStringLiteral("@SUM(A1:A9)"), "-20.00");
        recibo(7, "RECEBIMENTO", QDate(2026, 2, 28), QStringLiteral("ANTES DO PERÍODO"), "5.00");
        program = std::make_unique<testenv::Program>();
    }

    void cleanupTestCase() { program.reset(); }

    void cells_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("celula");
        QTest::newRow("plain") << "PADARIA BOM PÃO" << "PADARIA BOM PÃO";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("formula") << "=1+1" << "'=1+1";
        QTest::newRow("plus") << "+55 11 5555-0000" << "'+55 11 5555-0000";
        QTest::newRow("minus") << "-SEM NOME" << "'-SEM NOME";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab first") << "\tX" << "'\tX";
        QTest::newRow("separator") << "A;B" << "\"A;B\"";
        QTest::newRow("quotes") << "O \"ZÉ\"" << "\"O \"\"ZÉ\"\"\"";
        QTest::newRow("line break") << "A\nB" << "\"A\nB\"";
        QTest::newRow("formula and separator") << "=A1;B1" << "\"'=A1;B1\"";
        QTest::newRow("equals inside") << "A=B" << "A=B";
    }
    void cells() {
        QFETCH(QString, texto);
        QFETCH(QString, celula);
        QCOMPARE(periodo::celula(texto), celula);
    }

    void columnsAsPrinted_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<QStringList>("campos");
        const QStringList porTipo = {"Nº Recibo", "Data", "Cliente/Fornecedor", "Emitente", "Valor R$"};
        QTest::newRow("recebimentos") << int(periodo::Tipo::Recebimento) << porTipo
                                      << QStringList{"ID_RECIBO", "DATA", "EMITENTE", "CLIENTE", "VALOR"};
        QTest::newRow("pagamentos") << int(periodo::Tipo::Pagamento) << porTipo
                                    << QStringList{"ID_RECIBO", "DATA", "EMITENTE", "CLIENTE", "VALOR"};
        QTest::newRow("todos") << int(periodo::Tipo::Todos)
                               << QStringList{"Classificação", "Nº Recibo", "Emissão", "Nome ou Razão Social", "Valor R$"}
                               << QStringList{"TIPO", "ID_RECIBO", "DATA", "EMITENTE", "VALOR"};
    }
    // Left to right as on paper, each titled by the caption above it.
    void columnsAsPrinted() {
        QFETCH(int, tipo);
        QFETCH(QStringList, titulos);
        QFETCH(QStringList, campos);
        QObject dono;  // owns the report's query
        periodo::Relatorio r(periodo::Tipo(tipo), Datamodule1->Base, Datamodule1->Tra, &dono);
        r.abrir(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QStringList t, c;
        for (const periodo::Coluna& col : periodo::colunas(r.rptEvento.layout())) {
            t << col.titulo;
            c << col.campo;
        }
        QCOMPARE(t, titulos);
        QCOMPARE(c, campos);
    }

    void commandLine_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("numeros");
        QTest::newRow("recebimento") << "recebimento" << QStringList{"1", "2", "5", "6"};
        QTest::newRow("pagamento") << "pagamento" << QStringList{"3"};
        QTest::newRow("todos") << "todos" << QStringList{"1", "2", "3", "5", "6"};
    }
    // One row per receipt of the period and its kind, the titles first, the
    // total last: the amounts read back add up to the total written and to
    // what the database holds.
    void commandLine() {
        QFETCH(QString, tipo);
        QFETCH(QStringList, numeros);
        const QList<QStringList> linhas = relatorioPelaLinhaDeComando(tipo, tipo + QStringLiteral(".csv"));
        QCOMPARE(linhas.size(), numeros.size() + 2);
        const QStringList titulos = linhas.first();
        const qsizetype colNumero = titulos.indexOf(QStringLiteral("Nº Recibo"));
        const qsizetype colValor = titulos.indexOf(QStringLiteral("Valor R$"));
        QVERIFY(colNumero >= 0 && colValor >= 0);
        QStringList lidos;
        qint64 soma = 0;
        for (qsizetype i = 1; i + 1 < linhas.size(); ++i) {
            QCOMPARE(linhas.at(i).size(), titulos.size());
            lidos << linhas.at(i).at(colNumero);
            const qint64 c = centavos(linhas.at(i).at(colValor));
            QVERIFY2(c != -1, qPrintable(linhas.at(i).join('|')));
            soma += c;
        }
        lidos.sort();  // the report lists in the table's order, as printed
        QCOMPARE(lidos, numeros);
        const QStringList total = linhas.last();
        QCOMPARE(total.at(colValor - 1), QStringLiteral("Valor Total R$"));
        QCOMPARE(centavos(total.at(colValor)), soma);
        const QString where = tipo == QLatin1String("todos") ? QString() : QStringLiteral(" and tipo = '%1'").arg(tipo.toUpper());
        QCOMPARE(testenv::queryValue(db(), "select cast(sum(valor) * 100 as bigint) from recibos where data between "
                                           "'2026-03-01' and '2026-03-31'" + where)
                     .toLongLong(),
                 soma);
    }

    // Names come back as typed, accents and all; a name a spreadsheet would
    // run as a formula stays text; dates DD/MM/AAAA, cents after a comma.
    void cellsReadBack() {
        const QList<QStringList> linhas = relatorioPelaLinhaDeComando("todos", "todos-celulas.csv");
        QCOMPARE(linhas.size(), 7);
        QHash<QString, QStringList> porNumero;
        for (const QStringList& l : linhas) porNumero.insert(l.value(1), l);
        QCOMPARE(porNumero.value("1"), QStringList({"RECEBIMENTO", "1", "01/03/2026", "JOÃO D'ÁVILA", "150,00"}));
        QCOMPARE(porNumero.value("2"), QStringList({"RECEBIMENTO", "2", "05/03/2026", "'=HYPERLINK(\"http://exemplo.com\")", "0,10"}));
        QCOMPARE(porNumero.value("3"), QStringList({"PAGAMENTO", "3", "31/03/2026", "AÇOUGUE; FILHOS \"ZÉ\"", "1234567,89"}));
        QCOMPARE(porNumero.value("5"), QStringList({"RECEBIMENTO", "5", "10/03/2026", "'-SEM NOME", "0,01"}));
        QCOMPARE(porNumero.value("6"), QStringList({"RECEBIMENTO", "6", "11/03/2026", "'@SUM(A1:A9)", "-20,00"}));
        QCOMPARE(linhas.last(), QStringList({"", "", "", "Valor Total R$", "1234698,00"}));
    }

    // A period with no receipt: the titles and a total of zero.
    void emptyPeriod() {
        const linhadecomando::Saida r = executar(
            {"relatorio", "--tipo", "todos", "--de", "01/01/2020", "--ate", "31/01/2020", "--csv", pasta() + "vazio.csv"});
        QCOMPARE(r.codigo, 0);
        const QList<QStringList> linhas = lerPlanilha(pasta() + "vazio.csv");
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas.last().last(), QStringLiteral("0,00"));
    }

    // --pdf and --csv together write both; the spreadsheet is the same as alone.
    void withThePdf() {
        const linhadecomando::Saida r = executar({"relatorio", "--tipo", "todos", "--de", "01/03/2026", "--ate", "31/03/2026",
                                                  "--pdf", pasta() + "ambos.pdf", "--csv", pasta() + "ambos.csv"});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QFile pdf(pasta() + "ambos.pdf");
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QCOMPARE(lerPlanilha(pasta() + "ambos.csv"), relatorioPelaLinhaDeComando("todos", "sozinho.csv"));
    }

    // A folder in place of the file, or a folder that is missing: refused in
    // Portuguese, nothing left behind; neither --pdf nor --csv: the usage.
    void refusals() {
        QVERIFY(QDir().mkpath(pasta() + "uma-pasta.csv"));
        const QStringList antes = QDir(pasta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& alvo : {pasta() + "uma-pasta.csv", pasta() + "nao-existe/rel.csv"}) {
            const linhadecomando::Saida r =
                executar({"relatorio", "--tipo", "todos", "--de", "01/03/2026", "--ate", "31/03/2026", "--csv", alvo});
            QCOMPARE(r.codigo, 1);
            QVERIFY2(r.err.contains(QStringLiteral("não")), qPrintable(r.err));
        }
        QCOMPARE(QDir(pasta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), antes);
        const linhadecomando::Saida uso = executar({"relatorio", "--tipo", "todos", "--de", "01/03/2026", "--ate", "31/03/2026"});
        QCOMPARE(uso.codigo, 2);
        QVERIFY(uso.err.contains(QStringLiteral("--csv ARQUIVO")));
    }

    // The preview of "Relatório de Recibos -TODOS OS RECIBOS": its export menu
    // offers "Planilha CSV", which asks for a file name and writes the same
    // file as the command line.
    void fromThePreview() {
        const QString arquivo = pasta() + "da-janela.csv";
        bool exportou = false;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRabrerecibos3) {
                FRabrerecibos3->Medtini->setDate(QDate(2026, 3, 1));
                FRabrerecibos3->Medtfim->setDate(QDate(2026, 3, 31));
                QTest::mouseClick(FRabrerecibos3->Panel1, Qt::LeftButton);
                FRabrerecibos3->close();
            } else if (auto* menu = modal->findChild<QMenu*>(QStringLiteral("menuExportar"))) {
                QAction* planilha = nullptr;
                for (QAction* a : menu->actions())
                    if (a->text() == QLatin1String("Planilha CSV")) planilha = a;
                QVERIFY(planilha);
                planilha->trigger();
                exportou = true;
                modal->close();
            } else {
                QVERIFY(testenv::chooseFile(modal, arquivo));
            }
        });
        FRabrerecibos3->showModal();
        QVERIFY(exportou);
        QVERIFY2(script.seen().contains(QStringLiteral("preview")), qPrintable(script.seen().join(',')));
        const QList<QStringList> linhas = lerPlanilha(arquivo);
        QCOMPARE(linhas.size(), 7);
        QCOMPARE(linhas, relatorioPelaLinhaDeComando("todos", "da-linha-de-comando.csv"));
    }
};

PRAVOLIN_TEST_MAIN(TestPlanilha)
#include "tst_planilha.moc"
