// The seekers: the steering step with its limit and nose turn, the unguided
// point, homing and its end, the target's defence at its times, the warning,
// jamming and shooting down, and their records.

#include "ai/CommandKinds.h"
#include "script/ScriptParam.h"
#include "ships/RocketFixture.h"
#include "ships/physics/KinematicCarcass.h"
#include "ships/systems/SystemModules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A quarter of a second is exact in binary, so eight ticks add up to 2 s without rounding and the
// timed checks fall on the expected tick.
constexpr float kSeekerTick = 0.25f;

// A rock that counts the missile warnings it is handed.
class WarnedRock final : public SpaceCarcass
{
public:
    // The warning is counted and answered with 1, without calling the base class, so the count is
    // the one effect it has on this rock.
    int OnCommand(Command* command) override
    {
        if (command != nullptr && command->GetCommandType() == CommandIBombardYou().GetCommandType())
            ++warnings;
        return 1;
    }
    int warnings = 0;
};

// The angle is in radians. Rounding can bring the product of two unit vectors slightly above 1,
// where acos gives no number, so it is clamped first.
float AngleBetween(const Vector3& a, const Vector3& b)
{
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, a.GetNormalized().Dot(b.GetNormalized()))));
}

class RocketSeekerTest : public RocketFixture
{
protected:
    void SetUp() override
    {
        RocketFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteRockets(TestRocketElements() + "<SimpleSeeker name=\"sloppy\">" + Child("accuracy", "50") +
                     "</SimpleSeeker>");
        // Both systems have a power of 10 against the homing seeker's anti-jammer of 5, so the
        // fixture's JamRocket hook, which compares the two, lets them win.
        LoadWeapons(SystemElement("FlightAMSModule", "ams", {{"jammer_power", "10"}}) +
                    SystemElement("JammerModule", "jammer", {{"jammer_power", "10"}}));
        // The demo's values.
        g_AIParameters->m_firstTimeNoJammer = 2.0f;
        // With 2 s before the first check and 1 s between checks, the defence test expects its
        // events at 2, 3 and 4 s.
        g_AIParameters->m_timeCheckJammer = 1.0f;
        g_AIParameters->m_jammerDistance = 400.0f;
        g_AIParameters->m_targetNotificationDistance = 800.0f;
        // The launching ship stands 520 behind the rockets' usual starting point at z 20. Launch
        // is given the position itself, so the move does not change where they start.
        m_ship->SetPosition({0.0f, 0.0f, -500.0f}, true);
    }
    // The impulse is what steering has gathered so far. The tests that read it do not step the
    // body, so it is neither used up nor cleared between calls.
    static Vector3 Pending(RocketCarcass& rocket, int particle)
    {
        return rocket.GetBody().GetPendingImpulse(particle).ToVector3();
    }
};

TEST_F(RocketSeekerTest, SteeringPushesWithinTheLimitOutsideTheAccuracy)
{
    RocketCarcass* rocket = Launch("missile", "sloppy", "impact");
    ASSERT_NE(rocket, nullptr);
    RocketSeeker* seeker = rocket->GetSeeker();
    // The point is 30 away, inside the accuracy of 50, so no push is wanted. The next call aims 60
    // away but with no time passing, which also gives none.
    seeker->Steer({0.0f, 30.0f, 20.0f}, 0.1f);
    EXPECT_EQ(Pending(*rocket, 0).Length(), 0.0f);
    seeker->Steer({0.0f, 60.0f, 20.0f}, 0.0f);
    EXPECT_EQ(Pending(*rocket, 0).Length(), 0.0f);

    // max_speed 100 and mass 2 over 0.1 s: 100 * 2 * 0.35587189 * 0.1, split by the body's shares.
    seeker->Steer({0.0f, 60.0f, 20.0f}, 0.1f);
    // The whole push is 7.117438. Particle 0 takes 0.28 of it and the six others 0.12 each, which
    // adds up to 1, so nothing is lost in the split. The value is right only if the two calls
    // before added nothing.
    EXPECT_NEAR(Pending(*rocket, 0).y, 0.28f * 7.117438f, 1e-4f);
    for (int i = 1; i < 7; ++i)
        EXPECT_NEAR(Pending(*rocket, i).y, 0.12f * 7.117438f, 1e-4f) << i;
    EXPECT_NEAR(Pending(*rocket, 0).x, 0.0f, 1e-6f);
}

