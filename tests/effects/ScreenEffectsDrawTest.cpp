/*
 * Puts a screen effect or a line object into a fixed state, renders one frame and compares it with
 * a golden image found by name. Time is fed in as constants before the frame is drawn, so the
 * state does not depend on the clock. The letterbox bar and the flashes are only constructed here,
 * while the line object is attached to the world by hand.
 */
#include "effects/CinemaBar.h"
#include "effects/FlashFX.h"
#include "effects/LineObject.h"
#include "engine/RootScene.h"
#include "tests/effects/EffectsGoldenTest.h"

#include <cmath>

namespace
{
using ScreenEffectsDrawTest = EffectsGoldenTest;

TEST_F(ScreenEffectsDrawTest, LetterboxHalfWayIn)
{
    auto* bar = new CinemaBar(1);
    const Color shown{5 / 255.0f, 5 / 255.0f, 5 / 255.0f, 1.0f};
    const Color start{5 / 255.0f, 5 / 255.0f, 5 / 255.0f, 15 / 255.0f};
    bar->Setup(start, shown, start, 1.4f, 1.4f, -1.0f, 0.3f, true);
    bar->ScaleSize(1.0f, 0.0f, -1);
    bar->SetState(CinemaBar::kSlideIn);
    bar->UpdatePass2(0.7f);
    bar->UpdatePass2(0.7f);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("letterbox_half_in"));
}

TEST_F(ScreenEffectsDrawTest, AdditiveFlashAndFadeToBlackAtHalfRise)
{
    struct Case
    {
        int32_t blendMode;
        Color middle;
        const char* golden;
    };
    // Timing and the transparent end colours are shared, so the two images differ only through
    // blend mode and middle colour.
    const Case cases[] = {
        {3, {1.0f, 0.9f, 0.6f, 1.0f}, "flash_additive_half_rise"},
        {1, {0.0f, 0.0f, 0.0f, 1.0f}, "flash_fade_black_half_rise"},
    };
    for (const Case& c : cases)
    {
        auto* flash = new FlashFX(c.blendMode);
        flash->Setup({0, 0, 0, 0}, c.middle, {0, 0, 0, 0}, 1.0f, 1.0f, 0.0f, true);
        flash->Start(0.0f);
        flash->Update(0.5f);
        flash->Update(0.5f);
        RenderFrame();
        EXPECT_TRUE(FrameMatches(c.golden)) << c.golden;
        // Deleted before the next pass makes another, so that two flashes are not alive in one
        // golden frame.
        delete flash;
    }
}

TEST_F(ScreenEffectsDrawTest, LineObjectRingWithOneSegmentRemoved)
{
    auto* ring = new LineObject();
    constexpr int32_t kSegments = 64;
    const Color yellow{1.0f, 1.0f, 0.0f, 1.0f};
    const Color cyan{0.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < kSegments; ++i)
    {
        const float a0 = 6.2831853f * i / kSegments;
        const float a1 = 6.2831853f * (i + 1) / kSegments;
        ring->AddSegment({2.2f * std::cos(a0), 0.0f, 2.2f * std::sin(a0)},
                         {2.2f * std::cos(a1), 0.0f, 2.2f * std::sin(a1)}, yellow, cyan);
    }
    // Segment 16 of 64 starts at a quarter turn, (0, 0, 2.2), so the gap lies on the ring's +z
    // side.
    ring->RemoveSegment(kSegments / 4);
    ring->SetPosition({0.0f, 0.2f, 0.0f});
    m_scene->GetWorld().AttachChild(ring, 1);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("line_object_ring"));
}

} // namespace
