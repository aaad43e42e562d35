// Per keystroke, on databases of 100,000 and 1,000,000 clients, issuers and
// receipts: the name completion of the receipt editor and each lookup's
// re-query with its grid showing the first screen of rows, for typed texts
// that match half the table, one row, or nothing. Each figure is printed
// beside its floor, measured in the same run on the same connection: a bare
// index range scan that reads the first screenful of the matching names.
// Also the editor's "Cancelar Recibo", which shows the oldest receipt,
// beside a bare read of that one row.
// Goals: median under 10 ms and p99 under 50 ms per keystroke at any size,
// memory under 150 MB; cancel under 50 ms and 20 MB more.
//
//   bench_consultas                 both sizes, each in a process of its own
//   bench_consultas 1000000         one size
//   bench_consultas 100000 --antes  also the receipt lookup and the cancel as they
//                                   were before (whole table read: slow, large)
//   bench_consultas 1000000 --servidor
//                                   the same through a Firebird server: the database
//                                   is copied to PRAVOLIN_TEST_SERVER_DB ("host:/path")
//                                   and opened with PRAVOLIN_TEST_SERVER_USER and
//                                   _PASSWORD (scripts/bench-servidor starts a
//                                   throw-away server and sets them)
#include "benchsupport.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "data/settings.h"
#include "db/query.h"
#include "platform/paths.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "registers/consultacli.h"
#include "registers/consultaemitente.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/lookupform.h"
#include "widgets/prefixsearch.h"
#include "widgets/textbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// One row in the whole table has this name; none begins with the other.
const QString kOne = QStringLiteral("ZÉLIA ÚNICA");
const QString kNone = QStringLiteral("XAVANTE");

// Half the names begin with "MA"; the rest spread over four first names.
// The newest receipt's issuer is PADARIA, the first issuer, as in a real
// database where the issuers are few and the editor finds its issuer at once.
void fill(db::Connection* base, int rows) {
    base->execute(QStringLiteral("INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES "
                                 "(GEN_ID(GEN_EMITENTE_ID, 1), 'PADARIA', '12.345.678/0001-95', 'SÃO PAULO')"));
    constexpr int kChunk = 100000;
    for (int from = 0; from < rows; from += kChunk) {
        base->execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = %1; DECLARE nome VARCHAR(50); BEGIN "
            "WHILE (i < %2) DO BEGIN "
            "nome = DECODE(MOD(i, 8), 0, 'MARIA', 1, 'JOAO', 2, 'MARCOS', 3, 'ANA', 4, 'MARTA', 5, 'PEDRO', 6, 'MATEUS', 'LUCIA') "
            "|| ' ' || DECODE(MOD(i / 8, 6), 0, 'SILVA', 1, 'SOUZA', 2, 'OLIVEIRA', 3, 'SANTOS', 4, 'PEREIRA', 'COSTA') || ' ' || i; "
            "IF (i = %3) THEN nome = '%4'; "
            "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CPF, CLASSIFICACAO) VALUES (GEN_ID(GEN_CLIENTES_ID, 1), :nome, '12345678909', 'FÍSICA'); "
            "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES (GEN_ID(GEN_EMITENTE_ID, 1), :nome, '1', 'SANTOS'); "
            "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO, REFERENTE) VALUES "
            "(GEN_ID(GEN_RECIBOS_ID, 1), :nome, IIF(MOD(:i, 3) = 1, :nome, 'PADARIA'), MOD(:i, 100000) + 0.5, "
            "DATEADD(-MOD(:i, 3650) DAY TO DATE '2026-12-12'), IIF(MOD(:i, 2) = 0, 'RECEBIMENTO', 'PAGAMENTO'), 'SERVIÇOS'); "
            "i = i + 1; END END")
                          .arg(from)
                          .arg(std::min(rows, from + kChunk))
                          .arg(rows / 2 + 7)
                          .arg(kOne));
        base->defaultTransaction()->commitRetaining();
    }
}

