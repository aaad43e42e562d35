// The clients' import of a spreadsheet of 100,000 lines into a register of
// 1,000,000 clients (10,000 of the lines already registered by CPF), each
// step beside its floor measured in the same run:
//  - importacao::ler against the file's bytes read and decoded and its lines
//    counted (goal: under 2 s);
//  - importacao::classificar, one indexed lookup per line, against the engine
//    running as many lookups by key in one EXECUTE BLOCK (goal: under 15 s);
//  - importacao::importar of the 90,000 new ones in one transaction, against
//    the engine inserting as many rows in one EXECUTE BLOCK and committing
//    (goal: under 30 s);
//  - the growth of the process's peak memory over the three (goal: under 300 MB).
//
//   ninja bench_importacao; bench/bench_importacao
// The register of 1,000,000 is filled once and kept in the cache folder.
#include "benchsupport.h"

#include "data/importacao.h"
#include "db/connection.h"
#include "db/query.h"
#include "rules/cpfcnpj.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCadastro = 1000000;
constexpr int kArquivo = 100000;
constexpr int kJaCadastrados = 10000;

// The 11 digits of a CPF whose first nine are `base` (0..999,999,999).
QString cpf(qint64 base) {
    QString d = QString::number(base).rightJustified(9, u'0');
    for (int tamanho = 9; tamanho <= 10; ++tamanho) {
        int soma = 0;
        for (int i = 0; i < tamanho; ++i) soma += (d[i].unicode() - u'0') * (tamanho + 1 - i);
        const int digito = soma * 10 % 11;
        d += QChar(u'0' + (digito == 10 ? 0 : digito));
    }
    return d;
}
// The n-th client's CPF, in the register and in the file alike.
qint64 baseDoCpf(int n) { return 100000000LL + qint64(n) * 7; }

// The register, filled by the engine: the same CPFs as cpf(baseDoCpf(i)).
void encherCadastro(db::Connection* base) {
    base->execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE b VARCHAR(11); DECLARE s INTEGER; DECLARE k INTEGER; "
        "DECLARE t INTEGER; DECLARE d INTEGER; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "  b = LPAD(CAST(100000000 + i * 7 AS VARCHAR(9)), 9, '0'); t = 9; "
        "  WHILE (t <= 10) DO BEGIN "
        "    s = 0; k = 1; "
        "    WHILE (k <= t) DO BEGIN s = s + CAST(SUBSTRING(b FROM k FOR 1) AS INTEGER) * (t + 2 - k); k = k + 1; END "
        "    d = MOD(s * 10, 11); IF (d = 10) THEN d = 0; b = b || d; t = t + 1; "
        "  END "
        "  INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF, CLASSIFICACAO, EMAIL, TELEFONE, CIDADE, UF) VALUES "
        "  (:i, 'CLIENTE CADASTRADO ' || :i, :b, 'FÍSICA', 'cliente' || :i || '@exemplo.com.br', '(11) 3333-4444', 'SÃO PAULO', 'SP'); "
        "  i = i + 1; "
        "END END")
                      .arg(kCadastro));
    base->execute(QStringLiteral("SET GENERATOR GEN_CLIENTES_ID TO %1").arg(kCadastro));
    base->defaultTransaction()->commitRetaining();
}

// The spreadsheet: 100,000 lines as LibreOffice saves them, the first
// 10,000 registered already.
bool escreverArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("\xEF\xBB\xBFNome;CPF;E-mail;Telefone;Endereço;Bairro;Cidade;UF;CEP;Nascimento;Observações\r\n");
    for (int n = 1; n <= kArquivo; ++n) {
        const int quem = n <= kJaCadastrados ? n * (kCadastro / kJaCadastrados) : kCadastro + n;
        f.write(QStringLiteral("Cliente Número %1;%2;cliente%1@exemplo.com.br;(11) 98765-%3;Rua José Bonifácio, %1;Centro;São Paulo;"
                               "SP;01310-100;%4/03/1980;\"paga em dia; à vista\"\r\n")
                    .arg(n)
                    .arg(cpfcnpj::formatar(cpf(baseDoCpf(quem))))
                    .arg(n % 10000, 4, 10, QLatin1Char('0'))
                    .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                    .toUtf8());
    }
    return f.flush();
}

