#pragma once
// A database just brought online by a restore has once been found still
// "shutdown" by the attachment that followed it (seen once, on a loaded
// machine, among many runs that found it online). Whatever opens a database
// the program has just restored tries again for a while before a shut-down
// database counts as the answer.
#include "db/error.h"

#include <QElapsedTimer>
#include <QThread>

#include <ibase.h>

namespace db {

// Runs step and answers what it answers; while it fails because the database
// is shut down, runs it again every 100 ms, up to patienceMs, then lets that
// failure through. Any other failure goes through at once.
template <typename Step>
auto whenOnline(Step step, int patienceMs = 3000) -> decltype(step()) {
    QElapsedTimer since;
    since.start();
    for (;;) {
        try {
            return step();
        } catch (const Error& e) {
            if (!e.codes().contains(isc_shutdown) || since.elapsed() >= patienceMs) throw;
        }
        QThread::msleep(100);
    }
}

}  // namespace db
