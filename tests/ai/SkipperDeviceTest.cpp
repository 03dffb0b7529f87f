/*
 * Drives the steering devices one Process call at a time against the scripted ship and compares
 * the recorded forces with worked-out numbers. Thrust arrives through AddSteering and turning
 * through ApplyForce, which lets a test tell the two apart without looking inside a device. A turn
 * shows as six pushes, one for each end, even when some of them are zero. As the scripted ship
 * never moves by itself, each call is judged alone; the last test ticks a real body instead, and
 * others cover the geometry helpers, the obstacle probes and the saved records.
 */
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandSamples.h"
#include "ai/ScriptedServices.h"
#include "ai/SkipperDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr float kDeviceDt = 1.0f / 30.0f;
// GetFullSpeedForce x dt of the scripted ship: 10 x 60 x 0.3558718933676701 / 30.
constexpr float kDeviceFullStep = 7.117438f;

class SkipperDeviceTest : public AIFixture
{
protected:
    // The scripted ship: mass 10, maximum speed 60, size 10, at rest at the origin facing +Z.
    ScriptedServices m_ship;

    template <class Device> Device& Attached(Device& device)
    {
        device.Attach(&m_ship);
        return device;
    }
    Vector3 PushSum() const
    {
        Vector3 sum;
        for (const ScriptedServices::Push& push : m_ship.pushes)
            sum += push.force;
        return sum;
    }
    Vector3 PushOn(int particle) const
    {
        Vector3 sum;
        for (const ScriptedServices::Push& push : m_ship.pushes)
            if (push.particle == particle)
                sum += push.force;
        return sum;
    }
    // Clears only the records of force. Position, orientation, velocities and obstacleProbes stay
    // as the last case left them, so a test has to set those itself.
    void Reset()
    {
        m_ship.pushes.clear();
        m_ship.steering = Vector3();
        m_ship.steeringCalls = 0;
    }
};

void ExpectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// With the arrival distance 10, a point at 12 gets thrust and a point at exactly 10 gets none. The
// second row's 7.095218 is 10 x 60 x 0.3547608946160774 / 30, just below the full step of
// 7.117438.
TEST_F(SkipperDeviceTest, ThrustPushesTowardsThePointWithinTheFullSpeedForce)
{
    ThrustDevice thrust(10.0f);
    Attached(thrust);
    const struct
    {
        const char* what;
        std::function<void()> run;
        Vector3 steering;
        int calls;
    } rows[] = {
        {"far at speed 30, limited",
         [&] {
             thrust.Process({0, 0, 100}, kDeviceDt, 30.0f);
         },
         {0, 0, kDeviceFullStep},
         1},
        {"near, its own speed",
         [&] {
             thrust.Process({0, 0, 12}, kDeviceDt);
         },
         {0, 0, 7.095218f},
         1},
        {"at the arrival distance",
         [&] {
             thrust.Process({0, 0, 10}, kDeviceDt, 30.0f);
         },
         {},
         0},
        {"at the arrival distance, own speed",
         [&] {
             thrust.Process({0, 0, 10}, kDeviceDt);
         },
         {},
         0},
        {"no time",
         [&] {
             thrust.Process({0, 0, 100}, 0.0f, 30.0f);
         },
         {},
         0},
        {"no time, own speed",
         [&] {
             thrust.Process({0, 0, 100}, 0.0f);
         },
         {},
         0},
        // Its own speed stays within the ship's maximum.
        {"far, own speed",
         [&] {
             thrust.Process({0, 0, 10000}, kDeviceDt);
         },
         {0, 0, kDeviceFullStep},
         1},
    };
    for (const auto& row : rows)
    {
        Reset();
        row.run();
        ExpectVector(m_ship.steering, row.steering);
        // A zero sum could also come from a call with a zero force; the count shows that
        // AddSteering was not called at all.
        EXPECT_EQ(m_ship.steeringCalls, row.calls) << row.what;
    }
    // The pilot AI's throttle of the second row.
    EXPECT_NEAR(7.095218f / kDeviceFullStep, 0.996878f, 1e-6f);
}

