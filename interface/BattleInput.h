#pragma once
// What the interface modes ask of the tick's input: key and button states, the
// modifier keys, the key groups a mode lets fire and the GUI's share of the input.

#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "platform/dinput/DirectInputKeys.h"

namespace BattleInput
{
constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

inline bool KeyDown(const Input& input, int32_t code)
{
    return IsKeyStateDown(input.GetKeyState(code));
}
inline bool KeyReleased(const Input& input, int32_t code)
{
    return input.GetKeyState(code) == kKeyWentUp;
}
inline bool ButtonDown(const Input& input, int32_t button)
{
    return IsKeyStateDown(input.GetMouseState().buttons[button]);
}
inline bool ButtonReleased(const Input& input, int32_t button)
{
    return input.GetMouseState().buttons[button] == kKeyWentUp;
}
inline bool AltDown(const Input& input)
{
    return KeyDown(input, Platform::DIK_LMENU) || KeyDown(input, Platform::DIK_RMENU);
}
inline bool CtrlDown(const Input& input)
{
    return KeyDown(input, Platform::DIK_LCONTROL) || KeyDown(input, Platform::DIK_RCONTROL);
}
inline bool ShiftDown(const Input& input)
{
    return KeyDown(input, Platform::DIK_LSHIFT) || KeyDown(input, Platform::DIK_RSHIFT);
}

// Lets the key actions of the groups fire in this tick.
inline void EnableGroups(int32_t groups)
{
    if (KeyMapTable* keys = Root::GetKeyMapTable())
        keys->EnableGroups(groups);
}

// The GUI group may fire, and the GUI gets the tick's keyboard and mouse.
inline void GuiPass()
{
    EnableGroups(kKeyGroupGUI);
    if (GUIApplication* gui = Root::GetGUIApplication())
    {
        gui->ProcessKeyboard();
        gui->ProcessMouse();
    }
}
} // namespace BattleInput
