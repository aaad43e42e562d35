// A small program to be run under a name of the test's choosing.
// "dorme": waits until something ends it.
// "finaliza": waits for a line on its standard input, then ends every process
// named like its own executable, itself included, so the call must not
// return; if it does, the exit code is 3.
#include "platform/processes.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "dorme") == 0) {
        for (;;) pause();
    }
    if (argc > 1 && std::strcmp(argv[1], "finaliza") == 0) {
        std::getchar();
        platform::finalizarprocessos(platform::ownExecutableName());
        return 3;
    }
    return 2;
}
