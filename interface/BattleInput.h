#pragma once
// The modifier questions of the battle screen's flight bar and pilot panel, in the form they ask
// them; the modes ask interface/ModeInput.h, which answers them all.

#include "engine/Input.h"
#include "interface/ModeInput.h"

namespace BattleInput
{
inline bool AltDown(const Input&)
{
    return ModeInput::IsAltDown();
}
inline bool CtrlDown(const Input&)
{
    return ModeInput::IsCtrlDown();
}
inline bool ShiftDown(const Input&)
{
    return ModeInput::IsShiftDown();
}
} // namespace BattleInput
