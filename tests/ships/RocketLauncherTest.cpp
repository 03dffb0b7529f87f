// The launchers: the four-state cycle with its reloads, the launch switch, the
// stock, the missile-attack questions and the ship's, the information
// operations, the rocket's speed from its database, and their records.

#include "ai/CommandKinds.h"
#include "ships/RocketFixture.h"
#include "ships/weapons/RocketModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Forty of these ticks make 2 s and 400 make 20 s, which is how the tick counts in the tests below
// read as time.
constexpr float kLauncherTick = 0.05f;

// A rock that counts the fire notices it is handed.
class NoticedRock final : public SpaceCarcass
{
public:
    // The command is not handed on to SpaceCarcass, so the rock counts and answers 1 without the
    // base class's own response. The type is compared with that of a temporary command, so no type
    // number is written here.
    int OnCommand(Command* command) override
    {
        if (command != nullptr && command->GetCommandType() == CommandIShootYou().GetCommandType())
            ++notices;
        return 1;
    }
    int notices = 0;
};

class RocketLauncherTest : public RocketFixture
{
protected:
    // An ASSERT in the base SetUp leaves only that function, so the failure is asked for again
    // here before anything is loaded. The "lost_pod" names a rocket, "nothing", that the fixture's
    // rocket database does not hold; the speed test needs that.
    void SetUp() override
    {
        RocketFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        LoadWeapons(LauncherElement("HomingRocket", "missile_pod") +
                    LauncherElement("SimpleRocket", "rocket_pod") +
                    LauncherElement("MIRVModule", "mirv_pod") +
                    LauncherElement("SimpleRocket", "lost_pod", {}, "nothing"));
    }
    // A function that returns a value cannot use ASSERT, so a wrong name is reported here and a
    // null pointer still goes back. The tests use the result unchecked, so the name must be one
    // loaded in SetUp.
    RocketModule* Fitted(const char* name)
    {
        auto* launcher = dynamic_cast<RocketModule*>(Fit(*m_ship, name));
        EXPECT_NE(launcher, nullptr) << name;
        return launcher;
    }
    // The fire state after each of the ticks, the launcher ticking after the hulls.
    std::vector<int32_t> Run(RocketModule& launcher, int ticks, float dt = kLauncherTick)
    {
        std::vector<int32_t> states;
        for (int i = 0; i < ticks; ++i)
        {
            Tick(dt);
            launcher.Update(dt);
            // The state is read after the update, so entry i is where the launcher stood at the
            // end of tick i. A state entered and left within one update does not show.
            states.push_back(launcher.GetFireState());
        }
        return states;
    }
};

TEST_F(RocketLauncherTest, FourRocketsLeaveEachAfterAReloadOfOneToOnePointThreeRechargeTimes)
{
    // A target that outlives the four hits.
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    target->SetMaxHitPoints(1e6f);
    target->SetHitPoints(1e6f);
    RocketModule* launcher = Fitted("missile_pod");
    EXPECT_EQ(launcher->GetRocketCount(), 4);
    launcher->SetTarget(target, WeaponModule::kMissileAttack, 0);
    // Each rocket is taken away as it leaves, so that none blocks the next one's way.
    std::vector<int32_t> states;
    int launched = 0;
    // The launcher runs for 20 s, one tick at a time, so that a rocket can be counted and killed
    // in the tick it appears. Killing it also keeps it from being counted twice.
    for (int i = 0; i < 400; ++i)
    {
        states.push_back(Run(*launcher, 1).back());
        ForEachLive<RocketCarcass>(
            [&launched](RocketCarcass& rocket)
            {
                ++launched;
                rocket.Kill();
            });
    }
    EXPECT_EQ(launched, 4);
    const float recharge = launcher->GetRechargeTime();

    // Neighbouring ticks in kRecharging are gathered into one length per reload. A length is
    // stored only when another state follows, so a reload still going on at the last tick stays in
    // run and is added by the count below.
    std::vector<int> reloads;
    int run = 0;
    for (const int32_t state : states)
    {
        if (state == WeaponModule::kRecharging)
            ++run;
        else if (run > 0)
        {
            reloads.push_back(run);
            run = 0;
        }
    }
    EXPECT_EQ(launcher->GetRocketCount(), 0);
    // Four launches, each into a reload; the last is cut short as nothing is left to launch.
    ASSERT_EQ(reloads.size() + (run > 0 ? 1 : 0), 4u);
    // Only the first three reloads are followed by another launch, so only they are measured. A
    // reload is seen in whole ticks, hence one tick of slack at both ends: with a recharge time of
    // 1 s, the lengths from 0.95 s to 1.35 s would pass, which is 19 to 27 ticks.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_GE(reloads[i] * kLauncherTick, recharge - kLauncherTick) << i;
        EXPECT_LE(reloads[i] * kLauncherTick, 1.3f * recharge + kLauncherTick) << i;
    }
}

