#pragma once
// A cloud of short line streaks around the camera that shows while the camera
// travels fast and straight: the streaks drift backwards along the direction of
// travel and are recycled to the front. Drawn in "LAYER_OBJECTS".
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "effects/ValueRange.h"
#include "engine/Engine3D.h"
#include "engine/LayerItem.h"
#include "engine/SceneObject.h"
#include "engine/VertexArray.h"

#include <cstdint>

class StreakField : public SceneObject, public LayerItem
{
public:
    StreakField();
    ~StreakField() override;
    using SceneObject::Render;
    // count streaks in a box of half side radius, coloured between the two colours; the camera speed
    // minus the offset, times the factor, is the streaks' strength.
    void Setup(int32_t count, float radius, uint32_t color1, uint32_t color2, float speedOffset,
               float speedFactor);
    // Each streak's colour lies between the two; the tail has the head's colour with alpha 0.
    void RandomColours(uint32_t first, uint32_t second);
    // Every streak collapses onto a random point of the box.
    void RandomPositions(float radius);
    // Stores the step for the next Render.
    void UpdatePass3(float step) override;
    void Render(float t) override;
    // Moves the streaks for the camera's motion since the last update.
    void Update(float step);

    // Head (2i) and tail (2i + 1) of every streak.
    const VertexArray<LineVertex>& GetPoints() const { return m_points; }
    float GetStrength() const { return m_strength.GetValue(); }
    int32_t IsShown() const { return m_shown; }

private:
    VertexArray<LineVertex> m_points{32, 128};
    float m_radius = 1.0f;
    float m_radiusSquared = 1.0f;
    float m_speedOffset = 1.0f;
    float m_speedFactor = 1.0f;
    ValueRange m_strength{0.0f, 1.0f, 0.0f, false};
    int32_t m_shown = 0;
    int32_t m_updatePending = 0;
    float m_pendingStep = 0.0f;
    Vector3 m_lastPosition;
    // The last world rotation seen by any streak field.
    static Quaternion s_lastRotation;
};
