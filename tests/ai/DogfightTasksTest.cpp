// Chase, Attack and FalseAttack on a scripted ship: the firing window and the
// approach point, the head-on danger, the time limits, the notices and the
// guns' orders.

#include "ai/DogfightTasks.h"
#include "ai/FightFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drives the dogfight tasks by hand: a test places a target, attaches a task to the fixture's own
// ship, calls Start and then Process with chosen time steps, and reads what came out. Gun orders,
// steering calls and pushes are recorded on the own ship, while notices collect in the target's
// received list. Attach has to come before Start, because Attack and Chase order the guns and send
// their notices inside Start. The own ship is shared by the tasks of a test, so its records add up
// until they are cleared.
class DogfightTasksTest : public FightFixture
{
};

TEST_F(DogfightTasksTest, TheFiringWindowAndApproachPointFollowTheTargetsMotion)
{
    const FiringWindow window = FiringWindow::ForAttack();
    const Vector3 still;
    const Vector3 ahead(0.0f, 0.0f, 10.0f);
    // The target is at the origin in each case. When it stands still, any side will do at 100,
    // while 50 is too near and 400 too far. At speed 10 the ship has to be behind it, so z = -100
    // passes and the side and the front fail. At speed 4 the front passes again: such slow motion
    // counts as standing still.
    const struct
    {
        Vector3 ship;
        Vector3 velocity;
        bool inside;
    } cases[] = {
        {{0, 0, -100}, still, true}, {{0, 0, -50}, still, false},     {{0, 0, -400}, still, false},
        {{100, 0, 0}, still, true},  {{0, 0, -100}, ahead, true},     {{100, 0, 0}, ahead, false},
        {{0, 0, 100}, ahead, false}, {{0, 0, -100}, {0, 0, 4}, true}, {{0, 0, 100}, {0, 0, 4}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window.Contains(c.ship, Vector3(), c.velocity), c.inside)
            << c.ship.x << " " << c.ship.z << " moving " << c.velocity.z;

    // For a still target the point lies on the ship's own side, 240 short of the target. For one
    // moving along x it lies 240 behind the motion, although the ship comes from -z.
    const Vector3 far(0.0f, 0.0f, -1000.0f);
    EXPECT_NEAR((window.ApproachPoint(far, Vector3(), still) - Vector3(0.0f, 0.0f, -240.0f)).Length(), 0.0f,
                1e-4f);
    EXPECT_NEAR(
        (window.ApproachPoint(far, Vector3(), Vector3(10.0f, 0.0f, 0.0f)) - Vector3(-240.0f, 0.0f, 0.0f))
            .Length(),
        0.0f, 1e-4f);
}

TEST_F(DogfightTasksTest, AttackOrdersTheGunsTellsTheTargetAndEndsWithItsTime)
{
    DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 300.0f));
    Attack attack;
    attack.Attach(&own);
    attack.Start(target);
    ASSERT_EQ(own.weaponOrders.size(), 1u);
    EXPECT_EQ(own.weaponOrders[0].target, target);
    EXPECT_EQ(own.weaponOrders[0].mode, 1);
    // The order counts too: the chase switch first, then the attack notice. Stopping here on a
    // mismatch also protects the static casts below, which are valid only for these command types.
    ASSERT_EQ(target->Types(), (std::vector<int>{0x8000, 0x20000}));
    const auto* notice = static_cast<const CommandChaseSwitch*>(target->received[0].get());
    EXPECT_TRUE(notice->IsOn());
    EXPECT_EQ(notice->GetPilotID(), own.pilotUID);
    EXPECT_EQ(static_cast<const CommandAttackNotify*>(target->received[1].get())->GetPilotID(), own.pilotUID);

    // Twenty steps of 0.5 make up the attack's 10 seconds. Halves add up exactly in floating
    // point, so the time left reaches exactly zero on the last step.
    for (int tick = 1; tick <= 20; ++tick)
    {
        attack.Process(0.5f);
        EXPECT_EQ(attack.IsOver(), tick == 20) << tick;
    }
    // A step of no time changes nothing.
    attack.Process(0.0f);
    EXPECT_EQ(attack.GetTimeLeft(), 0.0f);

    attack.Stop();
    EXPECT_EQ(own.weaponStops, 1);
    ASSERT_EQ(target->received.size(), 3u);
    EXPECT_FALSE(static_cast<const CommandChaseSwitch*>(target->received[2].get())->IsOn());
}

TEST_F(DogfightTasksTest, ADeadTargetHearsNothingAndGetsNoGuns)
{
    DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 300.0f));
    target->Kill();
    Attack attack;
    attack.Attach(&own);
    // The pointer is still valid, but the ship was killed before Start, so the task is over at
    // once, without a single Process.
    attack.Start(target);
    EXPECT_TRUE(own.weaponOrders.empty());
    EXPECT_TRUE(target->received.empty());
    EXPECT_TRUE(attack.IsOver());
}

