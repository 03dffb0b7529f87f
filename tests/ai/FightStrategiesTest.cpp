// The attack, escort and wingman strategies on scripted ships: what ends them,
// the profile's pause, the escort place, the wingmen's orders and the records.

#include "ai/AttackStrategies.h"
#include "ai/EscortStrategy.h"
#include "ai/FightFixture.h"
#include "ai/StandMovePatrol.h"
#include "ai/WingmanStrategies.h"
#include "game/Game.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "script/ScriptParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// The tests here drive a strategy by hand: attach it to the scripted ship "own", start it, queue
// commands, call Process() for each tick, then read the running task and the counters kept in
// "own". That one object serves the whole test, so its counters add up over several cases unless a
// test resets them.
class FightStrategiesTest : public FightFixture
{
protected:
    // The current profile with the enemy-destroyed pause on or off.
    void UseProfile(bool pauseOnEnemyDestroyed)
    {
        Game* game = Root::Find<Game>();
        ASSERT_NE(game, nullptr);
        // The profile manager does not exist until InitProfiles() has run, and one test comes
        // through here several times, so the profiles are set up only when the manager is still
        // null.
        if (game->GetUserProfileManager() == nullptr)
        {
            ASSERT_TRUE(game->InitProfiles());
        }
        UserProfile* profile = game->GetUserProfileManager()->CreateProfile(String("pilot"));
        // A second call in the same test asks for the same name again. When CreateProfile() gives
        // null, the profile made earlier is looked up instead.
        if (profile == nullptr)
            profile = game->GetUserProfileManager()->Find(String("pilot"));
        ASSERT_NE(profile, nullptr);
        ASSERT_NE(game->GetUserProfileManager()->SelectCurrent(String("pilot")), nullptr);
        // The general switch is on in both variants, so the difference between them comes from the
        // enemy-destroyed setting alone.
        profile->SetPauseSettingsEnabled(true);
        profile->SetPauseOnEnemyDestroyed(pauseOnEnemyDestroyed);
    }
};

TEST_F(FightStrategiesTest, DestructionEndsWhenTheTargetTurnsFriendlyInTheSameTick)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
    Destruction destruction;
    destruction.Attach(&own);
    destruction.Start(rock);
    EXPECT_EQ(IdOf(destruction.GetCurrentTask()), kDestroyTargetId);
    // The name is the chain of running tasks joined by backslashes, outermost first, so this one
    // comparison checks the whole nesting down to ComeTo.
    EXPECT_EQ(destruction.GetName(), String("Destruction\\DestroyTarget\\Destroy big ship with fighter\\"
                                            "ApproachingShip\\ComeTo"));

    // Without a change of relations queued they are not asked; the strategy empties the queue itself.
    Queue(own, CommandStopSupport());
    destruction.Process(0.1f);
    EXPECT_EQ(own.enemyQuestions, 0);
    EXPECT_FALSE(destruction.IsOver());
    EXPECT_EQ(static_cast<CommandQueue*>(own.GetCommandQueue())->GetCount(), 0);

    // The relation change is what makes the strategy ask about the enemy. The counter goes from 0
    // to 1, and the strategy is over after this same Process() call, with no further tick.
    Queue(own, CommandGroupRelationUpdated());
    destruction.Process(0.1f);
    EXPECT_EQ(own.enemyQuestions, 1);
    EXPECT_TRUE(destruction.IsOver());

    // Stop() leaves the Destruction's task in place, so GetCurrentTask() still answers afterwards.
    // LongRangeAttack differs: its task is gone after Stop().
    destruction.Stop();
    EXPECT_EQ(IdOf(destruction.GetCurrentTask()), kDestroyTargetId);
}

