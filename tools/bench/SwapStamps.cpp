// Preloaded into the game by idle-menu.sh: writes the monotonic time of every buffer swap, in
// seconds, one a line, to the file KESTRANE_SWAP_STAMPS names, so frames are counted as the
// screen gets them and from outside the game; not a test.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const auto next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static FILE* const stamps = []
    {
        const char* path = std::getenv("KESTRANE_SWAP_STAMPS");
        FILE* file = path ? std::fopen(path, "we") : nullptr;
        // A line at a time, so every stamp is whole however the game is stopped.
        if (file)
            std::setvbuf(file, nullptr, _IOLBF, 64);
        return file;
    }();
    next(window);
    if (!stamps)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stamps, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
}
