#pragma once
// Developer switches worked from the keyboard with main.ini "DebugMode": Ctrl and
// a digit hold that digit's switch on; Ctrl+Shift and a digit flip its toggle
// when the digit is let go. The drawing, the frame and the simulation read them.

#include <cstdint>
#include <functional>

constexpr int kDebugSwitchCount = 10;

// What the hold switches do, by digit; the digits not named here do nothing yet.
enum DebugHoldSwitch : int32_t
{
    // Dust clouds draw nothing.
    kDebugHideDust = 0,
    // Mesh objects draw nothing.
    kDebugHideMeshes = 1,
    // The engine binds no textures.
    kDebugNoTextures = 3,
    // The particle effects draw nothing.
    kDebugHideParticles = 4,
    // The star field draws nothing.
    kDebugHideStars = 5,
    // The tick's updates stop (the debug freeze).
    kDebugFreeze = 6,
    // The engine's line batches are not drawn.
    kDebugNoLines = 7,
    // Screen symbols draw nothing.
    kDebugNoSymbols = 8,
    // The pilot AIs keep their clock and debug line but neither think nor steer.
    kDebugHaltAI = 9,
};

// Hold switches by digit: 1 while Ctrl and the digit were held in the current tick.
extern int32_t g_DebugSwitches[kDebugSwitchCount];
// Toggles by digit; they keep their value until flipped again.
extern int32_t g_DebugToggles[kDebugSwitchCount];

// The state of a key by its code: -1 went down, -2 held, 1 went up, 0 up.
using KeyStateReader = std::function<int32_t(int32_t code)>;

// Reads the keys once per tick after the input's update; nothing without "DebugMode".
void PollDebugKeys(const KeyStateReader& keyState);
// The toggle of a digit; 0 outside 0..9.
int32_t GetDebugToggle(int32_t index);
