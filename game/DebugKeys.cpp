/*
 * In debug mode each call of PollDebugKeys turns the key states into two arrays: hold switches
 * rebuilt from scratch, and toggles that change when a digit is released.
 */
#include "game/DebugKeys.h"

#include "game/MainINI.h"
#include "game/Root.h"
#include "platform/dinput/DirectInputKeys.h"

int32_t g_DebugSwitches[kDebugSwitchCount] = {};
int32_t g_DebugToggles[kDebugSwitchCount] = {};

namespace
{
using namespace Platform;

// The key codes of the digits, with the digit each stands for.
struct DigitKey
{
    int32_t code;
    int32_t digit;
};
constexpr DigitKey kDigitKeys[] = {{DIK_1, 1}, {DIK_2, 2}, {DIK_3, 3}, {DIK_4, 4}, {DIK_5, 5},
                                   {DIK_6, 6}, {DIK_7, 7}, {DIK_8, 8}, {DIK_9, 9}, {DIK_0, 0}};

bool IsDown(const KeyStateReader& keyState, int32_t code)
{
    const int32_t state = keyState(code);
    return state == -1 || state == -2;
}
} // namespace

void PollDebugKeys(const KeyStateReader& keyStates)
{
    const MainINI* ini = Root::Find<MainINI>();
    if (!ini || !ini->m_debugMode)
        return;
    // Cleared before the Ctrl test, so letting go of Ctrl drops every switch even with the digit
    // still down.
    for (int32_t& holdSwitch : g_DebugSwitches)
        holdSwitch = 0;
    if (!IsDown(keyStates, DIK_LCONTROL) && !IsDown(keyStates, DIK_RCONTROL))
        return;
    // Shift is not looked at yet, so Ctrl+Shift and a digit hold that digit's switch as well.
    for (const DigitKey& key : kDigitKeys)
        g_DebugSwitches[key.digit] = IsDown(keyStates, key.code) ? 1 : 0;
    if (!IsDown(keyStates, DIK_LSHIFT) && !IsDown(keyStates, DIK_RSHIFT))
        return;
    // 1 is the went-up state, so a press flips once, on release; Ctrl and Shift must still be down
    // then.
    for (const DigitKey& key : kDigitKeys)
        if (keyStates(key.code) == 1)
            g_DebugToggles[key.digit] = 1 - g_DebugToggles[key.digit];
}

int32_t GetDebugToggle(int32_t index)
{
    return index >= 0 && index < kDebugSwitchCount ? g_DebugToggles[index] : 0;
}
