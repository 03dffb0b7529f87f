#pragma once
// The mouse on top of Input's mouse state: the cursor's mode and clamping, the
// cursor's place every tick, the wheel smoothed into a scroll amount with inertia,
// and the cursor position in view coordinates.

#include "engine/MouseControlCursor.h"

#include <cstdint>
#include <memory>

struct MouseState;

// -1, 0 or 1 by the sign of the value.
float Sign(float value);

// Spreads pushes over the following ticks: fast while much is pending, then slowing
// down by friction.
class AxisInertia
{
public:
    // Nothing pending; rate is released per second while more than it is pending, and a push
    // smaller than maxSpeed leaves at most maxSpeed pending.
    AxisInertia(float rate, float maxSpeed) : m_rate(rate), m_maxSpeed(maxSpeed) {}

    // Adds an amount to release; a push against the pending direction first turns it.
    void Push(float amount);
    // Releases part of the pending amount for a step of dt seconds.
    void Step(float dt);
    // The amount released since the last call.
    float TakeOutput();
    // The amount still to be released.
    float GetPending() const { return m_pending; }

private:
    float m_rate;
    float m_maxSpeed;
    float m_pending = 0.0f;
    float m_released = 0.0f;
    float m_frictionTimer = 0.0f;
    float m_sinceLastPush = 0.0f;
};

class MouseControl
{
public:
    MouseControl() = default;
    MouseControl(const MouseControl&) = delete;
    MouseControl& operator=(const MouseControl&) = delete;

    // Takes Input's mouse state and chooses the cursor mode; true.
    bool Init();
    // Chooses the cursor mode, cooperative level and clamping for the display; the
    // cursor's Show result.
    bool Reset();
    // Makes a cursor of that mode unless the current one has it.
    void CreateCursor(int32_t mode);
    // Sets the clip rectangle to the display and the screen centre.
    void UpdateScreenRect();
    // Smooths the wheel and places the cursor; false while the application is inactive
    // or without a cursor.
    bool Update(float step);
    // Puts the cursor at a position; Input takes it over at its next update.
    void SetCursorPosition(float x, float y);
    // The cursor in view coordinates (-1..1, y up); true when inside the view, false
    // outside or without a mouse state.
    bool GetViewportPosition(float& x, float& y) const;
    // True when this tick's movement is longer than n pixels.
    bool HasMovedMoreThan(float pixels) const;

    // Whether main.ini asks for the system cursor in a window.
    void SetNeedWindowsMouses(bool need) { m_needWindowsMouses = need; }
    // What the wheel scrolled in the last update.
    float GetScrollAmount() const { return m_scroll; }
    // The wheel's smoothing, with what it still has to release.
    const AxisInertia& GetWheelInertia() const { return m_wheel; }
    // Forgets what the wheel still had to release.
    void ClearWheelInertia() { m_wheel = AxisInertia{kWheelRate, kWheelMaxSpeed}; }
    // The cursor; null before Init.
    MouseCursor* GetCursor() const { return m_cursor.get(); }

private:
    MouseState* TakeMouseState();

    std::unique_ptr<MouseCursor> m_cursor;
    MouseState* m_mouse = nullptr;
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    static constexpr float kWheelRate = 200.0f;
    static constexpr float kWheelMaxSpeed = 260.0f;
    AxisInertia m_wheel{kWheelRate, kWheelMaxSpeed};
    float m_scroll = 0.0f;
    bool m_needWindowsMouses = false;
};
