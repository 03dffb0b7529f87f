#pragma once
// Developer switches worked from the keyboard with main.ini "DebugMode": Ctrl and
// a digit hold that digit's switch on; Ctrl+Shift and a digit flip its toggle
// when the digit is let go. The drawing, the frame and the simulation read them.

#include <cstdint>

constexpr int kDebugSwitchCount = 10;
// The hold switch that stops the tick's updates (the debug freeze).
constexpr int kDebugFreeze = 6;

// Hold switches by digit: 1 while Ctrl and the digit were held in the current tick.
extern int32_t g_DebugSwitches[kDebugSwitchCount];
// Toggles by digit; they keep their value until flipped again.
extern int32_t g_DebugToggles[kDebugSwitchCount];

// Reads the keys once per tick from the key states of the input, indexed by key code
// (-1 went down, -2 held, 1 went up, 0 up); nothing without "DebugMode".
void PollDebugKeys(const int32_t* keyStates);
// The toggle of a digit; 0 outside 0..9.
int32_t GetDebugToggle(int32_t index);
