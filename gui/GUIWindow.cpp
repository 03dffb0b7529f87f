/*
 * Runs a window of the GUI: its placement on the screen or in a parent, its hot keys, and the
 * route that messages take through it to its children. HandleMessage is the entry point; it sorts
 * messages by kind and leaves the kinds it doesn't list to GUIVisual. The hot key list is filled
 * by Init or the two Add functions and tested after the children have had a keyboard message. Key
 * states live in the shared Input and key map, so what one window consumes is gone for those asked
 * later. Named actions must be registered with the GUIApplication before Init, since a hot key
 * without its action is not added.
 */
#include "gui/GUIWindow.h"

#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIKeywords.h"
#include "gui/GUIMessage.h"
#include "platform/dinput/DirectInputKeys.h"

namespace
{
constexpr GUIKeyword kWindowStyles[] = {
    {"NONE", 0},
    {"TRANSPARENT", kWindowTransparent},
    {"TRANSP_KEY", kWindowTranspKey},
    {"TRANSP_MOUSE", kWindowTranspMouse},
    {"SYSTEM_WINDOW", kWindowSystem},
    {"DEFAULT", 0},
};
constexpr GUIKeyword kHotKeyModifiers[] = {
    {"NONE", 0},         {"CTRL", kHotKeyCtrl},   {"CONTROL", kHotKeyCtrl},
    {"ALT", kHotKeyAlt}, {"SHIFT", kHotKeyShift},
};
// The two keys of each modifier bit.
struct ModifierKeys
{
    int32_t bit;
    int32_t left;
    int32_t right;
};
constexpr ModifierKeys kModifierKeys[] = {
    {kHotKeyCtrl, Platform::DIK_LCONTROL, Platform::DIK_RCONTROL},
    {kHotKeyAlt, Platform::DIK_LMENU, Platform::DIK_RMENU},
    {kHotKeyShift, Platform::DIK_LSHIFT, Platform::DIK_RSHIFT},
};
// The screen the top-level windows are placed on when no engine reports one.
constexpr int32_t kVirtualScreenWidth = 800;
constexpr int32_t kVirtualScreenHeight = 600;

// Null without a GUI, a name or a match. Hot keys keep the returned pointer and never copy the
// action, so the action must outlive them.
const NamedAction* FindNamedAction(const char* name)
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    return gui != nullptr && name != nullptr && name[0] != '\0' ? gui->FindAction(name) : nullptr;
}
} // namespace

int32_t GUIScreenWidth()
{
    const Engine3D* engine = Root::Find<Engine3D>();
    return engine != nullptr ? engine->GetScreenWidth() : kVirtualScreenWidth;
}

int32_t GUIScreenHeight()
{
    const Engine3D* engine = Root::Find<Engine3D>();
    return engine != nullptr ? engine->GetScreenHeight() : kVirtualScreenHeight;
}

int32_t ParseWindowStyle(const char* text)
{
    return ParseGUIFlags(text, kWindowStyles);
}

int32_t ParseHotKeyModifiers(const char* text)
{
    return ParseGUIFlags(text, kHotKeyModifiers);
}

GUIWindow::GUIWindow(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIWindow, "GUIWindow");
}

GUIWindow::~GUIWindow() = default;

bool GUIWindow::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIWindow || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIWindow::Clone(const String& name) const
{
    // The new window takes only the name passed in. With no file, Init skips style, exclusivity
    // and hot keys, and a size still 0 becomes the screen's.
    auto* window = new GUIWindow(name);
    window->Init(nullptr, "", 0);
    return window;
}