TEST_F(FightStrategiesTest, ALostTargetPausesTheRunningGameOnlyWhenTheProfileAsks)
{
    // A running game (speed 1) drops to 0, a game already at 0 stays there, and with the setting
    // off speed 2 is kept. Using 2 in the last case shows that the speed is left alone and not
    // reset to 1.
    const struct
    {
        bool pause;
        int32_t speedBefore, speedAfter;
    } cases[] = {{true, 1, 0}, {true, 0, 0}, {false, 2, 2}};
    Game* game = Root::Find<Game>();
    for (const auto& c : cases)
    {
        UseProfile(c.pause);
        game->SetTimeSpeed(c.speedBefore);
        SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
        Destruction destruction;
        destruction.Attach(&own);
        destruction.Start(rock);
        // Asking IsOver() while the target lives must not touch the speed. After the kill no
        // Process() runs before the speed is read, so the pause may not wait for a tick.
        EXPECT_FALSE(destruction.IsOver());
        EXPECT_EQ(game->GetTimeSpeed(), c.speedBefore);
        rock->Kill();
        EXPECT_TRUE(destruction.IsOver());
        EXPECT_EQ(game->GetTimeSpeed(), c.speedAfter) << c.pause << " " << c.speedBefore;
        destruction.Stop();
    }
    // The last case leaves the speed at 2, so it is put back to 1.
    game->SetTimeSpeed(1);
}

// Start() on a dead target creates no task, and the strategy is already over before any tick. A
// caller therefore has to cope with a null current task after Start().
TEST_F(FightStrategiesTest, ADeadTargetStartsNoFight)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
    rock->Kill();
    Destruction destruction;
    destruction.Attach(&own);
    destruction.Start(rock);
    EXPECT_EQ(destruction.GetCurrentTask(), nullptr);
    EXPECT_TRUE(destruction.IsOver());
}

TEST_F(FightStrategiesTest, ALongRangeAttackOrdersTheMissilesAndEndsWithoutAFlight)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
    LongRangeAttack attack;
    attack.Attach(&own);
    attack.Start(rock);
    // The missiles are ordered by Start() itself: no Process() runs in this test. With no flight
    // under way the strategy is over at once, and Stop() then stops the weapons and drops the
    // task.
    ASSERT_EQ(own.rocketOrders.size(), 1u);
    EXPECT_EQ(own.rocketOrders[0].target, rock);
    EXPECT_EQ(own.rocketOrders[0].mode, 2);
    EXPECT_EQ(attack.GetName(), String("LongRangeAttack\\ComeTo"));
    EXPECT_TRUE(attack.IsOver());
    attack.Stop();
    EXPECT_EQ(own.weaponStops, 1);
    EXPECT_EQ(attack.GetCurrentTask(), nullptr);
}

TEST_F(FightStrategiesTest, BombardmentTurnsOnlyWhenTheTargetIsOffTheNose)
{
    // The rock stands 1000 units away, turned off the Z axis: 3 degrees puts it about 52 units to
    // the side and must cause no push, 8 degrees about 139 units and must cause one. The 5 below
    // only tells the two samples apart; the exact limit is not tested.
    for (const float degrees : {3.0f, 8.0f})
    {
        // Pushes from the previous angle would otherwise still be in the list and spoil the check
        // for an empty one.
        own.pushes.clear();
        const float angle = degrees * kDegreesToRadians;
        SpaceCarcass* rock = Make(Vector3(1000.0f * std::sin(angle), 0.0f, 1000.0f * std::cos(angle)));
        Bombardment bombardment;
        bombardment.Attach(&own);
        bombardment.Start(rock);
        bombardment.Process(0.1f);
        EXPECT_EQ(own.pushes.empty(), degrees < 5.0f) << degrees;
        EXPECT_FALSE(bombardment.IsOver());
    }
}