TEST_F(RocketSeekerTest, TheNoseTurnsAlongTheFlightOnlyWhenMovingAndOffByMoreThanHalfADegree)
{
    // The nose starts along +Z. The first velocity is 90 degrees off but only 0.3 fast, so it is
    // too slow to count. The next two are 0.4 and 0.6 degrees off, on either side of the half
    // degree; 0.0174533 turns degrees into radians.
    const struct
    {
        Vector3 velocity;
        bool turns;
    } cases[] = {
        {{0.3f, 0.0f, 0.0f}, false},
        {{0.0f, std::tan(0.4f * 0.0174533f) * 10.0f, 10.0f}, false},
        {{0.0f, std::tan(0.6f * 0.0174533f) * 10.0f, 10.0f}, true},
        {{10.0f, 0.0f, 0.0f}, true},
    };
    for (const auto& c : cases)
    {
        RocketCarcass* rocket = Launch("missile", "simple", "impact");
        ASSERT_NE(rocket, nullptr);
        rocket->GetBody().SetVelocity(Vector3d(c.velocity));
        rocket->GetSeeker()->Steer({0.0f, 0.0f, 2000.0f}, 0.1f);
        // A turned nose lies within 0.001 rad of the velocity. The smallest angle left unturned,
        // 0.4 degrees, is about 0.007 rad, so the two results cannot be confused.
        const float off = AngleBetween(rocket->GetOrientation().GetAxisZ(), c.velocity);
        EXPECT_EQ(off < 1e-3f, c.turns) << c.velocity.x << " " << c.velocity.y;
        rocket->Kill();
    }
}

TEST_F(RocketSeekerTest, AnUnguidedRocketFixesItsPointOnceAndAMissileWhoseTargetDiesFliesOnStraight)
{
    SpaceCarcass* target = Rock({0.0f, 100.0f, 20.0f});
    RocketCarcass* rocket = Launch("missile", "simple", "impact", target);
    rocket->GetSeeker()->Update(kSeekerTick);
    target->SetPosition({0.0f, -100.0f, 20.0f}, true);
    rocket->GetSeeker()->Update(kSeekerTick);
    // The first update put the point 1000 out, through the target at y 100. Had the second update
    // aimed again at the moved target, y would be about -1000.
    EXPECT_NEAR(rocket->GetSeeker()->GetAimPoint().y, 1000.0f, 1e-2f);

    SpaceCarcass* lost = Rock({0.0f, 100.0f, 20.0f});
    RocketCarcass* missile = Launch("missile", "homing", "impact", lost);
    auto* homing = static_cast<HomingSeeker*>(missile->GetSeeker());
    EXPECT_NE(homing->GetHomingFlags() & HomingSeeker::kHoming, 0);
    lost->Kill();
    // The lost target is noticed in the update and not at the kill. The point then lies 1000 ahead
    // along the nose, from z 20 to 1020, and no longer towards the target's y of 100.
    homing->Update(kSeekerTick);
    EXPECT_EQ(homing->GetHomingFlags() & HomingSeeker::kHoming, 0);
    EXPECT_NEAR(homing->GetAimPoint().z, 1020.0f, 1e-2f);
}

