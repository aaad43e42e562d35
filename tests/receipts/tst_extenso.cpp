// The amount in words: the written amounts, the groups of three digits, the
// range message, amounts that come out of double arithmetic, the longest
// text, and the same amounts through pravolin-cli.
#include "linhadecomando.h"
#include "support/dialogs.h"

#include "rules/extens.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The sentences are joined with no space after "permitido.", as Extens gives them; the
// command-line test adds that space.
const QString kMensagem = QStringLiteral(
    "O valor está fora do intervalo permitido.O número deve ser maior ou igual a zero e menor que 999.999,99."
    " Se não for corrigido o número não será escrito por extenso.");

// The text for 999999.99, the top of the range, also expected from amounts that round up to it.
const QString kMaior = QStringLiteral(
    "Novecentos e Noventa e Nove Mil, e Novecentos e Noventa e Nove Reais, e Noventa e Nove Centavos.");

// Amounts as typed, with a decimal point, and their text.
void tabelaValoresEscritos() {
    // Shared by valores and valoresNaLinhaDeComando; the latter also types each amount with a
    // comma.
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
    // Examples: "1001.00" gives "Um Mil, e Um Reais", the comma only before a non-empty lower
    // group, and "1000.01" puts it only before the centavos; "0.004" rounds to 0,00 yet gives ".",
    // while "0" gives an empty text.
    const char* linhas[][2] = {
        {"0", ""},
        {"0.01", "Um Centavo."},
        {"0.02", "Dois Centavos."},
        {"0.10", "Dez Centavos."},
        {"0.11", "Onze Centavos."},
        {"0.21", "Vinte e Um Centavos."},
        {"0.50", "Cinqüenta Centavos."},
        {"1.00", "Um Real."},
        {"1.01", "Um Real, e Um Centavo."},
        {"1.50", "Um Real, e Cinqüenta Centavos."},
        {"2.00", "Dois Reais."},
        {"16.00", "Dezesseis Reais."},
        {"21.00", "Vinte e Um Reais."},
        {"100.00", "Cem Reais."},
        {"101.00", "Cento e Um Reais."},
        {"111.00", "Cento e Onze Reais."},
        {"999.00", "Novecentos e Noventa e Nove Reais."},
        {"1000.00", "Um Mil Reais."},
        {"1000.01", "Um Mil Reais, e Um Centavo."},
        {"1001.00", "Um Mil, e Um Reais."},
        {"1100.00", "Um Mil, e Cem Reais."},
        {"2000.50", "Dois Mil Reais, e Cinqüenta Centavos."},
        {"10000.00", "Dez Mil Reais."},
        {"21000.00", "Vinte e Um Mil Reais."},
        {"100000.00", "Cem Mil Reais."},
        {"100001.00", "Cem Mil, e Um Reais."},
        {"101000.00", "Cento e Um Mil Reais."},
        {"123456.78",
         "Cento e Vinte e Três Mil, e Quatrocentos e Cinqüenta e Seis Reais, e Setenta e Oito Centavos."},
        {"999999.99", "Novecentos e Noventa e Nove Mil, e Novecentos e Noventa e Nove Reais, e Noventa e Nove "
                      "Centavos."},
        // Rounded to 0,00 although above zero: every group is empty.
        {"0.004", "."},
        {"0.005", "Um Centavo."},
        {"1234.5", "Um Mil, e Duzentos e Trinta e Quatro Reais, e Cinqüenta Centavos."},
        {"1.10", "Um Real, e Dez Centavos."},
        {"15015.15", "Quinze Mil, e Quinze Reais, e Quinze Centavos."},
        {"1001.01", "Um Mil, e Um Reais, e Um Centavo."},
        {"200200.00", "Duzentos Mil, e Duzentos Reais."},
        {"0.99", "Noventa e Nove Centavos."},
    };
    // Each row is named by the amount as typed.
    for (const auto& l : linhas) QTest::newRow(l[0]) << QString::fromUtf8(l[0]) << QString::fromUtf8(l[1]);
}

void tabelaForaDoIntervalo() {
    QTest::addColumn<QString>("valor");
    // "999999.991" is out although it would round to 999999.99: the range is checked on the
    // unrounded value.
    for (const char* v : {"1000000.00", "-0.01", "999999.991", "-1", "1000000000000"})
        QTest::newRow(v) << QString::fromLatin1(v);
}

