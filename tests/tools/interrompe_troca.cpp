// Loaded into pravolin-cli by LD_PRELOAD: ends the process at once, as a
// power cut would, right after the first rename or hard link whose source is
// the file named in PRAVOLIN_INTERROMPER_APOS.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

namespace {

void talvezInterromper(const char* origem) {
    const char* alvo = getenv("PRAVOLIN_INTERROMPER_APOS");
    if (alvo && origem && strcmp(alvo, origem) == 0) raise(SIGKILL);
}

}  // namespace

extern "C" int rename(const char* de, const char* para) noexcept {
    using Original = int (*)(const char*, const char*);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "rename"));
    const int r = original(de, para);
    if (r == 0) talvezInterromper(de);
    return r;
}

extern "C" int link(const char* de, const char* para) noexcept {
    using Original = int (*)(const char*, const char*);
    static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "link"));
    const int r = original(de, para);
    if (r == 0) talvezInterromper(de);
    return r;
}