// Adds a script hook that answers each question for an escort place with the fixed offset (10, 0,
// 0) and counts the questions, so tests can check both where the place lies and whether it was
// asked for.
class EscortTest : public FightStrategiesTest
{
protected:
    void SetUp() override
    {
        FightStrategiesTest::SetUp();
        // A failed ASSERT in the base SetUp() only returns from that function, so the failure has
        // to be checked here before going on.
        ASSERT_FALSE(HasFatalFailure());
        DefineHooks("places = 0\n"
                    "function escortDispatcher(owner, escort, index) places = places + 1 "
                    "return Vector3(10, 0, 0) end\n"
                    "function PlaceCalls() return places end\n");
    }
    // Reads the hook's running count back from Lua. It restarts at 0 only in SetUp(), so within a
    // test compare two readings and do not expect a fixed number.
    static double PlaceCalls()
    {
        ScriptParam call("PlaceCalls", 0, 1);
        call.Execute();
        return call.GetNumber(1);
    }
};

TEST_F(EscortTest, ThePlaceIsRegisteredFollowedAndGivenBack)
{
    TestShip* owner = MakeShip(Vector3(0.0f, 0.0f, 100.0f));
    // The quarter turn about Y moves the offset from the X axis onto the Z axis. A place computed
    // without the owner's orientation would then be about 14 units off and fail the checks below.
    owner->SetOrientation(Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.5f * kPi), true);
    Escort escort;
    escort.Attach(&own);
    escort.Start(owner);
    EXPECT_EQ(owner->GetEscortDispatcher().GetCount(), 1);
    EXPECT_TRUE(escort.GetEscorterID().IsValid());
    EXPECT_FALSE(escort.IsOver());

    // The escorted hull, beside which the place lies, is never in the way to it.
    own.obstacle = owner;
    escort.Process(0.1f);
    EXPECT_EQ(escort.GetCurrentTask(), nullptr);
    // Another hull blocks the way: the detour towards the place starts, and follows the place as it
    // moves.
    own.obstacle = Make(Vector3(0.0f, 0.0f, 50.0f), 100.0f);
    escort.Process(0.1f);
    ASSERT_EQ(IdOf(escort.GetCurrentTask()), kAvoidCollisionId);
    // This reference is read again after the next Process(), so it relies on the escort keeping
    // the same detour task and moving its target, not starting a new one.
    const auto& detour = static_cast<const AvoidCollision&>(*escort.GetCurrentTask());
    Vector3 place(10.0f, 0.0f, 0.0f);
    // Rotate() changes the vector itself. From here "place" is the offset in world axes, still
    // relative to the owner, which is why it can be used again after the owner has moved.
    owner->GetOrientation().Rotate(place);
    EXPECT_NEAR((detour.GetTarget() - (owner->GetPosition() + place)).Length(), 0.0f, 1e-3f);
    owner->SetPosition(Vector3(0.0f, 0.0f, 200.0f), true);
    escort.Process(0.1f);
    ASSERT_EQ(IdOf(escort.GetCurrentTask()), kAvoidCollisionId);
    EXPECT_NEAR((detour.GetTarget() - (owner->GetPosition() + place)).Length(), 0.0f, 1e-3f);

    // Giving the place back also clears the id. That is what keeps a repeated Stop() from taking
    // away a place that someone else has registered since.
    escort.Stop();
    EXPECT_EQ(owner->GetEscortDispatcher().GetCount(), 0);
    EXPECT_FALSE(escort.GetEscorterID().IsValid());
    // A second escorter keeps its place through a second stop.
    owner->GetEscortDispatcher().Register(5.0f);
    escort.Stop();
    EXPECT_EQ(owner->GetEscortDispatcher().GetCount(), 1);
}

TEST_F(EscortTest, TheOwnShipAndADeadObjectAreNotEscorted)
{
    TestShip* mine = PilotedShip("me", Vector3(0.0f, 0.0f, 100.0f));
    // The escort knows its own ship by the pilot's id, so giving "own" the id of this ship's pilot
    // makes it the ship that must be refused.
    own.pilotUID = mine->GetPilot()->GetUniqID();
    Escort escort;
    escort.Attach(&own);
    escort.Start(mine);
    EXPECT_EQ(escort.GetEscorted(), nullptr);
    EXPECT_EQ(mine->GetEscortDispatcher().GetCount(), 0);
    EXPECT_TRUE(escort.IsOver());

    TestShip* dead = MakeShip(Vector3(0.0f, 0.0f, 100.0f));
    dead->Kill();
    // The same Escort can be started again without a Stop(), because the refused start registered
    // nothing.
    escort.Start(dead);
    EXPECT_EQ(dead->GetEscortDispatcher().GetCount(), 0);
    EXPECT_TRUE(escort.IsOver());
}

