// Flying to a point around obstacles, approaching a ship, and the endless follow and keep-level
// tasks, on scripted services and on a real pilot's ship.
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/ComeTo.h"
#include "ai/KeepLevel.h"
#include "ai/ScriptedServices.h"
#include "core/MathExpect.h"
#include "core/StreamBytes.h"
#include "ships/hulls/SpaceCarcass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr float kMoveDt = 0.1f;

float FloatAt(const std::vector<unsigned char>& record, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

class MovementTasksTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteMesh("ball10", BallMesh(10.0f));
        g_AIParameters->m_smallShipPositioningAccuracy = 20.0f;
        g_AIParameters->m_bigShipPositioningAccuracy = 80.0f;
        g_AIParameters->m_wayCheckFrequency = 0.5f;
        g_AIParameters->m_collisionAvoidanceDistance = 2.0f;
        g_AIParameters->m_assumedFlightSize = 5.0f;
    }

    static std::vector<unsigned char> Record(Task& task)
    {
        MemoryStream out(0);
        EXPECT_TRUE(task.SaveState(out));
        return Drain(out);
    }

    ScriptedServices m_services;
};

TEST_F(MovementTasksTest, ComeToIsOverWithinTheAccuracyOfItsShipsKind)
{
    ComeTo comeTo;
    comeTo.Attach(&m_services);
    comeTo.SetDestination(Vector3());
    const struct
    {
        bool big;
        float distance;
        bool over;
    } cases[] = {{false, 20.0f, true},
                 {false, 20.01f, false},
                 {true, 20.01f, true},
                 {true, 80.0f, true},
                 {true, 80.01f, false}};
    for (const auto& c : cases)
    {
        m_services.bigShip = c.big;
        m_services.position = Vector3(0.0f, 0.0f, c.distance);
        EXPECT_EQ(comeTo.IsOver(), c.over) << c.big << " " << c.distance;
    }
    // The skippers arrive at half the accuracies: the first float of each skipper's record.
    const std::vector<unsigned char> record = Record(comeTo);
    ASSERT_EQ(record.size(), 116u);
    EXPECT_FLOAT_EQ(FloatAt(record, 4), 10.0f);
    EXPECT_FLOAT_EQ(FloatAt(record, 16), 40.0f);
}

TEST_F(MovementTasksTest, ComeToDetoursAroundWhatTheLookAheadFinds)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 100.0f));
    ComeTo comeTo;
    comeTo.Attach(&m_services);
    comeTo.UpdateDestination(Vector3(0.0f, 0.0f, 500.0f));
    m_services.velocity = Vector3(0.0f, 0.0f, 60.0f);

    // Nothing ahead: it steers for the point.
    comeTo.Process(kMoveDt);
    EXPECT_FALSE(comeTo.IsAvoiding());
    EXPECT_GT(m_services.steeringCalls + static_cast<int>(m_services.pushes.size()), 0);
    EXPECT_STREQ(comeTo.GetName().c_str(), "ComeTo");

    // A paused step looks for nothing.
    m_services.obstacle = rock;
    m_services.obstacleProbes.clear();
    comeTo.Process(0.0f);
    EXPECT_TRUE(m_services.obstacleProbes.empty());
    EXPECT_FALSE(comeTo.IsAvoiding());

    // Something ahead: the detour starts towards the destination, and nothing else that step.
    m_services.steeringCalls = 0;
    m_services.pushes.clear();
    comeTo.Process(kMoveDt);
    EXPECT_TRUE(comeTo.IsAvoiding());
    EXPECT_EQ(m_services.steeringCalls, 0);
    EXPECT_TRUE(m_services.pushes.empty());
    EXPECT_STREQ(comeTo.GetName().c_str(), "ComeToAvoidCollision");
    ExpectVectorNear(comeTo.GetAvoidance().GetTarget(), Vector3(0.0f, 0.0f, 500.0f), 0.01f);

    // A moving goal moves the detour's target; a new errand drops the detour at once.
    comeTo.UpdateDestination(Vector3(0.0f, 0.0f, 600.0f));
    ExpectVectorNear(comeTo.GetAvoidance().GetTarget(), Vector3(0.0f, 0.0f, 600.0f), 0.01f);
    EXPECT_TRUE(comeTo.IsAvoiding());
    comeTo.SetDestination(Vector3(0.0f, 0.0f, 700.0f));
    EXPECT_FALSE(comeTo.IsAvoiding());
    ExpectVectorNear(comeTo.GetDestination(), Vector3(0.0f, 0.0f, 700.0f), 0.01f);

    // The detour ends when its way check finds the way free; the flight goes on.
    comeTo.Process(kMoveDt);
    ASSERT_TRUE(comeTo.IsAvoiding());
    m_services.obstacle = nullptr;
    comeTo.Process(kMoveDt);
    EXPECT_FALSE(comeTo.IsAvoiding());
}

