/*
 * Builds a ring of quads and outline lines in its own space and runs a pulse of light round it by
 * recolouring the vertices. Setup derives the sizes from the radius and calls Build, and has to
 * come before the ring is ticked or drawn. UpdatePass2 alternates between resting and pulsing,
 * with one timer serving first as the rest clock and then as the step clock. The glow list links
 * the two sides: the pulse writes it and ColourSegments turns it into vertex colours.
 */
#include "effects/SelectionRingFX.h"

#include "core/MathUtil.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

namespace
{
// The pulse starts with its head five segments long, brightest in front.
constexpr float kPulseHead[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
// This has to match the number of values in kPulseHead, which StartPulse indexes up to it.
constexpr int32_t kPulseHeadLength = 5;
// The band is a fixed share of the radius, which makes the segment count the same for every ring
// size.
constexpr float kBandShare = 0.1f;
// With the outer scale this makes the flat band 0.05 of the radius wide, as wide as the upright
// band is high.
constexpr float kInnerScale = 0.975f;
constexpr float kOuterScale = 1.025f;
} // namespace

SelectionRingFX::SelectionRingFX() : ParticleFX(LAYER_PARTICLES) {}

SelectionRingFX::~SelectionRingFX()
{
    // The slot is written here, so the owner's pointer has to outlive the ring or be withdrawn
    // with a null slot.
    if (m_ownerSlot != nullptr)
        *m_ownerSlot = nullptr;
}

int32_t SelectionRingFX::Setup(uint32_t color, float radius)
{
    m_color.FromARGB(color);
    m_ringRadius = radius;
    m_band = radius * kBandShare;
    // For a radius of 50 the band is 5 and 50 / 5 * 6.283 = 62.8 is cut to 62. A radius of 0 would
    // divide 0 by 0.
    m_segments = static_cast<int32_t>(radius / m_band * kTwoPi);
    m_halfBand = m_band * 0.5f;
    m_radius = radius * 1.01f;
    // One glow per segment, all dark; the pulse code indexes this list by segment, so both sizes
    // must change together.
    m_glow.assign(static_cast<size_t>(m_segments), 0.0f);
    return Build();
}

int32_t SelectionRingFX::Build()
{
    // Two quads per segment, 124 for 62 segments.
    AllocParticles(2 * m_segments, false);
    m_outline.resize(2 * static_cast<size_t>(m_segments));
    // A quarter of the band up and down, so the upright band is half a band high: 2.5 for a band
    // of 5.
    const float h = m_halfBand * 0.5f;
    const uint32_t packed = m_color.ToARGB();
    const float step = kTwoPi / static_cast<float>(m_segments);
    const auto point = [this, step](int32_t i)
    {
        // The last segment ends exactly where the first begins.
        const float angle = i == m_segments ? 0.0f : static_cast<float>(i) * step;
        return Vector3(m_ringRadius * std::cos(angle), 0.0f, m_ringRadius * std::sin(angle));
    };
    constexpr float kCornerU[] = {0.0f, 1.0f, 0.0f, 1.0f};
    constexpr float kCornerV[] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < m_segments; ++i)
    {
        const Vector3 a = point(i);
        const Vector3 b = point(i + 1);
        // The outline is a line list, so each segment stores both its ends and shares no point
        // with its neighbour.
        m_outline[2 * static_cast<size_t>(i)] = {a, packed};
        m_outline[2 * static_cast<size_t>(i) + 1] = {b, packed};
        const Vector3 corners[8] = {
            // The upright band.
            a + Vector3(0.0f, h, 0.0f), b + Vector3(0.0f, h, 0.0f), a - Vector3(0.0f, h, 0.0f),
            b - Vector3(0.0f, h, 0.0f),
            // The flat band.
            a * kInnerScale, b * kInnerScale, a * kOuterScale, b * kOuterScale};
        // Eight vertices per segment, four for each quad: segment 3 begins at vertex 24.
        // ColourSegments relies on the same layout.
        QuadVertex* quad = &m_vertices[8 * static_cast<size_t>(i)];
        for (int32_t k = 0; k < 8; ++k)
            quad[k] = {corners[k], packed, kCornerU[k % 4], kCornerV[k % 4]};
    }
    return 1;
}