struct Figures {
    QList<double> ms;
    void add(double v) { ms << v; }
    double at(double q) const {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(std::min<qsizetype>(s.size() - 1, qsizetype(q * s.size())));
    }
};

void typeKey(QWidget* w, QChar c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

double mb(long kb) { return kb / 1024.0; }

void report(const QString& what, const Figures& f, const Figures& floor) {
    std::printf("%-52s keys %3lld  median %7.2f ms  p99 %7.2f ms | floor median %6.2f ms  p99 %6.2f ms | ratio %5.1f\n",
                qPrintable(what), (long long)f.ms.size(), f.at(0.5), f.at(0.99), floor.at(0.5), floor.at(0.99),
                floor.at(0.5) > 0 ? f.at(0.5) / floor.at(0.5) : 0.0);
    std::fflush(stdout);
}

// The floor for a typed text: the first screenful (30 rows) of the names
// that begin with it, read through the column's index in name order.
double floorMs(const QString& table, const QString& column, const QString& typed) {
    QElapsedTimer clock;
    clock.start();
    db::Query q;
    q.setDatabase(Datamodule1->Base);
    q.setTransaction(Datamodule1->Tra);
    q.setSql({QStringLiteral("SELECT FIRST 30 * FROM %1 WHERE %2 STARTING WITH :PREFIXO ORDER BY %2").arg(table, column)});
    widgets::setPrefixParams(&q, typed);
    q.open();
    while (!q.eof()) q.next();
    return clock.nsecsElapsed() / 1e6;
}

// Each keystroke of each text, the last one typed over and over too (the
// user correcting): the figure, and the floor for the same text.
struct Typing {
    QString name;
    QStringList texts;
};

const QList<Typing> kTypings = {
    {QStringLiteral("half the table (MA...)"), {QStringLiteral("MA"), QStringLiteral("MARIA SILVA")}},
    {QStringLiteral("one row"), {kOne}},
    {QStringLiteral("no row"), {kNone}},
};

// Hands the local database over to the server of PRAVOLIN_TEST_SERVER_DB: its
// account may read and write every table and generator, the file is copied
// where the server reads it, and the settings name the server.
bool moveToServer() {
    const QString target = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_DB");
    const QString user = qEnvironmentVariable("PRAVOLIN_TEST_SERVER_USER");
    const int colon = int(target.indexOf(QLatin1Char(':')));
    if (colon <= 0 || user.isEmpty()) {
        std::printf("--servidor needs PRAVOLIN_TEST_SERVER_DB (host:/path), _USER and _PASSWORD\n");
        return false;
    }
    const QString local = data::databaseName(data::readSettings());
    {
        TDatamodule1 dm;
        dm.Base->open();
        QStringList grants;
        db::Query q;
        q.setDatabase(dm.Base);
        q.setSql({QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), 'ALL ON TABLE' FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                 "UNION ALL SELECT TRIM(RDB$GENERATOR_NAME), 'USAGE ON GENERATOR' FROM RDB$GENERATORS "
                                 "WHERE RDB$SYSTEM_FLAG = 0")});
        for (q.open(); !q.eof(); q.next())
            grants << QStringLiteral("GRANT %1 %2 TO USER %3").arg(q.field(1).asString(), q.field(0).asString(), user);
        q.close();
        for (const QString& g : grants) dm.Base->execute(g);
        dm.Tra->commit();
        dm.Base->close();
    }
    const QString remote = target.mid(colon + 1);
    QFile::remove(remote);
    if (!QFile::copy(local, remote) ||
        !QFile(remote).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup)) {
        std::printf("could not copy the database to %s\n", qPrintable(remote));
        return false;
    }
    QDir().mkpath(platform::systemFolder());
    QFile ini(platform::systemFolder() + QLatin1Char('/') + QLatin1String(data::kIniFile));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::printf("could not write %s\n", qPrintable(ini.fileName()));
        return false;
    }
    ini.write(QStringLiteral("[Configuracoes]\nCaminhoBD=%1\nUsuarioBD=%2\nSenhaBD=%3\n")
                  .arg(target, user, qEnvironmentVariable("PRAVOLIN_TEST_SERVER_PASSWORD"))
                  .toUtf8());
    return true;
}

