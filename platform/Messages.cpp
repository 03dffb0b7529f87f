#include "platform/Messages.h"

#include <SDL.h>

#include <deque>

namespace Platform
{
namespace
{
WindowProc g_windowProc = nullptr;
bool g_eventsStarted = false;
// Messages posted by the program; they come before the system's events.
std::deque<MSG> g_posted;

void Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_posted.push_back(MSG{message, wParam, lParam});
}

// Turns one window event into the messages the procedure would get for it.
void TranslateWindowEvent(const SDL_WindowEvent& window)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        Post(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    // Showing a window activates it, as on the system the game was made for; a display that
    // hands out no focus (offscreen) would otherwise never let the game run.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        Post(WM_SIZE, SIZE_MAXHIDE, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Post(WM_SIZE, SIZE_MAXIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A drag of the border ends in a new size: the same as a restore at that size.
        Post(WM_SIZE, SIZE_RESTORED, (static_cast<intptr_t>(window.data2) << 16) | (window.data1 & 0xFFFF));
        break;
    case SDL_WINDOWEVENT_MOVED:
        Post(WM_MOVE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Post(WM_PAINT, 0, 0);
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& event)
{
    if (event.type == SDL_QUIT)
        Post(WM_CLOSE, 0, 0);
    else if (event.type == SDL_WINDOWEVENT)
        TranslateWindowEvent(event.window);
}

bool TakePosted(MSG& message)
{
    if (g_posted.empty())
        return false;
    message = g_posted.front();
    g_posted.pop_front();
    return true;
}
} // namespace

bool RegisterWindowProc(WindowProc proc)
{
    if (!g_eventsStarted)
    {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
            return false;
        g_eventsStarted = true;
    }
    g_windowProc = proc;
    return true;
}

void UnregisterWindowProc()
{
    g_windowProc = nullptr;
    g_posted.clear();
    if (g_eventsStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        g_eventsStarted = false;
    }
}

bool PeekMessageA(MSG& message)
{
    if (TakePosted(message))
        return true;
    if (!g_eventsStarted)
        return false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        Translate(event);
        if (TakePosted(message))
            return true;
    }
    return false;
}

bool GetMessageA(MSG& message)
{
    while (!TakePosted(message))
    {
        SDL_Event event;
        if (!g_eventsStarted || !SDL_WaitEvent(&event))
        {
            // Nothing can arrive any more: end the loop rather than wait forever.
            message = MSG{WM_QUIT, 0, 0};
            return false;
        }
        Translate(event);
    }
    return message.message != WM_QUIT;
}

intptr_t DispatchMessageA(const MSG& message)
{
    return g_windowProc ? g_windowProc(message.message, message.wParam, message.lParam) : 0;
}

void PostMessageA(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Post(message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    Post(WM_QUIT, static_cast<uintptr_t>(exitCode), 0);
}

void DestroyWindow()
{
    DispatchMessageA(MSG{WM_DESTROY, 0, 0});
}
} // namespace Platform
