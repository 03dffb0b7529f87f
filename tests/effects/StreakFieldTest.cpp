#include "effects/StreakField.h"
#include "core/MathUtil.h"
#include "engine/LayerId.h"
#include "tests/engine/EngineFixture.h"

#include <cmath>

namespace
{
class StreakFieldTest : public EngineFixture
{
protected:
    // One small straight move, so that the field takes in the current rotation (every streak field
    // shares the last one seen); returns the new position.
    static Vector3 Prime(StreakField& streaks)
    {
        const Vector3 position = streaks.GetLocalTransform().position + Vector3(0.0f, 0.01f, 0.0f);
        streaks.SetPosition(position);
        streaks.Update(1.0f);
        return position;
    }
};

TEST_F(StreakFieldTest, ShowsOnlyWhileMovingFastAndStraight)
{
    struct Case
    {
        const char* what;
        Vector3 move; // in one update of 1 s
        float turn;   // radians about y before the update
        int32_t shown;
        float strength;
    };
    const Case cases[] = {
        {"at rest", {0, 0, 0}, 0.0f, 0, 0.0f},
        {"creeping below the still distance", {0.0005f, 0, 0}, 0.0f, 0, 0.0f},
        {"at the speed offset", {0, 0, 0.6f}, 0.0f, 0, 0.0f},
        {"a little faster", {0, 0, 1.0f}, 0.0f, 1, (1.0f - 0.6f) * 1.1f},
        {"fast enough for full strength", {0, 0, 1.51f}, 0.0f, 1, 1.0f},
        {"turning while moving fast", {0, 0, 3.0f}, 0.3f, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StreakField streaks;
        EXPECT_TRUE(streaks.IsInLayer(*Layers().GetLayer(LAYER_OBJECTS)));
        streaks.Setup(20, 5.0f, 0xFFFFFFFF, 0xFF808080, 0.6f, 1.1f);
        const Vector3 start = Prime(streaks);
        if (c.turn != 0.0f)
            streaks.SetRotation(Quaternion::FromAxisAngle(Vector3(0, 1, 0), c.turn));
        streaks.SetPosition(start + c.move);
        streaks.Update(1.0f);
        EXPECT_EQ(streaks.IsShown(), c.shown);
        if (c.shown)
        {
            EXPECT_NEAR(streaks.GetStrength(), c.strength, 1e-5f);
        }
        streaks.SetRotation(Quaternion());
        Prime(streaks);
    }
}

TEST_F(StreakFieldTest, StreaksDriftBackAndComeRoundToTheFront)
{
    StreakField streaks;
    streaks.Setup(3, 5.0f, 0xFFFFFFFF, 0xFF808080, 0.6f, 1.1f);
    for (const LineVertex& point : streaks.GetPoints())
    {
        EXPECT_LE(std::fabs(point.position.x), 5.0f);
        EXPECT_LE(std::fabs(point.position.z), 5.0f);
    }
    // Tails are the heads' colours with alpha 0; colours lie between white and grey.
    for (int32_t i = 0; i < 6; i += 2)
    {
        EXPECT_EQ(streaks.GetPoints()[i + 1].color, streaks.GetPoints()[i].color & 0x00FFFFFF);
        EXPECT_GE(streaks.GetPoints()[i].color & 0xFF, 0x80u);
    }
    const Vector3 start = Prime(streaks);
    const Vector3 before = streaks.GetPoints()[2].position; // streak 1 uses the 0.2 step
    streaks.SetPosition(start + Vector3(0, 0, 2.0f));
    streaks.Update(1.0f);
    ASSERT_EQ(streaks.IsShown(), 1);
    const Vector3 head = streaks.GetPoints()[2].position;
    const float fell = before.z - head.z;
    // Either drifted back by 0.2, or fell behind the radius and came round by 10.
    EXPECT_TRUE(std::fabs(fell - 0.2f) < 1e-5f || std::fabs(fell + 9.8f) < 1e-5f) << fell;
    EXPECT_NEAR(streaks.GetPoints()[3].position.z - head.z, 0.2f, 1e-5f);
    // Streak 0 stands still.
    EXPECT_FLOAT_EQ(streaks.GetPoints()[0].position.z, streaks.GetPoints()[1].position.z);
}

TEST_F(StreakFieldTest, HeadAlphaGrowsWithDistanceAndStopsAtFull)
{
    StreakField streaks;
    streaks.Setup(1, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f, 10.0f);
    streaks.RandomPositions(0.0f); // the head at the centre: transparent
    Prime(streaks);
    streaks.SetPosition({0, 0, 1.0f});
    streaks.Update(1.0f);
    EXPECT_EQ(streaks.GetPoints()[0].color >> 24, 0u);
    // A head in the box's far corner lies sqrt(3) radii out: 1.5 times full opacity, kept at full.
    const_cast<LineVertex&>(streaks.GetPoints()[0]).position = Vector3(1.0f, 1.0f, 1.0f);
    streaks.SetPosition({0, 0, 2.0f});
    streaks.Update(1.0f);
    EXPECT_EQ(streaks.GetPoints()[0].color >> 24, 255u);
}
} // namespace
