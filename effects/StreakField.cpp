/*
 * Drifts line streaks past a moving object and draws them with a strength that follows its speed.
 * Setup sizes and seeds the point array, which draws nothing while empty. UpdatePass3 only queues
 * a step; the next Render hands it to Update, which moves the points and decides m_shown, then
 * draws them. Points are offsets from the object's position along the world axes.
 */
#include "effects/StreakField.h"

#include "core/Matrix4.h"
#include "core/Rand.h"
#include "engine/LayerId.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

Quaternion StreakField::s_lastRotation;

namespace
{
constexpr float kStreakStillDistance = 0.001f;
// Compared per quaternion component and per update: starting from no rotation, 0.005 is a turn of
// about 0.01 radians, or 0.6 degrees.
constexpr float kStreakTurnTolerance = 0.005f;

// A uniform number in 0..1, and one in -1..1.
float StreakUnit()
{
    return static_cast<float>(Rand()) / kRandMax;
}

float StreakSigned()
{
    return 2.0f * static_cast<float>(Rand()) / kRandMax - 1.0f;
}

uint32_t StreakChannel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}
} // namespace

StreakField::StreakField() : LayerItem(LAYER_OBJECTS)
{
    SetKind(kSceneKindStreakField);
    SetVisible(1);
    m_lastPosition = GetWorldPosition();
}

StreakField::~StreakField() = default;

void StreakField::Setup(int32_t count, float radius, uint32_t color1, uint32_t color2, float speedOffset,
                        float speedFactor)
{
    m_points.Resize(std::max(0, count) * 2, false);
    m_radius = radius;
    m_radiusSquared = radius * radius;
    m_speedOffset = speedOffset;
    m_speedFactor = speedFactor;
    RandomColours(color1, color2);
    RandomPositions(radius);
}

void StreakField::RandomColours(uint32_t first, uint32_t second)
{
    for (int32_t i = 0; i + 1 < m_points.GetLength(); i += 2)
    {
        // One u serves all four channels, so the result lies on the straight blend between the
        // colours. Channels 0 and 255 with u = 0.5 give 127.5, cut to 127; floats let b be smaller
        // than a.
        const float u = StreakUnit();
        uint32_t color = 0;
        for (const int shift : {24, 16, 8, 0})
        {
            const float a = static_cast<float>(StreakChannel(first, shift));
            const float b = static_cast<float>(StreakChannel(second, shift));
            color |= static_cast<uint32_t>(a + u * (b - a)) << shift;
        }
        m_points[i].color = color;
        m_points[i + 1].color = color & 0x00FFFFFF;
    }
}

void StreakField::RandomPositions(float r)
{
    for (int32_t i = 0; i + 1 < m_points.GetLength(); i += 2)
    {
        // Separate statements fix the order of the random draws, which function arguments would
        // leave open.
        const float z = StreakSigned();
        const float y = StreakSigned();
        const float x = StreakSigned();
        m_points[i].position = Vector3(x, y, z) * r;
        m_points[i + 1].position = m_points[i].position;
    }
}

void StreakField::UpdatePass3(float step)
{
    m_updatePending = 1;
    m_pendingStep = step;
}

void StreakField::Update(float step)
{
    // Leaves m_lastPosition alone, so the motion counts towards the next positive step, and keeps
    // the division by step below valid.
    if (step <= 0.0f)
        return;
    const Vector3 position = GetWorldPosition();
    const Vector3 delta = position - m_lastPosition;
    // Stored before the early returns, so motion during a hidden update is not counted again
    // later.
    m_lastPosition = position;
    const float d = delta.Length();
    if (d < kStreakStillDistance)
    {
        m_shown = 0;
        return;
    }
    const Quaternion& rotation = GetWorldRotation();
    const bool turned = std::fabs(rotation.x - s_lastRotation.x) > kStreakTurnTolerance ||
                        std::fabs(rotation.y - s_lastRotation.y) > kStreakTurnTolerance ||
                        std::fabs(rotation.z - s_lastRotation.z) > kStreakTurnTolerance ||
                        std::fabs(rotation.w - s_lastRotation.w) > kStreakTurnTolerance;
    s_lastRotation = rotation;
    if (turned)
    {
        m_shown = 0;
        return;
    }
    const float strength = m_strength.SetValue((d / step - m_speedOffset) * m_speedFactor);
    m_shown = strength > 0.0f ? 1 : 0;
    if (!m_shown)
        return;

    const Vector3 dir = delta * (1.0f / d);
    // i advances by two, so i % 3 runs 0, 2, 1 and neighbouring streaks drift by different
    // amounts.
    const Vector3 steps[3] = {Vector3(), dir * (0.1f * strength), dir * (0.2f * strength)};
    for (int32_t i = 0; i + 1 < m_points.GetLength(); i += 2)
    {
        LineVertex& head = m_points[i];
        LineVertex& tail = m_points[i + 1];
        // The heads grow more opaque with the square of their distance; the box's corners would pass
        // full opacity, so the alpha stops there.
        const float alpha = strength * head.position.LengthSq() / (2.0f * m_radiusSquared) * 255.0f;
        head.color = (head.color & 0x00FFFFFF) | (static_cast<uint32_t>(std::min(alpha, 255.0f)) << 24);
        const Vector3& move = steps[i % 3];
        head.position = head.position - move;
        tail.position = head.position + move;
        // The tail lies ahead of the head along dir, so the whole streak has left the box before
        // it jumps forward by the box's length: with radius 10, a tail at -10.1 returns at 9.9.
        if (tail.position.Dot(dir) < -m_radius)
        {
            head.position = head.position + dir * (2.0f * m_radius);
            tail.position = head.position + move;
        }
    }
}

void StreakField::Render(float t)
{
    if (m_updatePending)
    {
        Update(m_pendingStep);
        // Cleared so that further renders before the next UpdatePass3 redraw the streaks without
        // moving them.
        m_updatePending = 0;
    }
    Engine3D* engine = Root::Find<Engine3D>();
    RenderDevice* device = engine ? engine->GetDevice() : nullptr;
    if (!m_shown || device == nullptr || m_points.IsEmpty())
        return;
    engine->SetLighting(false);
    engine->SetTexture(nullptr, 0);
    engine->SetBlendMode(1);
    const Matrix4& placed = GetInterpolatedMatrix(t);
    Matrix4 world;
    // Only the translation is taken, because Update moves the points along world directions that
    // the object's rotation must not turn.
    world.m[12] = placed.m[12];
    world.m[13] = placed.m[13];
    world.m[14] = placed.m[14];
    engine->SetWorldMatrix(world);
    // The few lines go to the device straight from the points.
    device->DrawPrimitiveUP(PRIMITIVE_LINELIST, 2, sizeof(LineVertex), m_points.GetData(),
                            m_points.GetLength());
    engine->SetLighting(true);
}