TEST_F(DogfightTasksTest, ChaseEndsWithinCloseCombatAndOrdersTheGunsSilently)
{
    // The limit is inclusive: at 350 the chase is over as soon as it starts, at 350.01 it goes on.
    // Start sends its switch and orders the guns in both cases.
    for (const float distance : {350.0f, 350.01f})
    {
        DuelShip* target = Opponent(Vector3(0.0f, 0.0f, distance));
        Chase chase;
        chase.Attach(&own);
        // The own ship outlives the round, so the order from the first distance would otherwise be
        // counted in the second.
        own.weaponOrders.clear();
        chase.Start(target);
        EXPECT_EQ(chase.IsOver(), distance == 350.0f) << distance;
        ASSERT_EQ(target->Types(), std::vector<int>{0x8000}) << distance;
        ASSERT_EQ(own.weaponOrders.size(), 1u);
        EXPECT_EQ(own.weaponOrders[0].mode, 0);
        chase.Stop();
        EXPECT_EQ(target->Types(), (std::vector<int>{0x8000, 0x8000}));
    }
}

// Nose to nose from 170 degrees on, passing closer than half the two sizes, the target itself is a
// danger; any other obstacle always is.
TEST_F(DogfightTasksTest, OnlyAHeadOnTargetOrAnotherObstacleStartsTheDetour)
{
    const struct
    {
        float heading; // degrees of the target's nose from the ship's
        bool otherObstacle;
        bool avoids;
    } cases[] = {
        {180.0f, false, true}, {171.0f, false, true}, {169.0f, false, false},
        {90.0f, false, false}, {90.0f, true, true},
    };
    for (const auto& c : cases)
    {
        DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 20.0f));
        target->SetOrientation(
            Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), c.heading * kDegreesToRadians), true);
        own.velocity = Vector3(0.0f, 0.0f, 30.0f);
        // The casts give both branches one pointer type, which the conditional operator needs.
        // Without another obstacle, the target itself is reported as the thing ahead.
        own.obstacle = c.otherObstacle ? static_cast<BaseCarcass*>(Make(Vector3(0.0f, 0.0f, 10.0f), 100.0f))
                                       : static_cast<BaseCarcass*>(target);
        Attack attack;
        attack.Attach(&own);
        attack.Start(target);
        attack.Process(0.5f);
        EXPECT_EQ(attack.IsAvoiding(), c.avoids) << c.heading;
        // The name carries the running subtask after a backslash, so the detour shows there as
        // well.
        EXPECT_EQ(attack.GetName(), String(c.avoids ? "Attack\\AvoidCollision" : "Attack")) << c.heading;
        Chase chase;
        chase.Attach(&own);
        // The target is only 20 away, where a chase would otherwise already be in close combat and
        // over. A distance of 1 keeps it running, so that it can choose the detour.
        own.closeCombatDistance = 1.0f;
        chase.Start(target);
        chase.Process(0.0f);
        EXPECT_EQ(chase.IsAvoiding(), c.avoids) << c.heading;
        attack.Stop();
        chase.Stop();
    }
}

TEST_F(DogfightTasksTest, FalseAttackNeverFiresEndsWithItsTimeAndHoldsWhileSomethingIsAhead)
{
    SpaceCarcass* target = Make(Vector3(0.0f, 0.0f, 1000.0f));
    FalseAttack feint;
    feint.Attach(&own);
    feint.Start(target);
    own.velocity = Vector3(0.0f, 0.0f, 30.0f);
    // The target itself is in the way here, and that is enough to hold the feint. Its time still
    // runs while it holds: 12 steps of 0.5 end it after 6 seconds.
    own.obstacle = target;
    for (int tick = 1; tick <= 12; ++tick)
    {
        feint.Process(0.5f);
        EXPECT_EQ(feint.IsOver(), tick == 12) << tick;
    }
    EXPECT_EQ(own.steeringCalls, 0);
    EXPECT_TRUE(own.pushes.empty());
    EXPECT_TRUE(own.weaponOrders.empty());

    // With the way free it flies.
    own.obstacle = nullptr;
    // The same object is started again after its time ran out. No steering or push has been
    // recorded up to here, so the sum below comes from this one step.
    feint.Start(target);
    feint.Process(0.5f);
    EXPECT_GT(own.steeringCalls + int(own.pushes.size()), 0);
    EXPECT_TRUE(own.weaponOrders.empty());
}

TEST_F(DogfightTasksTest, RecordsComeBackByteForByte)
{
    DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 300.0f));
    Attack attack;
    Chase chase;
    FalseAttack feint;
    // The list type is spelled out because the three pointers differ in type and none could be
    // deduced from the braces.
    for (Task* task : std::initializer_list<Task*>{&attack, &chase, &feint})
        task->Attach(&own);
    attack.Start(target);
    // Attack and the feint are run part of the way, so their records hold a time already partly
    // used and not just the values of a fresh start.
    attack.Process(0.25f);
    chase.Start(target);
    feint.Start(target);
    feint.Process(1.5f);

    Attack attackCopy;
    ExpectRoundTrip(attack, attackCopy, 32);
    Chase chaseCopy;
    ExpectRoundTrip(chase, chaseCopy, 28);
    FalseAttack feintCopy;
    ExpectRoundTrip(feint, feintCopy, 32);
    attack.Stop();
    chase.Stop();
}
} // namespace
