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

template <typename TestClass>
int runTests(int argc, char** argv) {
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace testenv

// For tests of windows and pictures: a QApplication on Qt's offscreen platform.
#define PRAVOLIN_TEST_MAIN(TestClass)                              \
    int main(int argc, char** argv) {                              \
        int code = 0;                                              \
        {                                                          \
            QApplication application(argc, argv);                  \
            QTEST_SET_MAIN_SOURCE_PATH                             \
            code = testenv::runTests<TestClass>(argc, argv);       \
        }                                                          \
        return db::fb::endProcess(code);                           \
    }

// For tests without any window.
#define PRAVOLIN_GUILESS_TEST_MAIN(TestClass)                      \
    int main(int argc, char** argv) {                              \
        int code = 0;                                              \
        {                                                          \
            QCoreApplication application(argc, argv);              \
            QTEST_SET_MAIN_SOURCE_PATH                             \
            code = testenv::runTests<TestClass>(argc, argv);       \
        }                                                          \
        return db::fb::endProcess(code);                           \
    }