TEST_F(RocketSeekerTest, TheTargetShipDefendsAtTwoSecondsOnlyArmsThenEverySecond)
{
    // This JamRocket counts its calls and returns 0, so the missile is not jammed and the checks
    // can go on. The count lives in the script and is read through DefencesSoFar.
    DefineHooks("defences = 0\n"
                "function JamRocket(power, resistance) defences = defences + 1 return 0 end\n"
                "function DefencesSoFar() return defences end\n");
    TestShip* target = MakeShip({0.0f, 300.0f, 20.0f});
    // A rocket with a max speed of 0 stays 300 from its target, within the jammer distance of 400,
    // for the whole test.
    RocketCarcass* rocket = Launch("still", "homing", "impact", target);
    ASSERT_NE(rocket, nullptr);
    auto* seeker = static_cast<HomingSeeker*>(rocket->GetSeeker());
    EXPECT_NE(seeker->GetHomingFlags() & HomingSeeker::kTargetIsShip, 0);
    const auto defences = []
    {
        ScriptParam call("DefencesSoFar", 0, 1);
        call.Execute();
        return static_cast<int>(call.GetNumber(1));
    };
    // Ticks are counted from the launch. The 8th, at 2 s, only sets the armed flag; the 12th, at 3
    // s, brings the first defence and the 16th the second. The rows at 7, 11 and 15 show that
    // nothing comes a tick early.
    const struct
    {
        int tick;
        int defences;
        bool armed;
    } expected[] = {{7, 0, false}, {8, 0, true}, {11, 0, true}, {12, 1, true}, {15, 1, true}, {16, 2, true}};
    int tick = 0;
    for (const auto& e : expected)
    {
        // The tick count carries on from row to row, so the rows must stay in rising order.
        for (; tick < e.tick; ++tick)
            seeker->Update(kSeekerTick);
        EXPECT_EQ(defences(), e.defences) << "at " << e.tick * kSeekerTick << " s";
        EXPECT_EQ((seeker->GetHomingFlags() & HomingSeeker::kJamCheckArmed) != 0, e.armed) << e.tick;
    }
}

TEST_F(RocketSeekerTest, TheWarningGoesOnceWithinItsDistanceAlsoToAHullThatIsNoShip)
{
    auto* target = Make<WarnedRock>({0.0f, 900.0f, 20.0f});
    RocketCarcass* rocket = Launch("still", "homing", "impact", target, {0.0f, 0.0f, 20.0f}, 0.0f, 1);
    ASSERT_NE(rocket, nullptr);
    rocket->GetSeeker()->Update(kSeekerTick);
    EXPECT_EQ(target->warnings, 0);
    // The target moves from 900 to 700 away, across the notification distance of 800. Three
    // updates inside it must give one warning, as the seeker drops its notify flag once it has
    // sent it.
    target->SetPosition({0.0f, 700.0f, 20.0f}, true);
    for (int i = 0; i < 3; ++i)
        rocket->GetSeeker()->Update(kSeekerTick);
    EXPECT_EQ(target->warnings, 1);
    EXPECT_FALSE(rocket->GetSeeker()->GetNotifyTarget());
}

TEST_F(RocketSeekerTest, AJammedMissileTurnsFiveToThirtyFiveDegreesOffAndHomesNoMore)
{
    for (int seed = 1; seed <= 12; ++seed)
    {
        // The turn is random, so twelve fixed seeds give a spread of angles that is the same in
        // each run.
        SeedRand(seed);
        TestShip* target = MakeShip({0.0f, 0.0f, 400.0f});
        RocketCarcass* rocket = Launch("missile", "homing", "impact", target);
        auto* seeker = static_cast<HomingSeeker*>(rocket->GetSeeker());
        // The hook wants a power above the resistance of 5: 4 fails and leaves the missile homing,
        // 6 succeeds.
        EXPECT_EQ(seeker->Jam(4.0f), 0);
        ASSERT_EQ(seeker->Jam(6.0f), 1);
        EXPECT_EQ(seeker->GetHomingFlags() & HomingSeeker::kHoming, 0);
        // Rocket and target lie on the same line along +Z, so the angle to +Z is the angle off the
        // target. The bounds are 5 and 35 degrees in radians, widened slightly for rounding.
        const float off = AngleBetween(seeker->GetAimPoint() - rocket->GetPosition(), {0.0f, 0.0f, 1.0f});
        EXPECT_GE(off, 0.0872f) << seed;
        EXPECT_LE(off, 0.6109f) << seed;
        rocket->Kill();
        target->Kill();
    }
}

