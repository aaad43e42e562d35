// Start-up as whole processes, each beside its floor in the same run, in turn
// (floor, program, floor, program ...) so that a drift of the machine's speed
// touches both: `pravolin-cli recibo 1 --folha 1 --pdf` against a Qt program
// writing one PDF page (piso_pdf), and the program's start to its login window
// painted against a bare frameless window (piso_janela). The command line:
// wall time from the start of the process to its end, and its peak resident
// memory as the kernel accounts it. The windows: from the start of the
// process to the line "pintada KB" that PRAVOLIN_REPORT_FIRST_PAINT makes
// them write once their first paint has been handled, and the peak memory
// they report in it; the rest of their run is not counted. Also the engine's
// fixed cost of an attachment (piso_anexo: a bare attachment through the
// client library, no Qt, against an empty process), which every program that
// opens the database pays, and the command line against its floor plus that
// cost. Goals: the command line under 2x its floor (or its floor plus the
// engine's fixed cost), the login window within 1.5x its floor. The login
// window is also measured against a window showing its texts in its fonts.
// The windows are shown on the X display when there is one (DISPLAY set, as
// under xvfb-run), where a user sees them, else on the offscreen platform.
// With --mensais N, the login window is measured once more on a database that
// also holds N monthly receipts (the login's notice counts those due), against
// the same program on the database without them as its floor. Goal: within
// 1.1x that floor.
//
//   bench_partida                  bench_partida --mensais 100000
#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 15;

struct Run {
    double ms = 0;
    double peakMb = 0;
    int status = -1;
};

