// The detonators: the inactive time and arming, impact, proximity and time-out
// detonation, the blast, the MIRV's split and the poison, the damage a MIRV
// reports, and their records.

#include "ai/CommandKinds.h"
#include "core/LogCapture.h"
#include "ships/RocketFixture.h"
#include "ships/physics/Explosion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using ::testing::HasSubstr;

constexpr float kTick = 0.25f;

// A MIRV detonator of the count, splitting into missiles with an impact detonator.
std::string MirvElement(const char* name, const char* count, const char* nestedDetonator = "impact")
{
    // With no time to live the detonator goes off as soon as the inactive time is over, so a test
    // needs two ticks to see the split. The damage of 1 is chosen apart from the missiles' 140, so
    // the two cannot be confused.
    return std::string("<MIRVDetonator name=\"") + name + "\">" + Child("time_to_live", "0") +
           Child("damage", "1") + Child("explosion_distance", "0") + Child("missle_count", count) +
           Child("radius_search_target", "100") + RocketParamsElement("missile", "simple", nestedDetonator) +
           "</MIRVDetonator>";
}

class RocketDetonatorTest : public RocketFixture
{
protected:
    // A fatal failure in the base class's SetUp only returns from that function, so it is checked
    // here before the elements are written. The element "mirvofmirv" splits into two rockets that
    // each carry "mirv4".
    void SetUp() override
    {
        RocketFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteRockets(TestRocketElements() + MirvElement("mirv0", "0") + MirvElement("mirv1", "1") +
                     MirvElement("mirv4", "4") + MirvElement("mirvofmirv", "2", "mirv4"));
    }
    // A rocket at rest at (0, 0, 20) along +Z: its seeker pushes it nowhere.
    RocketCarcass* StillRocket(const char* detonator, BaseCarcass* target = nullptr)
    {
        RocketCarcass* rocket = Launch("still", "simple", detonator, target);
        EXPECT_NE(rocket, nullptr) << detonator;
        return rocket;
    }
    // Steps the rocket directly and not through the layers. It runs the full count even if the
    // rocket dies on the way.
    static void Ticks(RocketCarcass& rocket, int count)
    {
        for (int i = 0; i < count; ++i)
            rocket.Update(kTick);
    }
};