int32_t GUIWindow::Init(const INIFile* ini, const char* section, int32_t)
{
    // The panel part comes first because it creates the children, among which the hint component
    // is looked up below.
    const int32_t result = GUIPanel::Init(ini, section, 0);
    if (result < 0)
        return result;
    if (ini != nullptr && section != nullptr && section[0] != '\0')
    {
        const String style = ini->GetString(section, "Style", String());
        if (!style.IsEmpty())
            m_style = ParseWindowStyle(style.c_str());
        m_exclusive = ini->GetBool(section, "Exclusive", m_exclusive != 0);
        // Numbering starts at 1 and must have no gaps: with Hot_Key1 and Hot_Key3 present, the
        // loop stops at the absent Hot_Key2 and the third is never read.
        for (int32_t n = 1;; ++n)
        {
            String key;
            key.Format("Hot_Key%d", n);
            const String name = ini->GetString(section, key.c_str(), String());
            if (name.IsEmpty())
                break;
            const String action = ini->GetString(section, (key + String("_Action")).c_str(), String());
            // A value that names a key becomes a key hot key with its "_Flags"; any other is taken
            // as a key map action, for which no flags are read.
            const int32_t code = KeyNameToCode(name);
            if (code == -1)
                AddActionHotKey(name.c_str(), action.c_str());
            else
                AddKeyHotKey(code,
                             ini->GetString(section, (key + String("_Flags")).c_str(), String()).c_str(),
                             action.c_str());
        }
        m_hintComponent = FindChild(ini->GetString(section, "hintComponent", String()).c_str(), true);
    }
    if (m_width == 0)
        m_width = GUIScreenWidth();
    if (m_height == 0)
        m_height = GUIScreenHeight();
    // The null point only runs the layout, so a client-aligned window has its parent's size as
    // soon as Init returns, whatever size was set above.
    AddScreenPosition(nullptr);
    return 0;
}

// Returns 1 when the hot key is added or rebound, 0 for an unknown key or action. Key and
// modifiers must both match to rebind: Ctrl+S given twice leaves one entry with the later action,
// while S and Ctrl+S are two entries.
int32_t GUIWindow::AddKeyHotKey(int32_t keyCode, const char* modifiers, const char* actionName)
{
    const NamedAction* action = FindNamedAction(actionName);
    if (keyCode == -1 || action == nullptr)
        return 0;
    const int32_t flags = ParseHotKeyModifiers(modifiers);
    for (GUIHotKey& hotKey : m_hotKeys)
    {
        if (hotKey.keyCode == keyCode && hotKey.modifiers == flags && hotKey.keyMapAction.IsEmpty())
        {
            hotKey.action = action;
            return 1;
        }
    }
    m_hotKeys.push_back(GUIHotKey{keyCode, action, flags, String()});
    return 1;
}

int32_t GUIWindow::AddActionHotKey(const char* keyMapAction, const char* actionName)
{
    const NamedAction* action = FindNamedAction(actionName);
    if (action == nullptr)
        return 0;
    // A hot key of an action the key map does not know could never fire.
    const KeyMapTable* keyMap = Root::Find<KeyMapTable>();
    if (keyMap == nullptr || !keyMap->HasAction(String(keyMapAction)))
        return 0;
    for (GUIHotKey& hotKey : m_hotKeys)
    {
        if (hotKey.keyCode == -1 && hotKey.modifiers == 0 && hotKey.keyMapAction == keyMapAction)
        {
            hotKey.action = action;
            return 1;
        }
    }
    // The key code -1 marks an entry without a key of its own; TestHotKey tells the two sorts
    // apart by the non-empty key map action.
    m_hotKeys.push_back(GUIHotKey{-1, action, 0, String(keyMapAction)});
    return 1;
}