// Starts the command with its output thrown away, or read up to the line
// "pintada KB" when `untilPainted`, and waits for its end.
Run runProcess(const QStringList& command, bool untilPainted) {
    std::vector<QByteArray> bytes;
    for (const QString& a : command) bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    if (untilPainted && pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (untilPainted) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (untilPainted) {
        close(out[1]);
        QByteArray text;
        char buf[256];
        bool painted = false;
        for (ssize_t n; started && (n = read(out[0], buf, sizeof buf)) > 0;) {
            text.append(buf, n);
            if (!painted && text.contains('\n') && text.startsWith("pintada ")) {
                painted = true;
                run.ms = clock.nsecsElapsed() / 1e6;
                run.peakMb = text.mid(8, text.indexOf('\n') - 8).toLong() / 1024.0;
            }
        }
        close(out[0]);
        if (!painted) run.ms = 0;
    }
    if (started) {
        rusage usage{};
        int status = 0;
        wait4(pid, &status, 0, &usage);
        if (!untilPainted) {
            run.ms = clock.nsecsElapsed() / 1e6;
            run.peakMb = usage.ru_maxrss / 1024.0;
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (run.ms == 0 && run.status == 0) run.status = -2;  // never reported its paint
    }
    return run;
}

struct Medians {
    bool ok = false;
    double ms = 0, floorMs = 0;
};

// Runs the floor and the program in turn, after one run of each not counted,
// and prints both with the ratio (the median of the ratios of each pair).
Medians compare(const char* what, const QStringList& program, const char* floorName, const QStringList& floor, bool untilPainted) {
    for (const QStringList& c : {floor, program})
        if (const Run r = runProcess(c, untilPainted); r.status != 0) {
            std::printf("%s: %s ended with %d\n", what, qPrintable(c.join(' ')), r.status);
            return {};
        }
    std::vector<double> ms, mb, floorMs, floorMb, ratios;
    for (int i = 0; i < kRuns; ++i) {
        const Run f = runProcess(floor, untilPainted);
        const Run p = runProcess(program, untilPainted);
        if (f.status != 0 || p.status != 0) {
            std::printf("%s: a run ended with %d / %d\n", what, f.status, p.status);
            return {};
        }
        floorMs.push_back(f.ms);
        floorMb.push_back(f.peakMb);
        ms.push_back(p.ms);
        mb.push_back(p.peakMb);
        ratios.push_back(p.ms / f.ms);
    }
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    const auto [flo, fhi] = std::minmax_element(floorMs.begin(), floorMs.end());
    std::printf("%s: median %.0f ms (%.0f-%.0f), peak %.1f MB | floor, %s: %.0f ms (%.0f-%.0f), %.1f MB | ratio %.2f\n", what,
                bench::median(ms), *lo, *hi, bench::median(mb), floorName, bench::median(floorMs), *flo, *fhi,
                bench::median(floorMb), bench::median(ratios));
    return {true, bench::median(ms), bench::median(floorMs)};
}

}  // namespace

int main(int argc, char** argv) {
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    int mensais = 0;
    if (argc == 3 && QByteArray(argv[1]) == "--mensais") {
        bool lido = false;
        mensais = QByteArray(argv[2]).toInt(&lido);
        if (!lido || mensais < 1 || mensais > 10000000) {
            std::printf("--mensais takes a number of monthly receipts, 1 to 10000000\n");
            return 2;
        }
    } else if (argc != 1) {
        std::printf("usage: bench_partida [--mensais N]\n");
        return 2;
    }
    QTemporaryDir home;
    bench::useHome(home);
    qputenv("PRAVOLIN_REPORT_FIRST_PAINT", "1");
    // Lock files of its own: nothing these runs do reaches other users of the engine.
    QDir().mkpath(home.filePath(QStringLiteral("firebird-lock")));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(home.filePath(QStringLiteral("firebird-lock"))));
    QCoreApplication application(argc, argv);
    // A database of 1,000 receipts; the command line exports the first.
    if (!bench::makeDatabase([](db::Connection* base) { bench::fillReceipts(base, 1000); })) {
        std::printf("could not make the database\n");
        return 1;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString pdf = home.filePath(QStringLiteral("recibo.pdf"));
    std::printf("%d runs of each, in turn, after one not counted; wall time of the whole process\n", kRuns);
    const QString database = data::databaseName(data::readSettings());
    const Medians cli = compare("pravolin-cli recibo 1 --folha 1 --pdf",
                                {QStringLiteral(PRAVOLIN_CLI), QStringLiteral("recibo"), QStringLiteral("1"), QStringLiteral("--folha"),
                                 QStringLiteral("1"), QStringLiteral("--pdf"), pdf},
                                "a Qt program writing one PDF page",
                                {dir + QStringLiteral("/piso_pdf"), home.filePath(QStringLiteral("piso.pdf"))}, false);
    // What the engine costs any program that attaches: a bare attachment
    // through the client library against a process that does nothing.
    const Medians engine = compare("bare attach, read one row, detach (no Qt)", {dir + QStringLiteral("/piso_anexo"), database},
                                   "an empty process", {dir + QStringLiteral("/piso_anexo"), QStringLiteral("--vazio")}, false);
    if (cli.ok && engine.ok) {
        const double fixed = engine.ms - engine.floorMs, floorPlus = cli.floorMs + fixed;
        std::printf("the engine's fixed cost of an attachment: %.0f ms; pravolin-cli against the PDF floor plus it (%.0f ms): ratio %.2f; "
                    "without it, against the PDF floor: ratio %.2f\n",
                    fixed, floorPlus, cli.ms / floorPlus, (cli.ms - fixed) / cli.floorMs);
    }
    if (display) qputenv("QT_QPA_PLATFORM", "xcb");
    std::printf("the windows on %s\n", display ? qPrintable(QStringLiteral("the X display ") + qEnvironmentVariable("DISPLAY"))
                                                : "the offscreen platform (no DISPLAY)");
    const Medians login = compare("start to the login window painted", {QStringLiteral(PRAVOLIN)}, "a bare frameless window",
                                  {dir + QStringLiteral("/piso_janela")}, true);
    // The same window with the login window's texts: what its fonts cost.
    const Medians texts = compare("start to the login window painted", {QStringLiteral(PRAVOLIN)},
                                  "a frameless window with the login window's texts", {dir + QStringLiteral("/piso_janela"), QStringLiteral("--textos")}, true);
    bool ok = cli.ok && engine.ok && login.ok && texts.ok;
    if (mensais > 0) {
        // A second database with the same receipts and the monthly ones,
        // named by a configuration folder of its own.
        const QString config = home.filePath(QStringLiteral("mensais-config"));
        QDir().mkpath(config + QStringLiteral("/pravolin"));
        QFile ini(config + QStringLiteral("/pravolin/Arquivo.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        ini.write(QStringLiteral("[Configuracoes]\nCaminhoBD=%1\n").arg(home.filePath(QStringLiteral("Pravolin/MENSAIS.FDB"))).toUtf8());
        ini.close();
        const QByteArray deSempre = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const bool feito = bench::makeDatabase([mensais](db::Connection* base) {
            bench::fillReceipts(base, 1000);
            bench::fillMonthly(base, mensais, true);
        });
        qputenv("XDG_CONFIG_HOME", deSempre);
        if (!feito) {
            std::printf("could not make the database of monthly receipts\n");
            return 1;
        }
        // Both through env, so that both pay for it alike.
        const Medians comMensais =
            compare(qPrintable(QStringLiteral("start to the login window painted, %1 monthly receipts").arg(mensais)),
                    {QStringLiteral("/usr/bin/env"), QStringLiteral("XDG_CONFIG_HOME=") + config, QStringLiteral(PRAVOLIN)},
                    "the same without them",
                    {QStringLiteral("/usr/bin/env"), QStringLiteral("XDG_CONFIG_HOME=") + QFile::decodeName(deSempre), QStringLiteral(PRAVOLIN)},
                    true);
        ok = ok && comMensais.ok;
    }
    return ok ? 0 : 1;
}
