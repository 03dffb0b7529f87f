#pragma once
// The buffered keyboard and mouse devices the game reads once per tick, fed by
// SDL's event queue. The layer watches every event that enters the queue,
// whoever pumps it and whatever window exists, and keeps its own key and button
// state: events pushed by tests never reach SDL's own keyboard state.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;

namespace Platform
{
// Result codes, with the values the game's logs were written for.
constexpr uint32_t DI_OK = 0x00000000;
constexpr uint32_t E_FAIL = 0x80004005;
constexpr uint32_t DIERR_OTHERAPPHASPRIO = 0x80070005;
constexpr uint32_t DIERR_NOTACQUIRED = 0x8007000C;
constexpr uint32_t DIERR_INPUTLOST = 0x8007001E;
constexpr uint32_t DIERR_INVALIDPARAM = 0x80070057;
constexpr uint32_t DIERR_NOTINITIALIZED = 0x80070015;

// True for a result code that reports a failure.
constexpr bool Failed(uint32_t code)
{
    return (code & 0x80000000u) != 0;
}
// The symbolic name of a result code ("DIERR_INPUTLOST"), "Unknown" for others.
const char* DirectInputErrorName(uint32_t code);
// A one-line description of a result code.
const char* DirectInputErrorDescription(uint32_t code);

// Cooperative-level flags.
constexpr uint32_t DISCL_EXCLUSIVE = 0x01;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x02;
constexpr uint32_t DISCL_FOREGROUND = 0x04;
constexpr uint32_t DISCL_BACKGROUND = 0x08;
constexpr uint32_t DISCL_NOWINKEY = 0x10;

// Offsets of the mouse's buffered events.
constexpr uint32_t DIMOFS_X = 0;
constexpr uint32_t DIMOFS_Y = 4;
constexpr uint32_t DIMOFS_Z = 8;
constexpr uint32_t DIMOFS_BUTTON0 = 12;
constexpr uint32_t DIMOFS_BUTTON1 = 13;
constexpr uint32_t DIMOFS_BUTTON2 = 14;

// One wheel notch.
constexpr int32_t WHEEL_DELTA = 120;

// One buffered event: for the keyboard the key's scan code and 0x80 in data when it
// went down; for the mouse an offset above and the signed amount (axes) or 0x80 (buttons).
struct DIDeviceObjectData
{
    uint32_t ofs = 0;
    uint32_t data = 0;
};

enum class DeviceKind
{
    Keyboard,
    Mouse,
};

class DirectInput8;

class DirectInputDevice8
{
public:
    ~DirectInputDevice8();
    DirectInputDevice8(const DirectInputDevice8&) = delete;
    DirectInputDevice8& operator=(const DirectInputDevice8&) = delete;

    // Stores the cooperative flags for the window; DIERR_INVALIDPARAM for flags that name
    // both or neither of exclusive and non-exclusive, or of foreground and background.
    uint32_t SetCooperativeLevel(void* window, uint32_t flags);
    // Checks that the data format is this device's own; DIERR_INVALIDPARAM otherwise.
    uint32_t SetDataFormat(DeviceKind format);
    // Sets how many events one read may deliver at most; DIERR_INVALIDPARAM for 0.
    uint32_t SetBufferSize(uint32_t events);
    // Starts collecting events; DIERR_OTHERAPPHASPRIO for a foreground device while the
    // application has no focus, DIERR_NOTINITIALIZED after the input object is gone.
    uint32_t Acquire();
    // Stops collecting events and drops those not yet read; DI_OK.
    uint32_t Unacquire();
    // Moves up to count buffered events, oldest first, into out and sets count to the
    // number moved; DIERR_INPUTLOST once after the focus was lost, DIERR_NOTACQUIRED
    // while not acquired. Events beyond count wait for the next read.
    uint32_t GetDeviceData(DIDeviceObjectData* out, uint32_t& count);

    // True while the device collects events.
    bool IsAcquired() const { return m_acquired; }
    // Keyboard: true while the Caps Lock toggle is on, as the last keyboard event reported it.
    bool IsCapsLockOn() const;
    // Keyboard: the UTF-8 text that the key of that scan code typed when it last went down;
    // empty when it typed nothing.
    std::string GetKeyText(int32_t scanCode) const;

private:
    friend class DirectInput8;
    DirectInputDevice8(DirectInput8* owner, DeviceKind kind);

    void Push(const DIDeviceObjectData& event);
    void LoseFocus();
    void ApplyExclusiveMouse() const;

    DirectInput8* m_owner = nullptr;
    DeviceKind m_kind;
    uint32_t m_cooperativeFlags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    uint32_t m_bufferSize = 16;
    bool m_acquired = false;
    bool m_lost = false;
    std::deque<DIDeviceObjectData> m_events;
};

class DirectInput8
{
public:
    ~DirectInput8();
    DirectInput8(const DirectInput8&) = delete;
    DirectInput8& operator=(const DirectInput8&) = delete;

    // Starts SDL's event queue and begins watching it; null (and the code in result) on failure.
    static std::unique_ptr<DirectInput8> Create(uint32_t& result);

    // A new device of that kind, not acquired; it must be released before this object.
    std::unique_ptr<DirectInputDevice8> CreateDevice(DeviceKind kind);

    // The scan code of an SDL scancode, 0 for keys the game has no code for.
    static int32_t ScancodeToDik(int32_t scancode);
    // The SDL scancode of a scan code, 0 for codes no SDL key gives.
    static int32_t DikToScancode(int32_t dik);

private:
    friend class DirectInputDevice8;
    DirectInput8() = default;

    static int WatchEvent(void* self, SDL_Event* event);
    void HandleEvent(const SDL_Event& event);
    void Broadcast(DeviceKind kind, const DIDeviceObjectData& event);

    // The watch may run on whichever thread pushes an event.
    mutable std::mutex m_mutex;
    std::vector<DirectInputDevice8*> m_devices;
    bool m_focused = true;
    bool m_capsLock = false;
    bool m_keyDown[256] = {};
    std::string m_keyText[256];
    int32_t m_lastTextKey = 0;
};

// The size of the desktop in pixels; false (and 0 x 0) while SDL's video is not running.
bool GetDesktopSize(int32_t& width, int32_t& height);

// Raises (true) or lowers (false) the system cursor's display count, shows the cursor
// while the count is 0 or more, and returns the new count.
int ShowCursor(bool show);
// Moves the system cursor to a position in the client area of the window that has the
// mouse or keyboard focus; nothing without such a window.
void SetCursorPos(int32_t x, int32_t y);
} // namespace Platform