TEST_F(EscortTest, WhileItFightsNoPlaceIsAsked)
{
    TestShip* owner = MakeShip(Vector3(0.0f, 0.0f, 100.0f));
    DuelShip* enemy = Opponent(Vector3(0.0f, 0.0f, 900.0f));
    own.visibleEnemies = {enemy};
    own.time = 100.0f;
    g_AIParameters->m_enemySearchFrequency = 1.0f;
    Escort escort;
    escort.Attach(&own);
    escort.Start(owner);
    // Two units have passed since Start() and the search setting is 1, so the enemy search is due
    // in the next Process().
    own.time = 102.0f;
    // Read after Start(), so that a question asked there does not count. Both ticks below must add
    // none: not the one in which the enemy is found, nor the one in which the fight goes on.
    const double before = PlaceCalls();
    escort.Process(0.1f);
    ASSERT_EQ(IdOf(escort.GetCurrentTask()), kDestroyTargetId);
    escort.Process(0.1f);
    EXPECT_EQ(PlaceCalls(), before);
    escort.Stop();
}

TEST_F(FightStrategiesTest, AWingmanSupportsItsLeadersOrders)
{
    DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 900.0f));
    DuelShip* dead = Opponent(Vector3(0.0f, 0.0f, 900.0f));
    dead->Kill();
    ActLikeMe wingman;
    wingman.Attach(&own);
    wingman.Start();
    ASSERT_EQ(IdOf(wingman.GetCurrentTask()), kFollowLeaderId);

    // The steps run in order on one wingman, each from the state the last one left. "stop support"
    // needs the fight begun by "support", and rocketOrders is a running total, so it stays 1 after
    // the missile step.
    const struct
    {
        const char* what;
        std::function<void()> queue;
        int32_t next;
        int rocketOrders;
        bool stopsWeapons;
    } steps[] = {
        {"support on a dead target", [&] { Queue(own, CommandSupportMe(dead)); }, kFollowLeaderId, 0, false},
        {"support", [&] { Queue(own, CommandSupportMe(target)); }, kDestroyTargetId, 0, false},
        {"stop support", [&] { Queue(own, CommandStopSupport()); }, kFollowLeaderId, 0, true},
        {"missiles", [&] { Queue(own, CommandSupportAttackMissile(target)); }, kFollowLeaderId, 1, false},
        {"stop missiles", [&] { Queue(own, CommandStopMissleAttack()); }, kFollowLeaderId, 1, true},
        {"shot at while support waits",
         [&]
         {
             // Both commands wait in the queue for the same tick. Being shot at wins although
             // support was queued first, and the support order is used up with it, since the queue
             // must be empty afterwards.
             Queue(own, CommandSupportMe(target));
             Queue(own, CommandIShootYou(UniqID::Next()));
         },
         kUnderAttackId, 1, false},
    };
    for (const auto& step : steps)
    {
        // The count of weapon stops also runs through all steps, so each step compares it with the
        // value from just before.
        const int stops = own.weaponStops;
        step.queue();
        wingman.Process(0.1f);
        EXPECT_EQ(IdOf(wingman.GetCurrentTask()), step.next) << step.what;
        EXPECT_EQ(int(own.rocketOrders.size()), step.rocketOrders) << step.what;
        // Leaving the fight stops the guns with it.
        EXPECT_EQ(own.weaponStops > stops, step.stopsWeapons) << step.what;
        EXPECT_EQ(static_cast<CommandQueue*>(own.GetCommandQueue())->GetCount(), 0) << step.what;
    }
    EXPECT_EQ(own.rocketOrders[0].mode, 2);
    wingman.Stop();
}

