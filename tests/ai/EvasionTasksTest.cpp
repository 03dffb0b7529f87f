// Weaving under fire, retreating from a ship and answering a missile threat, with a scripted
// clock and the game's seeded generator.
#include "ai/EvasionTasks.h"
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/ScriptedServices.h"
#include "core/MathExpect.h"
#include "core/Rand.h"
#include "ships/hulls/SpaceCarcass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Runs the evasion tasks against a scripted pilot whose clock, position, orientation and
// fearlessness are set by the test. SetUp fixes the shared AI parameters and the random seed, then
// attaches the weaving task; a test calls Start, moves the clock and calls Process, and reads the
// direction, steering and pushes. The clock does not advance by itself, so it has to be moved
// together with each time step, which Weave does. Tests that need other limits change the global
// parameters before the Start or step that reads them.
class EvasionTasksTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before the global parameters are used.
        ASSERT_FALSE(HasFatalFailure());
        g_AIParameters->m_maxUnderAttackTime = 4.0f;
        g_AIParameters->m_dirChangeTimeSpan = 1.0f;
        // With no dispersion the changes of course come at fixed intervals, which lets a test name
        // their exact times. The zero distortion radius below does the same for destinations.
        g_AIParameters->m_dirChangeTimeSpanDispersion = 0.0f;
        g_AIParameters->m_allowedAngle = 1.0471976f;
        g_AIParameters->m_possibleDistanceToEnemy = 800.0f;
        g_AIParameters->m_enemyDistortionRadius = 0.0f;
        g_AIParameters->m_smallShipPositioningAccuracy = 20.0f;
        SeedRand(11);
        m_under.Attach(&m_services);
    }

    // Ticks of dt on the scripted clock from now; the clock times at which the direction changed.
    std::vector<float> Weave(int ticks, float dt)
    {
        std::vector<float> changes;
        for (int i = 0; i < ticks; ++i)
        {
            // The clock moves first, so Process already sees the time at the end of the step, and
            // that is the time recorded for a change.
            m_services.time += dt;
            const Vector3 before = m_under.GetDirection();
            m_under.Process(dt);
            if ((m_under.GetDirection() - before).Length() > 1e-6f)
                changes.push_back(m_services.time);
        }
        return changes;
    }

    // Declared before the task that is attached to it, so it is destroyed after that task.
    ScriptedServices m_services;
    UnderAttack m_under;
};

TEST_F(EvasionTasksTest, UnderAttackChangesCourseOnItsSpanAndEndsWithItsTime)
{
    m_under.Start();
    // The first step picks a direction at once, at 0.25. The next change needs more than the 1
    // second span: at 1.25 exactly 1 second has passed and nothing happens, so it comes at 1.5,
    // and likewise at 2.75. Quarters are exact in floating point, so the times can be compared for
    // equality.
    EXPECT_EQ(Weave(12, 0.25f), (std::vector<float>{0.25f, 1.5f, 2.75f}));

    // Four seconds at half-second ticks: over after the eighth.
    m_services.time = 0.0f;
    m_under.Start();
    Weave(7, 0.5f);
    EXPECT_FALSE(m_under.IsOver());
    Weave(1, 0.5f);
    EXPECT_TRUE(m_under.IsOver());
    m_services.steeringCalls = 0;
    // A ninth step after the end must not steer any more.
    Weave(1, 0.5f);
    EXPECT_EQ(m_services.steeringCalls, 0);

    // A fearless pilot does not weave at all.
    m_under.Start();
    // The flag is set after Start, so IsOver has to ask the pilot each time and not rely on what
    // Start found.
    m_services.fearless = true;
    EXPECT_TRUE(m_under.IsOver());
}

TEST_F(EvasionTasksTest, EveryWeaveStepPushesFullAheadAndTurnsWithinTheAllowedAngle)
{
    m_services.orientation = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.7f);
    const Vector3 heading = m_services.orientation.GetAxisZ();
    m_under.Start();
    m_under.Process(0.0f);
    EXPECT_EQ(m_services.steeringCalls, 0);
    for (int i = 0; i < 8; ++i)
    {
        m_services.time += 0.5f;
        // Cleared before each step so that the check sees the thrust of this step alone. That
        // thrust follows the ship's nose, not the new weave direction; the turning shows up in the
        // pushes.
        m_services.steering = Vector3();
        m_under.Process(0.5f);
        ExpectVectorNear(m_services.steering, heading * (0.5f * m_services.GetFullSpeedForce()), 0.01f);
        EXPECT_LE(AngleBetweenVectors(m_under.GetDirection(), heading), 1.0471976f + 1e-4f);
    }
    EXPECT_FALSE(m_services.pushes.empty());

    // With no angle allowed each new direction is the heading at the moment of the change.
    g_AIParameters->m_allowedAngle = 0.0f;
    m_services.time = 0.0f;
    m_under.Start();
    // Each round lasts 1.5 seconds, longer than the span plus one step, so a change falls into
    // each of them: by the rhythm of the first test at 0.25 and 1.5, then 2.75, then 4.0, the last
    // step before the time is up.
    for (const float turn : {0.3f, -1.2f, 2.0f})
    {
        m_services.orientation = Quaternion::FromAxisAngle(Vector3(1.0f, 1.0f, 0.0f).GetNormalized(), turn);
        Weave(6, 0.25f);
        ExpectVectorNear(m_under.GetDirection(), m_services.orientation.GetAxisZ(), 1e-4f);
    }
}

