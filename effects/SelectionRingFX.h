#pragma once
// The ring drawn around a selected ship: a flat ring in the ship's horizontal
// plane, 62 segments each made of a short upright band and a short flat band,
// with a thin outline. After every 5 seconds of rest a bright pulse runs once
// round the ring, lighting the segments one after the other towards white.
// The ring is built once in its own space and drawn with its own matrix.

#include "core/Color.h"
#include "effects/ParticleFX.h"

#include <cstdint>
#include <vector>

class SelectionRingFX final : public ParticleFX
{
public:
    // White, no segments, in "LAYER_PARTICLES".
    SelectionRingFX();
    // Empties the owner's pointer, also when the layer deletes the ring first.
    ~SelectionRingFX() override;

    // The owner's pointer to the ring.
    void SetOwnerSlot(SelectionRingFX** slot) { m_ownerSlot = slot; }

    // Colour (0xAARRGGBB) and a positive radius: 62 segments; returns Build's result.
    int32_t Setup(uint32_t color, float radius);
    // Runs the pulse.
    void UpdatePass2(float dt) override;
    // Keeps t for DrawQuads, then the base's render.
    void Render(float t) override;
    using ParticleFX::Render;
    // The vertices are in the ring's own space and built once: only uploaded.
    int32_t FillVertices(const Matrix4& matrix) override;
    // The bands, then the outline, with the ring's matrix and the camera's view.
    int32_t DrawQuads(int32_t n, int32_t first) override;

    int32_t GetSegments() const { return m_segments; }
    const std::vector<LineVertex>& GetOutline() const { return m_outline; }
    const std::vector<float>& GetGlow() const { return m_glow; }
    bool IsPulsing() const { return m_pulseRunning != 0; }

private:
    // The quads and the outline of the ring; 0 when the particles cannot be allocated.
    int32_t Build();
    void StartPulse();
    // Every segment's bands take the ring colour lit towards white by the segment's glow.
    void ColourSegments();

    SelectionRingFX** m_ownerSlot = nullptr;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_ringRadius = 0.0f;
    float m_band = 1.0f;
    int32_t m_segments = 10;
    float m_halfBand = 0.1f;
    std::vector<LineVertex> m_outline;
    std::vector<float> m_glow;
    float m_renderFraction = 0.0f;
    int32_t m_pulseRunning = 0;
    float m_timer = 0.0f;
    float m_pulseInterval = 5.0f;
    float m_stepTime = 0.01f;
    float m_fadeSpeed = 1.0f;
    int32_t m_nextSegment = 0;
};
