// The rules of a receipt repeated every month: its text, its day, the months
// still to issue.
#include "rules/mensal.h"
#include "support/testmain.h"

#include <QtTest>

using mensal::Mes;
// Lets Mes, and QList<Mes>, serve as QTest column types and be fetched with QFETCH.
Q_DECLARE_METATYPE(Mes)

class TestMensal : public QObject {
    Q_OBJECT
private slots:
    // The model's own letters choose the case of the month name. If there are no lower-case
    // letters outside the fields, the name is written in capitals: {MÊS}/{ANO} gives DEZEMBRO. A
    // single lower-case letter, as in (inglês), gives janeiro. Only the capital field names are
    // replaced; {mês} stays as text. The year is always four digits.
    void referente_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<int>("mes");
        QTest::addColumn<int>("ano");
        QTest::addColumn<QString>("texto");
        QTest::newRow("capitals") << "ALUGUEL DE {MÊS}/{ANO}" << 4 << 2024 << "ALUGUEL DE ABRIL/2024";
        QTest::newRow("lower case") << "Mensalidade de {MÊS} de {ANO}" << 3 << 2025 << "Mensalidade de março de 2025";
        QTest::newRow("accent in capitals") << "REF. {MÊS}" << 3 << 2025 << "REF. MARÇO";
        QTest::newRow("only the fields") << "{MÊS}/{ANO}" << 12 << 2026 << "DEZEMBRO/2026";
        QTest::newRow("one lower-case letter decides") << "AULAS DE {MÊS} (inglês)" << 1 << 2027 << "AULAS DE janeiro (inglês)";
        QTest::newRow("twice") << "{MÊS} A {MÊS}" << 2 << 2024 << "FEVEREIRO A FEVEREIRO";
        QTest::newRow("no field") << "HONORÁRIOS" << 5 << 2024 << "HONORÁRIOS";
        QTest::newRow("lower-case field name is text") << "ALUGUEL {mês}" << 5 << 2024 << "ALUGUEL {mês}";
        QTest::newRow("year with four digits") << "{ANO}" << 1 << 1999 << "1999";
    }
    void referente() {
        QFETCH(QString, modelo);
        QFETCH(int, mes);
        QFETCH(int, ano);
        QFETCH(QString, texto);
        QCOMPARE(mensal::referente(modelo, Mes{mes, ano}), texto);
    }

    // The model a saved receipt's text gives, and what the next month's
    // receipt then says.
    void modeloDe_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Mes>("mes");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("seguinte");
        QTest::newRow("capitals") << "ALUGUEL DE MARÇO/2024" << Mes{3, 2024} << "ALUGUEL DE {MÊS}/{ANO}" << "ALUGUEL DE ABRIL/2024";
        QTest::newRow("lower case") << "Mensalidade de março de 2024" << Mes{3, 2024} << "Mensalidade de {MÊS} de {ANO}"
                                    << "Mensalidade de abril de 2024";
        QTest::newRow("name capitalised") << "Aluguel Março 2024" << Mes{3, 2024} << "Aluguel {MÊS} {ANO}" << "Aluguel abril 2024";
        QTest::newRow("December to January") << "CONDOMÍNIO DEZEMBRO/2023" << Mes{12, 2023} << "CONDOMÍNIO {MÊS}/{ANO}"
                                             << "CONDOMÍNIO JANEIRO/2024";
        QTest::newRow("two-digit year after the name") << "ALUGUEL MAIO/24" << Mes{5, 2024} << "ALUGUEL {MÊS}/{ANO}"
                                                       << "ALUGUEL JUNHO/2024";
        QTest::newRow("two-digit year of another year stays") << "MAIO/23" << Mes{5, 2024} << "{MÊS}/23" << "JUNHO/23";
        QTest::newRow("a word holding the name is no name") << "MAIORES DE MAIO" << Mes{5, 2024} << "MAIORES DE {MÊS}"
                                                            << "MAIORES DE JUNHO";
        QTest::newRow("the name twice") << "MARÇO A MARÇO" << Mes{3, 2024} << "{MÊS} A {MÊS}" << "ABRIL A ABRIL";
        // With no month name, a year equal to the month's becomes {ANO}: December 2024 then fills
        // as 2025.
        QTest::newRow("the year alone") << "ANUIDADE 2024" << Mes{12, 2024} << "ANUIDADE {ANO}" << "ANUIDADE 2025";
        QTest::newRow("another year stays") << "CONTRATO DE 2019, MARÇO" << Mes{3, 2024} << "CONTRATO DE 2019, {MÊS}"
                                            << "CONTRATO DE 2019, ABRIL";
        QTest::newRow("the year inside a number stays") << "PROCESSO 120245" << Mes{3, 2024} << "PROCESSO 120245" << "PROCESSO 120245";
        // A text naming a different month is kept whole, its 2024 included.
        QTest::newRow("another month: as it is") << "ALUGUEL DE FEVEREIRO/2024" << Mes{3, 2024} << "ALUGUEL DE FEVEREIRO/2024"
                                                 << "ALUGUEL DE FEVEREIRO/2024";
        QTest::newRow("neither") << "HONORÁRIOS" << Mes{3, 2024} << "HONORÁRIOS" << "HONORÁRIOS";
        QTest::newRow("no month") << "ALUGUEL DE MARÇO/2024" << Mes{} << "ALUGUEL DE MARÇO/2024" << "ALUGUEL DE MARÇO/2024";
    }
    void modeloDe() {
        QFETCH(QString, texto);
        QFETCH(Mes, mes);
        QFETCH(QString, modelo);
        QFETCH(QString, seguinte);
        QCOMPARE(mensal::modeloDe(texto, mes), modelo);
        // With no valid month, the model is filled for April 2024, to prove the unchanged text
        // carries no fields.
        QCOMPARE(mensal::referente(modelo, mes.valido() ? mes.seguinte() : Mes{4, 2024}), seguinte);
    }

    // The day is clamped to the month's last day: 31 gives 28 February 2025, 29 February 2024 and
    // 30 April. Day 0, day 32 and month 13 give a null QDate.
    void diaNoMes_data() {
        QTest::addColumn<int>("dia");
        QTest::addColumn<int>("mes");
        QTest::addColumn<int>("ano");
        QTest::addColumn<QDate>("data");
        QTest::newRow("31 in February") << 31 << 2 << 2025 << QDate(2025, 2, 28);
        QTest::newRow("31 in February of a leap year") << 31 << 2 << 2024 << QDate(2024, 2, 29);
        QTest::newRow("29 in February") << 29 << 2 << 2025 << QDate(2025, 2, 28);
        QTest::newRow("31 in April") << 31 << 4 << 2024 << QDate(2024, 4, 30);
        QTest::newRow("30 in April") << 30 << 4 << 2024 << QDate(2024, 4, 30);
        QTest::newRow("31 in May") << 31 << 5 << 2024 << QDate(2024, 5, 31);
        QTest::newRow("1") << 1 << 6 << 2024 << QDate(2024, 6, 1);
        QTest::newRow("day 0") << 0 << 6 << 2024 << QDate();
        QTest::newRow("day 32") << 32 << 6 << 2024 << QDate();
        QTest::newRow("month 13") << 10 << 13 << 2024 << QDate();
    }
    void diaNoMes() {
        QFETCH(int, dia);
        QFETCH(int, mes);
        QFETCH(int, ano);
        QFETCH(QDate, data);
        QCOMPARE(mensal::diaNoMes(dia, Mes{mes, ano}), data);
    }

    // Due months start after the first receipt's month and run to ate, skip those already issued
    // in whatever order they are listed, and stop at the last month if one is given. For example,
    // first 1/2024, issued 4 and 2, through 5 gives 3 and 5. A first month after ate gives
    // nothing.
    void mesesDevidos_data() {
        QTest::addColumn<Mes>("primeiro");
        QTest::addColumn<QList<Mes>>("emitidos");
        QTest::addColumn<Mes>("ultimo");   // mes 0: no end
        QTest::addColumn<Mes>("ate");
        QTest::addColumn<QList<Mes>>("devidos");
        const Mes nenhum{};
        QTest::newRow("the month after the first receipt")
            << Mes{3, 2024} << QList<Mes>{} << nenhum << Mes{4, 2024} << QList<Mes>{{4, 2024}};
        QTest::newRow("not yet: the first receipt's own month")
            << Mes{4, 2024} << QList<Mes>{} << nenhum << Mes{4, 2024} << QList<Mes>{};
        QTest::newRow("skipped months, oldest first, across the year")
            << Mes{10, 2023} << QList<Mes>{{11, 2023}} << nenhum << Mes{2, 2024} << QList<Mes>{{12, 2023}, {1, 2024}, {2, 2024}};
        QTest::newRow("already issued this month")
            << Mes{1, 2024} << QList<Mes>{{2, 2024}, {3, 2024}, {4, 2024}} << nenhum << Mes{4, 2024} << QList<Mes>{};
        QTest::newRow("a month left out stays due, oldest first")
            << Mes{1, 2024} << QList<Mes>{{4, 2024}, {2, 2024}} << nenhum << Mes{5, 2024} << QList<Mes>{{3, 2024}, {5, 2024}};
        QTest::newRow("until a month")
            << Mes{1, 2024} << QList<Mes>{{2, 2024}} << Mes{4, 2024} << Mes{8, 2024} << QList<Mes>{{3, 2024}, {4, 2024}};
        QTest::newRow("past its last month")
            << Mes{3, 2024} << QList<Mes>{} << Mes{3, 2024} << Mes{8, 2024} << QList<Mes>{};
        QTest::newRow("a month chosen before the first")
            << Mes{6, 2024} << QList<Mes>{} << nenhum << Mes{1, 2024} << QList<Mes>{};
    }
    void mesesDevidos() {
        QFETCH(Mes, primeiro);
        QFETCH(QList<Mes>, emitidos);
        QFETCH(Mes, ultimo);
        QFETCH(Mes, ate);
        QFETCH(QList<Mes>, devidos);
        // A last month with mes 0 is passed as nullptr, meaning no end.
        const QList<Mes> meses = mensal::mesesDevidos(primeiro, emitidos, ultimo.mes ? &ultimo : nullptr, ate);
        QCOMPARE(meses.size(), devidos.size());
        // Checked position by position, so the oldest-first order is part of the result.
        for (int i = 0; i < meses.size(); ++i) {
            QCOMPARE(meses[i].mes, devidos[i].mes);
            QCOMPARE(meses[i].ano, devidos[i].ano);
        }
    }

    // Accepts MM/YYYY with a one- or two-digit month and surrounding blanks. Month 0 or 13, a
    // two-digit year, year 1899, a full date or empty text all give an empty Mes.
    void lerMes_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Mes>("mes");
        QTest::newRow("two digits") << "04/2024" << Mes{4, 2024};
        QTest::newRow("one digit, blanks around") << " 4/2024 " << Mes{4, 2024};
        QTest::newRow("December") << "12/1999" << Mes{12, 1999};
        QTest::newRow("month 0") << "00/2024" << Mes{};
        QTest::newRow("month 13") << "13/2024" << Mes{};
        QTest::newRow("two-digit year") << "04/24" << Mes{};
        QTest::newRow("year too early") << "04/1899" << Mes{};
        QTest::newRow("a date") << "10/04/2024" << Mes{};
        QTest::newRow("empty") << "" << Mes{};
    }
    void lerMes() {
        QFETCH(QString, texto);
        QFETCH(Mes, mes);
        const Mes lido = Mes::ler(texto);
        QCOMPARE(lido, mes);
        // For valid months, the value must survive the round trip through aaaamm, and texto pads
        // the month to two digits, so 4/2024 reads back as 04/2024.
        if (!mes.valido()) return;
        QCOMPARE(Mes::deAaaamm(lido.aaaamm()), lido);
        QCOMPARE(lido.texto(), QStringLiteral("%1/%2").arg(mes.mes, 2, 10, QLatin1Char('0')).arg(mes.ano));
    }

    // porExtenso writes the name in lower case. aaaamm is year times 100 plus month, so 202404.
    // 202413 and 0 give an empty Mes. For maiorReferente, FEVEREIRO is the longest name and the
    // year counts as four digits, so the model measures 25 characters.
    void mesPorExtensoEmTextoDeBanco() {
        QCOMPARE(Mes({3, 2024}).porExtenso(), QStringLiteral("março/2024"));
        QCOMPARE(Mes({4, 2024}).aaaamm(), 202404);
        QCOMPARE(Mes::deAaaamm(202413), Mes{});
        QCOMPARE(Mes::deAaaamm(0), Mes{});
        // The longest month's name decides whether a model fits the column.
        QCOMPARE(mensal::maiorReferente(QStringLiteral("ALUGUEL DE {MÊS}/{ANO}")), qsizetype(QStringLiteral("ALUGUEL DE FEVEREIRO/2000").size()));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestMensal)
#include "tst_mensal.moc"
