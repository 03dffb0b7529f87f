#include "platform/MessageBox.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace Platform
{
namespace
{
// The first argument of a process started to show a box; its type, caption and text follow.
constexpr const char* kBoxSwitch = "-messagebox";
// How often the wait for a box looks for the program's close.
constexpr uint32_t kCloseCheckMs = 20;

// The program can start itself to show a box (it called RunAsMessageBox).
bool g_boxProcesses = false;

// A message box would wait for an answer no one can give: headless drivers and
// sessions without a display server get the text on stderr.
bool HasDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

uint32_t ToSdlFlags(uint32_t type)
{
    constexpr uint32_t kIconMask = 0xF0;
    return (type & kIconMask) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
}

// The program was asked to close: its window's close and the closing signals both queue SDL_QUIT
// (SDL sends it after the last window's close), which is left in the queue for the message loop.
bool CloseRequested()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// Starts this program as a box process in a process group of its own, which takes along any
// process SDL starts for the box; 0 when it cannot be started.
pid_t StartBoxProcess(uint32_t flags, const char* caption, const char* text)
{
    std::string program = "kestrane";
    std::string boxSwitch = kBoxSwitch;
    std::string flagText = std::to_string(flags);
    std::string captionText = caption;
    std::string bodyText = text;
    char* const arguments[] = {program.data(),     boxSwitch.data(), flagText.data(),
                               captionText.data(), bodyText.data(),  nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t box = 0;
    const int failed = posix_spawn(&box, "/proc/self/exe", nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? box : 0;
}

// Waits until the box is answered or the program is asked to close, which takes the box down.
void WaitForBoxProcess(pid_t box)
{
    int status = 0;
    for (;;)
    {
        const pid_t ended = waitpid(box, &status, WNOHANG);
        if (ended == box || (ended < 0 && errno != EINTR))
            return;
        if (CloseRequested())
        {
            kill(-box, SIGKILL);
            waitpid(box, &status, 0);
            return;
        }
        SDL_Delay(kCloseCheckMs);
    }
}
} // namespace

int MessageBoxA(const char* text, const char* caption, uint32_t type)
{
    text = text ? text : "";
    caption = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // After the close was asked for, a box would only hold the program's end back.
    if (!HasDisplay() || CloseRequested())
        return IDOK;
    const uint32_t flags = ToSdlFlags(type);
    const pid_t box = g_boxProcesses ? StartBoxProcess(flags, caption, text) : 0;
    if (box > 0)
        WaitForBoxProcess(box);
    else
        SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
    return IDOK;
}

std::optional<int> RunAsMessageBox(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], kBoxSwitch) != 0)
    {
        g_boxProcesses = true;
        return std::nullopt;
    }
    const auto flags = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    return SDL_ShowSimpleMessageBox(flags, argv[3], argv[4], nullptr) == 0 ? 0 : 1;
}
} // namespace Platform
