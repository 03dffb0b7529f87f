#pragma once
// What the interface modes ask of the tick's input: key and button states, the
// modifier keys, the mouse's place and movement, the key groups a mode lets
// fire, the GUI's share of the input, the object under the cursor and the
// symbol beside it, the battle screen's button of the active order. Without an input (or a mouse, a game, a cursor) a key or
// button reads as up, a position as zero, and a change does nothing.

#include "core/Vector3.h"

#include <cstdint>

class BaseCarcass;
class ObjSelector;

namespace ModeInput
{
constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

bool IsKeyDown(int32_t code);
// The key went up in this tick.
bool WasKeyReleased(int32_t code);
void ClearKey(int32_t code);
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();

// The button's state (kKeyUp, kKeyWentDown, kKeyHeld, kKeyWentUp).
int32_t GetButton(int32_t button);
bool IsButtonDown(int32_t button);
bool WasButtonReleased(int32_t button);
void ClearButton(int32_t button);
// The mouse moved more than 2 pixels in this tick: with a button down, the start of a drag.
bool HasMouseDragged();
// The right button is down and the mouse dragged: the start of a camera turn.
bool IsRightDrag();

// The cursor in pixels and in viewport coordinates (-1..1, y up).
Vector3 GetMousePixels();
void GetMouseViewport(float& x, float& y);
// This tick's movement in pixels.
void GetMouseMovement(float& dx, float& dy);

// Lets the key actions of the groups fire in this tick.
void EnableGroups(int32_t groups);
// The GUI group may fire, and the GUI gets the tick's keyboard and mouse.
void GuiPass();

// The game's active object selector, and the object under the cursor by it; null without.
ObjSelector* GetSelector();
BaseCarcass* PickUnderCursor();
// The symbol beside the cursor (-1 removes it).
void SetCursorCell(int32_t cell);
// The battle screen's button of that name shown pressed or released; nothing while that screen is
// not open.
void ShowButtonPressed(const char* name, bool pressed);
} // namespace ModeInput
