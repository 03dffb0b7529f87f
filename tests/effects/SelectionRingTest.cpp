// The ring round a selected ship: its bands and outline, its pulse after a rest, and its look over
// the demo hull.
#include "effects/SelectionRingFX.h"
#include "engine/Camera.h"
#include "engine/RootScene.h"
#include "tests/effects/EffectsGoldenTest.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTick = 1.0f / 30.0f;
constexpr uint32_t kGreen = 0xFF00A000;

class SelectionRingTest : public EffectsGoldenTest
{
protected:
    SelectionRingFX* MakeRing(float radius)
    {
        auto* ring = new SelectionRingFX();
        m_scene->GetWorld().AttachChild(ring, 1);
        EXPECT_EQ(ring->Setup(kGreen, radius), 1);
        return ring;
    }
    // The segments whose bands are lit above the ring's colour.
    static int LitSegments(const SelectionRingFX& ring)
    {
        return static_cast<int>(
            std::count_if(ring.GetGlow().begin(), ring.GetGlow().end(), [](float glow) { return glow > 0.0f; }));
    }
};

TEST_F(SelectionRingTest, AnyRadiusGivesSixtyTwoSegmentsOfTwoBandsAndAClosedOutline)
{
    for (const float radius : {0.3f, 2.0f, 75.0f})
    {
        SelectionRingFX* ring = MakeRing(radius);
        EXPECT_EQ(ring->GetSegments(), 62) << radius;
        EXPECT_EQ(ring->GetCount(), 124) << radius;
        ASSERT_EQ(ring->GetOutline().size(), 124u) << radius;
        EXPECT_FLOAT_EQ(ring->GetRadius(), radius * 1.01f);
        // The last segment ends exactly where the first begins.
        EXPECT_EQ(ring->GetOutline().back().position.x, ring->GetOutline().front().position.x);
        EXPECT_EQ(ring->GetOutline().back().position.z, ring->GetOutline().front().position.z);
        // The first segment's upright band is a quarter band high either side, its flat band runs
        // from 0.975 to 1.025 of the radius.
        const std::vector<QuadVertex>& quads = ring->GetVertices();
        EXPECT_NEAR(quads[0].position.y, radius * 0.025f, 1e-5f);
        EXPECT_NEAR(quads[2].position.y, -radius * 0.025f, 1e-5f);
        EXPECT_NEAR(quads[4].position.x, radius * 0.975f, 1e-4f);
        EXPECT_NEAR(quads[6].position.x, radius * 1.025f, 1e-4f);
        EXPECT_EQ(quads[5].color, kGreen);
        delete ring;
    }
}

// At 30 ticks a second: five seconds of rest, then a pulse whose head runs three segments a tick
// round the ring, each lit segment fading back within a second, and rest again.
TEST_F(SelectionRingTest, APulseRunsRoundAfterFiveSecondsOfRestAndFadesWithinASecond)
{
    SelectionRingFX* ring = MakeRing(2.0f);
    int ticks = 0;
    while (!ring->IsPulsing() && ticks < 200)
    {
        ring->UpdatePass2(kTick);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 150, 1) << "the first tick past five seconds";
    EXPECT_EQ(LitSegments(*ring), 4) << "the head's first segment starts dark";
    ring->UpdatePass2(kTick);
    EXPECT_EQ(LitSegments(*ring), 7) << "three more in a tick";
    EXPECT_EQ(ring->GetVertices()[8 * 5].color, 0xFFFFFFFFu) << "a new segment lights white";
    for (ticks = 0; ring->IsPulsing() && ticks < 100; ++ticks)
        ring->UpdatePass2(kTick);
    EXPECT_GT(ticks, 19) << "the head reaches the end";
    EXPECT_LT(ticks, 19 + 32) << "then the ring fades back within a second";
    EXPECT_EQ(LitSegments(*ring), 0);
    for (int i = 0; i < 124; ++i)
        EXPECT_EQ(ring->GetVertices()[static_cast<size_t>(i) * 4].color, kGreen) << "quad " << i;
    delete ring;
}

// A ring round the demo hull, seen from above and behind, half way through a pulse.
TEST_F(SelectionRingTest, TheRingRoundTheHullHalfWayThroughAPulse)
{
    SelectionRingFX* ring = MakeRing(2.5f);
    while (!ring->IsPulsing())
        ring->UpdatePass2(kTick);
    for (int i = 0; i < 10; ++i)
        ring->UpdatePass2(kTick);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("selection_ring_pulse"));
    delete ring;
}
} // namespace
