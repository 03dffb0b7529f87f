/*
 * Turns SDL events into buffered keyboard and mouse input. An event watch hands SDL's events to
 * HandleEvent, which updates the shared key, text, Caps Lock and focus state and broadcasts small
 * records to the devices of the matching kind; a reader drains them later with GetDeviceData. One
 * mutex in the input object guards that state and the devices' queues, since the watch can run on
 * another thread than the reader. Devices hold a plain pointer to the input object, which clears
 * it if it goes first. The result-code texts, desktop size and system cursor calls stand apart
 * from this path.
 */
#include "platform/dinput/DirectInput.h"
#include "platform/dinput/DirectInputKeys.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace Platform
{
namespace
{
// One row of the result-code table; the strings are literals, so pointers to them stay valid for
// the whole run.
struct ResultText
{
    uint32_t code;
    const char* name;
    const char* description;
};

constexpr ResultText kResultTexts[] = {
    {DI_OK, "DI_OK", "The operation completed successfully."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO",
     "Another application has a higher priority level, preventing this call from succeeding."},
    {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED",
     "The operation cannot be performed unless the device is acquired."},
    {DIERR_INPUTLOST, "DIERR_INPUTLOST", "Access to the input device has been lost. It must be reacquired."},
    {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM", "An invalid parameter was passed to the returning function."},
    {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED", "This object has not been initialized."},
};

// Searches the table from the top and returns a pointer into it, or null for a code without a row,
// which the two callers turn into their fallback text.
const ResultText* FindResult(uint32_t code)
{
    const auto found = std::find_if(std::begin(kResultTexts), std::end(kResultTexts),
                                    [code](const ResultText& text) { return text.code == code; });
    return found == std::end(kResultTexts) ? nullptr : found;
}

// Pairs an SDL scancode with the code the game uses. One table serves both directions, and a
// search stops at the first match, so a second row for the same key would never be reached.
struct ScancodeKey
{
    SDL_Scancode scancode;
    int32_t dik;
};

// Every SDL key that has a scan code of its own. Keys of Japanese keyboards that SDL
// does not tell apart (underline, unlabeled, wake) have none.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_KP_AT, DIK_AT},
    {SDL_SCANCODE_KP_COLON, DIK_COLON},
    {SDL_SCANCODE_STOP, DIK_STOP},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
};

// The mouse buttons in the device's order: left, right, middle.
constexpr uint8_t kMouseButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};

// The data value of a key or button going down; a release carries 0.
constexpr uint32_t kPressed = 0x80;
// Events not yet read are kept until a later read (a release is never lost); beyond
// this many the newest are dropped, as a full buffer does.
constexpr size_t kHeldEvents = 4096;

// The display count behind ShowCursor. It starts at 0, which counts as shown, and is kept even
// while SDL's video is not running.
std::atomic<int> g_cursorCount{0};
} // namespace

const char* DirectInputErrorName(uint32_t code)
{
    const ResultText* text = FindResult(code);
    return text ? text->name : "Unknown";
}

const char* DirectInputErrorDescription(uint32_t code)
{
    const ResultText* text = FindResult(code);
    return text ? text->description : "n/a";
}

// --- DirectInputDevice8 ---

DirectInputDevice8::DirectInputDevice8(DirectInput8* owner, DeviceKind kind) : m_owner(owner), m_kind(kind) {}

// Unacquire comes first so that an exclusive mouse gives the system cursor back. The device is
// then taken off the owner's list under the lock, or the next broadcast would reach a dead
// pointer. Without an owner there is neither a list nor a mutex left to use.
DirectInputDevice8::~DirectInputDevice8()
{
    Unacquire();
    if (!m_owner)
        return;
    const std::lock_guard lock(m_owner->m_mutex);
    std::erase(m_owner->m_devices, this);
}

uint32_t DirectInputDevice8::SetCooperativeLevel(void* /*window*/, uint32_t flags)
{
    const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    // Each comparison is true when both flags of a pair are set or both are missing. Exclusive
    // with foreground (0x05) passes; adding non-exclusive (0x07) fails, as does 0x01 alone, which
    // names neither foreground nor background.
    if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0) || foreground == ((flags & DISCL_BACKGROUND) != 0))
        return DIERR_INVALIDPARAM;
    m_cooperativeFlags = flags;
    // The flags may change while the device is acquired, so the mouse mode is brought in line at
    // once.
    ApplyExclusiveMouse();
    return DI_OK;
}

