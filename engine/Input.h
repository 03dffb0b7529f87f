#pragma once
// Keyboard and mouse, read once per game tick from the buffered devices into a
// small state per key and per button: 0 up, -1 went down in this tick, -2 held,
// 1 went up in this tick. Also the mouse position, movement, wheel and double
// clicks, and the text each tick typed, with key repeat, for the edit fields.

#include "core/String.h"

#include <cstdint>
#include <memory>

namespace Platform
{
class DirectInput8;
class DirectInputDevice8;
} // namespace Platform

// Key and button states.
constexpr int32_t kKeyUp = 0;
constexpr int32_t kKeyWentDown = -1;
constexpr int32_t kKeyHeld = -2;
constexpr int32_t kKeyWentUp = 1;

// True for a state of a key that is down (went down or held).
constexpr bool IsKeyStateDown(int32_t state)
{
    return state == kKeyWentDown || state == kKeyHeld;
}
// True for a state of a key that is up (up or went up).
constexpr bool IsKeyStateUp(int32_t state)
{
    return state == kKeyUp || state == kKeyWentUp;
}

// The scan code of a key name ("SPACE", "DIK_SPACE", any case); -1 for an empty or
// unknown name and for "NONE".
int32_t KeyNameToCode(const String& name);

// The mouse as the game sees it; MouseControl reads and writes it directly.
struct MouseState
{
    // Flags.
    static constexpr int32_t kApplyMovement = 0x01;
    static constexpr int32_t kCollectMovement = 0x02;
    static constexpr int32_t kClampToClipRect = 0x04;
    static constexpr int32_t kClampToBackBuffer = 0x08;
    static constexpr int32_t kPositionSet = 0x10;
    static constexpr int32_t kClampedX = 0x20;
    static constexpr int32_t kClampedY = 0x40;

    float x = 0.0f; // cursor position after clamping; also a position set from outside
    float y = 0.0f;
    float dx = 0.0f; // movement of this tick
    float dy = 0.0f;
    float wheel = 0.0f; // wheel movement of this tick, 120 per notch
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipWidth = 0;
    int32_t clipHeight = 0;
    int32_t flags = 0;
    float rawX = 0.0f; // moved by the events and clamped to the screen
    float rawY = 0.0f;
    int32_t buttons[3] = {}; // left, right, middle
    int32_t doubleClick[3] = {};
    float sinceLastClick[3] = {};
};

// Where the mouse may go: the render device reports its back buffer and the window's
// placement here whenever they change.
struct InputScreen
{
    bool fullscreen = false;
    int32_t backBufferWidth = 800;
    int32_t backBufferHeight = 600;
    int32_t screenWidth = 800;
    int32_t screenHeight = 600;
    // The screen's origin in the window's client coordinates.
    int32_t clientOriginX = 0;
    int32_t clientOriginY = 0;
};

class Input
{
public:
    static constexpr int32_t kKeyboard = 0;
    static constexpr int32_t kMouse = 1;
    static constexpr int32_t kKeyCount = 256;
    static constexpr int32_t kButtonCount = 3;
    // Foreground, non-exclusive, system key disabled.
    static constexpr uint32_t kDefaultCooperativeFlags = 0x16;

    // The clock of the key repeat, in seconds.
    using Clock = double (*)();

    // No devices, every state up; key repeat 0.2 s then every 0.05 s, double clicks within 0.2 s.
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Starts the input object for the window; false when it exists or cannot be started.
    bool Init(void* window, void* instance);
    // Creates, sets up and acquires the keyboard (0) or mouse (1); false when it exists,
    // for another id, and after a reported failure.
    bool CreateDevice(int32_t deviceId, uint32_t cooperativeFlags);
    // Reads one device's events of this tick into the states; false when the read failed.
    bool Update(int32_t deviceId, float step);
    // Sets the window-active flag, then acquires or gives up every device; the first
    // failure's code, else 0.
    uint32_t AcquireDevices(bool acquire);
    // Acquires one device, retrying; the last result, E_FAIL without the device.
    uint32_t AcquireDevice(int32_t deviceId);
    // Gives up the device, sets its cooperative flags and acquires it again; 0 on success.
    uint32_t SetCooperativeLevel(int32_t deviceId, uint32_t cooperativeFlags);
    // True while the window is active.
    bool IsActive() const { return m_windowActive; }
    // True when the last reads of both devices found no event: no key or button pressed or
    // released, the mouse and its wheel not moved.
    bool IsIdle() const { return m_eventsRead[kKeyboard] == 0 && m_eventsRead[kMouse] == 0; }
    // The text typed in this tick and the editing keys among its keys: every press the
    // tick read, even one released within the tick, then the repeats of the keys held
    // since an earlier tick. The read empties it, so a tick's typing is taken once; always true.
    bool ReadText(String& text, bool& backspace, bool& del, bool& left, bool& right);
    // Stores the mouse clip rectangle.
    void SetMouseClipRect(int32_t left, int32_t top, int32_t width, int32_t height);
    // Sets a key's state to up for the rest of the tick; nothing for a code outside 0..255.
    void ClearKey(int32_t code);
    // Sets a mouse button's state to up for the rest of the tick; nothing for another button.
    void ClearMouseButton(int32_t button);
    // The virtual-key code that types the key's text; 0 for other keys and without a keyboard.
    int32_t DikToVirtualKey(int32_t code) const;
    // Gives up and releases both devices (keyboard first) and the input object.
    void Release();

