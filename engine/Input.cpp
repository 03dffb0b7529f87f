/*
 * Turns buffered keyboard and mouse events into key and button states, typed text and a pointer
 * position. Init comes first, then CreateDevice for each device, then Update for each device once
 * a tick. An update ages the states saved by the last one, lays the new events over them and saves
 * the result for the next. Typed text gathers from presses and repeats until ReadText takes it or
 * the next keyboard update drops it, and a mouse update ends by moving and limiting the pointer.
 */
#include "engine/Input.h"
#include "engine/InputKeys.h"

#include "core/Cp1251.h"
#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "game/Root.h"
#include "platform/MessageBox.h"
#include "platform/dinput/DirectInput.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kPressedBit = 0x80;
// These sizes set both the device buffers and the event arrays of the updates, so one read has
// room for a full buffer.
constexpr int32_t kKeyboardBufferSize = 16;
constexpr int32_t kMouseBufferSize = 64;

// A held key catches up on the repeats a long tick missed, but never by more than the
// device buffers presses, whatever repeat interval the console set.
constexpr int32_t kMostRepeatsPerTick = kKeyboardBufferSize;

// The id indexes m_devices, so the public methods that take one check it here before touching the
// array.
bool ValidDevice(int32_t deviceId)
{
    return deviceId == Input::kKeyboard || deviceId == Input::kMouse;
}

// AddTyped turns these same four keys into flags instead of text; a key added here needs a branch
// there too.
bool IsEditKey(int32_t code)
{
    return code == Platform::DIK_BACK || code == Platform::DIK_DELETE || code == Platform::DIK_LEFT ||
           code == Platform::DIK_RIGHT;
}

// The keys that type: those with text and the editing keys.
bool Types(int32_t code)
{
    return IsEditKey(code) || TextKeyToVirtualKey(code) != 0;
}
} // namespace

Input::Input() : m_clock(&GetPerformanceSeconds)
{
    // A negative time means no repeat is due, and RepeatHeldKeys passes over it.
    std::fill(std::begin(m_repeatTimes), std::end(m_repeatTimes), -1.0);
    // The first click of the run has no earlier click to pair with.
    std::fill(std::begin(m_mouse.sinceLastClick), std::end(m_mouse.sinceLastClick), m_doubleClickTime);
}

Input::~Input()
{
    Release();
}

void Input::Report(const char* title, uint32_t code) const
{
    const char* format = "%s:\n    Return value: %s - %s\n";
    const char* name = Platform::DirectInputErrorName(code);
    const char* description = Platform::DirectInputErrorDescription(code);
    MessageBoxF("Error", Platform::MB_OK, format, title, name, description);
    Log(format, title, name, description);
}

// A second call fails and leaves the first DirectInput object in place; after Release it can run
// again.
bool Input::Init(void* window, void* /*instance*/)
{
    if (m_directInput)
        return false;
    m_window = window;
    uint32_t result = Platform::DI_OK;
    m_directInput = Platform::DirectInput8::Create(result);
    if (!m_directInput)
    {
        Report("Input::Init - DirectInput8Create", result);
        return false;
    }
    // Typed text arrives as UTF-8 and is converted with the game's own code-page tables,
    // so no process-wide locale is changed here.
    int32_t width = 0;
    int32_t height = 0;
    // The desktop size becomes the mouse's first clip rectangle in CreateDevice and bounds the raw
    // position in windowed mode. If it can't be had, the earlier values stay.
    if (Platform::GetDesktopSize(width, height))
    {
        m_screen.screenWidth = width;
        m_screen.screenHeight = height;
    }
    return true;
}