TEST_F(MovementTasksTest, ApproachingShipAimsThreeHundredAheadUntilTheGapIsReached)
{
    SpaceCarcass* rock = Make(Vector3(1000.0f, 0.0f, 0.0f));
    const float gap = 1000.0f - 0.5f * m_services.size - 0.5f * rock->GetSize();
    ApproachingShip approach;
    approach.Attach(&m_services);
    approach.Start(rock, 100.0f);
    ExpectVectorNear(approach.GetComeTo().GetDestination(), Vector3(300.0f, 0.0f, 0.0f), 0.01f);
    m_services.position = Vector3(0.0f, 400.0f, 0.0f);
    approach.Process(kMoveDt);
    const Vector3 toward = (rock->GetPosition() - m_services.position).GetNormalized();
    ExpectVectorNear(approach.GetComeTo().GetDestination(), m_services.position + toward * 300.0f, 0.01f);
    EXPECT_STREQ(approach.GetName().c_str(), "ApproachingShip\\ComeTo");

    // A wanted gap at or above the present one is reached at once.
    m_services.position = Vector3();
    for (const float distance : {gap, gap + 1.0f})
    {
        approach.Start(rock, distance);
        EXPECT_TRUE(approach.IsOver()) << distance;
    }
    approach.Start(rock, gap - 1.0f);
    EXPECT_FALSE(approach.IsOver());
    // A target the ship cannot see, or a dead one, is lost.
    m_services.canSee = [](BaseCarcass*) { return false; };
    EXPECT_TRUE(approach.IsOver());
    m_services.canSee = [](BaseCarcass*) { return true; };
    rock->Kill();
    EXPECT_TRUE(approach.IsOver());
}

// The first obstacle on the way to (0, 0, 100) is a ball of radius 10 at (0, 0, 50), probed
// with the real ship's look along the way.
TEST_F(MovementTasksTest, AvoidCollisionTurnsTheWayAwayInTenDegreeSteps)
{
    TestShip* ship = PilotedShip("ace");
    Make(Vector3(0.0f, 0.0f, 50.0f), 1000.0f, "ball10");
    AvoidCollision avoid;
    avoid.Attach(&AIOf(*ship));
    avoid.Start(Vector3(0.0f, 0.0f, 100.0f));
    avoid.Process(kMoveDt);
    EXPECT_FALSE(avoid.IsOver());
    // The centre lies on the line, so the turn goes up: 0 and 10 degrees still meet the ball.
    ExpectVectorNear(avoid.GetWaypoint(), Vector3(0.0f, 34.20f, 93.97f), 0.01f);
    EXPECT_FLOAT_EQ(avoid.GetTimer(), 0.5f);
    EXPECT_STREQ(avoid.GetName().c_str(), "AvoidCollision");
}

