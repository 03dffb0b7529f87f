#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform
{
namespace
{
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
} // namespace

int MessageBoxA(const char* text, const char* caption, uint32_t type)
{
    text = text ? text : "";
    caption = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (HasDisplay())
        SDL_ShowSimpleMessageBox(ToSdlFlags(type), caption, text, nullptr);
    return IDOK;
}
} // namespace Platform