bool Input::CreateDevice(int32_t deviceId, uint32_t cooperativeFlags)
{
    if (!m_directInput)
    {
        Report("Input::CreateDevice - FAILED - directInput == NULL", Platform::E_FAIL);
        return false;
    }
    // A device that already exists is refused without a message and keeps its settings.
    if (ValidDevice(deviceId) && m_devices[deviceId])
        return false;
    if (cooperativeFlags == 0)
        cooperativeFlags = kDefaultCooperativeFlags;
    if (!ValidDevice(deviceId))
    {
        Log("----- Input::CreateDevice FAILED: deviceID = %d - UNCKNOWN DEVICE ID -----\n\n", deviceId);
        return false;
    }

    const bool keyboard = deviceId == kKeyboard;
    const Platform::DeviceKind kind = keyboard ? Platform::DeviceKind::Keyboard : Platform::DeviceKind::Mouse;
    const String prefix = keyboard ? "Input::CreateDevice - DEV_KEYBOARD" : "Input::CreateDevice - DEV_MOUSE";
    // The device stays in this local until it is fully set up, so a failure on the way destroys it
    // and leaves the slot empty for another try.
    std::unique_ptr<Platform::DirectInputDevice8> device = m_directInput->CreateDevice(kind);
    if (!device)
    {
        Report(prefix.c_str(), Platform::E_FAIL);
        return false;
    }
    uint32_t result = device->SetCooperativeLevel(m_window, cooperativeFlags);
    if (Platform::Failed(result))
    {
        Report((prefix + " - SetCooperativeLevel").c_str(), result);
        return false;
    }
    result = device->SetDataFormat(kind);
    if (Platform::Failed(result))
    {
        Report((prefix + " - SetDataFormat").c_str(), result);
        return false;
    }
    // DirectInput wants the data format and the buffer size set before the device is acquired,
    // hence this order.
    result = device->SetBufferSize(keyboard ? kKeyboardBufferSize : kMouseBufferSize);
    if (Platform::Failed(result))
    {
        Report((prefix + " - SetProperty").c_str(), result);
        return false;
    }
    m_devices[deviceId] = std::move(device);
    // The result is not checked: creation still succeeds when the device can't be acquired yet,
    // and the updates acquire again after a failed read.
    AcquireDevice(deviceId);
    if (!keyboard)
    {
        SetMouseClipRect(0, 0, m_screen.screenWidth, m_screen.screenHeight);
        m_mouse.flags =
            MouseState::kApplyMovement | MouseState::kCollectMovement | MouseState::kClampToBackBuffer;
    }
    return true;
}

// Tries up to m_acquireAttempts times with a pause after each failure, so it can block the caller
// for attempts times pause. With no attempts allowed it returns E_FAIL.
uint32_t Input::AcquireDevice(int32_t deviceId)
{
    if (!ValidDevice(deviceId) || !m_devices[deviceId])
        return Platform::E_FAIL;
    uint32_t result = Platform::E_FAIL;
    for (int32_t attempt = 0; attempt < m_acquireAttempts; ++attempt)
    {
        result = m_devices[deviceId]->Acquire();
        // Another application holding priority won't give way to quick retries, so that error ends
        // the loop at once.
        if (!Platform::Failed(result) || result == Platform::DIERR_OTHERAPPHASPRIO)
            break;
        SleepMs(static_cast<uint32_t>(m_acquirePause));
    }
    return result;
}

uint32_t Input::AcquireDevices(bool acquire)
{
    m_windowActive = acquire;
    for (int32_t id = 0; id < 2; ++id)
    {
        if (!m_devices[id])
            continue;
        // The first failure ends the loop, so a device with a higher id is then neither acquired
        // nor released.
        const uint32_t result = acquire ? AcquireDevice(id) : m_devices[id]->Unacquire();
        if (Platform::Failed(result))
            return result;
    }
    return 0;
}

uint32_t Input::SetCooperativeLevel(int32_t deviceId, uint32_t cooperativeFlags)
{
    if (!ValidDevice(deviceId) || !m_devices[deviceId])
        return Platform::E_FAIL;
    // DirectInput refuses a new cooperative level while the device is acquired. If the change
    // fails, the device is left unacquired.
    m_devices[deviceId]->Unacquire();
    const uint32_t result = m_devices[deviceId]->SetCooperativeLevel(m_window, cooperativeFlags);
    if (Platform::Failed(result))
        return result;
    return AcquireDevice(deviceId);
}

void Input::ClearAllStates()
{
    std::fill(std::begin(m_keyStates), std::end(m_keyStates), kKeyUp);
    // The updates start from the previous states, so these must go too; otherwise a key held when
    // the window lost focus would come back as held.
    std::fill(std::begin(m_prevKeyStates), std::end(m_prevKeyStates), kKeyUp);
    std::fill(std::begin(m_prevButtons), std::end(m_prevButtons), kKeyUp);
    std::fill(std::begin(m_repeatTimes), std::end(m_repeatTimes), -1.0);
    ClearTyped();
}

void Input::ClearTyped()
{
    m_typedText = "";
    m_typedBackspace = false;
    m_typedDelete = false;
    m_typedLeft = false;
    m_typedRight = false;
}

// Serves both fresh presses and repeats, and needs the keyboard device for the text. Text adds up,
// so three calls for one letter add it three times, while an editing key only sets its flag: three
// backspaces in a tick count as one, and their order relative to the text is lost.
void Input::AddTyped(int32_t code)
{
    if (code == Platform::DIK_BACK)
        m_typedBackspace = true;
    else if (code == Platform::DIK_DELETE)
        m_typedDelete = true;
    else if (code == Platform::DIK_LEFT)
        m_typedLeft = true;
    else if (code == Platform::DIK_RIGHT)
        m_typedRight = true;
    else if (TextKeyToVirtualKey(code) != 0)
        m_typedText += Cp1251::FromUtf8(m_devices[kKeyboard]->GetKeyText(code)).c_str();
}

