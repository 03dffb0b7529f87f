#include "effects/FlareLayer.h"
#include "engine/Camera.h"
#include "engine/RootScene.h"
#include "tests/effects/EffectsGoldenTest.h"

#include <algorithm>
#include <cmath>

namespace
{
class GlowFlaresDrawTest : public EffectsGoldenTest
{
protected:
    // The highest value of the channel (0 red, 1 green, 2 blue) within 3 pixels of where the hull's
    // point shows: the flares sit close to the hull's skin, which hides part of each.
    int Peak(const std::vector<uint8_t>& rgba, const Vector3& point, int channel)
    {
        Vector3 screen;
        EXPECT_TRUE(m_camera->WorldToScreen(point, screen));
        const Vector3 pixel = m_camera->ToScreenPixels(screen);
        int peak = 0;
        for (int y = static_cast<int>(pixel.y) - 3; y <= static_cast<int>(pixel.y) + 3; ++y)
            for (int x = static_cast<int>(pixel.x) - 3; x <= static_cast<int>(pixel.x) + 3; ++x)
                if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                    peak = std::max<int>(peak, rgba[static_cast<size_t>((y * kWidth + x) * 4 + channel)]);
        return peak;
    }
};

// The demo hull's glow flares: a green steady one on the right wing tip, a blue one pulsing once a
// second above the stern and a white one blinking twice a second under the nose. Their phases
// start at 0.
TEST_F(GlowFlaresDrawTest, SteadyPulseAndBlinkOnTheDemoHull)
{
    // From the right side, level with the hull.
    const Vector3 eye(5.5f, 0.05f, 0.3f);
    const Vector3 d = (Vector3() - eye).GetNormalized();
    Quaternion turn = Quaternion::FromAxisAngle({1.0f, 0.0f, 0.0f}, std::atan2(-d.y, std::hypot(d.x, d.z)));
    turn *= Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, std::atan2(d.x, d.z));
    m_camera->SetPosition(eye);
    m_camera->SetRotation(turn);
    m_scene->RecordPreviousTransforms();
    const Vector3 steady(2.45f, -0.1f, -0.6f);
    const Vector3 pulse(0.0f, 0.55f, -2.2f);
    const Vector3 blink(0.0f, -0.55f, 1.8f);

    FlareLayer& flares = *m_scene->GetFlareLayer();
    ASSERT_EQ(flares.GetFlares().size(), 4u);
    // At 0.2 s the pulse is at 0.6 of its brightness and the blink, at phase 0.4, is dark.
    flares.UpdatePass3(0.2f);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("glow_flares_pulse_dimmed_blink_dark"));
    const std::vector<uint8_t> dimmed = ReadFrame();
    // At 0.9775 s the pulse is nearly full again and the blink, at phase 0.955, flashes.
    flares.UpdatePass3(0.7775f);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("glow_flares_all_lit"));
    const std::vector<uint8_t> lit = ReadFrame();

    EXPECT_EQ(Peak(lit, steady, 1), Peak(dimmed, steady, 1));
    EXPECT_GT(Peak(lit, steady, 1), 200);
    EXPECT_GT(Peak(lit, pulse, 2), Peak(dimmed, pulse, 2) + 30);
    EXPECT_GT(Peak(lit, blink, 0), 200);
    EXPECT_LT(Peak(dimmed, blink, 0), 100);
}
} // namespace