TEST_F(EvasionTasksTest, MissileResponseFliesTowardsTheThreatBlurredAndDropsTheQueue)
{
    MissileResponse response;
    response.Attach(&m_services);
    // The point lies 800 from the ship, not from the threat: in the third case it passes the
    // threat, which is only 50 away. A threat at the ship's own place gives no direction, so the
    // ship flies straight ahead, and 0.005 apart still counts as the same place; otherwise the
    // second case would end near z = -800.
    const struct
    {
        Vector3 position;
        Vector3 threat;
        Vector3 destination;
    } cases[] = {
        {{}, {}, {0.0f, 0.0f, 800.0f}},
        {{0.0f, 0.0f, 0.005f}, {}, {0.0f, 0.0f, 800.005f}},
        {{10.0f, 0.0f, 0.0f}, {10.0f, -50.0f, 0.0f}, {10.0f, -800.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        m_services.position = c.position;
        response.Start(c.threat);
        ExpectVectorNear(response.GetDestination(), c.destination, 0.01f);
        EXPECT_STREQ(response.GetName().c_str(), "MissileResponse\\ComeTo");
    }
    g_AIParameters->m_enemyDistortionRadius = 150.0f;
    m_services.position = Vector3();
    // The largest offset on any axis over 20 starts. The upper bound alone would also pass with no
    // blur at all, so the spread must exceed 50 as well.
    float spread = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        response.Start(Vector3());
        const Vector3 offset = response.GetDestination() - Vector3(0.0f, 0.0f, 800.0f);
        for (const float d : {offset.x, offset.y, offset.z})
        {
            EXPECT_LE(std::fabs(d), 150.0f);
            spread = std::fmax(spread, std::fabs(d));
        }
    }
    EXPECT_GT(spread, 50.0f);

    m_services.GetCommandQueue()->Push(std::make_unique<CommandIShootYou>(UniqID(5)));
    m_services.GetCommandQueue()->Push(std::make_unique<CommandAmbush>());
    response.Process(0.1f);
    EXPECT_EQ(m_services.GetCommandQueue()->GetCount(), 0);
    // Arriving ends it.
    m_services.position = response.GetDestination();
    EXPECT_TRUE(response.IsOver());
}

TEST_F(EvasionTasksTest, RetreatingFromShipFliesAwayUntilTheGapIsReached)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 100.0f));
    // The gap is measured between the hulls, not the centres, so half of each size is added to the
    // distance between positions.
    const float halves = 0.5f * (m_services.size + rock->GetSize());
    RetreatingFromShip retreat;
    retreat.Attach(&m_services);
    retreat.Start(rock, 500.0f, 0.0f);
    // The point lies directly away from the rock, counted from the ship, and far beyond the gap of
    // 500. The retreat therefore ends by the gap and not by arriving.
    ExpectVectorNear(retreat.GetComeTo().GetDestination(), Vector3(0.0f, 0.0f, -500000.0f), 1.0f);
    EXPECT_FALSE(retreat.IsOver());
    EXPECT_STREQ(retreat.GetName().c_str(), "RetreatingFromShip\\ComeTo");
    retreat.Process(0.1f);
    EXPECT_GT(m_services.steeringCalls, 0);
    // A gap of 499.9 is still too small, while exactly 500 is enough.
    m_services.position = Vector3(0.0f, 0.0f, 100.0f - 499.9f - halves);
    EXPECT_FALSE(retreat.IsOver());
    m_services.position = Vector3(0.0f, 0.0f, 100.0f - 500.0f - halves);
    EXPECT_TRUE(retreat.IsOver());
    // Already that far apart: over at once, in whatever cone.
    retreat.Start(rock, 500.0f, 0.5f);
    EXPECT_TRUE(retreat.IsOver());
    // A ship in the same place gives no way apart: straight ahead, never a point that is no number.
    m_services.position = rock->GetPosition();
    retreat.Start(rock, 500.0f, 0.5f);
    // The cone of 0.5 does not bend this course: the point is straight ahead of the ship at z =
    // 100.
    ExpectVectorNear(retreat.GetComeTo().GetDestination(), Vector3(0.0f, 0.0f, 100.0f + 500000.0f), 1.0f);
    // Nothing to retreat from is over.
    retreat.Start(nullptr, 500.0f, 0.0f);
    EXPECT_TRUE(retreat.IsOver());
}
} // namespace