TEST_F(RocketSeekerTest, AnEngagedAntiMissileSystemShootsTheMissileDown)
{
    TestShip* target = MakeShip({0.0f, 100.0f, 20.0f});
    auto* ams = static_cast<FlightAMSModule*>(Fit(*target, "ams"));
    ams->EngageAMS();
    RocketCarcass* rocket = Launch("still", "homing", "impact", target);
    ASSERT_NE(rocket, nullptr);
    // The defence is called directly, without waiting for the seeker's timed checks.
    target->DefendAgainstRocket(*rocket->GetSeeker());
    EXPECT_TRUE(rocket->IsIntercepted());
    EXPECT_EQ(rocket->GetDetonator()->GetTimeToLive(), 0.0f);
    EXPECT_EQ(rocket->GetExplosionScript(), String("rocket_destroyed.exp"));
    // With its time to live at 0, the rocket still survives one update and dies in the second.
    rocket->Update(kSeekerTick);
    EXPECT_FALSE(rocket->IsDead());
    rocket->Update(kSeekerTick);
    EXPECT_TRUE(rocket->IsDead());

    // Disengaged in no flight, the system does nothing and the jammer tries instead.
    Fit(*target, "jammer");
    ams->DisengageAMS();
    RocketCarcass* jammed = Launch("still", "homing", "impact", target);
    // The jammer's power of 10 beats the resistance of 5, so the missile loses its homing flag but
    // is not intercepted.
    target->DefendAgainstRocket(*jammed->GetSeeker());
    EXPECT_FALSE(jammed->IsIntercepted());
    EXPECT_EQ(static_cast<HomingSeeker*>(jammed->GetSeeker())->GetHomingFlags() & HomingSeeker::kHoming, 0);
}

TEST_F(RocketSeekerTest, EverySeekerRecordRoundTripsByteForByteAndFailsWhenCut)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    for (const char* name : {"simple", "homing"})
    {
        SCOPED_TRACE(name);
        RocketCarcass* rocket = Launch("missile", name, "impact", target, {0.0f, 0.0f, 20.0f}, 0.0f, 1);
        ASSERT_NE(rocket, nullptr);
        RocketSeeker* seeker = rocket->GetSeeker();
        // One update before the save lets the seeker work out its aim point, so the record does
        // not hold just the state at launch.
        seeker->Update(kSeekerTick);
        MemoryStream stream(0);
        ASSERT_TRUE(seeker->SaveState(stream));
        const std::vector<unsigned char> bytes = Drain(stream);

        // The copy is made from the class alone and not from the database, so what it knows
        // afterwards comes from the record.
        auto* copy =
            RTTI_cast<RocketSeeker>(ClassFactory::Instance().CreateInstance(seeker->GetClassID()).release());
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(LoadLinked(*copy, bytes));
        // Rocket, target and pilot must be the very same live objects, found again through the
        // links and not duplicated.
        EXPECT_EQ(copy->GetRocket(), rocket);
        EXPECT_EQ(copy->GetTarget(), target);
        EXPECT_EQ(copy->GetPilot(), m_ship->GetPilot());
        EXPECT_EQ(copy->GetAimPoint().z, seeker->GetAimPoint().z);
        if (auto* homing = dynamic_cast<HomingSeeker*>(copy))
        {
            EXPECT_EQ(homing->GetHomingFlags(), static_cast<HomingSeeker*>(seeker)->GetHomingFlags());
        }
        MemoryStream out(0);
        ASSERT_TRUE(copy->SaveState(out));
        EXPECT_EQ(Drain(out), bytes);
        copy->Kill();

        // The cut records go into fresh objects, so neither the live seeker nor the finished copy
        // is touched by a half-done load.
        ExpectCutRecordsFail(seeker->GetClassID(), bytes);
        rocket->Kill();
    }
}

TEST_F(RocketSeekerTest, ThePositionOfASeekerWithoutRocketIsLoggedAndZero)
{
    RocketCarcass* rocket = Launch("missile", "homing", "impact");
    RocketSeeker* seeker = rocket->GetSeeker();
    EXPECT_NEAR(seeker->GetPosition().z, 20.0f, 1e-4f);
    // A seeker made straight from the database belongs to no rocket. Its position is then zero
    // with a line in the log, and ShootDown must also get by without one.
    auto* loose = m_modules->CreateObject<RocketSeeker>("homing");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetPosition().LengthSq(), 0.0f);
    loose->ShootDown();
    loose->Kill();
    EXPECT_THAT(LoggedText(), ::testing::HasSubstr("RocketSeeker::GetPosition(): parent == NULL!!!\n"));
}
} // namespace
