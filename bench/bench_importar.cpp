// The preview of a clients' import ("IMPORTAR CLIENTES") on a spreadsheet of
// 100,000 lines against a register that holds half of them: reading the
// file, classifying its lines, and the window over the lines read and
// classified, from its call to the first paint of its list. The floor beside
// them is the file's bytes read and cut into lines. Goal: the window under
// 100 ms whatever the number of lines; peak memory under 300 MB.
//
//   ninja bench_importar; bench/bench_importar [lines]
#include "benchsupport.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "data/importacao.h"
#include "registers/importar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

double mb(long kb) { return kb / 1024.0; }

// A CPF that holds, made from the number.
QString cpf(int n) {
    QString d = QStringLiteral("%1").arg(100000000 + n, 9, 10, QLatin1Char('0')).right(9);
    for (int tamanho : {9, 10}) {
        int soma = 0;
        for (int i = 0; i < tamanho; ++i) soma += d.at(i).digitValue() * (tamanho + 1 - i);
        d += QString::number((soma * 10) % 11 % 10);
    }
    return d;
}

// The spreadsheet: the first half registered already (by name, neither has a
// document), every tenth line with a CPF that does not hold, the rest new
// with a good one.
QByteArray planilha(int linhas) {
    QByteArray csv = "Nome;CPF;E-mail;Telefone;Cidade;UF\r\n";
    csv.reserve(linhas * 80);
    for (int i = 0; i < linhas; ++i) {
        const QString documento = i % 10 == 9 ? QStringLiteral("123.456.789-00") : i < linhas / 2 ? QString() : cpf(i);
        csv += QStringLiteral("Cliente Número %1;%2;cliente%1@exemplo.com.br;(11) 9%3;São Paulo;SP\r\n")
                   .arg(i)
                   .arg(documento)
                   .arg(10000000 + i)
                   .toUtf8();
    }
    return csv;
}

struct Figura {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double mediana() const { return bench::median(ms); }
};

}  // namespace

int main(int argc, char** argv) {
    int linhas = 100000;
    if (argc > 1) {
        bool ok = false;
        linhas = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || linhas < 1000 || linhas > 1000000) {
            std::fprintf(stderr, "number of lines out of range (1000 to 1000000): %s\n", argv[1]);
            return 2;
        }
    }
    QTemporaryDir home;
    bench::useHome(home);
    int appArgc = 1;
    char arg0[] = "bench_importar";
    char* appArgv[] = {arg0, nullptr};
    app::Application application(appArgc, appArgv);
    app::prepareApplication();
    const int cadastrados = linhas / 2;
    if (!bench::makeCachedDatabase(QStringLiteral("importar-%1").arg(linhas), [cadastrados](db::Connection* b) {
            b->execute(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                      "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), "
                                      "'CLIENTE NÚMERO ' || :i); i = i + 1; END END")
                           .arg(cadastrados));
            b->defaultTransaction()->commitRetaining();
        }))
        return 1;
    const QString caminho = home.filePath(QStringLiteral("clientes.csv"));
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(planilha(linhas)) < 0) return 1;
    }
    app::createInstances();

    Figura piso, ler, classificar, janela;
    QElapsedTimer relogio;
    for (int passo = 0; passo < 3; ++passo) {
        relogio.start();
        {
            QFile f(caminho);
            f.open(QIODevice::ReadOnly);
            const QList<QByteArray> partes = f.readAll().split('\n');
            if (partes.size() < linhas) return 1;
        }
        piso.add(relogio.nsecsElapsed() / 1e6);

        relogio.restart();
        importacao::Leitura leitura = importacao::ler(caminho);
        ler.add(relogio.nsecsElapsed() / 1e6);
        relogio.restart();
        importacao::classificar(Datamodule1->Base, leitura);
        classificar.add(relogio.nsecsElapsed() / 1e6);
        const importacao::Resumo resumo = importacao::resumir(leitura);
        if (passo == 0) std::printf("%d lines: %s\n", linhas, qPrintable(importacao::textoDoResumo(resumo)));

        // The window alone, over the lines read and classified: from its
        // call to its list painted, when it closes itself.
        struct PrimeiraPintura : QObject {
            QElapsedTimer* relogio;
            double ms = -1;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && ms < 0) {
                    ms = relogio->nsecsElapsed() / 1e6;
                    QTimer::singleShot(0, FRimportar, [] { FRimportar->close(); });
                }
                return false;
            }
        } pintura;
        pintura.relogio = &relogio;
        FRimportar->TBlinhas->viewport()->installEventFilter(&pintura);
        relogio.restart();
        FRimportar->mostrar(caminho, std::move(leitura));
        FRimportar->TBlinhas->viewport()->removeEventFilter(&pintura);
        janela.add(pintura.ms);
    }
    std::printf("floor: the file read and cut into lines   %8.1f ms\n", piso.mediana());
    std::printf("reading the file (ler)                    %8.1f ms\n", ler.mediana());
    std::printf("classifying against the register          %8.1f ms\n", classificar.mediana());
    std::printf("the window, shown to its list painted     %8.1f ms   (goal: under 100 ms)\n", janela.mediana());
    std::printf("peak memory                               %8.1f MB   (goal: under 300 MB)\n", mb(bench::peakKb()));
    app::destroyInstances();
    return 0;
}
