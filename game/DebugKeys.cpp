#include "game/DebugKeys.h"

#include "game/MainINI.h"

int32_t g_DebugSwitches[kDebugSwitchCount] = {};
int32_t g_DebugToggles[kDebugSwitchCount] = {};

namespace
{
constexpr int32_t kKeyLeftControl = 29;
constexpr int32_t kKeyRightControl = 157;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyRightShift = 54;

// The key codes of the digits 1 to 9 and then 0, with the digit each stands for.
struct DigitKey
{
    int32_t code;
    int32_t digit;
};
constexpr DigitKey kDigitKeys[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4},  {6, 5},
                                   {7, 6}, {8, 7}, {9, 8}, {10, 9}, {11, 0}};

bool IsDown(const KeyStateReader& keyState, int32_t code)
{
    const int32_t state = keyState(code);
    return state == -1 || state == -2;
}
} // namespace

void PollDebugKeys(const KeyStateReader& keyStates)
{
    if (!g_MainINIPtr || !g_MainINIPtr->m_debugMode)
        return;
    for (int32_t& holdSwitch : g_DebugSwitches)
        holdSwitch = 0;
    if (!IsDown(keyStates, kKeyLeftControl) && !IsDown(keyStates, kKeyRightControl))
        return;
    for (const DigitKey& key : kDigitKeys)
        g_DebugSwitches[key.digit] = IsDown(keyStates, key.code) ? 1 : 0;
    if (!IsDown(keyStates, kKeyLeftShift) && !IsDown(keyStates, kKeyRightShift))
        return;
    for (const DigitKey& key : kDigitKeys)
        if (keyStates(key.code) == 1)
            g_DebugToggles[key.digit] = 1 - g_DebugToggles[key.digit];
}

int32_t GetDebugToggle(int32_t index)
{
    return index >= 0 && index < kDebugSwitchCount ? g_DebugToggles[index] : 0;
}