template <typename F>
double ms(F trabalho) {
    QElapsedTimer relogio;
    relogio.start();
    trabalho();
    return relogio.nsecsElapsed() / 1e6;
}

void linha(const char* oque, double valor, const char* piso, double valorPiso, double meta) {
    std::printf("%-44s %9.0f ms | floor, %s: %8.0f ms | ratio %5.2f | goal under %.0f ms: %s\n", oque, valor, piso, valorPiso,
                valorPiso > 0 ? valor / valorPiso : 0.0, meta, valor < meta ? "ok" : "FAILED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::useHome(home);
    QApplication app(argc, argv);
    std::printf("== filling (or copying from the cache) a register of %d clients...\n", kCadastro);
    std::fflush(stdout);
    if (!bench::makeCachedDatabase(QStringLiteral("clientes-%1-v1").arg(kCadastro), encherCadastro)) {
        std::printf("the database could not be made\n");
        return 1;
    }
    const QString arquivo = home.filePath(QStringLiteral("clientes.csv"));
    if (!escreverArquivo(arquivo)) return 1;

    TDatamodule1 dm;
    db::Connection* base = dm.Base;
    base->open();
    const long picoAntes = bench::peakKb();

    importacao::Leitura leitura;
    const double msLer = ms([&] { leitura = importacao::ler(arquivo); });
    const double msLerPiso = ms([&] {
        QFile f(arquivo);
        f.open(QIODevice::ReadOnly);
        const QString texto = QString::fromUtf8(f.readAll());
        if (texto.count(u'\n') != kArquivo + 1) std::printf("floor: lines miscounted\n");
    });

    const double msClassificar = ms([&] { importacao::classificar(base, leitura); });
    const importacao::Resumo resumo = importacao::resumir(leitura);
    if (resumo.novos != kArquivo - kJaCadastrados || resumo.jaCadastrados != kJaCadastrados || resumo.comErro != 0) {
        std::printf("classified wrong: %s\n", qPrintable(importacao::textoDoResumo(resumo)));
        return 1;
    }
    const double msClassificarPiso = ms([&] {
        base->execute(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE n VARCHAR(50); BEGIN "
                                     "WHILE (i <= %1) DO BEGIN SELECT FIRST 1 CLIENTE FROM CLIENTES WHERE ID_CLIENTE = :i * 7 INTO :n; "
                                     "i = i + 1; END END")
                          .arg(kArquivo));
    });

    int gravados = 0;
    const double msImportar = ms([&] { gravados = importacao::importar(base, leitura); });
    const long picoDepois = bench::peakKb();
    if (gravados != resumo.novos) {
        std::printf("wrote %d, not %d\n", gravados, resumo.novos);
        return 1;
    }
    const double msImportarPiso = ms([&] {
        base->execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF, CLASSIFICACAO, EMAIL, TELEFONE, ENDERECO, BAIRRO, CIDADE, UF, CEP, "
            "DATANASCIMENTO, OBS) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), 'PISO ' || :i, '1234567890' || MOD(:i, 10), 'FÍSICA', "
            "'piso' || :i || '@exemplo.com.br', '(11) 98765-4321', 'RUA JOSÉ BONIFÁCIO, ' || :i, 'CENTRO', 'SÃO PAULO', 'SP', "
            "'01310-100', DATE '1980-03-15', 'paga em dia; à vista'); i = i + 1; END END")
                          .arg(resumo.novos));
        base->defaultTransaction()->commitRetaining();
    });

    std::printf("== %d lines (%d already registered) against a register of %d clients\n", kArquivo, kJaCadastrados, kCadastro);
    linha("importacao::ler", msLer, "bytes read, decoded, lines counted", msLerPiso, 2000);
    linha("importacao::classificar", msClassificar, "as many lookups by key in the engine", msClassificarPiso, 15000);
    linha("importacao::importar (one transaction)", msImportar, "EXECUTE BLOCK inserting as many", msImportarPiso, 30000);
    const double mb = std::max(0L, picoDepois - picoAntes) / 1024.0;
    std::printf("%-44s %9.1f MB | goal under 300 MB: %s\n", "peak memory growth, read to written", mb, mb < 300 ? "ok" : "FAILED");
    return 0;
}