// How far behind the point lies decides on the thrust. At 100 units the ship turns and still gets
// 0.3 x 7.117438 = 2.135231 along its nose, away from the point; at 20 it only turns. The pushes
// sum to zero, so the turn itself does not shift the ship.
TEST_F(SkipperDeviceTest, TheSmallSkipperTurnsFirstAndKeepsThrustAheadForDistantPoints)
{
    SmallShipSkipperDevice skipper(3.0f, 0.17453292f);
    Attached(skipper);
    // Straight behind: it turns about its up axis (the ends on the axis get nothing) with 30 % thrust.
    skipper.Process({0, 0, -100}, kDeviceDt, 30.0f);
    ExpectVector(m_ship.steering, {0, 0, 2.135231f});
    ASSERT_EQ(m_ship.pushes.size(), 6u);
    EXPECT_GT(std::fabs(PushOn(1).x), 0.01f);
    EXPECT_GT(std::fabs(PushOn(4).z), 0.01f);
    EXPECT_TRUE(PushOn(5).IsZero() && PushOn(6).IsZero());
    ExpectVector(PushSum(), {});

    Reset();
    skipper.Process({0, 0, -20}, kDeviceDt, 30.0f);
    EXPECT_EQ(m_ship.steeringCalls, 0);
    EXPECT_EQ(m_ship.pushes.size(), 6u);

    // Facing the point: thrust, and no turn.
    Reset();
    skipper.Process({0, 0, 100}, kDeviceDt, 30.0f);
    ExpectVector(m_ship.steering, {0, 0, kDeviceFullStep});
    EXPECT_TRUE(m_ship.pushes.empty());

    // Bad numbers are logged and steer nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN goes into the point, then the speed, then the point of the form without a speed, so
    // both forms of Process are covered.
    Reset();
    skipper.Process({nan, 0, 100}, kDeviceDt, 30.0f);
    skipper.Process({0, 0, 100}, kDeviceDt, nan);
    skipper.Process({0, nan, 100}, kDeviceDt);
    EXPECT_EQ(m_ship.steeringCalls, 0);
    EXPECT_TRUE(m_ship.pushes.empty());
    const std::string log = LoggedText();
    EXPECT_NE(log.find("SmallShipSkipperDevice::Process desiredPos bad"), std::string::npos);
    EXPECT_NE(log.find("SmallShipSkipperDevice::Process desiredSpeed bad"), std::string::npos);
}

// A skipper steers by the way from where the ship is: moved together with its point, a ship gets the
// same steering and pushes as at the origin, whichever skipper and form of Process steers it.
TEST_F(SkipperDeviceTest, SkippersSteerTheSameWhereverTheShipIs)
{
    SkipperDevice skipper(3.0f, 0.17453292f);
    SmallShipSkipperDevice small(3.0f, 0.17453292f);
    Attached(skipper);
    Attached(small);
    const struct
    {
        const char* what;
        std::function<void(const Vector3&)> steer;
    } skippers[] = {
        {"skipper at a speed", [&](const Vector3& point) { skipper.Process(point, kDeviceDt, 30.0f); }},
        {"skipper at its own speed", [&](const Vector3& point) { skipper.Process(point, kDeviceDt); }},
        {"small skipper at a speed", [&](const Vector3& point) { small.Process(point, kDeviceDt, 30.0f); }},
        {"small skipper at its own speed", [&](const Vector3& point) { small.Process(point, kDeviceDt); }},
    };
    const Quaternion turned = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.6f);
    // The nose is turned 0.6 radians, about 34 degrees, from +Z. The second offset is then about 1
    // degree off the nose and {80, 0, 10} about 48, while forward * 2 lies within the 3.0 given to
    // both constructors.
    const Vector3 forward = turned.GetAxisZ();
    // Ahead and nearly ahead (thrust), aside and behind (a turn, from the small skipper with thrust
    // ahead), within the arrival distance (nothing).
    const Vector3 offsets[] = {forward * 100.0f,
                               forward * 120.0f + Vector3(1, 2, 0),
                               {80, 0, 10},
                               forward * -100.0f,
                               forward * 2.0f};
    const Vector3 elsewhere(500.0f, -40.0f, 300.0f);
    for (const auto& row : skippers)
    {
        for (const Vector3& offset : offsets)
        {
            SCOPED_TRACE(row.what);
            m_ship.orientation = turned;
            m_ship.position = Vector3();
            Reset();
            row.steer(offset);
            const Vector3 steering = m_ship.steering;
            const std::vector<ScriptedServices::Push> pushes = m_ship.pushes;

            m_ship.position = elsewhere;
            Reset();
            row.steer(elsewhere + offset);
            ExpectVector(m_ship.steering, steering);
            // Ends the test on a mismatch, because the loop below indexes both lists by the length
            // of the first.
            ASSERT_EQ(m_ship.pushes.size(), pushes.size());
            for (size_t i = 0; i < pushes.size(); ++i)
            {
                EXPECT_EQ(m_ship.pushes[i].particle, pushes[i].particle);
                ExpectVector(m_ship.pushes[i].force, pushes[i].force);
            }
        }
    }
}