void Input::RepeatHeldKeys(double now)
{
    const double interval = m_repeatInterval;
    for (int32_t k = 0; k < kKeyCount; ++k)
    {
        double& due = m_repeatTimes[k];
        // Written so that a time the console made NaN never repeats.
        if (m_keyStates[k] != kKeyHeld || due < 0.0 || !(due <= now))
            continue;
        // Every repeat due since the last tick; an interval that is not positive repeats once a tick.
        const double missed = interval > 0.0 ? std::floor((now - due) / interval) : 0.0;
        // The due time moves past now even when the cap below cuts the repeats, so the dropped
        // ones are not made up later.
        due = interval > 0.0 ? due + (missed + 1.0) * interval : now;
        // The limit is applied while the value is still a double, since a huge count would not fit
        // the cast to int32_t.
        const int32_t repeats = 1 + static_cast<int32_t>(std::min(missed, double(kMostRepeatsPerTick - 1)));
        for (int32_t r = 0; r < repeats; ++r)
            AddTyped(k);
    }
}

// A device that was never created counts as success, so callers needn't know which ones exist.
// Only the mouse uses step; key repeats run on m_clock.
bool Input::Update(int32_t deviceId, float step)
{
    if (!ValidDevice(deviceId) || !m_devices[deviceId])
        return true;
    if (!IsActive())
    {
        // This clears the states of both devices, whichever one is being updated.
        ClearAllStates();
        return true;
    }
    return deviceId == kKeyboard ? UpdateKeyboard() : UpdateMouse(step);
}

bool Input::UpdateKeyboard()
{
    Platform::DirectInputDevice8& keyboard = *m_devices[kKeyboard];
    Platform::DIDeviceObjectData events[kKeyboardBufferSize];
    // GetDeviceData takes the room in events through count and hands back the number read.
    uint32_t count = kKeyboardBufferSize;
    const bool read = !Platform::Failed(keyboard.GetDeviceData(events, count));
    m_eventsRead[kKeyboard] = read ? count : 0;
    if (!read)
    {
        // This only gets the device back; the events are not read again until the next tick.
        while (keyboard.Acquire() == Platform::DIERR_INPUTLOST)
        {
        }
    }

    // The states age even when the read failed, so a key that went down is not
    // reported as going down a second time. The text of the last tick is gone.
    ClearTyped();
    for (int32_t k = 0; k < kKeyCount; ++k)
    {
        // Ageing starts from the saved states, not from m_keyStates, so a change made by ClearKey
        // lasts only until this loop.
        const int32_t previous = m_prevKeyStates[k];
        if (previous == kKeyWentDown)
            m_keyStates[k] = kKeyHeld;
        else if (previous == kKeyWentUp)
            m_keyStates[k] = kKeyUp;
        else
            m_keyStates[k] = previous;
    }
    // Text comes from the presses themselves, so a key pressed and released within one
    // tick types too, and a released key repeats no more, however long the tick was.
    const double now = m_clock();
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t code = events[i].ofs;
        if (code >= static_cast<uint32_t>(kKeyCount))
            continue;
        const bool pressed = (events[i].data & kPressedBit) != 0;
        // Later events overwrite earlier ones, so a key pressed and released in one tick ends as
        // gone up, though its press still types below.
        m_keyStates[code] = pressed ? kKeyWentDown : kKeyWentUp;
        // Only typing keys get a repeat time. A release sets it back to -1, which ends the
        // repeating.
        m_repeatTimes[code] = pressed && Types(code) ? now + m_repeatDelay : -1.0;
        if (pressed)
            AddTyped(code);
    }
    // Comes after the events, so a key released in this tick no longer repeats, and one just
    // pressed is not yet held and waits out its delay.
    RepeatHeldKeys(now);

    // Caps Lock reports whether the lock is on, not whether the key is down, so this replaces what
    // the events gave. It must precede the copy, which saves the final states for the next tick.
    m_keyStates[Platform::DIK_CAPITAL] = keyboard.IsCapsLockOn() ? kKeyHeld : kKeyUp;
    std::copy(std::begin(m_keyStates), std::end(m_keyStates), std::begin(m_prevKeyStates));
    return read;
}

