#pragma once
// The application's window messages: the events of the windowing system
// (SDL2) turned into the messages the game's window procedure answers, with
// the numbers of the system the game was made for. The window itself belongs
// to the render device; this layer only queues, waits for and hands on its
// messages, and runs the procedure when the main window is destroyed.

#include <cstdint>

namespace Platform
{
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;

// The low word of WM_ACTIVATE's wParam.
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;
constexpr uintptr_t WA_CLICKACTIVE = 2;

// WM_SIZE's wParam.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;
constexpr uintptr_t SIZE_MAXHIDE = 4;

// WM_SYSCOMMAND's wParam (its low four bits are the system's own).
constexpr uintptr_t SC_SIZE = 0xF000;
constexpr uintptr_t SC_MOVE = 0xF010;
constexpr uintptr_t SC_MAXIMIZE = 0xF030;
constexpr uintptr_t SC_MONITORPOWER = 0xF170;

struct POINT
{
    int32_t x = 0;
    int32_t y = 0;
};

// WM_GETMINMAXINFO's lParam points at this: the procedure may raise the smallest size the
// user can drag the window to.
struct MINMAXINFO
{
    POINT ptMinTrackSize;
};

struct MSG
{
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The window procedure: answers a message; the result goes back to the sender.
using WindowProc = intptr_t (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Starts the event queue of the windowing system (closing signals then arrive as WM_CLOSE) and
// installs the procedure; false when the event system cannot start.
bool RegisterWindowProc(WindowProc proc);
// Stops the event queue, forgets the procedure and drops the queued messages.
void UnregisterWindowProc();

// Takes the next message without waiting; false when none is queued.
bool PeekMessageA(MSG& message);
// Waits for the next message; false when it is WM_QUIT (or the event system failed).
bool GetMessageA(MSG& message);
// Hands a message to the window procedure; its result, 0 without a procedure.
intptr_t DispatchMessageA(const MSG& message);
// Queues a message for the window procedure.
void PostMessageA(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues WM_QUIT; the loop ends when it takes it.
void PostQuitMessage(int exitCode);
// Runs the procedure's WM_DESTROY at once, as the destruction of the main window does.
void DestroyWindow();
} // namespace Platform
