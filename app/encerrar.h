#pragma once
#include <functional>

namespace app {

// The executable name by which the program ends every copy of itself.
inline constexpr const char* kExecutableName = "pravolin";

// Closing the main window: ends every process named "pravolin", this one last
// with exit code 0. Should this process carry another name, the program
// still ends, through its event loop.
void encerrarProcessos();
// Closing the login window: the application ends in the ordinary way.
void terminarAplicacao();

// The two ways to end, replaceable so that tests can watch them instead of ending.
struct EndHooks {
    std::function<void()> encerrarProcessos;
    std::function<void()> terminarAplicacao;
};
EndHooks& endHooks();

}  // namespace app