// Every word of a text begins with a capital letter except the joining "e".
bool palavrasComMaiuscula(const QString& texto) {
    // Splits on single blanks, so a double blank gives an empty word that fails below.
    for (QString palavra : texto.split(QLatin1Char(' '))) {
        // Commas and dots are removed before the first letter is checked, so "Reais," or
        // "Centavos." count as words.
        palavra.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        if (palavra == QLatin1String("e")) continue;
        // An empty word also comes from a text of "." alone, which fails here.
        if (palavra.isEmpty() || !palavra.front().isUpper()) return false;
    }
    return true;
}

}  // namespace

// mensagens collects the range messages through the handler installed in init, so out-of-range
// amounts open no box unless a slot removes it.
class TestExtenso : public QObject {
    Q_OBJECT
    QStringList mensagens;

private slots:
    void init() {
        mensagens.clear();
        // Installed before every slot, so each starts with an empty list and no message box.
        Extens::trocarAviso([this](const QString& texto) { mensagens << texto; });
    }
    // An empty handler removes the recorder after each slot; mensagemNaCaixaDoPrograma shows the
    // box then appears.
    void cleanup() { Extens::trocarAviso({}); }

    void valores_data() { tabelaValoresEscritos(); }
    void valores() {
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QCOMPARE(Extens::Extenso(valor.toDouble()), esperado);
        QCOMPARE(mensagens, QStringList());
        // escrever gives the same result as a struct, its foraDoIntervalo telling a range error
        // apart from an empty text.
        QVERIFY(!Extens::escrever(valor.toDouble()).foraDoIntervalo);
        // No written amount may be longer than the column that holds it.
        QVERIFY(esperado.size() <= Extens::kTamanhoColuna);
    }

    void valoresNaLinhaDeComando_data() { tabelaValoresEscritos(); }
    void valoresNaLinhaDeComando() {
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        // Each amount is typed once with a point and once with a comma.
        for (const QString& digitado : {valor, QString(valor).replace(QLatin1Char('.'), QLatin1Char(','))}) {
            const linhadecomando::Saida s = linhadecomando::executar({"extenso", digitado});
            QCOMPARE(s.err, QString());
            QCOMPARE(s.out, esperado + QLatin1Char('\n'));
            QCOMPARE(s.codigo, 0);
        }
    }

    void centena_data() {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("esperado");
        // A hundred alone is "Cem", any other "Cento e ..."; leading zeros drop, so "010" is
        // "Dez".
        const char* linhas[][2] = {
            {"100", "Cem"},
            {"101", "Cento e Um"},
            {"110", "Cento e Dez"},
            {"115", "Cento e Quinze"},
            {"121", "Cento e Vinte e Um"},
            {"010", "Dez"},
            {"011", "Onze"},
            {"090", "Noventa"},
            {"099", "Noventa e Nove"},
            {"001", "Um"},
            {"000", ""},
            {"019", "Dezenove"},
            {"200", "Duzentos"},
            {"305", "Trezentos e Cinco"},
            {"550", "Quinhentos e Cinqüenta"},
            {"714", "Setecentos e Quatorze"},
            {"999", "Novecentos e Noventa e Nove"},
            // Anything but three digits 0 to 9 has no words.
            {"", ""},
            {"12", ""},
            {"1234", ""},
            {"1a2", ""},
            {" 12", ""},
        };
        for (const auto& l : linhas)
            QTest::newRow(*l[0] ? l[0] : "vazio") << QString::fromUtf8(l[0]) << QString::fromUtf8(l[1]);
    }
    void centena() {
        QFETCH(QString, digitos);
        QFETCH(QString, esperado);
        QCOMPARE(Extens::Centena(digitos), esperado);
    }

    void foraDoIntervalo_data() { tabelaForaDoIntervalo(); }
    void foraDoIntervalo() {
        QFETCH(QString, valor);
        // Out of range gives an empty text and exactly one message.
        QCOMPARE(Extens::Extenso(valor.toDouble()), QString());
        QCOMPARE(mensagens, QStringList{kMensagem});
        QVERIFY(Extens::escrever(valor.toDouble()).foraDoIntervalo);
    }

