// The GUI application's input: the keyboard and the mouse of a tick turned into
// messages for the focus, the mouse capture and the console, with drag and drop.
#include "core/Console.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIConsole.h"
#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "platform/dinput/DirectInputKeys.h"

#include <cmath>

namespace
{
// Each tick's device state becomes one message on the stack, sent to a single receiver: keys go to
// the open console or else to the focus, the mouse to the console and then to the capture. The
// mouse state is the input object's own, so clearing its buttons hides a handled click from
// whatever reads it later in the tick. A drag is armed on the press, started by TrackDrag and
// ended by Drop, and while it lasts the capture gets no mouse messages. ProcessMouse relies on
// m_consumed and m_mouseTarget being set and reset around each dispatch.
bool EitherDown(const Input& input, int32_t left, int32_t right)
{
    return IsKeyStateDown(input.GetKeyState(left)) || IsKeyStateDown(input.GetKeyState(right));
}

bool CursorShown()
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    const MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr;
    return cursor != nullptr && cursor->IsShown();
}

// Position and movement are left alone, so hit tests made afterwards still work.
void ClearButtons(MouseState& mouse)
{
    for (int32_t& state : mouse.buttons)
        state = kKeyUp;
}

IntPoint PointerOf(const MouseState& mouse)
{
    return IntPoint{static_cast<int32_t>(mouse.x), static_cast<int32_t>(mouse.y)};
}
} // namespace

// The console opens before the mode is pushed, so a refused push returns 0 with the console
// already open. Without a game interface the result is 1.
int32_t GUIApplication::ShowConsole(bool fast)
{
    if (!m_console)
        return 0;
    m_console->Open(fast);
    // Keys typed into the console run no bindings, but the key that opened it closes it.
    if (KeyMapTable* keys = Root::Find<KeyMapTable>())
        keys->SilenceBindings(keys->GetRunningKey());
    // The console's interface mode takes the keyboard and the mouse while the console is open.
    GameInterface* face = Root::Find<GameInterface>();
    return face == nullptr || face->GetModes().Push(kModeConsole) ? 1 : 0;
}

// Undoes ShowConsole step by step: closes the console, restores the silenced bindings and pops the
// modes down through the console's.
int32_t GUIApplication::HideConsole(bool fast)
{
    if (!m_console)
        return 0;
    m_console->Close(fast);
    if (KeyMapTable* keys = Root::Find<KeyMapTable>())
        keys->RestoreBindings();
    GameInterface* face = Root::Find<GameInterface>();
    return face == nullptr || face->GetModes().PopThrough(kModeConsole) ? 1 : 0;
}

int32_t GUIApplication::ProcessKeyboard()
{
    Input* input = Root::Find<Input>();
    if (input == nullptr)
        return 0;
    // Fires when F10 is released while Alt is still held. The flag stays set, so ProcessMouse does
    // nothing from then on.
    if (EitherDown(*input, Platform::DIK_LMENU, Platform::DIK_RMENU) &&
        input->GetKeyState(Platform::DIK_F10) == kKeyWentUp)
    {
        m_quit = 1;
        return 0;
    }
    GUIMessage message;
    message.kind = kGUIMessageKeyboard;
    message.parameter.keyStates = input->GetKeyStates();
    message.time = m_time;
    message.topmostFirst = 1;
    if (IsConsoleOpen())
    {
        // Ctrl+Alt+Down fills the screen with the console, Ctrl+Alt+Up gives it its size back.
        if (EitherDown(*input, Platform::DIK_LCONTROL, Platform::DIK_RCONTROL) &&
            EitherDown(*input, Platform::DIK_LMENU, Platform::DIK_RMENU))
        {
            if (input->GetKeyState(Platform::DIK_DOWN) == kKeyWentUp)
                m_console->EnterFullHeight();
            else if (input->GetKeyState(Platform::DIK_UP) == kKeyWentUp)
                m_console->LeaveFullHeight();
        }
        // The console gets the keys even when they changed its height, and the focus gets none of
        // them.
        m_console->HandleMessage(&message);
        return 1;
    }
    if (m_focus == nullptr)
        return 0;
    // A closed window stays in memory until the next Update or Draw deletes it, and must not react
    // to keys meanwhile.
    if (m_focus->IsKindOf(kClassGUIWindow) && static_cast<GUIWindow*>(m_focus)->IsClosed())
        return 0;
    m_focus->HandleMessage(&message);
    return 1;
}

void GUIApplication::Drop(const MouseState& mouse)
{
    m_dragSumX = 0.0f;
    m_dragSumY = 0.0f;
    if (m_dragSource != nullptr)
    {
        // The target is searched from the focus, so a drop over a window outside it finds null,
        // which counts as a drop on nothing and is reported through Dropped(nullptr).
        GUIVisual* target = m_focus != nullptr ? m_focus->HitTest(PointerOf(mouse)) : nullptr;
        // Released over itself, the component was not moved anywhere, so this is a cancelled drag.
        if (target == m_dragSource)
            m_dragSource->DragCancelled();
        else if (target == nullptr || target->GetAutoAccept() || target->AcceptDrop(m_dragSource))
            m_dragSource->Dropped(target);
        else
            m_dragSource->DragCancelled();
        // Reset follows the callbacks, which can therefore still read the drag's picture and
        // sizes.
        m_dragInfo.Reset();
    }
    m_dragging = 0;
    m_dragSource = nullptr;
}