TEST_F(FightStrategiesTest, ADefenderCloaksAttacksTheAttackerAndReturnsToItsLeader)
{
    DuelShip* attacker = Opponent(Vector3(0.0f, 0.0f, 900.0f));
    Defend defender;
    defender.Attach(&own);
    defender.Start();
    EXPECT_EQ(own.cloakingStarts, 1);
    EXPECT_EQ(IdOf(defender.GetCurrentTask()), kFollowLeaderId);

    // The order names the attacker by its pilot's id, not by the ship, so the opponent has to be
    // piloted.
    Queue(own, CommandDefend(attacker->GetPilot()->GetUniqID()));
    defender.Process(0.1f);
    EXPECT_EQ(IdOf(defender.GetCurrentTask()), kDestroyTargetId);
    // Emptied by hand so that the next tick depends on the attacker's death alone and not on a
    // command from before.
    own.GetCommandQueue()->Clear();

    // The tick the fight ends it follows again.
    attacker->Kill();
    defender.Process(0.1f);
    EXPECT_EQ(IdOf(defender.GetCurrentTask()), kFollowLeaderId);

    // A fighter pilot with fear evades fire; one without fear, or a ship that is no fighter, does not.
    for (const bool interceptor : {false, true})
    {
        // The ship that is no fighter goes first, because it must still be following its leader,
        // while the interceptor's turn leaves the defender in the under-attack task.
        own.interceptor = interceptor;
        Queue(own, CommandIShootYou(UniqID::Next()));
        defender.Process(0.1f);
        EXPECT_EQ(IdOf(defender.GetCurrentTask()), interceptor ? kUnderAttackId : kFollowLeaderId);
        own.GetCommandQueue()->Clear();
    }

    defender.Stop();
    EXPECT_EQ(own.cloakingStops, 1);
}