TEST_F(RocketDetonatorTest, TheInactiveTimeIgnoresHitsThenArmsAndAHitDetonatesAtItsPoint)
{
    // The first rock lies 3 units from the point of contact and 40 from the rocket; the second
    // lies 9 from the rocket and about 41 from the contact. Only the first may be hurt, which
    // proves that the blast sits at the contact and not at the rocket.
    SpaceCarcass* nearContact = Rock({40.0f, 0.0f, 20.0f});
    SpaceCarcass* nearRocket = Rock({0.0f, 9.0f, 20.0f});
    RocketCarcass* rocket = StillRocket("impact");
    RocketDetonator* detonator = rocket->GetDetonator();
    CommandCollide early({40.0f, 0.0f, 17.0f});

    Ticks(*rocket, 1);
    // During the inactive time a hit is answered with 1 like any other, but no impact point is
    // kept, so it cannot set the rocket off later.
    EXPECT_EQ(rocket->GetReceiver().OnCommand(&early), 1);
    EXPECT_FALSE(detonator->HasImpactPoint());
    EXPECT_FALSE(rocket->IsCollidable());

    Ticks(*rocket, 1);
    EXPECT_TRUE(detonator->IsArmed());
    EXPECT_TRUE(rocket->IsCollidable());
    EXPECT_FALSE(rocket->IsDead());

    CommandCollide hit({40.0f, 0.0f, 17.0f});
    // Once armed, the hit is only noted. The detonation itself waits for the next tick, so the
    // rocket is still alive right after the command.
    rocket->GetReceiver().OnCommand(&hit);
    EXPECT_FALSE(rocket->IsDead());
    Ticks(*rocket, 1);
    EXPECT_TRUE(rocket->IsDead());
    EXPECT_TRUE(detonator->IsDead());
    EXPECT_LT(nearContact->GetHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(nearRocket->GetHitPoints(), 100.0f);
}

TEST_F(RocketDetonatorTest, TheTimeToLiveAndTheProximityDecideTheTickOfDetonation)
{
    // The proximity limit is strict: a target at exactly 10 units never sets the rocket off, and
    // one at 9.99 does so on the second tick, the one that ends the inactive time.
    const struct
    {
        const char* what;
        const char* detonator;
        float targetDistance;
        int ticksAlive; // ticks the rocket survives; -1 for all of them
    } cases[] = {
        {"no time to live: the first tick after the inactive time", "expired", 300.0f, 1},
        {"target exactly at the distance", "proximity", 10.0f, -1},
        {"target just inside the distance", "proximity", 9.99f, 1},
        {"an impact detonator never by distance", "impact", 2.0f, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SpaceCarcass* target = Make({0.0f, 0.0f, 20.0f + c.targetDistance}, 10.0f, "rock");
        // Without collisions only the distance can set the rocket off, never a contact.
        target->SetCollidable(false);
        RocketCarcass* rocket = StillRocket(c.detonator, target);
        int alive = 0;
        // Six ticks make 1.5 seconds, three times the inactive time, enough to call a rocket a
        // survivor.
        for (; alive < 6 && !rocket->IsDead(); ++alive)
            rocket->Update(kTick);
        // The counter includes the tick that killed the rocket, hence the minus one: a death in
        // the second update leaves 2 and gives 1.
        EXPECT_EQ(rocket->IsDead() ? alive - 1 : -1, c.ticksAlive);
        target->Kill();
    }
}

TEST_F(RocketDetonatorTest, TheBlastIsTheDetonatorsDamageFromThePilotsShip)
{
    RocketCarcass* rocket = StillRocket("expired");
    Explosion* blast = nullptr;
    Ticks(*rocket, 2);
    ForEachLive<Explosion>([&blast](Explosion& found) { blast = &found; });
    ASSERT_NE(blast, nullptr);
    EXPECT_FLOAT_EQ(blast->GetDamage(), 140.0f);
    EXPECT_FLOAT_EQ(blast->GetRadius(), 7.0f);
    // No hit was taken, so the blast is centred on the rocket's own place at z = 20.
    EXPECT_NEAR(blast->GetCentre().z, 20.0f, 1e-3f);
}

TEST_F(RocketDetonatorTest, AMIRVSplitsIntoItsCountOnAFiveDegreeRingOneUnitOut)
{
    const struct
    {
        const char* detonator;
        int count;
    } cases[] = {{"mirv0", 0}, {"mirv1", 1}, {"mirv4", 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.detonator);
        RocketCarcass* rocket = StillRocket(c.detonator);
        // The count includes the rocket about to split, which dies in doing so. For "mirv4" one
        // rocket before gives 1 - 1 + 4 = 4 after.
        const int before = CountLive<RocketCarcass>();
        Ticks(*rocket, 2);
        EXPECT_TRUE(rocket->IsDead());
        std::vector<RocketCarcass*> split;
        // Collected first and killed afterwards, so the walk over the living objects is over
        // before any of them dies.
        ForEachLive<RocketCarcass>([&split](RocketCarcass& made) { split.push_back(&made); });
        ASSERT_EQ(static_cast<int>(split.size()), before - 1 + c.count);
        std::vector<Vector3> sideways;
        for (RocketCarcass* made : split)
        {
            const Vector3 course = made->GetOrientation().GetAxisZ();
            // Five degrees are 0.0872665 radians. The cap at 1 keeps acos defined when rounding
            // lifts z slightly above it.
            EXPECT_NEAR(std::acos(std::fmin(1.0f, course.z)), 0.0872665f, 1e-3f);
            const Vector3 out = made->GetPosition() - Vector3(0.0f, 0.0f, 20.0f);
            EXPECT_NEAR(out.Length(), 1.0f, 1e-3f);
            // A length of 1 together with a product of 1 means that each rocket is moved out along
            // its own course, not just by one unit in some direction.
            EXPECT_NEAR(out.Dot(course), 1.0f, 1e-3f);
            sideways.push_back(Vector3(course.x, course.y, 0.0f).GetNormalized());
            made->Kill();
        }
        // Each next rocket of the ring a quarter turn on.
        for (size_t i = 1; i < sideways.size(); ++i)
            EXPECT_NEAR(sideways[i - 1].Dot(sideways[i]), 0.0f, 1e-3f);
    }
}

TEST_F(RocketDetonatorTest, AMIRVsNewRocketsSeekOnlyWhatItsSearchSphereHeld)
{
    // Without a group the pilot's rockets take any carcass found: the rock or the splitting rocket
    // itself, which goes at once; never the ship far outside the sphere.
    SpaceCarcass* rock = Rock({0.0f, 30.0f, 20.0f});
    // The ship is put 480 units from the splitting rocket, well outside the search radius of 100,
    // while the rock is only 30 away.
    m_ship->SetPosition({0.0f, 0.0f, 500.0f}, true);
    RocketCarcass* rocket = StillRocket("mirv4");
    Ticks(*rocket, 2);
    int made = 0;
    int atRock = 0;
    ForEachLive<RocketCarcass>(
        [&](RocketCarcass& split)
        {
            ++made;
            BaseCarcass* target = split.GetSeeker()->GetTarget();
            EXPECT_TRUE(target == nullptr || target == rock);
            atRock += target == rock ? 1 : 0;
        });
    EXPECT_EQ(made, 4);
    // The exact number is left open, because a new rocket may also have picked the splitting one
    // and lost it.
    EXPECT_GT(atRock, 0);
}

TEST_F(RocketDetonatorTest, APoisonRocketHandsItsPoisonToTheShipsTheHookAllows)
{
    // One ship stands 20 units from the rocket and one 180 or more, and the rock is as near as the
    // first ship. Only that first ship may be poisoned.
    TestShip* near = MakeShip({0.0f, 20.0f, 20.0f});
    TestShip* far = MakeShip({0.0f, 200.0f, 20.0f});
    SpaceCarcass* rock = Rock({20.0f, 0.0f, 20.0f});
    m_ship->SetPosition({0.0f, 0.0f, 500.0f}, true);
    RocketCarcass* rocket = StillRocket("poison");
    // Ends the time to live by hand, so that the second tick detonates without a hit or a long
    // wait.
    rocket->GetDetonator()->ExpireNow();
    Ticks(*rocket, 2);
    EXPECT_TRUE(rocket->IsDead());
    EXPECT_FLOAT_EQ(near->GetPoisoning().GetRate(), 3.0f);
    EXPECT_FLOAT_EQ(near->GetPoisoning().GetRemaining(), 8.0f);
    EXPECT_FLOAT_EQ(far->GetPoisoning().GetRemaining(), 0.0f);
    // The rock is as close as the poisoned ship, so its full hit points show that no ordinary
    // blast reached it.
    EXPECT_FLOAT_EQ(rock->GetHitPoints(), 100.0f);

    DefineHooks("function ShipCanBePoisoned(s) return 0 end\n");
    // The first rocket's poison is cleared, so that 0 at the end can only mean that the second one
    // was refused.
    near->ClearPoisoning();
    RocketCarcass* refused = StillRocket("poison");
    refused->GetDetonator()->ExpireNow();
    Ticks(*refused, 2);
    EXPECT_FLOAT_EQ(near->GetPoisoning().GetRemaining(), 0.0f);
}

TEST_F(RocketDetonatorTest, AMIRVReportsTheDamageOfItsNewRocketsAndStopsAtDepthEight)
{
    // The report is the damage of one new rocket and not the sum: "mirv4" gives 140 and not 4 *
    // 140 = 560, and a MIRV of MIRVs passes the same 140 up. A detonator that nests itself would
    // never end, so the depth limit stops it and the answer is 0.
    const struct
    {
        const char* detonator;
        float damage;
    } cases[] = {{"impact", 140.0f}, {"mirv4", 140.0f}, {"mirvofmirv", 140.0f}, {"selfmirv", 0.0f}};
    for (const auto& c : cases)
    {
        LogClose();
        LogOpen("LOGfile.txt");
        RocketDetonator* detonator = m_modules->CreateObject<RocketDetonator>(c.detonator);
        ASSERT_NE(detonator, nullptr) << c.detonator;
        EXPECT_FLOAT_EQ(detonator->GetDamage(), c.damage) << c.detonator;
        detonator->Kill();
        // Asking for the damage must leave no part alive once the detonator itself is killed.
        EXPECT_EQ(CountLiveRocketParts(), 0) << c.detonator;
        const bool tooDeep = c.damage == 0.0f;
        EXPECT_EQ(
            LoggedText().find("MIRVDetonator('selfmirv')::GetDamage - MIRV detonators nest deeper than 8") !=
                std::string::npos,
            tooDeep)
            << c.detonator;
    }
}

TEST_F(RocketDetonatorTest, EveryDetonatorRecordRoundTripsByteForByteAndFailsWhenCut)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    for (const char* name : {"impact", "proximity", "mirv", "poison"})
    {
        SCOPED_TRACE(name);
        RocketCarcass* rocket = Launch("missile", "homing", name, target);
        ASSERT_NE(rocket, nullptr);
        RocketDetonator* detonator = rocket->GetDetonator();
        detonator->SetBaseDamage(std::numeric_limits<float>::max());
        CommandCollide hit({-1e30f, 0.0f, 1e30f});
        // One tick before saving brings the inactive time from 0.5 down to 0.25, so the record
        // holds a countdown under way and not just a starting value.
        Ticks(*rocket, 1);
        MemoryStream stream(0);
        ASSERT_TRUE(detonator->SaveState(stream));
        const std::vector<unsigned char> bytes = Drain(stream);

        // Made from the class id, so that the copy has the detonator's real class and reads that
        // class's own fields. The release hands the object over, and the Kill below ends it.
        auto* copy = RTTI_cast<RocketDetonator>(
            ClassFactory::Instance().CreateInstance(detonator->GetClassID()).release());
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(LoadLinked(*copy, bytes));
        EXPECT_EQ(copy->GetRocket(), rocket);
        EXPECT_EQ(copy->GetTarget(), target);
        EXPECT_EQ(copy->GetBaseDamage(), std::numeric_limits<float>::max());
        EXPECT_FLOAT_EQ(copy->GetInactiveTime(), 0.25f);
        MemoryStream out(0);
        ASSERT_TRUE(copy->SaveState(out));
        EXPECT_EQ(Drain(out), bytes);
        // Only the MIRV passes this cast; its record must also bring back the parameters of the
        // rockets it will make.
        if (auto* mirv = dynamic_cast<MIRVDetonator*>(copy))
        {
            EXPECT_EQ(mirv->GetRocketParams().GetSeekerName(), String("homing"));
        }
        copy->Kill();

        ExpectCutRecordsFail(detonator->GetClassID(), bytes);
        rocket->Kill();
    }
}

TEST_F(RocketDetonatorTest, ThePartsStepOnceATickThroughTheLayers)
{
    SpaceCarcass* target = Rock({0.0f, 0.0f, 300.0f});
    g_AIParameters->m_firstTimeNoJammer = 5.0f;
    RocketCarcass* rocket = Launch("missile", "homing", "impact", target);
    ASSERT_NE(rocket, nullptr);
    // The layer's step as a tick's, whatever the clock says.
    LayerManager* layers = Root::Find<LayerManager>();
    layers->GetLayer(LAYER_GAMEOBJECT)->SetUseGameTime(false);
    // The layer holds the rocket and its parts alike. A detonator stepped by both the layer and
    // the rocket would lose 0.5 in this one pass, leaving 9.5 to live and no inactive time, where
    // 9.75 and 0.25 are expected.
    layers->UpdatePass2(kTick);
    EXPECT_FLOAT_EQ(rocket->GetDetonator()->GetTimeToLive(), 10.0f - kTick);
    EXPECT_FLOAT_EQ(rocket->GetDetonator()->GetInactiveTime(), 0.5f - kTick);
}
} // namespace