TEST_F(RocketLauncherTest, DisablingWhileLaunchingReturnsToAimingAndNoRocketLeaves)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    RocketModule* launcher = Fitted("missile_pod");
    launcher->SetTarget(target, WeaponModule::kMissileAttack, 0);
    // Blocked by a rock in the way, the launcher waits in state 2.
    SpaceCarcass* wall = Rock({0.0f, -0.55f, 30.0f});
    std::vector<int32_t> states = Run(*launcher, 40);
    // The rest means something only if the launcher really is held in kFiring, so the test stops
    // here otherwise.
    ASSERT_EQ(states.back(), WeaponModule::kFiring);
    launcher->DisableLaunch();
    EXPECT_EQ(launcher->CanFire(0), 0);
    // A single tick must be enough for the switch to take the launcher out of kFiring.
    states = Run(*launcher, 1);
    EXPECT_EQ(states.back(), WeaponModule::kIdle);
    // With the wall gone, the switch alone holds the rockets back during the next 100 ticks, or 5
    // s.
    wall->Kill();
    Run(*launcher, 100);
    EXPECT_EQ(launcher->GetRocketCount(), 4);
    EXPECT_EQ(CountLive<RocketCarcass>(), 0);
    // No new target is given, so the launcher must have kept its order while disabled. Two seconds
    // are then time for one launch, from 4 rockets to 3.
    launcher->EnableLaunch();
    Run(*launcher, 40);
    EXPECT_EQ(launcher->GetRocketCount(), 3);
}

TEST_F(RocketLauncherTest, ABlockedHomingLauncherNotifiesItsTargetAtEveryAttemptInAttackMode)
{
    auto* target = Make<NoticedRock>({0.0f, 0.0f, 300.0f});
    RocketModule* launcher = Fitted("missile_pod");
    launcher->SetTarget(target, WeaponModule::kAttack, 0);
    Rock({0.0f, -0.55f, 30.0f});
    const std::vector<int32_t> states = Run(*launcher, 40);
    // An attempt is counted as a tick that ends in kFiring. The equality below therefore asks for
    // one notice per such tick, and none while the launcher aims; more than one attempt is needed
    // to tell this from a single notice per target.
    int attempts = 0;
    for (const int32_t state : states)
        attempts += state == WeaponModule::kFiring ? 1 : 0;
    EXPECT_GT(attempts, 1);
    EXPECT_EQ(target->notices, attempts);
    EXPECT_EQ(launcher->GetRocketCount(), 4);
}

TEST_F(RocketLauncherTest, AMIRVLauncherLaunchesOnAZeroStepWhileOthersWait)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    // Both launchers start with four rockets and differ only in what the zero step does: the
    // missile launcher still has 4, the MIRV launcher is down to 3.
    const struct
    {
        const char* launcher;
        int leftAfterPause;
    } cases[] = {{"missile_pod", 4}, {"mirv_pod", 3}};
    for (const auto& c : cases)
    {
        RocketModule* launcher = Fitted(c.launcher);
        launcher->SetTarget(target, WeaponModule::kMissileAttack, 0);
        // Blocked in state 2, then paused with the way clear.
        SpaceCarcass* wall = Rock({0.0f, -0.55f, 30.0f});
        ASSERT_EQ(Run(*launcher, 40).back(), WeaponModule::kFiring) << c.launcher;
        wall->Kill();
        // One update with no time passing, for the hulls and the launcher alike. The way is
        // already clear, so a launcher that keeps its rocket does so because of the step and not
        // the wall.
        Run(*launcher, 1, 0.0f);
        EXPECT_EQ(launcher->GetRocketCount(), c.leftAfterPause) << c.launcher;
        // The launcher leaves the ship before it is killed, so the next case runs with its own
        // launcher alone.
        m_ship->RemoveModule(launcher);
        launcher->Kill();
    }
}