uint32_t DirectInputDevice8::SetDataFormat(DeviceKind format)
{
    return format == m_kind ? DI_OK : DIERR_INVALIDPARAM;
}

uint32_t DirectInputDevice8::SetBufferSize(uint32_t events)
{
    if (events == 0)
        return DIERR_INVALIDPARAM;
    // This limits a single read, not the queue: events beyond it stay queued, up to kHeldEvents.
    m_bufferSize = events;
    return DI_OK;
}

// Acquiring again while already acquired keeps the queued events. After a focus loss this is the
// call that resumes collecting, as regaining focus alone does not.
uint32_t DirectInputDevice8::Acquire()
{
    if (!m_owner)
        return DIERR_NOTINITIALIZED;
    {
        // The lock ends with this block, before ApplyExclusiveMouse calls SDL. If such a call
        // raised an event, the watch would run HandleEvent on this same thread and wait for a
        // mutex that is not recursive.
        const std::lock_guard lock(m_owner->m_mutex);
        if ((m_cooperativeFlags & DISCL_FOREGROUND) && !m_owner->m_focused)
            return DIERR_OTHERAPPHASPRIO;
        m_acquired = true;
        // A successful acquire also cancels a loss not yet reported, so the next read delivers
        // events instead of DIERR_INPUTLOST.
        m_lost = false;
    }
    ApplyExclusiveMouse();
    return DI_OK;
}

uint32_t DirectInputDevice8::Unacquire()
{
    if (m_owner)
    {
        const std::lock_guard lock(m_owner->m_mutex);
        m_acquired = false;
        m_lost = false;
        m_events.clear();
    }
    // Repeated outside the block for a device whose input object is gone; ApplyExclusiveMouse
    // reads this flag to decide whether relative mode must end.
    m_acquired = false;
    ApplyExclusiveMouse();
    return DI_OK;
}

uint32_t DirectInputDevice8::GetDeviceData(DIDeviceObjectData* out, uint32_t& count)
{
    // The smaller of the caller's room and the buffer size wins: with count 40 and the initial
    // size of 16, one read moves at most 16 events.
    const uint32_t wanted = std::min(count, m_bufferSize);
    count = 0;
    if (!m_owner)
        return DIERR_NOTACQUIRED;
    const std::lock_guard lock(m_owner->m_mutex);
    // Tested before m_acquired, because LoseFocus clears that flag as well. The first read after a
    // loss thus gives DIERR_INPUTLOST, and later ones DIERR_NOTACQUIRED until Acquire succeeds.
    if (m_lost)
    {
        m_lost = false;
        return DIERR_INPUTLOST;
    }
    if (!m_acquired)
        return DIERR_NOTACQUIRED;
    while (count < wanted && !m_events.empty())
    {
        out[count++] = m_events.front();
        m_events.pop_front();
    }
    return DI_OK;
}

bool DirectInputDevice8::IsCapsLockOn() const
{
    if (!m_owner || m_kind != DeviceKind::Keyboard)
        return false;
    const std::lock_guard lock(m_owner->m_mutex);
    return m_owner->m_capsLock;
}

std::string DirectInputDevice8::GetKeyText(int32_t scanCode) const
{
    // The range check matches the 256 entries of the text array. A mouse, a detached device or a
    // code outside 0 to 255 yields an empty string.
    if (!m_owner || m_kind != DeviceKind::Keyboard || scanCode < 0 || scanCode > 255)
        return {};
    // The text is copied while the lock is held, since the watch may replace it at the same
    // moment.
    const std::lock_guard lock(m_owner->m_mutex);
    return m_owner->m_keyText[scanCode];
}

