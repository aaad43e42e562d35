// The rotation of the automatic backups: which of a folder's AUTO-*.gbk files
// stay and which go, and that no other name is ever in either list.
#include "backup/rotacao.h"
#include "support/testmain.h"

#include <QtTest>

using namespace backup::rotacao;

namespace {

QString nome(int ano, int mes, int dia, int hora = 18) { return nomeDoMomento(QDateTime(QDate(ano, mes, dia), QTime(hora, 0))); }

// 60 automatic backups over 14 months: every day at 18:00 from 1 March to
// 10 April 2024 and twice more on 10 April, the 20th of each month from March
// 2023 to February 2024, and five more in June 2023.
QStringList sessentaNomes() {
    QStringList nomes;
    for (QDate d(2024, 3, 1); d <= QDate(2024, 4, 10); d = d.addDays(1)) nomes << nome(d.year(), d.month(), d.day());
    nomes << nome(2024, 4, 10, 9) << nome(2024, 4, 10, 12);
    for (QDate d(2023, 3, 20); d <= QDate(2024, 2, 20); d = d.addMonths(1)) nomes << nome(d.year(), d.month(), d.day(), 10);
    for (int dia : {1, 5, 10, 12, 15}) nomes << nome(2023, 6, dia, 10);
    return nomes;
}

}  // namespace

class TestRotacao : public QObject {
    Q_OBJECT
private slots:
    void namesOfTheProgram_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QDateTime>("momento");
        QTest::newRow("its own") << "AUTO-20240410-183005.gbk" << QDateTime(QDate(2024, 4, 10), QTime(18, 30, 5));
        QTest::newRow("the user's") << "meu-backup.gbk" << QDateTime();
        QTest::newRow("no time") << "AUTO-2024.gbk" << QDateTime();
        QTest::newRow("30 February") << "AUTO-20240230-120000.gbk" << QDateTime();
        QTest::newRow("hour 24") << "AUTO-20240410-240000.gbk" << QDateTime();
        QTest::newRow("lower case") << "auto-20240410-180000.gbk" << QDateTime();
        QTest::newRow("the window's backup") << "BKP100424.gbk" << QDateTime();
        QTest::newRow("a temporary name beside it") << "AUTO-20240410-180000.gbk.tmp" << QDateTime();
        QTest::newRow("something before") << "x AUTO-20240410-180000.gbk" << QDateTime();
        QTest::newRow("upper-case extension") << "AUTO-20240410-180000.GBK" << QDateTime();
    }
    void namesOfTheProgram() {
        QFETCH(QString, nome);
        QFETCH(QDateTime, momento);
        QCOMPARE(momentoDoNome(nome), momento);
        if (momento.isValid()) QCOMPARE(nomeDoMomento(momento), nome);
    }

    // The newest of each of the 7 latest days, the 5 latest weeks and the 12
    // latest months with a backup stay; the other 40 go; the rest of the
    // folder is in neither list.
    void sixtyOverFourteenMonths() {
        const QStringList estranhos = {"meu-backup.gbk", "AUTO-2024.gbk", "AUTO-20240230-120000.gbk", "BKP100424.gbk",
                                       "AUTO-20240410-180000.gbk.tmp"};
        QStringList pasta = sessentaNomes();
        QCOMPARE(pasta.size(), 60);
        pasta += estranhos;
        std::reverse(pasta.begin(), pasta.end());  // the folder's order does not matter
        const Plano plano = planejar(pasta);
        const QStringList esperado = {
            // days
            nome(2024, 4, 10), nome(2024, 4, 9), nome(2024, 4, 8), nome(2024, 4, 7), nome(2024, 4, 6), nome(2024, 4, 5),
            nome(2024, 4, 4),
            // weeks (14 to 11; the 15th's and the 14th's newest are days already)
            nome(2024, 3, 31), nome(2024, 3, 24), nome(2024, 3, 17),
            // months (April and March already in)
            nome(2024, 2, 20, 10), nome(2024, 1, 20, 10), nome(2023, 12, 20, 10), nome(2023, 11, 20, 10), nome(2023, 10, 20, 10),
            nome(2023, 9, 20, 10), nome(2023, 8, 20, 10), nome(2023, 7, 20, 10), nome(2023, 6, 20, 10), nome(2023, 5, 20, 10)};
        QStringList mantidos = plano.manter;
        QStringList esperados = esperado;
        mantidos.sort();
        esperados.sort();
        QCOMPARE(mantidos, esperados);
        QCOMPARE(plano.remover.size(), 40);
        QVERIFY(plano.remover.contains(nome(2024, 4, 10, 12)));  // a second one of the same day
        QVERIFY(plano.remover.contains(nome(2023, 4, 20, 10)));  // the 13th month
        QVERIFY(plano.remover.contains(nome(2023, 6, 15, 10)));  // not the newest of June
        for (const QString& e : estranhos) QVERIFY2(!plano.manter.contains(e) && !plano.remover.contains(e), qPrintable(e));
        QCOMPARE(plano.manter.first(), nome(2024, 4, 10));  // newest first
    }

    // Few backups, or old ones only: all stay, however long ago they were made.
    void fewOrOldBackupsAllStay() {
        const QStringList poucos = {nome(2019, 1, 1), nome(2019, 1, 2), nome(2020, 6, 1)};
        QCOMPARE(planejar(poucos).remover, QStringList());
        QCOMPARE(planejar(poucos).manter.size(), 3);
        QCOMPARE(planejar({}).manter, QStringList());
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestRotacao)
#include "tst_rotacao.moc"