TEST_F(RocketLauncherTest, ASimpleLauncherIsNoMissileLauncherYetFiresInItsCycle)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    RocketModule* launcher = Fitted("rocket_pod");
    // Four rockets are aboard and the launch is enabled, yet the answers are 0. The ship must pass
    // over such a launcher too, or it would believe it could make a missile attack.
    EXPECT_EQ(launcher->IsReadyForMissileAttack(), 0);
    EXPECT_EQ(launcher->GetMissileAttackRange(), 0.0f);
    EXPECT_FALSE(m_ship->HasReadyLauncher());
    EXPECT_EQ(m_ship->GetBestLauncherRange(), 0.0f);
    launcher->SetTarget(target, WeaponModule::kAttack, 0);
    Run(*launcher, 40);
    EXPECT_EQ(launcher->GetRocketCount(), 3);
}

TEST_F(RocketLauncherTest, TheShipsLauncherQuestionsFollowItsLaunchers)
{
    // The hook doubles the distance in place of the fixture's identity, so the range of 1000 in
    // the first case shows that the ship's answer went through the script.
    DefineHooks("function ModifyMissileMaxDistance(p, v) return v * 2 end\n");
    EXPECT_TRUE(m_ship->IsOutOfRockets());
    EXPECT_EQ(m_ship->CountRockets(), 0);
    RocketModule* launcher = Fitted("missile_pod");
    const struct
    {
        // The switch and the stock are separate: a disabled launcher still counts its 4 rockets,
        // and an empty one stays enabled. Either one alone makes it unready and brings the ship's
        // range to 0.
        const char* what;
        int32_t rockets;
        bool enabled;
        bool ready;
        float range;
    } cases[] = {
        {"stocked and enabled", 4, true, true, 1000.0f},
        {"disabled", 4, false, false, 0.0f},
        {"empty", 0, true, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        launcher->SetRocketCount(c.rockets);
        // The switch is thrown on the ship and read back on the launcher, which shows that the
        // order reaches the module.
        if (c.enabled)
            m_ship->EnableLaunchers();
        else
            m_ship->DisableLaunchers();
        EXPECT_EQ(launcher->IsLaunchEnabled(), c.enabled);
        EXPECT_EQ(m_ship->HasReadyLauncher(), c.ready);
        EXPECT_FLOAT_EQ(m_ship->GetBestLauncherRange(), c.range);
        EXPECT_EQ(m_ship->CountRockets(), c.rockets);
        EXPECT_EQ(m_ship->IsOutOfRockets(), c.rockets == 0);
        EXPECT_EQ(m_ship->HasRockets(), c.rockets > 0);
    }
}

TEST_F(RocketLauncherTest, TheStockIsClampedToItsMaximum)
{
    RocketModule* launcher = Fitted("missile_pod");
    // Requests outside 0 to 4 move to the nearer end, so 10 gives 4 and -1 gives 0. Being usable
    // follows the clamped stock and not the number asked for.
    const struct
    {
        int32_t asked;
        int32_t stock;
    } cases[] = {{10, 4}, {-1, 0}, {2, 2}, {4, 4}};
    for (const auto& c : cases)
    {
        launcher->SetRocketCount(c.asked);
        EXPECT_EQ(launcher->GetRocketCount(), c.stock) << c.asked;
        EXPECT_EQ(launcher->IsUsable(), c.stock > 0) << c.asked;
    }
}

TEST_F(RocketLauncherTest, TheInformationOperationsAnswerThroughPartsTheyKillAgain)
{
    // The fixture's elements go in again beside the new detonator, as the launchers below name
    // "missile", "homing" and "impact" from them.
    WriteRockets(TestRocketElements() + "<MIRVDetonator name=\"cluster\">" + Child("time_to_live", "1") +
                 Child("damage", "1") + Child("explosion_distance", "0") + Child("missle_count", "6") +
                 Child("radius_search_target", "100") + RocketParamsElement("missile", "homing", "impact") +
                 "</MIRVDetonator>");
    LoadWeapons(LauncherElement("MIRVModule", "cluster_pod", {}, "missile", "homing", "cluster") +
                LauncherElement("SimpleRocket", "plain_pod", {}, "missile", "simple", "impact"));
    // The cluster's own damage is 1, but 140 is expected: the answer is that of the "impact"
    // detonator on the rockets it releases, and it is not multiplied by their 6. A simple seeker
    // has no anti-jammer value, which reads as -1 and so differs from a real power of 0.
    const struct
    {
        const char* launcher;
        float damage;
        float antiJammer;
        int32_t mirvCount;
    } cases[] = {{"cluster_pod", 140.0f, 5.0f, 6}, {"plain_pod", 140.0f, -1.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.launcher);
        auto* launcher = dynamic_cast<RocketModule*>(Module(c.launcher));
        ASSERT_NE(launcher, nullptr);
        // The count is taken before the three questions and compared after them, so a carcass,
        // detonator or seeker left alive by an answer would show.
        const int before = CountLiveRocketParts();
        EXPECT_FLOAT_EQ(launcher->GetRocketDamage(), c.damage);
        EXPECT_FLOAT_EQ(launcher->GetAntiJammer(), c.antiJammer);
        EXPECT_EQ(launcher->GetMIRVCount(), c.mirvCount);
        EXPECT_EQ(CountLiveRocketParts(), before);
        launcher->Kill();
    }
}

TEST_F(RocketLauncherTest, TheRocketsSpeedComesFromItsDatabaseOrStaysZero)
{
    auto* known = dynamic_cast<RocketModule*>(Module("missile_pod"));
    auto* lost = dynamic_cast<RocketModule*>(Module("lost_pod"));
    ASSERT_NE(known, nullptr);
    ASSERT_NE(lost, nullptr);
    EXPECT_FLOAT_EQ(known->GetRocketSpeed(), 100.0f);
    // A rocket name that the database does not know gives a speed of 0 and no failure.
    EXPECT_FLOAT_EQ(lost->GetRocketSpeed(), 0.0f);
    known->Kill();
    lost->Kill();
}

TEST_F(RocketLauncherTest, EveryLauncherRecordRoundTripsByteForByteAndFailsWhenCut)
{
    for (const char* name : {"missile_pod", "rocket_pod", "mirv_pod"})
    {
        SCOPED_TRACE(name);
        auto* launcher = dynamic_cast<RocketModule*>(Module(name));
        ASSERT_NE(launcher, nullptr);
        // Three rockets and a disabled launch both differ from a new launcher's four and enabled,
        // so a load that did nothing could not pass.
        launcher->SetRocketCount(3);
        launcher->DisableLaunch();
        MemoryStream stream(0);
        ASSERT_TRUE(launcher->SaveState(stream));
        const std::vector<unsigned char> bytes = Drain(stream);
        auto* copy = dynamic_cast<RocketModule*>(Module(name));
        MemoryStream in = StreamOf(bytes);
        ASSERT_TRUE(copy->LoadState(in));
        EXPECT_EQ(copy->GetRocketCount(), 3);
        EXPECT_FALSE(copy->IsLaunchEnabled());
        EXPECT_FLOAT_EQ(copy->GetRocketSpeed(), 100.0f);
        // Saving the copy again also covers the fields that no getter above reads.
        MemoryStream out(0);
        ASSERT_TRUE(copy->SaveState(out));
        EXPECT_EQ(Drain(out), bytes);
        // The cuts leave nothing, half, and all but the last byte. They go into the same copy,
        // which is harmless only because its values were compared before.
        for (const size_t cut : {size_t{0}, bytes.size() / 2, bytes.size() - 1})
        {
            MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
            EXPECT_FALSE(copy->LoadState(part)) << cut;
        }
        launcher->Kill();
        copy->Kill();
    }
}
} // namespace
