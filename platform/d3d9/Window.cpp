#include "platform/d3d9/Window.h"

#include <SDL.h>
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
} // namespace

namespace Platform
{
std::unique_ptr<Window> Window::Create(const char* className, const char* title, int clientWidth,
                                       int clientHeight, bool fullscreen)
{
    KeepGLDriversLoadedUnderSanitizer();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "Window: cannot start the video system: %s\n", SDL_GetError());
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
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                          clientHeight, flags);
    if (!window)
    {
        std::fprintf(stderr, "Window: cannot create the window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window, className));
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
    // No size asked: the window keeps the size it has.
    return width <= 0 || height <= 0 || SetClientSize(width, height);
}

bool Window::IsFullscreen() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}
} // namespace Platform