int32_t GUIWindow::TestHotKey(const GUIHotKey& hotKey, void* owner, GUIWindow* window)
{
    const bool hasCallback = hotKey.action != nullptr && hotKey.action->callback != nullptr;
    if (!hotKey.keyMapAction.IsEmpty())
    {
        KeyMapTable* keyMap = Root::Find<KeyMapTable>();
        // The key map is asked before the callback is considered, so its test-and-clear takes
        // place even when the action has no callback and the result is 0.
        if (keyMap == nullptr || !keyMap->TestAndClearAction(hotKey.keyMapAction) || !hasCallback)
            return 0;
        hotKey.action->callback(owner, window);
        return 1;
    }
    Input* input = Root::Find<Input>();
    if (input == nullptr)
        return 0;
    // Each required modifier needs its left or right key down. Modifiers that are held but not
    // required don't block: a plain S entry also fires with Ctrl held, and if it stands before
    // Ctrl+S in the list, it uses up the release.
    for (const ModifierKeys& keys : kModifierKeys)
    {
        if ((hotKey.modifiers & keys.bit) != 0 && !IsKeyStateDown(input->GetKeyState(keys.left)) &&
            !IsKeyStateDown(input->GetKeyState(keys.right)))
            return 0;
    }
    // The hot key fires as the key goes up, so the modifiers must still be held at that moment.
    if (input->GetKeyState(hotKey.keyCode) != kKeyWentUp || !hasCallback)
        return 0;
    // The hot key is read again after the callback, so the caller must pass one that the callback
    // can't destroy; HandleKeyboard passes a copy.
    hotKey.action->callback(owner, window);
    // Nothing else sees this release.
    input->ClearKey(hotKey.keyCode);
    return 1;
}

int32_t GUIWindow::BringToFront()
{
    GUIApplication* gui = Root::Find<GUIApplication>();
    const int32_t index = gui != nullptr ? gui->IndexOfWindow(GetName().c_str()) : -1;
    // The lookup goes by name, so the pointer is compared too, in case another window bears the
    // same name. A window that isn't in the GUI's list is reordered by the component part instead.
    if (index < 0 || gui->GetWindows().GetItem(index) != this)
        return GUIComponent::BringToFront();
    return gui->MoveWindow(index, true);
}

int32_t GUIWindow::SendToBack()
{
    GUIApplication* gui = Root::Find<GUIApplication>();
    const int32_t index = gui != nullptr ? gui->IndexOfWindow(GetName().c_str()) : -1;
    if (index < 0 || gui->GetWindows().GetItem(index) != this)
        return GUIComponent::SendToBack();
    return gui->MoveWindow(index, false);
}

bool GUIWindow::IsMouseInputEnabled() const
{
    // Reports a transparent window as closed to the mouse. HandleWindowMouse reads the switch
    // itself instead, so the children of such a window still get mouse messages.
    return m_mouseInputEnabled != 0 && (m_style & kWindowTransparent) == 0;
}

void GUIWindow::AddScreenPosition(IntPoint* point)
{
    GUIVisual* parent = VisualParent();
    const int32_t referenceWidth = parent != nullptr ? parent->GetWidth() : GUIScreenWidth();
    const int32_t referenceHeight = parent != nullptr ? parent->GetHeight() : GUIScreenHeight();
    int32_t x = 0;
    int32_t y = 0;
    // All four edge bits are needed (2 + 4 + 16 + 32 = 54); left and top alone (18) take the other
    // branch. A client window fills the reference at offset 0, and its own position is ignored.
    if ((m_align & AL_CLIENT) == AL_CLIENT)
    {
        m_width = referenceWidth;
        m_height = referenceHeight;
    }
    else
    {
        x = AlignedOffset(m_align, m_left, m_width, referenceWidth, ALH_CENTER, ALH_LEFT, ALH_RIGHT,
                          ALX_RELATIVE, false);
        y = AlignedOffset(m_align, m_top, m_height, referenceHeight, ALV_CENTER, ALV_TOP, ALV_BOTTOM,
                          ALY_RELATIVE, false);
    }
    if (point == nullptr)
        return;
    point->x += x;
    point->y += y;
    // Each level adds its offset in turn: a window at x 10 in a parent at x 100 ends at 110.
    if (parent != nullptr)
        parent->AddScreenPosition(point);
}