void reshow() {
    FRrecibo->hide();
    FRrecibo->show();
    QApplication::processEvents();
}

int runSize(int rows, bool antes, bool servidor) {
    QTemporaryDir home;
    bench::useHome(home);
    int argc = 1;
    char arg0[] = "bench_consultas";
    char* argv[] = {arg0, nullptr};
    app::Application application(argc, argv);
    app::prepareApplication();

    QElapsedTimer clock;
    clock.start();
    if (!bench::makeCachedDatabase(QStringLiteral("consultas-%1-v2").arg(rows), [rows](db::Connection* b) { fill(b, rows); }))
        return 1;
    if (servidor && !moveToServer()) return 1;
    std::printf("== %d clients, issuers and receipts%s (database ready in %.1f s)\n", rows, servidor ? ", through the server" : "",
                clock.elapsed() / 1000.0);
    app::createInstances();

    // The lookups: every keystroke re-runs the query; the grid then paints
    // its first screen of rows.
    auto lookup = [&](widgets::LookupForm* window, const char* what, const QString& table, const QString& column) {
        window->show();
        QApplication::processEvents();
        for (const Typing& t : kTypings) {
            Figures keys, floor;
            for (int pass = 0; pass < 2; ++pass) {
                for (const QString& text : t.texts) {
                    window->EDlocalizar->setFocus();
                    window->EDlocalizar->clear();
                    for (int i = 0; i < text.size(); ++i) {
                        clock.restart();
                        typeKey(window->EDlocalizar, text.at(i).toLower());
                        window->DBGrid1->grab();
                        keys.add(clock.nsecsElapsed() / 1e6);
                        floor.add(floorMs(table, column, text.left(i + 1)));
                    }
                }
            }
            report(QStringLiteral("%1, %2").arg(QLatin1String(what), t.name), keys, floor);
        }
        window->hide();
    };
    lookup(FRconsultarec, "receipt lookup", QStringLiteral("RECIBOS"), QStringLiteral("EMITENTE"));
    lookup(FRconsultacli, "client lookup", QStringLiteral("CLIENTES"), QStringLiteral("CLIENTE"));
    lookup(FRconsultaemitente, "issuer lookup", QStringLiteral("EMITENTE"), QStringLiteral("EMITENTE"));
    std::printf("peak memory of the lookups %.1f MB\n", mb(bench::peakKb()));
    if (antes) {
        // The receipt lookup as it was: one statement, the OR of the two
        // prefix tests, the receipts walked by number (no index on the other
        // party); a text that matches nothing reads the whole table.
        Figures old;
        for (int run = 0; run < 3; ++run) {
            clock.restart();
            db::Query q;
            q.setDatabase(Datamodule1->Base);
            q.setTransaction(Datamodule1->Tra);
            q.setSql({QStringLiteral("SELECT * FROM RECIBOS WHERE (") + widgets::prefixCondition("CLIENTE", widgets::Reach::Scan) +
                      QStringLiteral(") OR (") + widgets::prefixCondition("EMITENTE", widgets::Reach::Scan) +
                      QStringLiteral(") ORDER BY ID_RECIBO")});
            widgets::setPrefixParams(&q, kNone);
            q.open();
            old.add(clock.nsecsElapsed() / 1e6);
        }
        std::printf("%-52s median %.1f ms\n", "receipt lookup before, a text matching no row", old.at(0.5));
    }

    // The editor. Its issuer drop-down lists every issuer: with a million of
    // them (this database) that list alone holds hundreds of MB; a real
    // database has a handful.

    FRrecibo->show();
    QApplication::processEvents();
    std::printf("memory with the editor shown: %.1f MB\n", mb(bench::peakKb()));

    // "Cancelar Recibo": the oldest receipt shown, from an edit of the newest.
    {
        Figures cancel, floor;
        long grown = 0;
        for (int run = 0; run < 9; ++run) {
            reshow();
            FRrecibo->BTalterarClick();
            const long before = bench::rssKb();
            clock.restart();
            FRrecibo->BTcancelarClick();
            QApplication::processEvents();
            cancel.add(clock.nsecsElapsed() / 1e6);
            grown = std::max(grown, bench::rssKb() - before);
            if (FRrecibo->DBEdit1->text() != QLatin1String("1")) std::printf("cancel shows %s, not 1\n", qPrintable(FRrecibo->DBEdit1->text()));
            clock.restart();
            db::Query q;
            q.setDatabase(Datamodule1->Base);
            q.setTransaction(Datamodule1->Tra);
            q.setSql({QStringLiteral("SELECT FIRST 1 * FROM RECIBOS ORDER BY ID_RECIBO")});
            q.open();
            floor.add(clock.nsecsElapsed() / 1e6);
        }
        report(QStringLiteral("Cancelar Recibo (oldest receipt shown)"), cancel, floor);
        std::printf("%-52s %.1f MB more\n", "Cancelar Recibo memory", mb(grown));
        if (antes) {
            // As the editor did it before: the newest-first list walked to its end.
            db::Query* r = Datamodule1->Recibos;
            const long before = bench::rssKb();
            clock.restart();
            r->close();
            r->setSql({QStringLiteral("SELECT * FROM RECIBOS"), QStringLiteral("ORDER BY ID_RECIBO DESC")});
            r->open();
            r->last();
            std::printf("%-52s %.1f ms, %.1f MB more\n", "Cancelar Recibo, before (list walked to its end)", clock.nsecsElapsed() / 1e6,
                        mb(bench::rssKb() - before));
            r->close();
        }
    }

    // Name completion: the editor on a saved receipt, typing names letter by letter.
    reshow();
    FRrecibo->BTalterarClick();
    for (const Typing& t : kTypings) {
        Figures keys, floor;
        for (const QString& text : t.texts) {
            FRrecibo->DBemitente->setFocus();
            FRrecibo->DBemitente->clear();
            for (int i = 0; i < text.size(); ++i) {
                clock.restart();
                typeKey(FRrecibo->DBemitente, text.at(i));
                keys.add(clock.nsecsElapsed() / 1e6);
                floor.add(floorMs(QStringLiteral("CLIENTES"), QStringLiteral("CLIENTE"), text.left(i + 1)));
            }
        }
        report(QStringLiteral("name completion, ") + t.name, keys, floor);
    }
    FRrecibo->BTcancelarClick();
    FRrecibo->hide();

    std::printf("peak memory with the editor %.1f MB\n", mb(bench::peakKb()));
    std::fflush(stdout);
    app::destroyInstances();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i) a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    const bool antes = args.contains(QStringLiteral("--antes"));
    const bool servidor = args.contains(QStringLiteral("--servidor"));
    for (const QString& a : args) {
        bool ok = false;
        const int rows = a.toInt(&ok);
        if (ok) {
            if (rows < 1000 || rows > 10000000) {
                std::fprintf(stderr, "number of rows out of range (1000 to 10000000): %d\n", rows);
                return 2;
            }
            return runSize(rows, antes, servidor);
        }
    }
    // Each size in a process of its own, so that each peak memory is its own.
    int status = 0;
    for (const char* size : {"100000", "1000000"}) {
        QStringList childArgs{QString::fromLatin1(size)};
        if (antes) childArgs << QStringLiteral("--antes");
        if (servidor) childArgs << QStringLiteral("--servidor");
        std::fflush(stdout);
        status |= QProcess::execute(QString::fromLocal8Bit(argv[0]), childArgs);
    }
    return status;
}
