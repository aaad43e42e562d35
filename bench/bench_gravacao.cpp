// "Salvar" of a client and of a receipt as the windows do it (edit, one
// column typed, post, commit retaining), with the write statements that
// check the row is still what was read, beside its floor: the same save with
// the statement that finds the row by its key alone, as saves were written
// before. The two alternate, save by save, on the same row of the same
// connection, so that the machine's speed moving touches both alike.
// Goal: no difference that stands out of the spread of the floor.
//
//   bench_gravacao              on the embedded engine
//   bench_gravacao --servidor   through the Firebird server of PRAVOLIN_TEST_SERVER_DB
//                               ("host:/path"; a database of its own beside it, dropped
//                               at the end), with PRAVOLIN_TEST_SERVER_USER and _PASSWORD
#include "benchsupport.h"

#include "data/datamodule.h"
#include "data/schema.h"
#include "db/error.h"
#include "db/query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kRows = 10000;
constexpr int kSaves = 500;  // of each kind

// The modify statement as saves wrote rows before: the row found by its key alone.
db::UpdateSql keyOnly(const schema::Table& t) {
    db::UpdateSql u = schema::updateSql(t);
    QStringList sets;
    for (const schema::Column& c : t.columns) sets << QStringLiteral("%1 = :%1").arg(c.name);
    u.modifySql = QStringLiteral("update %1\nset\n  %2\nwhere\n  %3 = :OLD_%3").arg(t.name, sets.join(QStringLiteral(",\n  ")), t.key);
    return u;
}

void fill(db::Connection* base) {
    base->execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, EMAIL, TELEFONE, ENDERECO, BAIRRO, CIDADE, UF, CEP, DATANASCIMENTO, CPF, "
        "PADRAO, CLASSIFICACAO) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), 'CLIENTE NÚMERO ' || :i, 'cliente' || :i || '@exemplo.com.br', "
        "'(11) 5555-0000', 'RUA DAS FLORES, ' || :i, 'CENTRO', 'SÃO PAULO', 'SP', '01310-100', DATE '1980-02-29', "
        "'123.456.789-09', 'N', 'FÍSICA'); "
        "i = i + 1; END END")
                      .arg(kRows));
    base->defaultTransaction()->commitRetaining();
    bench::fillReceipts(base, kRows);
}

struct Figures {
    QList<double> ms;
    double at(double q) const {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(std::min<qsizetype>(s.size() - 1, qsizetype(q * s.size())));
    }
};

// One save of the current row, as "Salvar" makes it: the post (where the
// check runs), and the whole save with the commit, whose flush to the disk
// is most of it and moves with what else the disk is doing.
struct Save {
    double post, whole;
};
Save save(db::Query* q, const QString& column, const QString& value) {
    QElapsedTimer clock;
    clock.start();
    q->edit();
    q->fieldByName(column).setAsString(value);
    q->post();
    q->applyUpdates();
    const double post = clock.nsecsElapsed() / 1e6;
    Datamodule1->Tra->commitRetaining();
    return {post, clock.nsecsElapsed() / 1e6};
}

void measure(const char* what, db::Query* q, const QString& table, const QString& key, const QString& column) {
    const schema::Table& t = schema::table(table);
    const db::UpdateSql checked = schema::updateSql(t);
    const db::UpdateSql before = keyOnly(t);
    q->close();
    q->setSql({QStringLiteral("SELECT * FROM %1").arg(table), QStringLiteral("ORDER BY %1").arg(key)});
    q->open();
    q->locate(key, kRows / 2);
    Figures postChecked, postFloor, wholeChecked, wholeFloor;
    for (int i = 0; i < 2 * kSaves + 20; ++i) {
        const bool check = i % 2 == 0;
        q->setUpdateSql(check ? &checked : &before);
        const Save s = save(q, column, QStringLiteral("VALOR %1").arg(i));
        if (i < 20) continue;  // the first saves prepare the statements and the engine's caches
        (check ? postChecked : postFloor).ms << s.post;
        (check ? wholeChecked : wholeFloor).ms << s.whole;
    }
    const auto line = [](const QString& label, const Figures& f, const Figures& floor) {
        std::printf("%-40s median %7.3f ms  p90 %7.3f ms | floor (key only) median %7.3f ms  p90 %7.3f ms | ratio %4.2f\n",
                    qPrintable(label), f.at(0.5), f.at(0.9), floor.at(0.5), floor.at(0.9),
                    floor.at(0.5) > 0 ? f.at(0.5) / floor.at(0.5) : 0.0);
    };
    line(QStringLiteral("%1, post").arg(QLatin1String(what)), postChecked, postFloor);
    line(QStringLiteral("%1, with the commit").arg(QLatin1String(what)), wholeChecked, wholeFloor);
    std::fflush(stdout);
    q->setUpdateSql(nullptr);
    q->close();
}

}  // namespace

int main(int argc, char** argv) {
    const bool servidor = argc > 1 && QByteArray(argv[1]) == "--servidor";
    QTemporaryDir home;
    bench::useHome(home);
    QApplication app(argc, argv);
    QString banco;
    if (servidor) {
        const QString target = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
        if (!target.contains(QLatin1Char(':')) || qEnvironmentVariableIsEmpty("PRAVOLIN_TEST_SERVER_USER")) {
            std::printf("--servidor needs PRAVOLIN_TEST_SERVER_DB (host:/path), _USER and _PASSWORD\n");
            return 2;
        }
        banco = target.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/BENCHGRAVACAO.FDB");
        QDir().mkpath(home.path() + QStringLiteral("/.config/pravolin"));
        QFile ini(home.path() + QStringLiteral("/.config/pravolin/Arquivo.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return 2;
        QTextStream(&ini) << "[Configuracoes]\nCaminhoBD=" << banco << "\nUsuarioBD=" << qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER")
                          << "\nSenhaBD=" << qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD") << "\n";
    }
    if (!bench::makeDatabase(fill)) {
        std::printf("the database could not be made\n");
        return 1;
    }
    std::printf("%s, %d clients and %d receipts; %d saves of each kind, alternating\n",
                servidor ? "through the server" : "embedded", kRows, kRows, kSaves);
    int status = 0;
    {
        TDatamodule1 dm;
        Datamodule1 = &dm;
        try {
            measure("client save (TELEFONE)", dm.Clientes, QStringLiteral("CLIENTES"), QStringLiteral("ID_CLIENTE"),
                    QStringLiteral("TELEFONE"));
            measure("receipt save (REFERENTE)", dm.Recibos, QStringLiteral("RECIBOS"), QStringLiteral("ID_RECIBO"),
                    QStringLiteral("REFERENTE"));
        } catch (const db::Error& e) {
            std::printf("%s\n", qPrintable(e.message()));
            status = 1;
        }
        if (servidor) {
            db::fb::Status st;
            Firebird::IAttachment* att = nullptr;
            try {
                dm.Base->close();
                att = db::fb::attach(dm.Base->attachParams());
                att->dropDatabase(&st);
            } catch (...) {
                if (att) att->release();
                std::printf("the bench database %s was left on the server\n", qPrintable(banco));
            }
        }
        Datamodule1 = nullptr;
    }
    return status;
}