// An error of 0.01 radians is left alone and answered with 0; a quarter turn is answered with 1
// and a push on each end from 1 to 6. No push may exceed the steering power times the tick, 5 / 30
// = 0.1667.
TEST_F(SkipperDeviceTest, AttitudePushesInOppositePairsWithinTheSteeringPower)
{
    AttitudeDevice attitude;
    Attached(attitude);
    EXPECT_EQ(attitude.Process(Quaternion::FromAxisAngle(Vector3::kAxisY, 0.01f), kDeviceDt), 0);
    EXPECT_TRUE(m_ship.pushes.empty());
    for (const Vector3& axis : {Vector3::kAxisY, Vector3(1.0f, 1.0f, 0.0f).GetNormalized()})
    {
        Reset();
        // With only the tail end moving, the two ends of its pair differ, and their pushes must
        // still cancel, or turning would make the ship drift.
        m_ship.particleVelocities[2] = Vector3(0.5f, -0.25f, 0.0f);
        EXPECT_EQ(attitude.Process(Quaternion::FromAxisAngle(axis, 1.5707964f), kDeviceDt), 1);
        ASSERT_EQ(m_ship.pushes.size(), 6u);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(m_ship.pushes[size_t(i)].particle, i + 1);
            EXPECT_LE(m_ship.pushes[size_t(i)].force.Length(), m_ship.steeringPower * kDeviceDt + 1e-6f);
        }
        ExpectVector(PushSum(), {}, 1e-6f);
    }
}

// Each band of the follow device by the slot's speed (0.4 and 0.3 of the maximum 60) and angle.
TEST_F(SkipperDeviceTest, FollowingChoosesByTheSlotsSpeedAndAngle)
{
    // The limits are 24 and 18 units of speed. The slots at 30 are above both and those at 10
    // below both, while the parked one at 20 lies between them.
    FollowDevice follow;
    Attached(follow);
    const struct
    {
        const char* what;
        Vector3 point;
        Vector3 velocity;
        bool thrusts;
        bool turns;
    } rows[] = {
        {"slow slot at hand: parked", {0, 0, 1}, {0, 0, 20}, false, false},
        {"slow slot ahead", {0, 0, 100}, {0, 0, 10}, true, false},
        {"slow slot to the side", {100, 0, 0}, {0, 0, 10}, false, true},
        {"fast slot at hand, along the nose", {0, 0, 1}, {0, 0, 30}, true, false},
        {"fast slot at hand, across", {0, 0, 1}, {30, 0, 0}, false, true},
        {"fast slot ahead", {0, 0, 100}, {0, 0, 30}, true, false},
        {"fast slot behind", {0, 0, -100}, {0, 0, 30}, false, true},
    };
    for (const auto& row : rows)
    {
        Reset();
        follow.Process(row.point, row.velocity, kDeviceDt);
        // Each row expects thrust, a turn or neither, so a device that does both at once fails
        // here.
        EXPECT_EQ(m_ship.steeringCalls > 0, row.thrusts) << row.what;
        EXPECT_EQ(!m_ship.pushes.empty(), row.turns) << row.what;
    }
    Reset();
    follow.Process({0, 0, 100}, {0, 0, 30}, 0.0f);
    EXPECT_EQ(m_ship.steeringCalls, 0);
}

