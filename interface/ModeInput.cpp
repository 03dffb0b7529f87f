/*
 * Gives the interface modes free functions for reading and consuming input, picking objects and
 * driving the cursor and screen buttons. Nothing is stored here: each call looks its service up
 * through Root again, and a missing one yields a neutral result (false, null, zero or kKeyUp) or
 * makes the call do nothing. The modes can therefore call these while parts of the game are
 * absent.
 */
#include "interface/ModeInput.h"

#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "interface/ObjSelector.h"
#include "interface/battle/ButtonChecker.h"
#include "platform/dinput/DirectInputKeys.h"

namespace
{
// A mouse movement of no more than this many pixels in a tick is no drag.
constexpr float kDragPixels = 2.0f;

bool IsEitherKeyDown(int32_t left, int32_t right)
{
    return ModeInput::IsKeyDown(left) || ModeInput::IsKeyDown(right);
}
} // namespace

namespace ModeInput
{
bool IsKeyDown(int32_t code)
{
    const Input* input = Root::Find<Input>();
    return input != nullptr && IsKeyStateDown(input->GetKeyState(code));
}

// True only for the went-up state itself; a key that is simply up, or a missing Input, gives
// false.
bool WasKeyReleased(int32_t code)
{
    const Input* input = Root::Find<Input>();
    return input != nullptr && input->GetKeyState(code) == kKeyWentUp;
}

void ClearKey(int32_t code)
{
    if (Input* input = Root::Find<Input>())
        input->ClearKey(code);
}

bool IsShiftDown()
{
    return IsEitherKeyDown(Platform::DIK_LSHIFT, Platform::DIK_RSHIFT);
}

bool IsCtrlDown()
{
    return IsEitherKeyDown(Platform::DIK_LCONTROL, Platform::DIK_RCONTROL);
}

bool IsAltDown()
{
    return IsEitherKeyDown(Platform::DIK_LMENU, Platform::DIK_RMENU);
}

// The button indexes the state array unchecked, so callers must pass a valid index. Without an
// Input the answer is kKeyUp, which WasButtonReleased does not take for a release.
int32_t GetButton(int32_t button)
{
    const Input* input = Root::Find<Input>();
    return input != nullptr ? input->GetMouseState().buttons[button] : kKeyUp;
}

bool IsButtonDown(int32_t button)
{
    return IsKeyStateDown(GetButton(button));
}

bool WasButtonReleased(int32_t button)
{
    return GetButton(button) == kKeyWentUp;
}

void ClearButton(int32_t button)
{
    if (Input* input = Root::Find<Input>())
        input->ClearMouseButton(button);
}

bool HasMouseDragged()
{
    // The limit is exclusive: a move of exactly 2 pixels still counts as a click.
    const MouseControl* mouse = Root::Find<MouseControl>();
    return mouse != nullptr && mouse->HasMovedMoreThan(kDragPixels);
}

bool IsRightDrag()
{
    return IsButtonDown(kRightButton) && HasMouseDragged();
}

Vector3 GetMousePixels()
{
    const Input* input = Root::Find<Input>();
    return input != nullptr ? Vector3(input->GetMouseState().x, input->GetMouseState().y, 0.0f)
                            : Vector3::kZero;
}

void GetMouseViewport(float& x, float& y)
{
    // Set first so that the caller gets defined values even without a mouse control.
    x = 0.0f;
    y = 0.0f;
    // Outside the view the position still counts: a box may be drawn past the screen's edge.
    if (const MouseControl* mouse = Root::Find<MouseControl>())
        mouse->GetViewportPosition(x, y);
}

// Both outputs are written in every case, with zero when there is no Input.
void GetMouseMovement(float& dx, float& dy)
{
    const Input* input = Root::Find<Input>();
    dx = input != nullptr ? input->GetMouseState().dx : 0.0f;
    dy = input != nullptr ? input->GetMouseState().dy : 0.0f;
}

void EnableGroups(int32_t groups)
{
    if (KeyMapTable* keys = Root::GetKeyMapTable())
        keys->EnableGroups(groups);
}

void GuiPass()
{
    // The group is enabled before the GUI reads the keyboard, and even when there is no GUI
    // application.
    EnableGroups(kKeyGroupGUI);
    if (GUIApplication* gui = Root::GetGUIApplication())
    {
        gui->ProcessKeyboard();
        gui->ProcessMouse();
    }
}

ObjSelector* GetSelector()
{
    const Game* game = Root::Find<Game>();
    return game != nullptr ? game->GetActiveSelector() : nullptr;
}

// Makes the same pick as HoverTracker::Update, so a mode and the hover ask the selector alike.
// Null means no game, no active selector or nothing picked.
BaseCarcass* PickUnderCursor()
{
    ObjSelector* selector = GetSelector();
    return selector != nullptr ? selector->PickObject(false) : nullptr;
}

// This writes straight to the cursor. HoverTracker keeps its own record of the current cell, which
// this call does not update.
void SetCursorCell(int32_t cell)
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->SetAddition(cell);
}

void ShowButtonPressed(const char* name, bool pressed)
{
    // The interface may be going itself, at the end of the run.
    GameInterface* face = Root::Find<GameInterface>();
    // Each link of the chain may be null: the interface, the open window of this kind, and its
    // checker. The button is left alone if one is.
    GameWindow* screen = face != nullptr ? face->GetWindows().GetWindow(GW_GAMEWINDOW2) : nullptr;
    if (const ButtonChecker* checker = screen != nullptr ? screen->InterfaceQuery17() : nullptr)
        checker->SetChecked(name, pressed);
}
} // namespace ModeInput
