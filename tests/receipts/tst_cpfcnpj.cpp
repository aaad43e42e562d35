// The CPF/CNPJ layout of typed texts and their check digits, through the
// functions and through pravolin-cli.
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
        QCOMPARE(s.out.section(QLatin1Char('\n'), 0, 0), esperado);
    }

    void digitosVerificadores_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("valido");
        const struct {
            const char* numero;
            bool valido;
        } casos[] = {
            // CPF: right, each check digit wrong, one repeated digit.
            {"123.456.789-09", true},
            {"52998224725", true},
            {"000.000.001-91", true},
            {"123.456.789-00", false},
            {"123.456.789-08", false},
            {"529.982.247-15", false},
            {"111.111.111-11", false},
            {"00000000000", false},
            // A remainder below 2 gives 0.
            {"39053344705", true},
            // Numeric CNPJ.
            {"11.222.333/0001-81", true},
            {"11222333000181", true},
            {"04.252.011/0001-10", true},
            {"11.222.333/0001-80", false},
            {"11.222.333/0001-91", false},
            {"11.111.111/1111-11", false},
            {"00000000000000", false},
            // Alphanumeric CNPJ: letters worth their code minus 48.
            {"12.ABC.345/01DE-35", true},
            {"12ABC34501DE35", true},
            {"12.ABC.345/01DE-36", false},
            {"12.ABD.345/01DE-35", false},
            // Lower case is not a CNPJ's letter; nor is a letter among the
            // check digits.
            {"12abc34501de35", false},
            {"12.ABC.345/01DE-3A", false},
            // A CPF of letters.
            {"abc.def.ghi-jk", false},
        };
        for (const auto& c : casos) QTest::newRow(c.numero) << QString::fromUtf8(c.numero) << c.valido;
    }
    void digitosVerificadores() {
        QFETCH(QString, numero);
        QFETCH(bool, valido);
        const auto conferido = cpfcnpj::conferir(numero);
        QVERIFY(conferido.has_value());
        QCOMPARE(conferido->valido, valido);
        const QString bruto = cpfcnpj::semPontuacao(numero);
        QCOMPARE(conferido->documento == cpfcnpj::Documento::Cpf ? cpfcnpj::cpfValido(bruto)
                                                                 : cpfcnpj::cnpjValido(bruto),
                 valido);
        const QString aviso = cpfcnpj::avisoDeInvalido(numero);
        if (valido)
            QCOMPARE(aviso, QString());
        else
            QCOMPARE(aviso, QStringLiteral("%1 %2 inválido: confira os dígitos.")
                                .arg(bruto.size() == 11 ? "CPF" : "CNPJ", cpfcnpj::formatar(bruto)));

        const linhadecomando::Saida s = linhadecomando::executar({"cpfcnpj", numero});
        QCOMPARE(s.out, cpfcnpj::formatar(numero) + QLatin1Char('\n') +
                            (valido ? QStringLiteral("válido\n") : QStringLiteral("inválido (dígitos verificadores)\n")));
        QCOMPARE(s.codigo, valido ? 0 : 1);
    }

    // Still being typed, or not a CPF nor a CNPJ: nothing to check, no
    // warning; the command line says why it cannot be valid.
    void incompleto() {
        for (const char* t : {"", "123.456.789", "1234567890", "123456789012", "1234567800019", "./-"}) {
            const QString texto = QString::fromUtf8(t);
            QVERIFY2(!cpfcnpj::conferir(texto).has_value(), t);
            QCOMPARE(cpfcnpj::avisoDeInvalido(texto), QString());
            const linhadecomando::Saida s = linhadecomando::executar({"cpfcnpj", texto});
            QCOMPARE(s.out, cpfcnpj::formatar(texto) +
                                QStringLiteral("\ninválido (um CPF tem 11 dígitos; um CNPJ, 14 caracteres)\n"));
            QCOMPARE(s.codigo, 1);
        }
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestCpfCnpj)
#include "tst_cpfcnpj.moc"
