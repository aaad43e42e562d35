// The CPF/CNPJ layout of typed texts, through the function and through
// pravolin-cli.
#include "linhadecomando.h"

#include "rules/cpfcnpj.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

void tabelaDigitados() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("esperado");
    const char* linhas[][2] = {
        {"12345678909", "123.456.789-09"},
        {"123.456.789-09", "123.456.789-09"},
        {"12345678000195", "12.345.678/0001-95"},
        {"12.345.678/0001-95", "12.345.678/0001-95"},
        {"1.2.3.4.5.6.7.8.9.0.1", "123.456.789-01"},
        {"123.456.78", "12345678"},
        {"1234567890", "1234567890"},
        {"123 456 789 09", "12.3 4.56 /789 -09"},
        {"abcdefghijk", "abc.def.ghi-jk"},
        {"", ""},
        // The alphanumeric CNPJ, typed bare, punctuated, or punctuated wrongly.
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"12.ABC.345/01DE-35", "12.ABC.345/01DE-35"},
        {"12ABC345/01-DE35", "12.ABC.345/01DE-35"},
        // Only punctuation: nothing is left.
        {"./-", ""},
        // One character short of a CNPJ, one more than a CPF.
        {"12.345.678/0001-9", "1234567800019"},
        {"123456789012", "123456789012"},
        // Twenty characters, as many as the column holds.
        {"12345678901234567890", "12345678901234567890"},
        // Other characters count like digits; a character outside the Basic
        // Multilingual Plane is one character.
        {"ção-áéíóúçãõ", "ção.áéí.óúç-ãõ"},
        {"\xF0\x9F\x98\x80" "bcdefghijk", "\xF0\x9F\x98\x80" "bc.def.ghi-jk"},
        {"1\\345678000195", "1\\.345.678/0001-95"},
    };
    for (const auto& l : linhas)
        QTest::newRow(*l[0] ? l[0] : "vazio") << QString::fromUtf8(l[0]) << QString::fromUtf8(l[1]);
}

}  // namespace

class TestCpfCnpj : public QObject {
    Q_OBJECT

private slots:
    void formatar_data() { tabelaDigitados(); }
    void formatar() {
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        QCOMPARE(cpfcnpj::formatar(digitado), esperado);
        // Leaving the box a second time changes nothing.
        QCOMPARE(cpfcnpj::formatar(esperado), esperado);
    }

    void naLinhaDeComando_data() { tabelaDigitados(); }
    void naLinhaDeComando() {
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        const linhadecomando::Saida s = linhadecomando::executar({"cpfcnpj", digitado});
        QCOMPARE(s.err, QString());
        QCOMPARE(s.out, esperado + QLatin1Char('\n'));
        QCOMPARE(s.codigo, 0);
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestCpfCnpj)
#include "tst_cpfcnpj.moc"
