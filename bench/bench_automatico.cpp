// The automatic backup's two costs, on the embedded engine:
//  - at every close with nothing changed: backup::automatico::verificar on a
//    database of 1,000,000 receipts whose last automatic backup holds the
//    fingerprint it has now (the answer is NadaMudou). Measured with the
//    database held open by another connection, as the program's own is when
//    it closes, and alone, as pravolin-cli backup --automatico finds it.
//    Printed beside it, a COUNT(*) of RECIBOS on the same database: what a
//    fingerprint of row counts would cost, and why the generators make it.
//    Goal: the close under 50 ms.
//  - with a change, at 100,000 receipts: the whole backup::automatico::fazer
//    (the backup, its verification, the rotation of a folder holding 60 days
//    of earlier automatic backups, the row written), beside its floor, the
//    server's own backup of the same database with nothing checked around it.
//
//   ninja bench_automatico; bench/bench_automatico
#include "benchsupport.h"

#include "backup/automatico.h"
#include "backup/conferencia.h"
#include "backup/rotacao.h"
#include "data/schema.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMilhao = 1000000;
constexpr int kCem = 100000;
constexpr int kVerificacoes = 15;
constexpr int kContagens = 5;
constexpr int kDiasAntigos = 60;
constexpr double kMetaMs = 50;

using backup::automatico::Situacao;

bool check(bool ok, const char* what) {
    std::printf("  %-66s %s\n", what, ok ? "ok" : "FAILED");
    std::fflush(stdout);
    return ok;
}

void faixa(const char* oque, const std::vector<double>& v) {
    std::printf("%-58s median %8.1f ms (%.1f-%.1f, %zu runs)", oque, bench::median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()), v.size());
}

data::BackupSettings ajustes() {
    data::BackupSettings a;
    a.automatico = true;
    a.intervaloDias = 1;
    return a;
}

// verificar `vezes` times, each answer checked; the times in ms.
std::vector<double> verificacoes(const backup::Banco& banco, const QDateTime& agora, int vezes, bool* todasNadaMudou) {
    std::vector<double> ms;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        const backup::automatico::Verificacao v = backup::automatico::verificar(banco, ajustes(), agora);
        ms.push_back(relogio.nsecsElapsed() / 1e6);
        *todasNadaMudou &= v.situacao == Situacao::NadaMudou;
    }
    return ms;
}