// Straight up, the nose has no horizontal part to take a heading from, so this attitude needs a
// case of its own.
TEST_F(SkipperDeviceTest, LevellingANoseStraightUpPitchesItDownOverItsBelly)
{
    LevelDevice level;
    Attached(level);
    // With no time it answers 1 yet pushes nothing, so a 1 does not prove that a turn was made.
    EXPECT_EQ(level.Process(0.0f), 1);
    EXPECT_TRUE(m_ship.pushes.empty());
    // Nose up (+Y), belly towards +Z: the heading is -up, so the nose comes down towards +Z.
    m_ship.orientation = Quaternion::FromAxisAngle(Vector3::kAxisX, -1.5707964f);
    ASSERT_NEAR(m_ship.orientation.GetAxisZ().y, 1.0f, 1e-5f);
    EXPECT_EQ(level.Process(kDeviceDt), 1);
    ASSERT_EQ(m_ship.pushes.size(), 6u);
    // Particle 1 is the nose and has to move towards +Z. Particles 3 and 4 lie on the X axis,
    // about which the ship pitches, so they get nothing.
    EXPECT_GT(PushOn(1).z, 0.0f);
    EXPECT_TRUE(PushOn(3).IsZero() && PushOn(4).IsZero());
    // Level already: nothing to do.
    Reset();
    m_ship.orientation = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.7f);
    EXPECT_EQ(level.Process(kDeviceDt), 0);
}

TEST_F(SkipperDeviceTest, GeometryAndTheObstacleLookAhead)
{
    // A direction of length 0.005 is too short to define a line, and the line's own point comes
    // back. Next, the direction has length 2: (4, 7, 3) dot (0, 2, 0) is 14, divided by 4 is 3.5,
    // and 3.5 x 2 gives y = 7.
    ExpectVector(ProjectPointOnLine({1, 2, 3}, {0, 0, 0.005f}, {9, 9, 9}), {1, 2, 3});
    ExpectVector(ProjectPointOnLine({1, 0, 0}, {0, 2, 0}, {5, 7, 3}), {1, 7, 0});
    ExpectVector(ClampLength({3, 4, 0}, 2.5f), {1.5f, 2.0f, 0.0f});
    ExpectVector(ClampLength({3, 4, 0}, 6.0f), {3, 4, 0});

    // FindObstacleAhead looks speed times this value ahead, 60 x 2 = 120, but not past the
    // destination: a point at 50 is probed at 50.
    g_AIParameters->m_collisionAvoidanceDistance = 2.0f;
    SpaceCarcass* heavy = Make(Vector3(0.0f, 0.0f, 400.0f), 5.0f);
    SpaceCarcass* light = Make(Vector3(0.0f, 0.0f, 800.0f), 0.5f);
    m_ship.velocity = Vector3(0.0f, 0.0f, 60.0f);
    // The scripted ship returns this for each probe wherever it lies, so heavy at 400 is found
    // even by the probe at 50. The test is about where the probes go and which answers are
    // dropped.
    m_ship.obstacle = heavy;
    EXPECT_EQ(FindObstacleAhead(m_ship, {0, 0, 0.5f}), nullptr);
    EXPECT_TRUE(m_ship.obstacleProbes.empty());
    EXPECT_EQ(FindObstacleAhead(m_ship, {0, 0, 500}), heavy);
    EXPECT_EQ(FindObstacleAhead(m_ship, {0, 0, 50}), heavy);
    EXPECT_EQ(FindObstacleTowards(m_ship, {0, 0, 500}), heavy);
    ASSERT_EQ(m_ship.obstacleProbes.size(), 3u);
    ExpectVector(m_ship.obstacleProbes[0], {0, 0, 120});
    ExpectVector(m_ship.obstacleProbes[1], {0, 0, 50});
    ExpectVector(m_ship.obstacleProbes[2], {0, 0, 90});
    // Lighter than a tenth of the own ship: no obstacle.
    m_ship.obstacle = light;
    // A tenth of the ship's 10 is 1, so light with 0.5 is passed over, while heavy with 5 was not.
    EXPECT_EQ(FindObstacleAhead(m_ship, {0, 0, 500}), nullptr);
}