// Ages the buttons, sums the tick's movement, scales it and lets ClampMouse apply it. Step must be
// in the unit of m_doubleClickTime, as it feeds the click timers.
bool Input::UpdateMouse(float step)
{
    Platform::DirectInputDevice8& mouse = *m_devices[kMouse];
    Platform::DIDeviceObjectData events[kMouseBufferSize];
    uint32_t count = kMouseBufferSize;
    const bool read = !Platform::Failed(mouse.GetDeviceData(events, count));
    m_eventsRead[kMouse] = read ? count : 0;
    if (!read)
    {
        while (mouse.Acquire() == Platform::DIERR_INPUTLOST)
        {
        }
    }

    // As for the keyboard, a failed read still ages the buttons and clears the tick's
    // movement, so neither a click nor a wheel turn is seen twice.
    for (int32_t b = 0; b < kButtonCount; ++b)
    {
        m_mouse.doubleClick[b] = 0;
        m_mouse.sinceLastClick[b] += step;
        const int32_t previous = m_prevButtons[b];
        if (previous == kKeyWentDown)
            m_mouse.buttons[b] = kKeyHeld;
        else if (previous == kKeyWentUp)
        {
            m_mouse.buttons[b] = kKeyUp;
            // A click is counted on the tick after the release. With a limit of 0.5, releases 0.3
            // apart set doubleClick for one tick, and releases 0.6 apart do not. The timer
            // restarts each time, so three quick clicks give two double clicks.
            if (m_mouse.sinceLastClick[b] < m_doubleClickTime)
                m_mouse.doubleClick[b] = 1;
            m_mouse.sinceLastClick[b] = 0.0f;
        }
        else if (previous != kKeyUp)
            m_mouse.buttons[b] = previous;
    }

    m_mouse.wheel = 0.0f;
    m_mouse.dx = 0.0f;
    m_mouse.dy = 0.0f;
    // When the position was set from outside, this tick's movement is dropped so that it can't
    // shift the new position. ClampMouse then clears the flag.
    const bool collect =
        (m_mouse.flags & MouseState::kCollectMovement) && !(m_mouse.flags & MouseState::kPositionSet);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Platform::DIDeviceObjectData& event = events[i];
        // Movement is signed but arrives in an unsigned field: 0xFFFFFFFF must become -1, not
        // about 4.29 billion.
        const float amount = static_cast<float>(static_cast<int32_t>(event.data));
        if (event.ofs == Platform::DIMOFS_X && collect)
            m_mouse.dx += amount;
        else if (event.ofs == Platform::DIMOFS_Y && collect)
            m_mouse.dy += amount;
        else if (event.ofs == Platform::DIMOFS_Z)
            m_mouse.wheel += amount; // every notch counts, upwards as downwards
        else if (event.ofs >= Platform::DIMOFS_BUTTON0 && event.ofs <= Platform::DIMOFS_BUTTON2)
            m_mouse.buttons[event.ofs - Platform::DIMOFS_BUTTON0] =
                (event.data & kPressedBit) ? kKeyWentDown : kKeyWentUp;
    }
    // Saved after the events, so a button that went down now becomes held on the next tick.
    std::copy(std::begin(m_mouse.buttons), std::end(m_mouse.buttons), std::begin(m_prevButtons));

    // The scales must come before ClampMouse, which adds dx and dy to the raw position.
    m_mouse.dx *= m_mouseScale;
    m_mouse.dy *= m_mouseScale;
    m_mouse.wheel *= m_wheelScale;
    ClampMouse();
    return read;
}