// The close with nothing changed, on a million receipts.
bool semMudanca() {
    if (!bench::makeCachedDatabase(QStringLiteral("automatico-%1-v1").arg(kMilhao),
                                   [](db::Connection* base) { bench::fillReceipts(base, kMilhao); })) {
        std::printf("the database of %d receipts could not be made\n", kMilhao);
        return false;
    }
    const backup::Banco banco = backup::bancoConfigurado();
    std::printf("database of %d receipts: %.1f MB\n", kMilhao, QFile(banco.local.path).size() / 1048576.0);
    const QDateTime agora = QDateTime::currentDateTime();

    // The program's own connection, open while the program closes.
    db::Connection programa;
    db::Transaction t;
    backup::configurarConexao(programa, banco);
    programa.setDefaultTransaction(&t);
    t.setConnection(&programa);
    programa.open();
    schema::createMissingTables(&programa);
    schema::createMissingChangeCounter(&programa);
    // The state after one automatic backup, without spending minutes on one
    // of a million receipts: the row fazer writes when it is done, written
    // here with the fingerprint the database has now and yesterday's moment.
    const QString impressao = backup::automatico::impressao(programa);
    if (impressao.isEmpty()) {
        std::printf("the database has no change counter\n");
        return false;
    }
    programa.execute(QStringLiteral("UPDATE OR INSERT INTO BACKUP_AUTOMATICO (ID, IMPRESSAO, ULTIMO_AUTOMATICO) VALUES (1, '%1', '%2')")
                         .arg(impressao, agora.addDays(-1).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
    t.commit();

    bool nadaMudou = true;
    // The first attach and the first reads of the catalogue are paid once; not counted.
    verificacoes(banco, agora, 1, &nadaMudou);
    const std::vector<double> aoFechar = verificacoes(banco, agora, kVerificacoes, &nadaMudou);

    std::vector<double> contagem;
    qint64 linhas = 0;
    for (int i = 0; i < kContagens; ++i) {
        db::Transaction leitura;
        leitura.setConnection(&programa);
        leitura.setParams(db::Transaction::readOnlyParams());
        db::Query q;
        q.setDatabase(&programa);
        q.setTransaction(&leitura);
        q.setSql({QStringLiteral("SELECT COUNT(*) FROM RECIBOS")});
        QElapsedTimer relogio;
        relogio.start();
        q.open();
        linhas = q.field(0).asInteger();
        contagem.push_back(relogio.nsecsElapsed() / 1e6);
        q.close();
        leitura.commit();
    }
    programa.close();

    const std::vector<double> sozinho = verificacoes(banco, agora, kVerificacoes, &nadaMudou);

    const double mediana = bench::median(aoFechar);
    const bool meta = mediana < kMetaMs;
    faixa("verificar at the close, nothing changed (database open)", aoFechar);
    std::printf(" (goal: under %.0f ms) %s\n", kMetaMs, meta ? "ok" : "FAILED");
    faixa("verificar alone, as pravolin-cli finds it (attach included)", sozinho);
    std::printf("\n");
    faixa("for comparison: SELECT COUNT(*) FROM RECIBOS (database open)", contagem);
    std::printf(" = %lld rows; %.0fx the close's verificar\n", (long long)linhas, mediana > 0 ? bench::median(contagem) / mediana : 0.0);
    bool ok = meta;
    ok &= check(nadaMudou, "every verificar answered NadaMudou");
    ok &= check(linhas == kMilhao, "RECIBOS holds the million receipts");
    return ok;
}

// The backup with a change, on 100,000 receipts.
bool comMudanca(const QTemporaryDir& home) {
    const db::fb::AttachParams alvo = data::attachParams(data::readSettings());
    QFile::remove(alvo.database);
    QElapsedTimer relogio;
    relogio.start();
    if (!bench::makeDatabase([](db::Connection* base) { bench::fillReceipts(base, kCem); })) {
        std::printf("the database of %d receipts could not be made\n", kCem);
        return false;
    }
    const backup::Banco banco = backup::bancoConfigurado();
    std::printf("\nfilled %d receipts in %.1f s: %.1f MB\n", kCem, relogio.elapsed() / 1000.0, QFile(banco.local.path).size() / 1048576.0);

    // The floor: the server's own backup of the same database, nothing read
    // or compared around it; its restore too, which the verification includes.
    const db::ServiceManager servicos(QString(), banco.conexao.user, banco.conexao.password);
    const QString arquivoPiso = home.filePath(QStringLiteral("piso.gbk"));
    const QString bancoPiso = home.filePath(QStringLiteral("piso.fdb"));
    relogio.restart();
    servicos.backup(banco.local.path, arquivoPiso, {});
    const double pisoBackup = relogio.elapsed() / 1000.0;
    relogio.restart();
    servicos.restore(arquivoPiso, bancoPiso, db::ServiceManager::RestoreMode::Create, {});
    const double pisoRestore = relogio.elapsed() / 1000.0;
    QFile::remove(arquivoPiso);
    QFile::remove(bancoPiso);

    // A folder with an automatic backup of each of the last 60 days (one
    // byte each: the rotation reads names only), and the row of the last of
    // them, whose fingerprint the database no longer has.
    const QDateTime agora = QDateTime::currentDateTime();
    const QString pasta = backup::automatico::pasta(banco);
    QDir().mkpath(pasta);
    for (int d = 1; d <= kDiasAntigos; ++d) {
        QFile f(pasta + QLatin1Char('/') + backup::rotacao::nomeDoMomento(agora.addDays(-d)));
        if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1) {
            std::printf("%s could not be written\n", qPrintable(f.fileName()));
            return false;
        }
    }
    {
        db::Connection c;
        db::Transaction t;
        backup::configurarConexao(c, banco);
        c.setDefaultTransaction(&t);
        t.setConnection(&c);
        c.open();
        schema::createMissingTables(&c);
        c.execute(QStringLiteral("UPDATE OR INSERT INTO BACKUP_AUTOMATICO (ID, IMPRESSAO, ULTIMO_AUTOMATICO) VALUES (1, 'antes', '%1')")
                      .arg(agora.addDays(-1).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
        t.commit();
        c.close();
    }

    // The stages as fazer reports them: the reading of every row, the
    // server's backup, its verification (restored aside and compared); the
    // rest is the row, the rename, the check file and the rotation.
    QString etapa;
    QElapsedTimer naEtapa;
    QList<QPair<QString, double>> porEtapa;  // in the order they came
    relogio.restart();
    naEtapa.start();
    const auto fechar = [&] {
        if (!etapa.isEmpty()) porEtapa.append({etapa, naEtapa.nsecsElapsed() / 1e9});
    };
    const backup::automatico::Resultado r = backup::automatico::fazer(banco, ajustes(), agora, [&](const QString& e, const QString&) {
        if (e == etapa) return;
        fechar();
        etapa = e;
        naEtapa.restart();
    });
    fechar();
    const double total = relogio.elapsed() / 1000.0;

    std::printf("floor: the server's backup %.2f s (its restore %.2f s; backup + restore %.2f s)\n", pisoBackup, pisoRestore,
                pisoBackup + pisoRestore);
    std::printf("fazer with a change: %.2f s (floor %.2f s, ratio %.2f; %.2f s over backup + restore)\n", total, pisoBackup,
                pisoBackup > 0 ? total / pisoBackup : 0.0, total - pisoBackup - pisoRestore);
    double etapas = 0;
    for (const auto& [nome, segundos] : porEtapa) {
        std::printf("  %-40s %6.2f s\n", qPrintable(nome), segundos);
        etapas += segundos;
    }
    std::printf("  %-40s %6.2f s\n", "before the first stage and after the last", total - etapas);
    std::printf("  %lld kept, %lld removed by the rotation; %.1f MB file\n", (long long)r.mantidos.size(), (long long)r.removidos.size(),
                QFile(r.arquivo).size() / 1048576.0);

    bool ok = check(r.verificacao.situacao == Situacao::Devido && QFileInfo(r.arquivo).isFile() &&
                        QFileInfo(backup::nomeDaConferencia(r.arquivo)).isFile(),
                    "the backup was made, with its check file");
    ok &= check(r.mantidos.size() + r.removidos.size() == kDiasAntigos + 1 && !r.removidos.isEmpty() && r.mantidos.contains(r.arquivo),
                "the rotation kept the new one and removed some of the 60");
    ok &= check(backup::automatico::verificar(banco, ajustes(), agora).situacao == Situacao::NadaMudou,
                "the next close finds nothing changed");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::useHome(home);
    QCoreApplication application(argc, argv);
    bool ok = semMudanca();
    ok &= comMudanca(home);
    return ok ? 0 : 1;
}
