#pragma once
// The record every GUI event travels in through the component tree: the frame's
// update and draw, the keyboard and mouse of a tick, focus and hover changes, and
// the kinds the component classes define for themselves.

#include "core/String.h"

#include <cstdint>

struct MouseState;

// Message kinds.
inline constexpr int32_t kGUIMessageUpdate = 0x6002;
inline constexpr int32_t kGUIMessageDraw = 0x6003;
inline constexpr int32_t kGUIMessageKeyboard = 0x6004;
inline constexpr int32_t kGUIMessageMouse = 0x6005;
inline constexpr int32_t kGUIMessageFocus = 0x6006;
inline constexpr int32_t kGUIMessageHover = 0x6007;

struct GUIMessage
{
    // The one parameter word: which member holds it depends on the kind. Pointer-sized, since
    // the input kinds carry the address of the input state.
    union Parameter
    {
        float step;               // update: the frame step in seconds
        int32_t value;            // focus and hover: 1 gained or entered, 0 lost or left
        const int32_t* keyStates; // keyboard: the 256 key states of the tick
        MouseState* mouse;        // mouse: the shared mouse state, whose click states a taker clears
        void* pointer;            // the kinds of the component classes
    };

    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    String text;
    float time = 0.0f;
    // 1: the children are visited from the last (top-most) to the first.
    int32_t topmostFirst = 0;
    Parameter parameter{.pointer = nullptr};
};
