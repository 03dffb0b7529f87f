#include "platform/d3d9/Window.h"

#include "platform/Messages.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace
{
// LeakSanitizer cannot read the stacks of Mesa's modules once SDL unloads them at exit, and
// reports what they held as leaks; kept loaded, that memory is seen as still reachable.
void KeepGLDriversLoadedUnderSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    static const bool pinned = []
    {
        for (const char* library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0",
                                    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)pinned;
#endif
}

// Loading the GL driver and opening its display takes about half a second with Mesa, and
// SDL undoes both when its last window goes. The first window keeps the video system and
// the driver for the rest of the process, so a window made again (a new device, a test)
// comes at once. Called after the attributes are set: the driver picks its configuration
// from them when it loads, and they never change.
void KeepGLDriverOpen()
{
    static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)kept;
}
} // namespace

namespace Platform
{
namespace
{
// Whether the window procedure swallows the system command (answers 1) rather than leaving it
// to the window system.
bool Swallows(uintptr_t command)
{
    return DispatchMessageA(MSG{WM_SYSCOMMAND, command, 0}) == 1;
}

// Whether the procedure keeps the window where it is and at its size.
bool KeepsWindowFixed()
{
    return Swallows(SC_SIZE) || Swallows(SC_MOVE) || Swallows(SC_MAXIMIZE);
}

// SDL falls back on a driver without a screen when it reaches no display: a window there is one
// no one sees. Such a driver serves only when asked for by name.
bool ShowsNothing()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool headless =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    return headless && (asked == nullptr || asked[0] == '\0');
}

void Fail(std::string* whyNot, const std::string& reason)
{
    if (whyNot)
        *whyNot = reason;
    else
        std::fprintf(stderr, "Window: %s\n", reason.c_str());
}
} // namespace

std::unique_ptr<Window> Window::Create(const char* className, const char* title, int clientWidth,
                                       int clientHeight, bool fullscreen, std::string* whyNot)
{
    KeepGLDriversLoadedUnderSanitizer();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        Fail(whyNot, std::string("cannot start the video system: ") + SDL_GetError());
        return nullptr;
    }
    if (ShowsNothing())
    {
        Fail(whyNot, "no display to open the window on (set DISPLAY, or SDL_VIDEODRIVER=offscreen to run "
                     "without a screen)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The fixed-function pipeline needs a compatibility context; a 2.1 request gets one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    KeepGLDriverOpen();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    // SDL changes no setting of a window made in full screen: it is made fixed if it is to be.
    if (!KeepsWindowFixed())
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                          clientHeight, flags);
    if (!window)
    {
        Fail(whyNot, std::string("cannot create the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window(window, className));
    result->FollowWindowProc();
    return result;
}

Window::~Window()
{
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::GetClientSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    if (width <= 0 || height <= 0)
        SDL_GetWindowSize(m_window, &width, &height);
}

bool Window::SetClientSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    SDL_SetWindowSize(m_window, width, height);
    return true;
}

bool Window::SetFullscreen(bool fullscreen, int width, int height)
{
    if (fullscreen)
    {
        // While still windowed: SDL changes no setting of a full-screen window.
        FollowWindowProc();
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest{};
        const int display = SDL_GetWindowDisplayIndex(m_window);
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest))
            SDL_SetWindowDisplayMode(m_window, &closest);
        else
            SDL_SetWindowSize(m_window, width, height);
        return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    if (SDL_SetWindowFullscreen(m_window, 0) != 0)
        return false;
    FollowWindowProc();
    // No size asked: the window keeps the size it has.
    return width <= 0 || height <= 0 || SetClientSize(width, height);
}

void Window::FollowWindowProc()
{
    MINMAXINFO info;
    DispatchMessageA(MSG{WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info)});
    // SDL holds the program's own sizes to the minimum as well: a window the program made smaller
    // keeps its size, and the user cannot drag it smaller than that.
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    SDL_SetWindowMinimumSize(m_window, std::clamp(info.ptMinTrackSize.x, 1, std::max(width, 1)),
                             std::clamp(info.ptMinTrackSize.y, 1, std::max(height, 1)));
    SDL_SetWindowResizable(m_window, KeepsWindowFixed() ? SDL_FALSE : SDL_TRUE);
    if (Swallows(SC_MONITORPOWER))
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool Window::IsFullscreen() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}
} // namespace Platform
