#pragma once
// The test programs' mains. Each runs its test object and lets it go (its
// sandbox folders are removed) and the application object after it (Qt's
// fonts let go of their caches), then ends as the program does: the engine
// is shut down and the process ends at once, after the leak check of the
// sanitizer build. Left to the exit handlers, the client library unloads the
// engine while its threads may still run, and the leak checker, stopping
// every thread to look at their stacks, crashed on one of them.
#include "db/firebird.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtTest>

namespace testenv {

// Runs the tests of TestClass in an application object of the given kind,
// prepared by `prepare` when given, then ends the process.
template <typename Application, typename TestClass>
int runTestProgram(int argc, char** argv, void (*prepare)() = nullptr) {
    int code = 0;
    {
        Application application(argc, argv);
        if (prepare) prepare();
        TestClass test;
        code = QTest::qExec(&test, argc, argv);
    }
    return db::fb::endProcess(code);
}

}  // namespace testenv

// For tests of windows and pictures: a QApplication on Qt's offscreen platform.
#define PRAVOLIN_TEST_MAIN(TestClass)                                                 \
    int main(int argc, char** argv) {                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                    \
        return testenv::runTestProgram<QApplication, TestClass>(argc, argv);          \
    }

// For tests without any window.
#define PRAVOLIN_GUILESS_TEST_MAIN(TestClass)                                         \
    int main(int argc, char** argv) {                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                    \
        return testenv::runTestProgram<QCoreApplication, TestClass>(argc, argv);      \
    }
