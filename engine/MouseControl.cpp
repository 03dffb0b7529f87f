/*
 * Turns the mouse state held by Input into a cursor position and a smoothed scroll amount. Init
 * and Reset pick between the system cursor and the sprite, and set the clamping flags and
 * cooperative level to match. Update then runs once per tick: wheel movement is pushed into
 * AxisInertia, one step is released into m_scroll, and the cursor is moved. The mouse state
 * belongs to Input and is only pointed to here, so it must outlive this object.
 */
#include "engine/MouseControl.h"

#include "engine/Input.h"
#include "game/Root.h"
#include "platform/dinput/DirectInput.h"

#include <cmath>

namespace
{
// Cooperative levels of the mouse: exclusive for the sprite, shared for the system cursor.
constexpr uint32_t kExclusiveForeground = Platform::DISCL_EXCLUSIVE | Platform::DISCL_FOREGROUND;
constexpr uint32_t kSharedForeground = Platform::DISCL_NONEXCLUSIVE | Platform::DISCL_FOREGROUND;

// A wheel value of 120 becomes a push of about 34.3.
constexpr float kWheelPushScale = 2.0f / 7.0f;
constexpr float kFrictionPeriod = 0.05f;
constexpr float kFrictionShare = 0.15f;
} // namespace

float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

void AxisInertia::Push(float amount)
{
    // On a change of direction the old amount no longer counts; minus half the new push replaces
    // it. A push of 100 against any opposite amount leaves -50 * 0.45 + 100 = 77.5.
    if (amount * m_pending < 0.0f)
        m_pending = -amount / 2.0f;
    m_pending = m_pending * (amount < 0.0f ? 0.35f : 0.45f) + amount;
    // The cap applies only to pushes that are themselves below the limit; a larger single push
    // keeps its full size.
    if (std::fabs(m_pending) > m_maxSpeed && std::fabs(amount) < m_maxSpeed)
        m_pending = Sign(m_pending) * m_maxSpeed;
    m_sinceLastPush = 0.0f;
}

void AxisInertia::Step(float dt)
{
    m_sinceLastPush += dt;
    if (m_pending == 0.0f)
    {
        m_released = 0.0f;
        return;
    }
    // Above the rate, output is constant and is subtracted from what is pending: with 260 pending,
    // a rate of 200 and a step of 0.1, 20 is released and 240 remains.
    if (std::fabs(m_pending) > m_rate)
    {
        const float amount = Sign(m_pending) * m_rate * dt;
        m_released += amount;
        m_pending -= amount;
        m_frictionTimer = 0.0f;
        return;
    }
    // At or below the rate, the pending amount acts as a speed: releasing does not use it up, only
    // friction lowers it.
    m_frictionTimer += dt;
    // A long step can span several friction periods, so each one is applied in turn and the rest
    // of the time is carried over.
    while (m_frictionTimer > kFrictionPeriod)
    {
        const float slowed = m_pending - Sign(m_pending) * kFrictionShare * m_rate;
        // Friction that would pass zero stops there, so scrolling never reverses by itself.
        m_pending = Sign(slowed) == Sign(m_pending) ? slowed : 0.0f;
        m_frictionTimer -= kFrictionPeriod;
    }
    m_released += m_pending * dt;
    if (m_frictionTimer < 0.0f)
        m_frictionTimer = 0.0f;
}

float AxisInertia::TakeOutput()
{
    const float output = m_released;
    m_released = 0.0f;
    return output;
}

MouseState* MouseControl::TakeMouseState()
{
    // Input may not exist yet, so the lookup is repeated on each call until it succeeds.
    if (!m_mouse)
        if (Input* input = Root::GetInput())
            m_mouse = &input->GetMouseState();
    return m_mouse;
}

bool MouseControl::Init()
{
    TakeMouseState();
    Reset();
    return true;
}

