// RESUMO DO ANO on a database of known receipts: the months' totals in the
// window's table, its spreadsheet and on the command line, exact to the
// cent, with the year's edges (31 December, 1 January) on the right side;
// the arrows between years; a bar opening its month's report; the page,
// the picture and the hints.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"
#include "receipts/linhadecomando.h"

#include "data/datamodule.h"
#include "reporting/report.h"
#include "reports/abrerecibos.h"
#include "reports/graficoresumo.h"
#include "reports/janelaresumo.h"
#include "reports/resumo.h"
#include "widgets/buttons.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <QtTest>

using reporting::DrawItem;
using reporting::PreparedPage;

namespace {

// What each month of these years must add up to, in cents: {recebido, pago}.
using Meses = std::array<std::pair<qint64, qint64>, 12>;
const QHash<int, Meses>& esperado() {
    static const QHash<int, Meses> anos = {
        {2025, {{{0, 0}, {0, 0}, {0, 40000}, {0, 0}, {0, 0}, {90000, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10001, 0}}}},
        {2026,
         {{{123456, 99}, {0, 0}, {0, 10000}, {0, 0}, {0, 0}, {178001, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {250000, 300010}}}},
        {2027, {{{0, 77777}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    };
    return anos;
}

// "1.234,56" as the window and the command line write it; "1234,56" in the spreadsheet.
QString brasileiro(qint64 centavos) { return db::Money::fromCents(centavos).format(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
QString naPlanilha(qint64 c) {
    return QStringLiteral("%1%2,%3").arg(c < 0 ? "-" : "").arg(std::abs(c) / 100).arg(std::abs(c) % 100, 2, 10, QLatin1Char('0'));
}

const QStringList kMeses = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                            "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// The rows a year must have, each as its four texts, the total last.
QList<QStringList> linhasEsperadas(int ano, const std::function<QString(qint64)>& valor) {
    QList<QStringList> out;
    qint64 r = 0, p = 0;
    for (int m = 0; m < 12; ++m) {
        const auto [recebido, pago] = esperado().value(ano)[size_t(m)];
        out << QStringList{kMeses[m], valor(recebido), valor(pago), valor(recebido - pago)};
        r += recebido;
        p += pago;
    }
    out << QStringList{"Total", valor(r), valor(p), valor(r - p)};
    return out;
}

QByteArray lerArquivo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The spreadsheet's bytes for a year, written out here from the figures above.
QByteArray planilhaEsperada(int ano) {
    QByteArray b("\xEF\xBB\xBFM\xC3\xAAs;Recebido;Pago;Saldo\r\n");
    for (const QStringList& l : linhasEsperadas(ano, naPlanilha)) b += l.join(u';').toUtf8() + "\r\n";
    return b;
}

QStringList textosDaVista(const reporting::PreparedReport& r, const QString& vista) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        for (const DrawItem& d : p.items)
            if (d.kind == DrawItem::Kind::Text && d.viewName == vista) out << d.text;
    return out;
}

}  // namespace

class TestResumo : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;
    QString db() const { return sandbox->databasePath(); }
    QString pasta() const { return sandbox->home() + QStringLiteral("/resumo/"); }

    void recibo(int id, const QVariant& tipo, const QDate& data, const QString& valor) {
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", id}, {"TIPO", tipo}, {"EMITENTE", QStringLiteral("CLIENTE %1").arg(id)},
                            {"CLIENTE", QStringLiteral("PADARIA BOM PÃO")}, {"VALOR", valor}, {"DATA", data}});
    }

    static linhadecomando::Saida executar(const QStringList& argumentos) {
        if (Datamodule1->Base->connected()) Datamodule1->Base->close();
        return linhadecomando::executar(argumentos);
    }

    // Opens the window as the main window does and runs `passos` in it once
    // it shows, then closes it.
    void naJanela(const std::function<void()>& passos) {
        bool rodou = false;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal != FRresumo) return;
            passos();
            rodou = true;
            FRresumo->close();
        });
        FRresumo->showModal();
        QVERIFY(rodou);
    }

    // Goes to the year with the arrows, as the user does; the clicks it took.
    static int irPara(int ano) {
        int cliques = 0;
        while (FRresumo->ano().ano != ano && cliques < 100) {
            QTest::mouseClick(FRresumo->ano().ano > ano ? FRresumo->BTanterior : FRresumo->BTseguinte, Qt::LeftButton);
            ++cliques;
        }
        return cliques;
    }

    static QList<QStringList> tabela() {
        QList<QStringList> out;
        for (int r = 0; r < FRresumo->TBmeses->rowCount(); ++r) {
            QStringList l;
            for (int c = 0; c < FRresumo->TBmeses->columnCount(); ++c)
                l << (FRresumo->TBmeses->item(r, c) ? FRresumo->TBmeses->item(r, c)->text() : QString());
            out << l;
        }
        return out;
    }

    // Where a month's point of a line of the year before is drawn, in the
    // chart view's viewport.
    static QPoint ondeEstaOPonto(bool recebido, int mes) {
        QChart* chart = FRresumo->Grafico->chart();
        for (QAbstractSeries* s : chart->series())
            if (auto* l = qobject_cast<QLineSeries*>(s); l && l->name().startsWith(recebido ? "Recebido" : "Pago"))
                return FRresumo->Grafico->mapFromScene(chart->mapToScene(chart->mapToPosition(l->at(mes - 1), l)));
        return {};
    }

    // Where the middle of a month's bar is drawn, in the chart view's viewport.
    static QPoint ondeEstaABarra(bool recebido, int mes) {
        QChart* chart = FRresumo->Grafico->chart();
        QBarSeries* barras = nullptr;
        for (QAbstractSeries* s : chart->series())
            if (auto* b = qobject_cast<QBarSeries*>(s)) barras = b;
        if (!barras) return {};
        QBarSet* conjunto = barras->barSets().value(recebido ? 0 : 1);
        const double valor = conjunto->at(mes - 1);
        // Two bars share 0.8 of the month's width: each is centred 0.2 of it
        // to the left or the right of the month's middle.
        const QPointF meio = chart->mapToPosition(QPointF(mes - 1, valor / 2), barras);
        const double largura = chart->plotArea().width() / 12;
        const QPointF naCena = chart->mapToScene(meio + QPointF((recebido ? -0.2 : 0.2) * largura, 0));
        return FRresumo->Grafico->mapFromScene(naCena);
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        QVERIFY(QDir().mkpath(pasta()));
        const QString recebimento = QStringLiteral("RECEBIMENTO"), pagamento = QStringLiteral("PAGAMENTO");
        recibo(1, recebimento, QDate(2025, 12, 31), "100.01");  // the last day of the year before
        recibo(2, recebimento, QDate(2026, 1, 1), "1234.56");   // the first day of the year
        recibo(3, pagamento, QDate(2026, 1, 15), "0.99");
        recibo(4, pagamento, QDate(2026, 3, 15), "50.25");
        recibo(5, pagamento, QDate(2026, 3, 20), "49.75");
        recibo(6, recebimento, QDate(2026, 6, 10), "1800.00");
        recibo(7, recebimento, QDate(2026, 6, 30), "0.01");
        recibo(8, recebimento, QDate(2026, 6, 15), "-20.00");
        recibo(9, recebimento, QDate(2026, 12, 31), "2500.00");   // the last day of the year
        recibo(10, pagamento, QDate(2026, 12, 31), "3000.10");
        recibo(11, pagamento, QDate(2027, 1, 1), "777.77");       // the first day of the year after
        recibo(12, QStringLiteral("RECEBIMENTOS"), QDate(2026, 5, 5), "7.00");  // another kind counts in neither column
        recibo(13, QVariant(), QDate(2026, 5, 6), "3.00");
        recibo(14, recebimento, QDate(2025, 6, 10), "900.00");
        recibo(15, pagamento, QDate(2025, 3, 10), "400.00");
        recibo(16, pagamento, QDate(2026, 2, 28).addYears(-3), "5.00");  // far from both years
        program = std::make_unique<testenv::Program>();
    }

    void cleanupTestCase() { program.reset(); }

    // The database's sums, month by month, for the year and the one before.
    void totalsFromTheDatabase_data() {
        QTest::addColumn<int>("ano");
        for (int ano : {2025, 2026, 2027}) QTest::newRow(qPrintable(QString::number(ano))) << ano;
    }
    void totalsFromTheDatabase() {
        QFETCH(int, ano);
        const resumo::Ano r = resumo::calcular(Datamodule1->Base, Datamodule1->Tra, ano);
        QCOMPARE(r.ano, ano);
        for (int m = 0; m < 12; ++m) {
            const auto [recebido, pago] = esperado().value(ano)[size_t(m)];
            QCOMPARE(r.meses[size_t(m)].recebido.cents(), recebido);
            QCOMPARE(r.meses[size_t(m)].pago.cents(), pago);
            const auto [antes, pagoAntes] = esperado().value(ano - 1, Meses{})[size_t(m)];
            QCOMPARE(r.anteriores[size_t(m)].recebido.cents(), antes);
            QCOMPARE(r.anteriores[size_t(m)].pago.cents(), pagoAntes);
        }
    }

    // The current year first; the arrows go from year to year and the table
    // follows, to the cent, the total last.
    void arrowsAndTable() {
        naJanela([this] {
            QCOMPARE(FRresumo->Lano->text(), QString::number(QDate::currentDate().year()));
            QCOMPARE(FRresumo->ano().ano, QDate::currentDate().year());
            QCOMPARE(irPara(2026), std::abs(QDate::currentDate().year() - 2026));
            // Every row in sight, the total too, without scrolling; the table inside the window.
            QTableWidget* t = FRresumo->TBmeses;
            QVERIFY(t->rowViewportPosition(12) >= 0);
            QVERIFY(t->rowViewportPosition(12) + t->rowHeight(12) <= t->viewport()->height());
            QVERIFY(FRresumo->rect().contains(t->geometry()));
            for (const int ano : {2026, 2027, 2026, 2025}) {
                irPara(ano);
                QCOMPARE(FRresumo->Lano->text(), QString::number(ano));
                QCOMPARE(tabela(), linhasEsperadas(ano, brasileiro));
                const QStringList titulos = {"Mês", "Recebido", "Pago", "Saldo"};
                for (int c = 0; c < 4; ++c) QCOMPARE(FRresumo->TBmeses->horizontalHeaderItem(c)->text(), titulos[c]);
                // The chart shows the same year: its bars, and the line of the year before.
                QChart* chart = FRresumo->Grafico->chart();
                QStringList nomes;
                for (QAbstractSeries* s : chart->series()) nomes << s->name();
                QCOMPARE(nomes, QStringList({"", QStringLiteral("Recebido em %1").arg(ano - 1), QStringLiteral("Pago em %1").arg(ano - 1)}));
            }
            // The keyboard's arrows and pages do what the arrows beside the year do.
            const QList<std::pair<Qt::Key, int>> teclas = {
                {Qt::Key_Right, 2026}, {Qt::Key_Right, 2027}, {Qt::Key_Left, 2026}, {Qt::Key_PageUp, 2025}, {Qt::Key_PageDown, 2026}};
            for (const auto& [tecla, ano] : teclas) {
                QTest::keyClick(FRresumo, tecla);
                QCOMPARE(FRresumo->Lano->text(), QString::number(ano));
                QCOMPARE(tabela(), linhasEsperadas(ano, brasileiro));
            }
        });
    }

    // The first and the last year the dates allow: the arrow beyond them is
    // off and its key does nothing; the years before and after the
    // receipts show zeros, on the screen and on the command line.
    void firstAndLastYears_data() {
        QTest::addColumn<int>("ano");
        QTest::addColumn<bool>("primeiro");
        QTest::newRow("1900") << resumo::kPrimeiroAno << true;
        QTest::newRow("9999") << resumo::kUltimoAno << false;
    }
    void firstAndLastYears() {
        QFETCH(int, ano);
        QFETCH(bool, primeiro);
        QList<QStringList> zeros;
        for (const QString& m : kMeses + QStringList{"Total"}) zeros << QStringList{m, "0,00", "0,00", "0,00"};
        naJanela([&] {
            FRresumo->mostrarAno(ano);
            QCOMPARE(FRresumo->BTanterior->isEnabled(), !primeiro);
            QCOMPARE(FRresumo->BTseguinte->isEnabled(), primeiro);
            QTest::keyClick(FRresumo, primeiro ? Qt::Key_Left : Qt::Key_Right);
            QCOMPARE(FRresumo->Lano->text(), QString::number(ano));
            QCOMPARE(tabela(), zeros);
        });
        const linhadecomando::Saida r = executar({"resumo", "--ano", QString::number(ano)});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).last().simplified(), QStringLiteral("Total 0,00 0,00 0,00"));
    }

    // The spreadsheet from the window's button and from the command line:
    // the same bytes, which are the figures above.
    void spreadsheet() {
        const QString daJanela = pasta() + "janela.csv";
        naJanela([&] {
            irPara(2026);
            QStringList perguntas;
            testenv::ModalScript arquivo([&](QWidget* modal) {
                if (modal == FRresumo) return;
                perguntas << modal->windowTitle();
                QVERIFY(testenv::chooseFile(modal, daJanela));
            });
            QTest::mouseClick(FRresumo->BTplanilha, Qt::LeftButton);
            QCOMPARE(perguntas, QStringList{"Exportar planilha"});
        });
        QCOMPARE(lerArquivo(daJanela), planilhaEsperada(2026));
        for (int ano : {2025, 2026, 2027}) {
            const QString nome = pasta() + QStringLiteral("cli-%1.csv").arg(ano);
            const linhadecomando::Saida r = executar({"resumo", "--ano", QString::number(ano), "--csv", nome});
            QVERIFY2(r.codigo == 0, qPrintable(r.err));
            QCOMPARE(lerArquivo(nome), planilhaEsperada(ano));
        }
    }

    // The command line prints the twelve months and the total, each with its
    // three amounts in Brazil's format.
    void commandLine() {
        const linhadecomando::Saida r = executar({"resumo", "--ano", "2026"});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QStringList linhas = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(linhas.size(), 15);
        QCOMPARE(linhas.takeFirst(), QStringLiteral("Resumo do ano 2026 (R$)"));
        QCOMPARE(linhas.takeFirst().simplified(), QStringLiteral("Mês Recebido Pago Saldo"));
        QList<QStringList> lidas;
        for (const QString& l : linhas) lidas << l.simplified().split(u' ');
        QCOMPARE(lidas, linhasEsperadas(2026, brasileiro));
    }

    void commandLineRefusals_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("diz");
        QTest::newRow("no year") << QStringList{"resumo"} << "uso: resumo --ano AAAA";
        QTest::newRow("two digits") << QStringList{"resumo", "--ano", "26"} << "quatro algarismos";
        QTest::newRow("before 1900") << QStringList{"resumo", "--ano", "1899"} << "de 1900 a 9999";
        QTest::newRow("not a number") << QStringList{"resumo", "--ano", "dois mil"} << "quatro algarismos";
        QTest::newRow("unknown option") << QStringList{"resumo", "--ano", "2026", "--pdf", "x.pdf"} << "uso: resumo --ano AAAA";
    }
    void commandLineRefusals() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, diz);
        const linhadecomando::Saida r = executar(argumentos);
        QCOMPARE(r.codigo, 2);
        QVERIFY2(r.err.contains(diz), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // A click on a month's bar opens that month's report of that kind: the
    // receipts of the month listed, its total under them.
    void barOpensTheMonthsReport_data() {
        QTest::addColumn<bool>("recebido");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QStringList>("numeros");
        QTest::addColumn<QString>("total");
        QTest::newRow("received in June") << true << 6 << QStringList{"6", "7", "8"} << "1.780,01";
        QTest::newRow("paid in December") << false << 12 << QStringList{"10"} << "3.000,10";
        QTest::newRow("received in January") << true << 1 << QStringList{"2"} << "1.234,56";
    }
    void barOpensTheMonthsReport() {
        QFETCH(bool, recebido);
        QFETCH(int, mes);
        QFETCH(QStringList, numeros);
        QFETCH(QString, total);
        testenv::ErrorBoxCatcher erros;
        TFRabrerecibosBase* relatorio = recebido ? static_cast<TFRabrerecibosBase*>(FRabrerecibos1) : FRabrerecibos2;
        QStringList vistas;
        naJanela([&] {
            irPara(2026);
            testenv::ModalScript previa([&](QWidget* modal) {
                if (modal == FRresumo) return;
                vistas << modal->objectName();
                modal->close();
            });
            const QPoint ponto = ondeEstaABarra(recebido, mes);
            QVERIFY(FRresumo->Grafico->viewport()->rect().contains(ponto));
            QTest::mouseClick(FRresumo->Grafico->viewport(), Qt::LeftButton, {}, ponto);
            QTRY_COMPARE(vistas, QStringList{"preview"});
        });
        QCOMPARE(relatorio->Medtini->date(), QDate(2026, mes, 1));
        QCOMPARE(relatorio->Medtfim->date(), QDate(2026, mes, 1).addMonths(1).addDays(-1));
        QStringList listados = textosDaVista(relatorio->rptEvento->prepared(), QStringLiteral("Memo8"));
        std::sort(listados.begin(), listados.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QCOMPARE(listados, numeros);
        QCOMPARE(textosDaVista(relatorio->rptEvento->prepared(), QStringLiteral("SysMemo4")), QStringList{total});
        QCOMPARE(erros.texts(), QStringList());
    }

    // The pointer over a bar tells the month, the year and the amount.
    void hints_data() {
        QTest::addColumn<bool>("recebido");
        QTest::addColumn<int>("mes");
        QTest::addColumn<bool>("anterior");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<bool>("aponta");  // whether there is something to point at: no bar for nothing
        QTest::newRow("received") << true << 6 << false << QStringLiteral("Junho de 2026 — Recebido: R$ 1.780,01") << true;
        QTest::newRow("paid") << false << 12 << false << QStringLiteral("Dezembro de 2026 — Pago: R$ 3.000,10") << true;
        QTest::newRow("a month without any") << true << 2 << false << QStringLiteral("Fevereiro de 2026 — Recebido: R$ 0,00") << false;
        QTest::newRow("the year before") << true << 12 << true << QStringLiteral("Dezembro de 2025 — Recebido: R$ 100,01") << true;
    }
    void hints() {
        QFETCH(bool, recebido);
        QFETCH(int, mes);
        QFETCH(bool, anterior);
        QFETCH(QString, dica);
        QFETCH(bool, aponta);
        const resumo::Ano r = resumo::calcular(Datamodule1->Base, Datamodule1->Tra, 2026);
        QCOMPARE(resumo::dica(r, recebido, mes, anterior), dica);
        if (!aponta) return;
        naJanela([&] {
            irPara(2026);
            QTest::mouseMove(FRresumo->Grafico->viewport(), anterior ? ondeEstaOPonto(recebido, mes) : ondeEstaABarra(recebido, mes));
            QTRY_COMPARE(QToolTip::text(), dica);
        });
    }

    // "Imprimir": one page with the title, the chart and the table, in the
    // preview, which offers the same spreadsheet.
    void printsOnePage() {
        testenv::ErrorBoxCatcher erros;
        QStringList vistas;
        const QString daPrevia = pasta() + "previa.csv";
        naJanela([&] {
            irPara(2026);
            testenv::ModalScript previa([&](QWidget* modal) {
                if (modal == FRresumo) return;
                vistas << modal->objectName();
                if (auto* menu = modal->findChild<QMenu*>(QStringLiteral("menuExportar"))) {
                    for (QAction* a : menu->actions())
                        if (a->text() == QLatin1String("Planilha CSV")) a->trigger();
                    modal->close();
                } else {
                    QVERIFY(testenv::chooseFile(modal, daPrevia));
                }
            });
            QTest::mouseClick(FRresumo->BTimprimir, Qt::LeftButton);
        });
        QCOMPARE(vistas.value(0), QStringLiteral("preview"));
        const reporting::PreparedReport& r = FRresumo->rptResumo->prepared();
        QCOMPARE(r.pages.size(), 1);
        const PreparedPage pagina = r.pages.first();
        QCOMPARE(pagina.widthMm, 210.0);
        QCOMPARE(pagina.heightMm, 297.0);
        QVERIFY(pagina.texts().contains(QStringLiteral("Resumo do Ano 2026")));
        int figuras = 0;
        for (const DrawItem& d : pagina.items) figuras += d.kind == DrawItem::Kind::Picture && !d.image.isNull();
        QCOMPARE(figuras, 1);
        const QList<QStringList> linhas = linhasEsperadas(2026, brasileiro);
        QStringList meses, recebidos, pagos, saldos;
        for (qsizetype i = 0; i < 12; ++i) {
            meses << linhas[i][0];
            recebidos << linhas[i][1];
            pagos << linhas[i][2];
            saldos << linhas[i][3];
        }
        const reporting::PreparedReport& p = FRresumo->rptResumo->prepared();
        QCOMPARE(textosDaVista(p, QStringLiteral("LinhaMes")), meses);
        QCOMPARE(textosDaVista(p, QStringLiteral("LinhaRecebido")), recebidos);
        QCOMPARE(textosDaVista(p, QStringLiteral("LinhaPago")), pagos);
        QCOMPARE(textosDaVista(p, QStringLiteral("LinhaSaldo")), saldos);
        QCOMPARE(textosDaVista(p, QStringLiteral("TotalRecebido")), QStringList{linhas[12][1]});
        QCOMPARE(textosDaVista(p, QStringLiteral("TotalPago")), QStringList{linhas[12][2]});
        QCOMPARE(textosDaVista(p, QStringLiteral("TotalSaldo")), QStringList{linhas[12][3]});
        QCOMPARE(lerArquivo(daPrevia), planilhaEsperada(2026));
        QCOMPARE(erros.texts(), QStringList());
    }

    // "Exportar imagem" and `--png` write the same chart: a PNG of its size,
    // with both bars' colours in it.
    void picture() {
        const QString daJanela = pasta() + "janela.png";
        naJanela([&] {
            irPara(2026);
            testenv::ModalScript arquivo([&](QWidget* modal) {
                if (modal != FRresumo) QVERIFY(testenv::chooseFile(modal, daJanela));
            });
            QTest::mouseClick(FRresumo->BTimagem, Qt::LeftButton);
        });
        const QString daLinha = pasta() + "cli.png";
        const linhadecomando::Saida r = executar({"resumo", "--ano", "2026", "--png", daLinha});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        for (const QString& arquivo : {daJanela, daLinha}) {
            QImage imagem;
            QVERIFY2(imagem.loadFromData(lerArquivo(arquivo), "PNG"), qPrintable(arquivo));
            QCOMPARE(imagem.size(), resumo::kTamanhoDaImagem * resumo::kEscalaDaImagem);
            QSet<QRgb> cores;
            for (int y = 0; y < imagem.height(); y += 3)
                for (int x = 0; x < imagem.width(); x += 3) cores.insert(imagem.pixel(x, y) & 0xFFFFFF);
            QVERIFY2(cores.contains(qRgb(40, 160, 70) & 0xFFFFFF), qPrintable(arquivo));
            QVERIFY2(cores.contains(qRgb(220, 60, 60) & 0xFFFFFF), qPrintable(arquivo));
        }
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestResumo)
#include "tst_resumo.moc"