TEST_F(MovementTasksTest, AvoidCollisionChecksTheWayOnItsTimer)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 50.0f));
    AvoidCollision avoid;
    avoid.Attach(&m_services);
    const Vector3 target(0.0f, 0.0f, 100.0f);

    // A free way ends the task in its first step, without steering.
    avoid.Start(target);
    avoid.Process(kMoveDt);
    EXPECT_TRUE(avoid.IsOver());
    EXPECT_EQ(m_services.steeringCalls, 0);
    EXPECT_TRUE(m_services.pushes.empty());

    // Every candidate up to 100 degrees blocked: straight sideways, even with 110 degrees free.
    m_services.obstacleAt = [&](const Vector3& point)
    { return AngleBetweenVectors(point, target) < 1.85f ? rock : nullptr; };
    m_services.collided = true;
    avoid.Start(target);
    const size_t probes = m_services.obstacleProbes.size();
    avoid.Process(0.0f);
    EXPECT_FALSE(avoid.IsOver());
    EXPECT_EQ(avoid.GetTimer(), 0.0f);
    EXPECT_EQ(m_services.obstacleProbes.size(), probes);
    avoid.Process(kMoveDt);
    ExpectVectorNear(avoid.GetWaypoint(), Vector3(0.0f, 100.0f, 0.0f), 0.01f);
    // The check clears the collision flag.
    EXPECT_FALSE(m_services.collided);
    // Between checks: no order within the ship's size of the waypoint, steering beyond it.
    m_services.obstacleProbes.clear();
    m_services.position = Vector3(0.0f, 91.0f, 0.0f);
    m_services.steeringCalls = 0;
    m_services.pushes.clear();
    avoid.Process(kMoveDt);
    EXPECT_EQ(m_services.steeringCalls, 0);
    EXPECT_TRUE(m_services.pushes.empty());
    m_services.position = Vector3(0.0f, 80.0f, 0.0f);
    avoid.Process(kMoveDt);
    EXPECT_FALSE(m_services.pushes.empty());
    EXPECT_TRUE(m_services.obstacleProbes.empty());
    EXPECT_NEAR(avoid.GetTimer(), 0.3f, 1e-5f);

    // SetTarget moves the point only.
    avoid.SetTarget(Vector3(5.0f, 0.0f, 0.0f));
    ExpectVectorNear(avoid.GetTarget(), Vector3(5.0f, 0.0f, 0.0f), 0.01f);
    ExpectVectorNear(avoid.GetWaypoint(), Vector3(0.0f, 100.0f, 0.0f), 0.01f);
}

// The way not turned is asked again only when it does not land on the target exactly: a point one
// rounding away may be free where the target is not.
TEST_F(MovementTasksTest, AvoidCollisionAsksTheUnturnedWayOnlyWhenItMissesTheTarget)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 50.0f));
    AvoidCollision avoid;
    avoid.Attach(&m_services);
    struct Case
    {
        const char* what;
        Vector3 ship;
        Vector3 target;
        Vector3 waypoint;
        size_t probes;
    };
    const Case cases[] = {
        {"lands on the target: known blocked, 10 degrees taken", {0, 0, 0}, {0, 0, 100}, {0, 17.36f, 98.48f}, 2},
        {"one rounding off the target: asked, free, taken", {1000.1f, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3 target = c.target;
        m_services.position = c.ship;
        m_services.obstacleAt = [&](const Vector3& point)
        { return point.x == target.x && point.y == target.y && point.z == target.z ? rock : nullptr; };
        m_services.obstacleProbes.clear();
        avoid.Start(target);
        avoid.Process(kMoveDt);
        ExpectVectorNear(avoid.GetWaypoint(), c.waypoint, 0.01f);
        EXPECT_EQ(m_services.obstacleProbes.size(), c.probes);
    }
}

TEST_F(MovementTasksTest, KeepLevelHoldsTheBodyStillAndLevelsOnlyWhileTimeRuns)
{
    KeepLevel keep;
    keep.Attach(&m_services);
    keep.Start();
    EXPECT_TRUE(m_services.bodyFlag);
    EXPECT_FALSE(keep.IsOver());
    m_services.orientation = Quaternion::FromAxisAngle(Vector3::kAxisZ, 0.5f);
    keep.Process(0.0f);
    EXPECT_TRUE(m_services.pushes.empty());
    keep.Process(kMoveDt);
    EXPECT_FALSE(m_services.pushes.empty());
    keep.Stop();
    EXPECT_FALSE(m_services.bodyFlag);

    // A wingman without a flight keeps its own place and gives no push.
    FollowLeader follow;
    follow.Attach(&m_services);
    m_services.pushes.clear();
    follow.Start();
    for (int i = 0; i < 3; ++i)
        follow.Process(kMoveDt);
    EXPECT_FALSE(follow.IsOver());
    EXPECT_EQ(m_services.steeringCalls, 0);
    EXPECT_TRUE(m_services.pushes.empty());
}
} // namespace