bool MouseControl::Reset()
{
    Input* input = Root::GetInput();
    const bool fullscreen = input && input->GetScreen().fullscreen;
    uint32_t cooperativeFlags = kExclusiveForeground;
    // Without an Input the display counts as windowed. The system cursor is used only in a window
    // and only on request, and the pointer is then not clamped.
    if (m_needWindowsMouses && !fullscreen)
    {
        CreateCursor(MouseCursor::kSystemCursor);
        if (MouseState* mouse = TakeMouseState())
            mouse->flags &= ~(MouseState::kClampToBackBuffer | MouseState::kClampToClipRect);
        cooperativeFlags = kSharedForeground;
    }
    else
    {
        CreateCursor(MouseCursor::kSprite);
        if (MouseState* mouse = TakeMouseState())
        {
            // Both clamp flags are cleared first, so that after a display change only the one for
            // the current display is set.
            mouse->flags &= ~(MouseState::kClampToBackBuffer | MouseState::kClampToClipRect);
            mouse->flags |= fullscreen ? MouseState::kClampToBackBuffer : MouseState::kClampToClipRect;
        }
    }
    if (input)
        input->SetCooperativeLevel(Input::kMouse, cooperativeFlags);
    UpdateScreenRect();
    // False also when the existing cursor was kept and is already shown.
    return m_cursor->Show();
}

void MouseControl::CreateCursor(int32_t mode)
{
    if (m_cursor && m_cursor->GetMode() == mode)
        return;
    m_cursor = std::make_unique<MouseCursor>();
    m_cursor->Load(0.0f, 0.0f, "CURSOR\\cur16.dds", "CURSOR\\cur16.tuv");
    // Must follow Load, which refuses a cursor whose mode has already been set.
    if (mode == MouseCursor::kSystemCursor)
        m_cursor->SetSystemCursorMode(true);
    m_cursor->LoadAdditions("CURSOR\\cur_addition.dds", "CURSOR\\cur_addition.tuv");
    m_cursor->LoadScrollArrows("CURSOR\\cur-scrl.dds", "CURSOR\\cur-scrl.tuv");
}

void MouseControl::UpdateScreenRect()
{
    Input* input = Root::GetInput();
    if (!input)
        return;
    const int32_t width = input->GetScreen().backBufferWidth;
    const int32_t height = input->GetScreen().backBufferHeight;
    input->SetMouseClipRect(0, 0, width, height);
    // Centre of the pixel range 0 to width - 1: a width of 640 gives 319.5.
    m_centreX = static_cast<float>(width - 1) / 2.0f;
    m_centreY = static_cast<float>(height - 1) / 2.0f;
}

bool MouseControl::Update(float step)
{
    Input* input = Root::GetInput();
    // Returning here freezes the wheel: the pending amount neither grows nor drains while the
    // application is inactive.
    if (!input || !input->IsActive())
        return false;
    MouseState* mouse = TakeMouseState();
    if (mouse && mouse->wheel != 0.0f)
    {
        // Slow turns still scroll a little; fast spinning is capped before the push.
        float wheel = mouse->wheel;
        if (std::fabs(wheel) < 60.0f)
            wheel = Sign(wheel) * 60.0f;
        if (std::fabs(wheel) > 720.0f)
            wheel = Sign(wheel) * 720.0f;
        else if (std::fabs(wheel) > 360.0f)
            wheel = Sign(wheel) * 360.0f;
        // After the limits above, a push lies between about 17.1 and 205.7, below kWheelMaxSpeed,
        // so the cap in Push holds for every wheel push.
        m_wheel.Push(wheel * kWheelPushScale);
    }
    m_wheel.Step(step);
    m_scroll = m_wheel.TakeOutput();
    return m_cursor && mouse && m_cursor->SetPosition(*mouse);
}

void MouseControl::SetCursorPosition(float x, float y)
{
    MouseState* mouse = TakeMouseState();
    if (!mouse)
        return;
    mouse->x = x;
    mouse->y = y;
    // Marks the position as set by the program, for Input to take over.
    mouse->flags |= MouseState::kPositionSet;
    if (m_cursor)
        m_cursor->SetPosition(*mouse);
}

bool MouseControl::GetViewportPosition(float& x, float& y) const
{
    const Input* input = Root::GetInput();
    if (!m_mouse || !input)
        return false;
    const float width = static_cast<float>(input->GetScreen().backBufferWidth);
    const float height = static_cast<float>(input->GetScreen().backBufferHeight);
    // On an 800 x 600 back buffer, pixel (400, 300) gives (0, 0) and pixel (0, 0) gives (-1, 1);
    // the minus sign for y turns it upwards.
    x = 2.0f * (m_mouse->x - width / 2.0f) / width;
    y = -2.0f * (m_mouse->y - height / 2.0f) / height;
    return x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f;
}

bool MouseControl::HasMovedMoreThan(float pixels) const
{
    return m_mouse && std::sqrt(m_mouse->dx * m_mouse->dx + m_mouse->dy * m_mouse->dy) > pixels;
}
