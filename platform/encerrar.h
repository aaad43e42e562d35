#pragma once
#include <functional>

namespace platform {

// The executable name by which the program ends every copy of itself.
inline constexpr const char* kExecutableName = "pravolin";

// Closing the main window: ends every process of this user named "pravolin",
// this one last with exit code 0; other users' copies run on. Should this process carry another name, the program
// still ends, through its event loop.
void encerrarProcessos();
// Closing the login window (and the end the backup window asks for): the
// application ends in the ordinary way; modal showings in progress end at
// once, without the close steps of their windows.
void terminarAplicacao();

// The two ways to end, replaceable so that tests can watch them instead of ending.
struct EndHooks {
    std::function<void()> encerrarProcessos;
    std::function<void()> terminarAplicacao;
};
EndHooks& endHooks();

}  // namespace platform