void GUIApplication::TrackDrag(MouseState& mouse)
{
    if (mouse.buttons[0] == kKeyWentDown)
    {
        // The source is fixed at the press, so moving off the component before the drag starts
        // does not change what is dragged.
        m_dragSource = m_capture != nullptr ? m_capture->HitTest(PointerOf(mouse)) : nullptr;
        // Transparent windows and components with keyboard or mouse input switched off cannot be
        // dragged. The transparency test applies to plain windows alone, the input tests to any
        // source.
        if (m_dragSource != nullptr &&
            ((m_dragSource->GetClassId() == kClassGUIWindow &&
              (static_cast<GUIWindow*>(m_dragSource)->GetStyle() & kWindowTransparent) != 0) ||
             !m_dragSource->IsKeyInputEnabled() || !m_dragSource->IsMouseInputEnabled()))
            m_dragSource = nullptr;
    }
    if (!IsKeyStateDown(mouse.buttons[0]))
        return;
    m_dragSumX += mouse.dx;
    m_dragSumY += mouse.dy;
    GUIDragInfo info;
    const bool farEnough = std::fabs(m_dragSumX) > m_maxDragOffset || std::fabs(m_dragSumY) > m_maxDragOffset;
    // The source has the last word: it fills in the picture and the hot spot, and a false result
    // means no drag.
    if (farEnough && m_dragSource != nullptr && m_dragSource->BeginDrag(PointerOf(mouse), &info))
    {
        m_dragging = 1;
        m_dragInfo.Reset();
        // Ownership of the picture moves out of the local info, which would otherwise delete it on
        // return.
        m_dragInfo.picture = std::move(info.picture);
        m_dragInfo.hotSpotX = info.hotSpotX;
        m_dragInfo.hotSpotY = info.hotSpotY;
        m_dragInfo.width = info.width;
        m_dragInfo.height = info.height;
        if (m_dragInfo.picture)
        {
            int32_t w = 0;
            int32_t h = 0;
            m_dragInfo.picture->GetSize(w, h);
            // Each side is completed separately: a width of 64 with a height of 0 and a 32 by 32
            // picture gives 64 by 32.
            if (m_dragInfo.width == 0)
                m_dragInfo.width = w;
            if (m_dragInfo.height == 0)
                m_dragInfo.height = h;
            m_dragInfo.picture->SetSize(m_dragInfo.width, m_dragInfo.height);
        }
        return;
    }
    m_dragSumX = 0.0f;
    m_dragSumY = 0.0f;
}

void GUIApplication::UpdateHintComponent(const MouseState& mouse)
{
    if (m_focus == nullptr || !m_focus->IsKindOf(kClassGUIWindow))
        return;
    GUIComponent* hintComponent = static_cast<GUIWindow*>(m_focus)->GetHintComponent();
    if (hintComponent == nullptr || !hintComponent->IsKindOf(kClassGUIText))
        return;
    // When no component took the message, the caption is emptied, so an old hint does not linger.
    const GUIVisual* hovered = m_consumed != 0 ? m_focus->HitTest(PointerOf(mouse)) : nullptr;
    static_cast<GUIText*>(hintComponent)->SetCaption(hovered != nullptr ? hovered->GetHint() : String());
}

int32_t GUIApplication::ProcessMouse()
{
    Input* input = Root::Find<Input>();
    if (input == nullptr || m_quit != 0 || m_capture == nullptr)
        return 0;
    MouseState& mouse = input->GetMouseState();
    GUIMessage message;
    message.kind = kGUIMessageMouse;
    message.parameter.mouse = &mouse;
    message.time = m_time;
    message.topmostFirst = 1;
    if (IsConsoleOpen())
    {
        m_mouseTarget = m_console.get();
        m_console->HandleMessage(&message);
        m_mouseTarget = nullptr;
        // Windows below the console still see the pointer move but no clicks.
        ClearButtons(mouse);
    }
    // Reset after the console's turn, so that only what the windows do with the message counts.
    m_consumed = 0;
    if (CursorShown() && m_hintWindow != nullptr &&
        (IsKeyStateDown(mouse.buttons[0]) || IsKeyStateDown(mouse.buttons[1]) ||
         IsKeyStateDown(mouse.buttons[2])))
    {
        HideHint();
        m_hintBlocked = 0;
    }
    // Tested again because handling the console message may have changed the capture.
    if (!CursorShown() || m_capture == nullptr)
        return 0;
    // The release tick only drops; the capture hears the mouse again from the next tick.
    if (m_dragging != 0)
    {
        if (mouse.buttons[0] == kKeyWentUp)
            Drop(mouse);
    }
    else
    {
        // Runs before the dispatch, so it picks the source from the capture as it was at the
        // press, before a component takes the capture for itself.
        TrackDrag(mouse);
        m_mouseTarget = m_capture;
        if (m_capture != nullptr)
            m_capture->HandleMessage(&message);
        m_mouseTarget = nullptr;
    }
    // A capture that accepts mouse input swallows the buttons even when no component consumed
    // them.
    if (m_consumed != 0 || (m_capture != nullptr && m_capture->IsMouseInputEnabled()))
        ClearButtons(mouse);
    // Must follow the dispatch, because it reads m_consumed.
    UpdateHintComponent(mouse);
    return 1;
}