// Keeps two positions: the raw one, which gathers movement within wide bounds, and x and y, which
// are worked out from it afresh with the tighter limits of the flags.
void Input::ClampMouse()
{
    MouseState& mouse = m_mouse;
    if (mouse.flags & MouseState::kPositionSet)
    {
        // A position set from outside replaces the raw one. Without this the next movement would
        // start from the old place.
        mouse.rawX = mouse.x;
        mouse.rawY = mouse.y;
        mouse.flags &= ~MouseState::kPositionSet;
    }
    else if (mouse.flags & MouseState::kApplyMovement)
    {
        mouse.rawX += mouse.dx;
        mouse.rawY += mouse.dy;
    }
    mouse.flags &= ~(MouseState::kClampedX | MouseState::kClampedY);

    const float bufferWidth = static_cast<float>(m_screen.backBufferWidth);
    const float bufferHeight = static_cast<float>(m_screen.backBufferHeight);
    // Limiting the raw position itself keeps overshoot from piling up: after a push far past the
    // edge, the first move back takes effect at once.
    if (m_screen.fullscreen)
    {
        mouse.rawX = std::clamp(mouse.rawX, 0.0f, bufferWidth);
        mouse.rawY = std::clamp(mouse.rawY, 0.0f, bufferHeight);
    }
    else
    {
        const float left = static_cast<float>(m_screen.clientOriginX);
        const float top = static_cast<float>(m_screen.clientOriginY);
        mouse.rawX = std::clamp(mouse.rawX, left, left + static_cast<float>(m_screen.screenWidth));
        mouse.rawY = std::clamp(mouse.rawY, top, top + static_cast<float>(m_screen.screenHeight));
    }

    float x = mouse.rawX;
    float y = mouse.rawY;
    // The back-buffer limit wins when both flags are set, so the clip rectangle works only with
    // kClampToBackBuffer off.
    if (mouse.flags & MouseState::kClampToBackBuffer)
    {
        x = std::clamp(x, 0.0f, bufferWidth);
        y = std::clamp(y, 0.0f, bufferHeight);
    }
    else if (mouse.flags & MouseState::kClampToClipRect)
    {
        // The last pixel is inclusive: left 10 and width 100 allow 10 to 109. Width and height
        // must be at least 1, because std::clamp needs a lower bound no greater than the upper.
        x = std::clamp(x, static_cast<float>(mouse.clipLeft),
                       static_cast<float>(mouse.clipLeft + mouse.clipWidth - 1));
        y = std::clamp(y, static_cast<float>(mouse.clipTop),
                       static_cast<float>(mouse.clipTop + mouse.clipHeight - 1));
    }
    // Tells that the pointer is being pushed against a limit: raw x 900 with a back buffer 800
    // wide gives x 800 and sets kClampedX.
    if (x != mouse.rawX)
        mouse.flags |= MouseState::kClampedX;
    if (y != mouse.rawY)
        mouse.flags |= MouseState::kClampedY;
    mouse.x = x;
    mouse.y = y;
}

// Reading empties the store, so a second call in the same tick gets no text and no flags.
bool Input::ReadText(String& text, bool& backspace, bool& del, bool& left, bool& right)
{
    text = m_typedText;
    backspace = m_typedBackspace;
    del = m_typedDelete;
    left = m_typedLeft;
    right = m_typedRight;
    ClearTyped();
    return true;
}

// Only stores the rectangle; ClampMouse applies it at the next mouse update if the flags ask for
// it.
void Input::SetMouseClipRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    m_mouse.clipLeft = left;
    m_mouse.clipTop = top;
    m_mouse.clipWidth = width;
    m_mouse.clipHeight = height;
}

// Hides the key for the rest of the tick. The saved state is untouched, so a key still held reads
// as held again after the next update.
void Input::ClearKey(int32_t code)
{
    if (code >= 0 && code < kKeyCount)
        m_keyStates[code] = kKeyUp;
}

// Like ClearKey, this leaves the saved state alone, so a held button returns with the next mouse
// update.
void Input::ClearMouseButton(int32_t button)
{
    if (button >= 0 && button < kButtonCount)
        m_mouse.buttons[button] = kKeyUp;
}

// 0 stands for no virtual key, and is also the answer for code -1 or without a keyboard device.
int32_t Input::DikToVirtualKey(int32_t code) const
{
    if (code == -1 || !m_devices[kKeyboard])
        return 0;
    return TextKeyToVirtualKey(code);
}

// A code outside the table reads as a key that is up.
int32_t Input::GetKeyState(int32_t code) const
{
    return code >= 0 && code < kKeyCount ? m_keyStates[code] : kKeyUp;
}

bool Input::GetDoubleClick(int32_t button) const
{
    return button >= 0 && button < kButtonCount && m_mouse.doubleClick[button] != 0;
}

// Devices are unacquired and destroyed before the DirectInput object that made them. Emptied slots
// are skipped, so the destructor may run this again after ReleaseInput.
void Input::Release()
{
    for (std::unique_ptr<Platform::DirectInputDevice8>& device : m_devices)
    {
        if (device)
            device->Unacquire();
        device.reset();
    }
    m_directInput.reset();
}

// Stops at the first failure and undoes nothing: if the mouse fails, the keyboard device stays
// until ReleaseInput. A device that was not asked for does not count as a failure.
bool InitInput(void* window, void* instance, bool keyboard, bool mouse)
{
    Input* input = Root::GetInput();
    if (!input || !input->Init(window, instance))
        return false;
    if (keyboard && !input->CreateDevice(Input::kKeyboard, Input::kDefaultCooperativeFlags))
        return false;
    return !mouse || input->CreateDevice(Input::kMouse, Input::kDefaultCooperativeFlags);
}

void ReleaseInput()
{
    if (Input* input = Root::GetInput())
        input->Release();
}