    // Values no one types but a double can hold.
    void valoresLimite_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("fora");
        QTest::addColumn<QString>("esperado");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("999999.99") << 999999.99 << false << kMaior;
        // One step above 999999.99 is already out of range.
        QTest::newRow("acima de 999999.99") << std::nextafter(999999.99, inf) << true << QString();
        QTest::newRow("abaixo de 999999.99") << std::nextafter(999999.99, 0.0) << false << kMaior;
        // The smallest negative value is out of range although it would round to zero.
        QTest::newRow("menor negativo") << -std::numeric_limits<double>::denorm_min() << true << QString();
        // The smallest positive value rounds to 0,00 yet gives ".", as "0.004" does.
        QTest::newRow("menor positivo") << std::numeric_limits<double>::denorm_min() << false << QStringLiteral(".");
        // Minus zero counts as zero: empty text and no message.
        QTest::newRow("zero negativo") << -0.0 << false << QString();
        QTest::newRow("infinito") << inf << true << QString();
        QTest::newRow("menos infinito") << -inf << true << QString();
        // NaN is treated as out of range.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << true << QString();
    }
    void valoresLimite() {
        QFETCH(double, valor);
        QFETCH(bool, fora);
        QFETCH(QString, esperado);
        QCOMPARE(Extens::Extenso(valor), esperado);
        QCOMPARE(mensagens, fora ? QStringList{kMensagem} : QStringList());
    }

    // Amounts that come out of arithmetic on doubles: each is rounded to the
    // centavo of the decimal it stands for, a half centavo up.
    void contas_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("esperado");
        // 0.1 + 0.2 is 0.30000000000000004 as a double, yet reads as thirty centavos.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << QStringLiteral("Trinta Centavos.");
        QTest::newRow("1.1 + 2.2") << 1.1 + 2.2 << QStringLiteral("Três Reais, e Trinta Centavos.");
        QTest::newRow("0.7 + 0.1") << 0.7 + 0.1 << QStringLiteral("Oitenta Centavos.");
        QTest::newRow("1.15") << 1.15 << QStringLiteral("Um Real, e Quinze Centavos.");
        QTest::newRow("4.35") << 4.35 << QStringLiteral("Quatro Reais, e Trinta e Cinco Centavos.");
        QTest::newRow("19.99 * 3") << 19.99 * 3 << QStringLiteral("Cinqüenta e Nove Reais, e Noventa e Sete Centavos.");
        // The double nearest 1.005 lies just below it, and 1.005 * 100 is 100.49999999999999, so
        // plain rounding of that product would give 1,00; one centavo is expected.
        QTest::newRow("1.005") << 1.005 << QStringLiteral("Um Real, e Um Centavo.");
        QTest::newRow("2.675") << 2.675 << QStringLiteral("Dois Reais, e Sessenta e Oito Centavos.");
        // Below half a centavo, so zero centavos and the text ".".
        QTest::newRow("0.0049999") << 0.0049999 << QStringLiteral(".");
        // 999.995 rounds up to 1000,00, a carry into the thousands group.
        QTest::newRow("999.995") << 999.995 << QStringLiteral("Um Mil Reais.");
        // Below 999999.99, so in range, and rounded up to the largest amount.
        QTest::newRow("999999.985") << 999999.985 << kMaior;
        // 0.8325 rounds to 83 centavos.
        QTest::newRow("8.325 / 10") << 8.325 / 10 << QStringLiteral("Oitenta e Três Centavos.");
    }
    void contas() {
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(Extens::Extenso(valor), esperado);
        QCOMPARE(mensagens, QStringList());
    }

    // An amount of centavos reached by different sums of doubles is written
    // the same way; checked across the whole range.
    void mesmoTextoPorQualquerConta() {
        // A step of 9973 samples about ten thousand amounts from one centavo to 999999.99; e.g. n
        // = 12345 is read from the text "123.45".
        for (qint64 n = 1; n <= 99999999; n += 9973) {
            const double porDivisao = double(n) / 100;
            const double porSoma = double(n / 100) + double(n % 100) * 0.01;
            const double porProduto = double(n) * 0.01;
            const double lido = QStringLiteral("%1.%2").arg(n / 100).arg(n % 100, 2, 10, QLatin1Char('0')).toDouble();
            const QString texto = Extens::escrever(lido).texto;
            // Each non-zero amount yields words before the final dot.
            QVERIFY2(texto.endsWith(QLatin1Char('.')) && texto.size() > 1, qPrintable(texto));
            QCOMPARE(Extens::escrever(porDivisao).texto, texto);
            QCOMPARE(Extens::escrever(porSoma).texto, texto);
            QCOMPARE(Extens::escrever(porProduto).texto, texto);
            // The singular " Centavo." appears only when the centavos part is exactly one.
            QCOMPARE(texto.endsWith(QLatin1String(" Centavo.")), n % 100 == 1);
        }
        QCOMPARE(mensagens, QStringList());
    }

    // Every group of three digits in both groups, with every number of
    // centavos: the texts fit the column, the longest has 112 characters,
    // "Dez" never takes a unit, the words begin with a capital letter.
    void todosOsGrupos() {
        int maior = 0;
        for (qint64 g = 0; g <= 999; ++g) {
            for (qint64 c = 0; c <= 99; ++c) {
                // The same group g in thousands and units: g = 454, c = 54 gives 45445454
                // centavos, that is 454454.54, the longest text.
                const qint64 centavos = (g * 1000 + g) * 100 + c;
                const QString texto = Extens::escrever(double(centavos) / 100).texto;
                // Only 0,00 gives an empty text; every other amount ends in a dot.
                if (centavos == 0) {
                    QCOMPARE(texto, QString());
                    continue;
                }
                QVERIFY2(texto.endsWith(QLatin1Char('.')), qPrintable(texto));
                // Ten never takes a unit, since eleven to nineteen have words of their own.
                QVERIFY2(!texto.contains(QLatin1String("Dez e")), qPrintable(texto));
                // A double blank would show an empty group joined in.
                QVERIFY2(!texto.contains(QLatin1String("  ")), qPrintable(texto));
                QVERIFY2(palavrasComMaiuscula(texto), qPrintable(texto));
                QVERIFY2(texto.size() <= Extens::kTamanhoColuna, qPrintable(texto));
                maior = std::max(maior, int(texto.size()));
            }
        }
        // 112 characters is the longest over all 100,000 amounts tried.
        QCOMPARE(maior, 112);
        QCOMPARE(Extens::escrever(454454.54).texto.size(), 112);
    }

    void foraDoIntervaloNaLinhaDeComando_data() { tabelaForaDoIntervalo(); }
    void foraDoIntervaloNaLinhaDeComando() {
        QFETCH(QString, valor);
        const linhadecomando::Saida s = linhadecomando::executar({"extenso", valor});
        QCOMPARE(s.out, QString());
        // The command line writes the sentences apart, with a space between them.
        QCOMPARE(s.err, QString(kMensagem).replace(QStringLiteral("permitido.O"), QStringLiteral("permitido. O")) + QLatin1Char('\n'));
        // Only a non-zero code is required for an out-of-range amount.
        QVERIFY(s.codigo > 0);
    }

    void valorIlegivelNaLinhaDeComando_data() {
        QTest::addColumn<QString>("valor");
        // Among these: thousands separators, an exponent, hex, a currency sign, a trailing comma
        // and non-ASCII digits; a comma alone as the decimal mark is accepted elsewhere.
        for (const char* v : {"", " ", "abc", "12a", "1.234,56", "1,234.56", "1.234.567", "1 000", "1e3", "10,",
                              "R$ 10", "--1", "0x10", "١٢"})
            QTest::newRow(*v ? v : "vazio") << QString::fromUtf8(v);
    }
    void valorIlegivelNaLinhaDeComando() {
        QFETCH(QString, valor);
        const linhadecomando::Saida s = linhadecomando::executar({"extenso", valor});
        QCOMPARE(s.out, QString());
        QVERIFY2(s.err.contains(QStringLiteral("valor ilegível")), qPrintable(s.err));
        // The message repeats the value typed, and the code is 2.
        QVERIFY2(s.err.contains(valor), qPrintable(s.err));
        QCOMPARE(s.codigo, 2);
    }

    // The range message in the application's own message box: its text and
    // one OK button; Extenso returns only once the box is closed.
    void mensagemNaCaixaDoPrograma() {
        // With no handler Extenso shows its own box, answered by pressing OK below.
        Extens::trocarAviso({});
        QString mostrado;
        QList<QAbstractButton*> botoes;
        bool aberta = false;
        testenv::whenModal([&](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            QVERIFY(caixa);
            aberta = true;
            mostrado = caixa->text();
            botoes = caixa->buttons();
            QCOMPARE(caixa->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            caixa->button(QMessageBox::Ok)->click();
        });
        // -0.01 is out of range; Extenso returns only after the box has been closed.
        const QString texto = Extens::Extenso(-0.01);
        QVERIFY(aberta);
        QCOMPARE(texto, QString());
        QCOMPARE(mostrado, kMensagem);
        QCOMPARE(botoes.size(), 1);
        // No modal window is left open once Extenso has returned.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

PRAVOLIN_TEST_MAIN(TestExtenso)
#include "tst_extenso.moc"