TEST_F(FightStrategiesTest, RecordsComeBackByteForByte)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
    TestShip* owner = MakeShip(Vector3(0.0f, 0.0f, 100.0f));

    Destruction destruction;
    destruction.Attach(&own);
    destruction.Start(rock);
    Destruction destructionCopy;
    ExpectRoundTrip(destruction, destructionCopy, 656);
    // ExpectRoundTrip() ends with loads that are cut short and refused, so the copy is looked at
    // here after those, not straight after the good load.
    EXPECT_EQ(IdOf(destructionCopy.GetCurrentTask()), kDestroyTargetId);

    LongRangeAttack attack;
    attack.Attach(&own);
    attack.Start(rock);
    LongRangeAttack attackCopy;
    ExpectRoundTrip(attack, attackCopy, 192);

    Bombardment bombardment;
    // This strategy is never attached, so its Start() and its record have to work without
    // services.
    bombardment.Start(rock);
    Bombardment bombardmentCopy;
    ExpectRoundTrip(bombardment, bombardmentCopy, 8);

    // The counting hook belongs to EscortTest, so this test has to define its own before an escort
    // asks for its place.
    DefineHooks("function escortDispatcher(owner, escort, index) return Vector3(10, 0, 0) end\n");
    Escort escort;
    escort.Attach(&own);
    escort.Start(owner);
    Escort escortCopy;
    ExpectRoundTrip(escort, escortCopy, 736);
    EXPECT_EQ(escortCopy.GetEscorterID(), escort.GetEscorterID());
    EXPECT_EQ(escortCopy.GetEscorted(), owner);

    ActLikeMe wingman;
    wingman.Attach(&own);
    wingman.Start();
    ActLikeMe wingmanCopy;
    ExpectRoundTrip(wingman, wingmanCopy, 632);
    EXPECT_EQ(IdOf(wingmanCopy.GetCurrentTask()), kFollowLeaderId);

    Defend defender;
    defender.Attach(&own);
    defender.Start();
    Defend defenderCopy;
    ExpectRoundTrip(defender, defenderCopy, 632);
    EXPECT_EQ(IdOf(defenderCopy.GetCurrentTask()), kFollowLeaderId);

    // A loaded escort place raises the id counter past itself.
    MemoryStream out(0);
    ASSERT_TRUE(escort.SaveState(out));
    std::vector<unsigned char> record = Drain(out);
    const uint32_t high = UniqID::GetCounter() + 1000;
    // The place's id follows the separator, the running id, the search time and the three members.
    const size_t at = record.size() - 4 - 4 - 60;
    // Only these four bytes change. In the 736-byte record the place's id starts at 736 - 68 =
    // 668. A change to what Escort saves after the id must be followed in this offset.
    std::memcpy(record.data() + at, &high, 4);
    MemoryStream in = StreamOf(record);
    ObjectLinkResolver resolver;
    ASSERT_TRUE(escortCopy.LoadState(in));
    resolver.ResolveAll();
    EXPECT_EQ(escortCopy.GetEscorterID().Get(), high);
    // If the counter were at 50, the id would be 1050 and the counter must end above that.
    // Otherwise a later UniqID::Next() could hand out the id the loaded escort already holds.
    EXPECT_GT(UniqID::GetCounter(), high);

    escort.Stop();
    escortCopy.Stop();
    destruction.Stop();
    attack.Stop();
}
// With engage set, Stand, Move and Patrol fight an enemy they see, and go on as before once it is
// gone; without it they never look.
TEST_F(FightStrategiesTest, EngagedStrategiesHuntTheEnemiesTheySeeAndGoOn)
{
    g_AIParameters->m_enemySearchFrequency = 1.0f;
    for (const int32_t engage : {0, 1})
    {
        Stand stand;
        Move move;
        Patrol patrol;
        const std::vector<Vector3> route = {Vector3(0.0f, 0.0f, 5000.0f), Vector3(5000.0f, 0.0f, 0.0f)};
        // Start() takes different arguments in each strategy, so each case wraps its own call.
        // Move and Patrol share the idle task id 131, Stand falls back to 122.
        const struct
        {
            Task& strategy;
            std::function<void()> start;
            int32_t idle;
        } cases[] = {
            {stand, [&] { stand.Start(engage); }, 122},
            {move, [&] { move.Start(Vector3(0.0f, 0.0f, 5000.0f), engage); }, 131},
            {patrol, [&] { patrol.Start(route, 1, engage); }, 131},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.strategy.GetClassID().GetID());
            // Each case kills its enemy at the end, so the next one needs a new ship.
            DuelShip* enemy = Opponent(Vector3(0.0f, 0.0f, 900.0f));
            own.visibleEnemies = {enemy};
            own.enemySearches = 0;
            // The previous case left the time at 2. Without going back to 0 before the start, no
            // time would pass until Process() and no search would be due.
            own.time = 0.0f;
            c.strategy.Attach(&own);
            c.start();
            own.time = 2.0f;
            c.strategy.Process(0.1f);
            // The running task is read through the concrete class, so the reference to Task is
            // cast back. The last branch takes whatever is left to be a Patrol: a fourth strategy
            // in the table needs its own branch before it.
            const auto current = [&c]
            {
                if (auto* s = dynamic_cast<Stand*>(&c.strategy))
                    return IdOf(s->GetCurrentTask());
                if (auto* m = dynamic_cast<Move*>(&c.strategy))
                    return IdOf(m->GetCurrentTask());
                return IdOf(static_cast<Patrol&>(c.strategy).GetCurrentTask());
            };
            // The flag serves as the expected count too: no search with 0, exactly one with 1.
            EXPECT_EQ(own.enemySearches, engage);
            EXPECT_EQ(current(), engage != 0 ? kDestroyTargetId : c.idle);
            enemy->Kill();
            c.strategy.Process(0.1f);
            EXPECT_EQ(current(), c.idle);
            c.strategy.Stop();
        }
    }
}

} // namespace