    // The state of a key; 0 for a code outside 0..255.
    int32_t GetKeyState(int32_t code) const;
    // The mouse state.
    MouseState& GetMouseState() { return m_mouse; }
    const MouseState& GetMouseState() const { return m_mouse; }
    // True in the tick in which a second click of the button ended in time.
    bool GetDoubleClick(int32_t button) const;

    // Turns the vertical mouse movement of the camera control the other way.
    void SetInvertMouse(int32_t invert) { m_invertMouse = invert; }
    int32_t GetInvertMouse() const { return m_invertMouse; }
    // The factor of the mouse movement.
    void SetMouseScale(float scale) { m_mouseScale = scale; }
    float GetMouseScale() const { return m_mouseScale; }
    // The delay before a held key repeats, the repeat interval and the double-click time, in seconds.
    void SetRepeatDelay(float seconds) { m_repeatDelay = seconds; }
    float GetRepeatDelay() const { return m_repeatDelay; }
    void SetRepeatInterval(float seconds) { m_repeatInterval = seconds; }
    float GetRepeatInterval() const { return m_repeatInterval; }
    void SetDoubleClickTime(float seconds) { m_doubleClickTime = seconds; }
    float GetDoubleClickTime() const { return m_doubleClickTime; }
    // The 256 key states of the tick.
    const int32_t* GetKeyStates() const { return m_keyStates; }
    // The factor of the wheel movement.
    void SetWheelScale(float scale) { m_wheelScale = scale; }
    float GetWheelScale() const { return m_wheelScale; }

    // The screen and back buffer the mouse is clamped to.
    void SetScreen(const InputScreen& screen) { m_screen = screen; }
    const InputScreen& GetScreen() const { return m_screen; }
    // Replaces the key-repeat clock (the performance counter by default).
    void SetClock(Clock clock) { m_clock = clock; }

private:
    void Report(const char* title, uint32_t code) const;
    bool UpdateKeyboard();
    bool UpdateMouse(float step);
    void ClearAllStates();
    void ClearTyped();
    void AddTyped(int32_t code);
    void RepeatHeldKeys(double now);
    void ClampMouse();

    int32_t m_acquirePause = 100;
    int32_t m_acquireAttempts = 4;
    float m_repeatInterval = 0.05f;
    float m_repeatDelay = 0.2f;
    int32_t m_invertMouse = 0;
    float m_mouseScale = 1.0f;
    float m_wheelScale = 1.0f;
    float m_doubleClickTime = 0.2f;
    void* m_window = nullptr;
    int32_t m_keyStates[kKeyCount] = {};
    // When a held key next types, in seconds of the clock; -1 for a key that does not repeat.
    // Kept in double: a float loses the repeat interval after a day of uptime.
    double m_repeatTimes[kKeyCount] = {};
    // What this tick typed, in the order it was typed, until ReadText takes it.
    String m_typedText;
    bool m_typedBackspace = false;
    bool m_typedDelete = false;
    bool m_typedLeft = false;
    bool m_typedRight = false;
    MouseState m_mouse;
    int32_t m_prevKeyStates[kKeyCount] = {};
    int32_t m_prevButtons[kButtonCount] = {};
    // The events each device's last read found.
    uint32_t m_eventsRead[2] = {};

    std::unique_ptr<Platform::DirectInput8> m_directInput;
    std::unique_ptr<Platform::DirectInputDevice8> m_devices[2];
    // The window is taken as active until the window procedure says otherwise.
    bool m_windowActive = true;
    InputScreen m_screen;
    Clock m_clock;
};

// Starts the input object and the devices asked for; false at the first failure.
bool InitInput(void* window, void* instance, bool keyboard, bool mouse);
// Releases the devices of the root's Input.
void ReleaseInput();