// Called from Broadcast with the owner's mutex already held, so it must not lock. Events that
// arrive while the device is not acquired are dropped, not saved for later.
void DirectInputDevice8::Push(const DIDeviceObjectData& event)
{
    if (m_acquired && m_events.size() < kHeldEvents)
        m_events.push_back(event);
}

// Also runs under the owner's mutex. Background devices and devices not acquired are left as they
// are; a foreground device loses its unread events, so that input from before the switch is not
// acted on after it.
void DirectInputDevice8::LoseFocus()
{
    if (!m_acquired || !(m_cooperativeFlags & DISCL_FOREGROUND))
        return;
    m_acquired = false;
    m_lost = true;
    m_events.clear();
}

// An exclusive mouse is SDL's relative mode while it is acquired: the system cursor
// disappears and movement keeps coming at the window's edges. Drivers without a
// relative mode (offscreen) keep the plain mouse.
void DirectInputDevice8::ApplyExclusiveMouse() const
{
    // SDL's mouse mode belongs to the video subsystem, so nothing is done before that is running.
    if (m_kind != DeviceKind::Mouse || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const bool relative = m_acquired && (m_cooperativeFlags & DISCL_EXCLUSIVE);
    // Relative mode is one setting for the whole process, so it is switched only when it differs
    // from what this device needs.
    if (relative != (SDL_GetRelativeMouseMode() == SDL_TRUE))
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

// --- DirectInput8 ---

std::unique_ptr<DirectInput8> DirectInput8::Create(uint32_t& result)
{
    // SDL counts subsystem starts; the destructor's SDL_QuitSubSystem balances this one, and a
    // failed start needs no balance.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    {
        result = E_FAIL;
        return nullptr;
    }
    std::unique_ptr<DirectInput8> input(new DirectInput8());
    // Key events keep this up to date later; reading it here covers the time before the first one.
    // It is set before the watch is added, because from then on another thread may be writing it.
    input->m_capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    SDL_AddEventWatch(&DirectInput8::WatchEvent, input.get());
    result = DI_OK;
    return input;
}

DirectInput8::~DirectInput8()
{
    // The watch goes first, so that no new event is delivered to an object being torn down.
    SDL_DelEventWatch(&DirectInput8::WatchEvent, this);
    {
        const std::lock_guard lock(m_mutex);
        // Devices may outlive this object; with a null owner their Acquire returns
        // DIERR_NOTINITIALIZED, and their destructors leave the list alone.
        for (DirectInputDevice8* device : m_devices)
            device->m_owner = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::unique_ptr<DirectInputDevice8> DirectInput8::CreateDevice(DeviceKind kind)
{
    std::unique_ptr<DirectInputDevice8> device(new DirectInputDevice8(this, kind));
    const std::lock_guard lock(m_mutex);
    // The list only observes. The caller owns the device, whose destructor removes the entry
    // again.
    m_devices.push_back(device.get());
    return device;
}

int32_t DirectInput8::ScancodeToDik(int32_t scancode)
{
    for (const ScancodeKey& key : kScancodeKeys)
        if (key.scancode == scancode)
            return key.dik;
    return 0;
}

// The reverse search over the same table; the 0 for an unknown code equals SDL_SCANCODE_UNKNOWN.
int32_t DirectInput8::DikToScancode(int32_t dik)
{
    for (const ScancodeKey& key : kScancodeKeys)
        if (key.dik == dik)
            return key.scancode;
    return 0;
}

// SDL passes back the pointer given to SDL_AddEventWatch. It ignores the return value of a watch,
// so events still reach the queue.
int DirectInput8::WatchEvent(void* self, SDL_Event* event)
{
    static_cast<DirectInput8*>(self)->HandleEvent(*event);
    return 1;
}

// Expects m_mutex to be held by the caller, HandleEvent. Several devices of one kind each get
// their own copy.
void DirectInput8::Broadcast(DeviceKind kind, const DIDeviceObjectData& event)
{
    for (DirectInputDevice8* device : m_devices)
        if (device->m_kind == kind)
            device->Push(event);
}

void DirectInput8::HandleEvent(const SDL_Event& event)
{
    const std::lock_guard lock(m_mutex);
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Every keyboard event carries the modifier state after it, Caps Lock's toggle included.
        m_capsLock = (event.key.keysym.mod & KMOD_CAPS) != 0;
        const int32_t dik = ScancodeToDik(event.key.keysym.scancode);
        // Keys without a code are ignored from here on, though their modifier state was already
        // taken above. The code also indexes the 256-entry key arrays.
        if (dik == 0)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        // Set for auto-repeats too, so that text typed by a held key is credited to that key.
        if (down)
            m_lastTextKey = dik;
        // Auto-repeats send no further event: a held key gives one press and, at the end, one
        // release.
        if (event.key.repeat)
            break;
        // SDL reports the text after the key press, so the old text is wiped first. A key that
        // types nothing then reads as empty rather than showing the text of an earlier press.
        if (down)
            m_keyText[dik].clear();
        m_keyDown[dik] = down;
        Broadcast(DeviceKind::Keyboard, {static_cast<uint32_t>(dik), down ? kPressed : 0u});
        break;
    }
    case SDL_TEXTINPUT:
        // The text belongs to the key that went down last, while it is still down.
        if (m_lastTextKey != 0 && m_keyDown[m_lastTextKey])
            m_keyText[m_lastTextKey] = event.text.text;
        break;
    // Each axis becomes its own event, and an axis that did not move sends none. The signed amount
    // is stored as unsigned bits: -3 becomes 0xFFFFFFFD, and the reader casts it back.
    case SDL_MOUSEMOTION:
        if (event.motion.xrel != 0)
            Broadcast(DeviceKind::Mouse, {DIMOFS_X, static_cast<uint32_t>(event.motion.xrel)});
        if (event.motion.yrel != 0)
            Broadcast(DeviceKind::Mouse, {DIMOFS_Y, static_cast<uint32_t>(event.motion.yrel)});
        break;
    case SDL_MOUSEWHEEL:
    {
        // A flipped wheel reports the opposite sign, which is undone here. Two notches then give
        // 240, and one notch the other way gives -120, stored as 0xFFFFFF88.
        const int32_t notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0)
            Broadcast(DeviceKind::Mouse, {DIMOFS_Z, static_cast<uint32_t>(notches * WHEEL_DELTA)});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The position in kMouseButtons, not SDL's own number, picks the offset: SDL counts the
        // right button as 3, but it stands at index 1 and gives 12 + 1 = 13. Buttons not in the
        // table send nothing.
        for (uint32_t i = 0; i < std::size(kMouseButtons); ++i)
            if (kMouseButtons[i] == event.button.button)
                Broadcast(DeviceKind::Mouse,
                          {DIMOFS_BUTTON0 + i, event.type == SDL_MOUSEBUTTONDOWN ? kPressed : 0u});
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            m_focused = false;
            // The releases of keys held now may go to another window, so the keys are taken as up;
            // otherwise later text could be credited to a key no longer held. No release events
            // are sent to the devices.
            std::fill(std::begin(m_keyDown), std::end(m_keyDown), false);
            for (DirectInputDevice8* device : m_devices)
                device->LoseFocus();
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            m_focused = true;
        break;
    default:
        break;
    }
}

// --- System metrics and the system cursor ---

bool GetDesktopSize(int32_t& width, int32_t& height)
{
    // Zeroed first, so that a failure leaves 0 x 0 and not the caller's old values.
    width = 0;
    height = 0;
    SDL_DisplayMode mode;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}

int ShowCursor(bool show)
{
    // Calls must balance: after two hides the count is -2, one show makes it -1 and the cursor
    // stays hidden, and a second show makes it 0 and brings it back.
    const int count = show ? ++g_cursorCount : --g_cursorCount;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

void SetCursorPos(int32_t x, int32_t y)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // The window under the mouse is preferred, and the one with the keyboard is the fallback.
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window)
        window = SDL_GetKeyboardFocus();
    if (!window)
        return;
    // A warp to where the cursor already is would only feed a needless motion event back.
    int currentX = 0;
    int currentY = 0;
    SDL_GetMouseState(&currentX, &currentY);
    if (currentX != x || currentY != y)
        SDL_WarpMouseInWindow(window, x, y);
}
} // namespace Platform