// Segment 0 starts dark and segment 4 fully lit, so the pulse moves towards higher indices.
void SelectionRingFX::StartPulse()
{
    std::fill(m_glow.begin(), m_glow.end(), 0.0f);
    const int32_t head = std::min(kPulseHeadLength, m_segments);
    for (int32_t i = 0; i < head; ++i)
        m_glow[static_cast<size_t>(i)] = kPulseHead[i];
    m_nextSegment = head;
}

void SelectionRingFX::UpdatePass2(float dt)
{
    m_timer += dt;
    if (m_pulseRunning == 0)
    {
        if (m_timer > m_pulseInterval)
        {
            // From here the timer counts pulse steps, so the rest time must not carry over.
            m_timer = 0.0f;
            m_pulseRunning = 1;
            StartPulse();
        }
        return;
    }
    bool active = false;
    for (float& glow : m_glow)
    {
        // Dark segments are skipped, so they cannot keep the pulse active.
        if (glow <= 0.0f)
            continue;
        glow -= dt * m_fadeSpeed;
        active = active || glow >= 0.0f;
        glow = std::max(glow, 0.0f);
    }
    if (m_timer > m_stepTime)
    {
        // A long tick lights several segments at once: 0.035 s with steps of 0.01 s gives 3, and
        // the rest of the time is dropped.
        const int32_t steps = static_cast<int32_t>(m_timer / m_stepTime);
        m_timer = 0.0f;
        for (int32_t s = 0; s < steps && m_nextSegment < m_segments; ++s)
        {
            const int32_t left = m_segments - m_nextSegment;
            // The last segments mirror the head and dim towards the end: with 4, 3, 2 and 1 left
            // the glow is 1, 0.75, 0.5 and 0.25.
            m_glow[static_cast<size_t>(m_nextSegment)] = left > kPulseHeadLength - 1 ? 1.0f : 0.25f * left;
            ++m_nextSegment;
            active = true;
        }
    }
    // Colouring comes before the end check, so the last tick of a pulse paints every segment back
    // in the plain ring colour and resting needs no recolouring.
    ColourSegments();
    if (!active)
    {
        m_pulseRunning = 0;
        m_timer = 0.0f;
    }
}

void SelectionRingFX::ColourSegments()
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int32_t i = 0; i < m_segments; ++i)
    {
        const uint32_t packed = m_color.LerpToARGB(white, m_glow[static_cast<size_t>(i)]);
        for (int32_t k = 0; k < 8; ++k)
            m_vertices[8 * static_cast<size_t>(i) + static_cast<size_t>(k)].color = packed;
    }
    // The colours were written straight into the vertex array, so the base has to be told that
    // they changed.
    InvalidateVertices();
}

void SelectionRingFX::Render(float t)
{
    // DrawQuads is not given the fraction but needs it for the ring's matrix.
    m_renderFraction = t;
    ParticleFX::Render(t);
}

int32_t SelectionRingFX::FillVertices(const Matrix4&)
{
    return UploadVertices();
}

int32_t SelectionRingFX::DrawQuads(int32_t n, int32_t)
{
    Engine3D* engine = Root::Find<Engine3D>();
    const Camera* camera = ParticleCamera();
    if (engine == nullptr || camera == nullptr)
        return 0;
    engine->SetWorldMatrix(GetInterpolatedMatrix(m_renderFraction));
    engine->SetViewMatrix(camera->GetViewMatrix());
    const int32_t bands = ParticleFX::DrawQuads(n, 0);
    // The outline is drawn in its vertex colours alone, without the texture of the bands.
    engine->SetTexture(nullptr, 0);
    DynamicVertexBuffer* lines = engine->GetLineVertices();
    // The lines have to be flushed while the ring's matrices are still set; after a failed append
    // there is no flush.
    const bool outline = lines != nullptr &&
                         lines->Append(PRIMITIVE_LINELIST, m_outline.data(), static_cast<int>(m_outline.size())) &&
                         lines->Flush();
    // Both matrices are put back whether or not the draws succeeded, so later drawing does not
    // inherit the ring's place.
    engine->SetViewMatrix(Matrix4::kIdentity);
    engine->SetWorldMatrix(Matrix4::kIdentity);
    return bands != 0 && outline ? 1 : 0;
}