// Each record is loaded, saved again and compared as bytes rather than floats, since a NaN never
// equals itself. The devices are not attached, so loading and saving have to work without a ship.
TEST_F(SkipperDeviceTest, RecordsComeBackByteForByte)
{
    AttitudeDevice attitude;
    HeadingDevice heading;
    ThrustDevice thrust;
    SmallShipSkipperDevice small(0.0f, 0.0f);
    SkipperDevice big(0.0f, 0.0f);
    FollowDevice follow;
    LevelDevice level;
    PeriodTimer timer;
    const struct
    {
        const char* what;
        Serializable& device;
        std::vector<unsigned char> record;
    } rows[] = {
        {"attitude", attitude, {}},
        {"heading", heading, {}},
        {"thrust", thrust, WordBytes({0x7F7FFFFF})},
        {"small skipper", small, WordBytes({0xFF800000, 0x80000000, 0x00000001})},
        {"skipper", big, WordBytes({0x7FC00000, 0x7F800000, 0xFF7FFFFF})},
        {"follow", follow, WordBytes({0x00800000, 0xC2C80000})},
        {"level", level, WordBytes({0x7FC00001})},
        {"timer", timer, WordBytes({0x80000000, 0x7F7FFFFF})},
    };
    for (const auto& row : rows)
    {
        MemoryStream in = StreamOf(row.record);
        ASSERT_TRUE(row.device.LoadState(in)) << row.what;
        MemoryStream out(0);
        ASSERT_TRUE(row.device.SaveState(out)) << row.what;
        EXPECT_EQ(Drain(out), row.record) << row.what;
        // An empty record has no last byte to drop, and end() - 1 on an empty vector is undefined.
        if (!row.record.empty())
        {
            MemoryStream shorter =
                StreamOf(std::vector<unsigned char>(row.record.begin(), row.record.end() - 1));
            EXPECT_FALSE(row.device.LoadState(shorter)) << row.what;
        }
    }
}

// The real seven-particle body of a piloted ship, steered through its pilot AI.
TEST_F(SkipperDeviceTest, OnTheRealBodyAShipTurnsToFaceADirectionAndStays)
{
    TestShip* ship = PilotedShip("ace");
    HeadingDevice heading;
    // The ship's own pilot AI serves as the services here, so the pushes act on the body that Tick
    // moves.
    heading.Attach(&AIOf(*ship));
    float worst = 0.0f;
    // 900 ticks of 1/30 are 30 seconds. Only the last 60 ticks, two seconds, are measured, and the
    // largest error among them counts, so a ship that keeps swinging through the direction fails
    // even if its last tick happens to be right.
    for (int tick = 0; tick < 900; ++tick)
    {
        heading.Process(Vector3::kAxisX, kDeviceDt);
        Tick(kDeviceDt);
        if (tick >= 840)
            worst = std::fmax(worst, AngleBetweenVectors(ship->GetOrientation().GetAxisZ(), Vector3::kAxisX));
    }
    EXPECT_LT(worst, 0.0175f);
}
} // namespace