int32_t GUIWindow::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    NotifyMessage(message);
    switch (message->kind)
    {
    // Updates reach hidden windows too; drawing, keyboard and mouse need the window and its visual
    // ancestors visible.
    case kGUIMessageUpdate:
        Update(message->parameter.step);
        DispatchToChildren(message);
        return 0;
    case kGUIMessageDraw:
        if (IsShown())
        {
            // The window draws before its children so that they appear on top of it.
            Draw();
            DispatchToChildren(message);
        }
        return 0;
    case kGUIMessageKeyboard:
        if (IsShown())
            HandleKeyboard(message);
        return 0;
    case kGUIMessageMouse:
        if (IsShown())
            HandleWindowMouse(message);
        return 0;
    case kGUIMessageFocus:
        HandleFocus(message->parameter.value);
        return 0;
    case kGUIMessageHover:
        HandleHover(message->parameter.value);
        return 0;
    default:
        // The window's callback has already seen the message once; the visual handler calls it again.
        return GUIVisual::HandleMessage(message);
    }
}

void GUIWindow::HandleKeyboard(const GUIMessage* message)
{
    if ((m_style & kWindowTranspKey) != 0 && m_keyInputEnabled != 0 && m_callbacks.key != nullptr)
        m_callbacks.key(GetOwner(), this, message->parameter.keyStates);
    // Only an opaque window with key input off withholds the keys from its children. The hot keys
    // below are tested whatever the switch says.
    if ((m_style & kWindowTransparent) != 0 || m_keyInputEnabled != 0)
        DispatchToChildren(message);
    // A hot key's action may add or remove hot keys of this window; the list is copied first.
    const std::vector<GUIHotKey> hotKeys = m_hotKeys;
    for (const GUIHotKey& hotKey : hotKeys)
        TestHotKey(hotKey, GetOwner(), this);
    // Clearing must stay last: the children and hot keys have had the keys by now, and whatever
    // reads Input afterwards finds them cleared.
    if (m_exclusive != 0)
    {
        if (Input* input = Root::Find<Input>())
        {
            for (int32_t code = 0; code < Input::kKeyCount; ++code)
                input->ClearKey(code);
        }
    }
}

void GUIWindow::HandleWindowMouse(const GUIMessage* message)
{
    if (m_mouseInputEnabled == 0)
        return;
    MouseState* mouse = message->parameter.mouse;
    GUIApplication* gui = Root::Find<GUIApplication>();
    if (mouse == nullptr || gui == nullptr)
        return;
    DispatchToChildren(message);
    if ((m_style & kWindowTransparent) != 0)
    {
        const IntPoint point{static_cast<int32_t>(mouse->x), static_cast<int32_t>(mouse->y)};
        // Without TRANSP_MOUSE only the children see the mouse. With it, the window reacts where
        // no child lies, and hidden children count as well.
        if ((m_style & kWindowTranspMouse) == 0 || ContainsPointInChildren(point))
            return;
        if (m_callbacks.mouse != nullptr)
            m_callbacks.mouse(GetOwner(), this, mouse);
        // Here a click means that one of the first three buttons is down, so the callback repeats
        // with each mouse message while it is held.
        const bool anyDown = IsKeyStateDown(mouse->buttons[0]) || IsKeyStateDown(mouse->buttons[1]) ||
                             IsKeyStateDown(mouse->buttons[2]);
        if (anyDown && m_callbacks.click != nullptr)
            m_callbacks.click(GetOwner(), this);
        return;
    }
    // Called before the rectangle test, so an opaque window's callback also gets mouse messages
    // from outside its area.
    if (m_callbacks.mouse != nullptr)
        m_callbacks.mouse(GetOwner(), this, mouse);
    // A window holding the capture is treated as under the pointer even outside its rectangle;
    // otherwise FollowCapture would not run there to release it when the button goes up.
    const bool isCapture = gui->GetMouseCapture() == this;
    if (!PointInRect(static_cast<int32_t>(mouse->x), static_cast<int32_t>(mouse->y)) && !isCapture)
    {
        if (m_hovered != 0)
            SendHover(0);
        return;
    }
    if (m_hovered == 0)
        SendHover(1);
    gui->SetConsumed();
    FollowCapture(*gui, *mouse);
}
