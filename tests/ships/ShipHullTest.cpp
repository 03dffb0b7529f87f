// The ship hull's values, update, damage road, destruction and records.

#include "ships/ShipFixture.h"

#include "ai/AIParameters.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/MeshObject.h"
#include "game/ObjectLinkResolver.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/physics/KinematicCarcass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Drives a single ship by hand, tick by tick, and checks the numbers that come out: signature,
// sensors, energy, hull repair, damage and poison. It then destroys ships to see which modules
// float free and which die with the hull. The last part saves ships in full and minimal records,
// loads them into fresh ships and compares the bytes. Most of the expected figures rest on the
// description's values, among them energy 50, hit points 100, signature 10 and an energy refill of
// 4 a second. Some tests first change the shared AI parameters that the ship reads.
constexpr int32_t kShipSystemClass = 25;
} // namespace

class ShipHullTest : public ShipFixture
{
protected:
    // Ticks the ship alone (no collision pass) n times by dt.
    static void Run(ShipCarcass& ship, int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            ship.Update(dt);
    }
};

TEST_F(ShipHullTest, WithoutAPilotTheValuesAreTheDescriptionsAndTheFireRateFactorIsOne)
{
    TestShip* ship = MakeShip();
    EXPECT_EQ(ship->GetMaxSpeed(), 120.0f);
    EXPECT_EQ(ship->GetSteeringPower(), 3.0f);
    EXPECT_EQ(ship->GetManeuverability(), 2.0f);
    EXPECT_EQ(ship->GetEnergyRestore(), 4.0f);
    EXPECT_EQ(ship->GetSensorLength(), 1000.0f);
    ship->AddFireRateBonus(40.0f);
    // The bonus of 40 was added just above, but without a pilot it must not reach the factor.
    EXPECT_EQ(ship->GetFireRateFactor(), 1.0f);
    EXPECT_EQ(ship->GetPilot(), nullptr);
    // No hook was asked, so no answer is cached.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ship->GetHookCache(i).input, 0.0f);
}

TEST_F(ShipHullTest, TheSignatureIsComputedOncePerTickAndSpeedCountsOnlyWithPositiveParameters)
{
    // A speed of 20 lifts the signature from 10 to 30 only when both parameters are above zero. A
    // zero or negative one in either place leaves the plain 10, so neither can spoil the result.
    const struct
    {
        float vMin;
        float nEPR;
        float expected;
    } cases[] = {{5.0f, 3.0f, 30.0f}, {0.0f, 3.0f, 10.0f}, {5.0f, 0.0f, 10.0f}, {-1.0f, 3.0f, 10.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "vMin " << c.vMin << ", nEPR " << c.nEPR);
        g_AIParameters->m_vMin = c.vMin;
        g_AIParameters->m_nEPR = c.nEPR;
        TestShip* ship = MakeShip();
        // The tick drops the kept signature, and the next question computes it. The speed is
        // therefore set between the two; set after the question, it would not count until the next
        // tick.
        Run(*ship, 1, 0.01f);
        ship->GetBody().SetVelocity(Vector3d(0.0, 0.0, 20.0));
        EXPECT_EQ(ship->GetSignature(), c.expected);
        // Within the tick the value stays, whatever the speed does.
        ship->GetBody().SetVelocity(Vector3d());
        EXPECT_EQ(ship->GetSignature(), c.expected);
        // The next tick starts again from the value read from the description.
        Run(*ship, 1, 0.01f);
        // The ship is at rest now, so the answer is 10 again. Had the tick started from the 30
        // kept before, the signature would grow from tick to tick.
        EXPECT_EQ(ship->GetSignature(), 10.0f);
        // The set value becomes the new base: it outlasts the tick that follows, where a merely
        // kept result would be dropped.
        ship->SetSignature(4.0f);
        Run(*ship, 1, 0.01f);
        EXPECT_EQ(ship->GetSignature(), 4.0f);
        ship->Kill();
    }
}

TEST_F(ShipHullTest, SensorsSeeASignatureOfTenAtFiveHundredButNotAtSixHundred)
{
    TestShip* ship = MakeShip();
    // The sensor length is 1000, yet 600 is already too far, so a weak signature shortens the
    // reach. The last distance lies beyond the sensor length itself.
    const struct
    {
        float distance;
        bool seen;
    } cases[] = {{500.0f, true}, {600.0f, false}, {1001.0f, false}};
    for (const auto& c : cases)
    {
        TestShip* other = MakeShip({c.distance, 0.0f, 0.0f});
        EXPECT_EQ(ship->CanSee(other), c.seen) << c.distance;
        other->Kill();
    }
    EXPECT_FALSE(ship->CanSee(nullptr));
}

TEST_F(ShipHullTest, EnergyRefillsOncePerSecondAndIsClampedToTheMaximum)
{
    TestShip* ship = MakeShip();
    ship->SetEnergy(10.0f);
    // Nine ticks make 0.9 seconds, so nothing is added yet. Two more pass the full second once and
    // add 4, giving 14. The eleventh tick gives some slack, since ten float steps of 0.1 need not
    // add up to exactly 1.
    Run(*ship, 9, 0.1f);
    EXPECT_EQ(ship->GetEnergy(), 10.0f) << "less than a second has passed";
    Run(*ship, 2, 0.1f);
    EXPECT_EQ(ship->GetEnergy(), 14.0f);
    // A refill of 4 would give 53, so the maximum of 50 cuts it off.
    ship->SetEnergy(49.0f);
    Run(*ship, 10, 0.1f);
    EXPECT_EQ(ship->GetEnergy(), 50.0f);
    // A maximum lowered below the energy clamps it at the next tick.
    ship->SetEnergy(80.0f);
    Run(*ship, 1, 0.1f);
    EXPECT_EQ(ship->GetEnergy(), 50.0f);
}

TEST_F(ShipHullTest, AStoredShipRegainsFiveHitPointsPerSecondUpToItsHitPoints)
{
    TestShip* ship = MakeShip();
    ship->SetHitPoints(90.0f);
    Run(*ship, 20, 0.1f);
    EXPECT_EQ(ship->GetHitPoints(), 90.0f) << "an active ship does not repair itself";
    // Storing the ship makes it inactive and switches the hull restorer on. A null store is enough
    // for both.
    ship->OnStored(nullptr);
    EXPECT_FALSE(ship->IsActive());
    EXPECT_TRUE(ship->IsHullRestorerEnabled());
    // One second adds 5, from 90 to 95. The three seconds after it would add 15 more, but the
    // repair stops at 100.
    Run(*ship, 10, 0.1f);
    EXPECT_EQ(ship->GetHitPoints(), 95.0f);
    Run(*ship, 30, 0.1f);
    EXPECT_EQ(ship->GetHitPoints(), 100.0f);
}

// Energy pays first and only the rest reaches the hull: 80 on 50 energy leaves 30, so the hull
// falls from 100 to 70. A hit of exactly 50 empties the energy and leaves the hull whole. Kind 3
// skips the energy and takes its 25 straight from the hull. In the last case the energy is set to
// 80, above the maximum, but the figures come out as if only 50 counted: 60 - 50 = 10, and the
// hull ends at 90.
TEST_F(ShipHullTest, EnergyTakesHitsBeforeTheHullAndPoisonPassesTheShields)
{
    const struct
    {
        float energy;
        float amount;
        int32_t kind;
        float energyAfter;
        float hitPointsAfter;
    } cases[] = {
        {50.0f, 30.0f, 1, 20.0f, 100.0f}, {50.0f, 80.0f, 1, 0.0f, 70.0f}, {50.0f, 50.0f, 2, 0.0f, 100.0f},
        {50.0f, 25.0f, 3, 50.0f, 75.0f},  {80.0f, 60.0f, 4, 0.0f, 90.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.amount << " of kind " << c.kind << " on " << c.energy);
        TestShip* ship = MakeShip();
        ship->SetEnergy(c.energy);
        const Vector3 direction(0.0f, 0.0f, 1.0f);
        const float left = ship->TakeDamage(c.amount, c.kind, &direction, nullptr, nullptr);
        EXPECT_EQ(ship->GetEnergy(), c.energyAfter);
        EXPECT_EQ(ship->GetHitPoints(), c.hitPointsAfter);
        // The call answers with the hit points left, not with the damage that got through.
        EXPECT_EQ(left, c.hitPointsAfter);
        EXPECT_EQ(ship->ShowShieldHit(c.amount, c.kind, &direction, nullptr), 0)
            << "no shield effect is made";
        ship->Kill();
    }
}

TEST_F(ShipHullTest, PoisonWearsTheHullDownThroughFullShieldsAndShowsItsSmoke)
{
    // The smoke's description must be on disk before Poison is called, because the effect is
    // looked for on the mesh right after it.
    std::filesystem::create_directories(m_folder.Path() / "data" / "pfx" / "particlesystem");
    std::ofstream(m_folder.Path() / "data" / "pfx" / "particlesystem" / "Poisoned.pst")
        << "[ParticleSystem]\nemitFrequency=5\n";
    TestShip* ship = MakeShip();
    ship->Poison(PoisoningRecord(10.0f, 2.0f));
    IndexedList<SceneObject> smoke;
    ship->GetMesh()->FindByName("BROCKENENGINE@Poisoned.pst", smoke);
    EXPECT_EQ(smoke.GetCount(), 1);
    // Three seconds outlast the poison's two. At 10 a second it takes 20 hit points, from 100 to
    // 80, and the last second must take nothing more.
    Run(*ship, 30, 0.1f);
    EXPECT_EQ(ship->GetEnergy(), 50.0f);
    EXPECT_NEAR(ship->GetHitPoints(), 80.0f, 1e-3f);
    EXPECT_LE(ship->GetPoisoning().GetRemaining(), 0.0f);
}

TEST_F(ShipHullTest, AKillingHitWithAPendingAwardAnswersZero)
{
    TestShip* ship = MakeShip();
    TestShip* shooter = MakeShip({0.0f, 0.0f, 100.0f});
    CollisionHit hit;
    hit.mover = shooter;
    const Vector3 direction(0.0f, 0.0f, -1.0f);
    // With no energy in the way, all 500 strike a hull of 100. The answer is 0 and not the
    // negative remainder.
    ship->SetEnergy(0.0f);
    EXPECT_EQ(ship->TakeDamage(500.0f, 1, &direction, &hit, nullptr), 0.0f);
    EXPECT_TRUE(ship->IsDead());
}

TEST_F(ShipHullTest, DestructionEjectsEveryUsableModuleWhoseDrawIsAboveTheThreshold)
{
    // The draws are random, so the two ends of the threshold make the outcome certain: nothing can
    // be drawn above 1, and at 0 both usable modules are expected to float off.
    const struct
    {
        float percent;
        int holders;
    } cases[] = {{1.0f, 0}, {0.0f, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.percent);
        g_AIParameters->m_percentToExclude = c.percent;
        TestShip* ship = MakeShip({10.0f, 0.0f, 0.0f});
        BaseModule* cannon = Fit(*ship, "cannon");
        BaseModule* scanner = Fit(*ship, "scanner");
        BaseModule* station = Module("station_scanner");
        // The check is skipped because this module's attach type would keep it off the ship. It
        // must then die in both cases, even at the threshold that frees the others.
        ASSERT_TRUE(ship->AttachModule(station, nullptr, false));
        const int before = m_modules->GetFloatingModuleCount();
        ship->Destroy();
        EXPECT_TRUE(ship->IsDead());
        // Only the difference counts, so modules already afloat before the blast don't disturb the
        // check.
        EXPECT_EQ(m_modules->GetFloatingModuleCount() - before, c.holders);
        for (BaseModule* module : {cannon, scanner})
        {
            // A module has two ways out: with no holder it dies with its ship, otherwise it lives
            // on with its attach record cleared.
            EXPECT_EQ(module->IsDead(), c.holders == 0) << module->GetName().c_str();
            if (c.holders == 0)
                continue;
            EXPECT_EQ(module->GetAttachInfo(), nullptr);
        }
        EXPECT_TRUE(station->IsDead()) << "a big-ship module is never usable on a fighter";
    }
    // Each holder sits on the ship's sphere around its module's place.
    const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMECARCAS);
    int holders = 0;
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        auto* holder = dynamic_cast<NullCarcass*>(link->item);
        // The layer also carries objects of other classes, and dead ones can still be linked, so
        // both are passed over.
        if (holder == nullptr || holder->IsDead())
            continue;
        ++holders;
        const float reach = (holder->GetPosition() - Vector3(10.0f, 0.0f, 0.0f)).Length();
        // The limits are measured from the ship's place at x = 10 and come to 7.7 at most. The
        // lower one catches a holder left at the ship's centre.
        EXPECT_LT(reach, 2.0f * 2.6f + 2.5f);
        EXPECT_GT(reach, 0.1f);
    }
    EXPECT_EQ(holders, 2);
}

TEST_F(ShipHullTest, AShipGoingToTheTrashKillsItsModules)
{
    TestShip* ship = MakeShip();
    BaseModule* cannon = Fit(*ship, "cannon");
    BaseModule* pod = Fit(*ship, "pod");
    ship->Kill();
    EXPECT_TRUE(cannon->IsDead());
    EXPECT_TRUE(pod->IsDead());
    // The arrays go too, so the dead ship keeps no pointers to modules that may be deleted before
    // it.
    EXPECT_TRUE(ship->GetModuleArrays().empty());
}

TEST_F(ShipHullTest, TheFullRecordRoundTripsWithExtremeValuesByteForByte)
{
    TestShip* ship = MakeShip({1.0f, 2.0f, 3.0f});
    Fit(*ship, "cannon");
    Fit(*ship, "pod");
    // SYSTEM3 is not the first free point, so a load that ignored the saved name and took the
    // first one would be caught.
    Fit(*ship, "scanner", "SYSTEM3");
    ship->OnStored(nullptr);
    Run(*ship, 1, 0.25f);
    // The extreme values are set after the tick, because a tick would clamp the energy back to 50
    // before it could be saved.
    ship->SetEnergy(std::numeric_limits<float>::max());
    ship->AddFireRateBonus(-std::numeric_limits<float>::denorm_min());
    ship->SetSignature(std::numeric_limits<float>::lowest());
    const std::vector<unsigned char> record = FullRecord(*ship);
    // The modules leave the ship alive, so the copy's records bind to them.
    IndexedList<BaseModule> fitted;
    // The modules are listed first and removed from that list, since each removal changes the
    // arrays being walked.
    ship->CollectModulesOfKind(fitted, ClassID(13));
    for (int32_t i = 0; i < fitted.GetCount(); ++i)
        ASSERT_TRUE(ship->RemoveModule(fitted.GetItem(i)));
    ship->Kill();

    ObjectLinkResolver resolver;
    TestShip* copy = MakeShip();
    MemoryStream in(0);
    in.Write(record.data(), static_cast<unsigned>(record.size()));
    ASSERT_TRUE(copy->LoadState(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    resolver.ResolveAll();
    // PostLoad comes after ResolveAll: hanging a module's mesh on its point again needs the
    // module, which is bound only by then.
    ASSERT_TRUE(copy->PostLoad());
    for (int32_t i = 0; i < fitted.GetCount(); ++i)
        EXPECT_NE(fitted.GetItem(i)->GetAttachInfo(), nullptr) << "each bound module knows its record";
    EXPECT_EQ(copy->GetEnergy(), std::numeric_limits<float>::max());
    ASSERT_EQ(copy->GetModuleArrays().size(), 5u);
    // The module sits in record 0 although its point is the third: places in an array and point
    // numbers are separate things.
    const ModuleAttachInfo* scanner = copy->FindArrayForClass(ClassID(kShipSystemClass))->GetRecord(0);
    ASSERT_NE(scanner->GetRefPoint(), nullptr);
    EXPECT_STREQ(scanner->GetRefPoint()->GetName().c_str(), "SYSTEM3");
    const ModuleAttachInfo* gun = copy->FindArrayForClass(ClassID(16))->GetRecord(0);
    ASSERT_NE(gun->GetModuleMesh(), nullptr) << "the gun's mesh hangs on its point again";
    EXPECT_STREQ(gun->GetModuleMesh()->GetAttachmentName().c_str(), "BIGGUN:NOSE");
    // This comparison also covers the tiny bonus and the extreme signature, which are not read one
    // by one.
    EXPECT_EQ(FullRecord(*copy), record);
}

TEST_F(ShipHullTest, TheMinimalRecordRebuildsTheModulesByNameWithoutTheAttachTypeCheck)
{
    TestShip* ship = MakeShip();
    BaseModule* cannon = Module("station_cannon");
    // The usual check would refuse a big-ship cannon here. The load has to skip the check as well,
    // or a fitted module would be lost by saving and loading.
    ASSERT_TRUE(ship->AttachModule(cannon, "nose", false));
    Fit(*ship, "scanner", "system2");
    ship->SetEnergy(3.0f);
    const std::vector<unsigned char> record = MinimalRecord(*ship);
    EXPECT_EQ(ship->GetEnergy(), 50.0f) << "the minimal save fills the energy";

    TestShip* copy = MakeShip();
    MemoryStream in(0);
    in.Write(record.data(), static_cast<unsigned>(record.size()));
    // No resolver is needed, because the modules are made anew by name. The first ship can stay
    // alive with its own.
    ASSERT_TRUE(copy->MinimalLoadState(in));
    IndexedList<BaseModule> modules;
    copy->CollectModulesOfKind(modules, ClassID(13));
    ASSERT_EQ(modules.GetCount(), 2);
    EXPECT_STREQ(modules.GetItem(0)->GetName().c_str(), "station_cannon");
    EXPECT_STREQ(modules.GetItem(1)->GetAttachInfo()->GetRefPoint()->GetName().c_str(), "SYSTEM2");
    // The saved mass already holds the modules' masses: fitting them again adds nothing.
    EXPECT_FLOAT_EQ(copy->GetMass(), ship->GetMass());
    EXPECT_EQ(MinimalRecord(*copy), record);
}

TEST_F(ShipHullTest, AnArrayCountThatDiffersFromTheShipsArraysFailsBothLoads)
{
    TestShip* ship = MakeShip();
    for (const bool minimal : {false, true})
    {
        SCOPED_TRACE(minimal ? "minimal" : "full");
        std::vector<unsigned char> record = minimal ? MinimalRecord(*ship) : FullRecord(*ship);
        // The count follows the carcass part, whose length the carcass's own record gives.
        MemoryStream carcass(0);
        // The qualified calls go past the ship's own override and write the carcass part alone, so
        // its size is the offset where the ship's data begin.
        ASSERT_TRUE(minimal ? ship->BaseCarcass::MinimalSaveState(carcass)
                            : ship->BaseCarcass::SaveState(carcass));
        size_t at = Drain(carcass).size();
        // That is 36 + 8 + 8 + 4 = 56 bytes more in the full record. It holds only for a ship with
        // empty effect lists and must follow each change of the layout.
        if (!minimal)
            at += 9 * 4 + 2 * 4 + 2 * 4 + 4; // caches, poisoning, the two empty effect lists, the pilot
        // Stops the test if the offset no longer points at the count; otherwise the next line
        // would damage some other field and the load might fail for the wrong reason.
        ASSERT_EQ(record[at], 5u);
        record[at] = 6;
        TestShip* copy = MakeShip();
        MemoryStream in(0);
        in.Write(record.data(), static_cast<unsigned>(record.size()));
        EXPECT_FALSE(minimal ? copy->MinimalLoadState(in) : copy->LoadState(in));
        copy->Kill();
    }
    EXPECT_THAT(LoggedText(),
                ::testing::HasSubstr("ShipCarcass('testship')::MinimalLoadState - 6 module arrays"));
}

// A particle's state read at once is its position and velocity read one by one, for every index,
// those out of range included, on a ship that moves and turns so that no two particles agree.
TEST_F(ShipHullTest, AParticlesStateIsItsPositionAndVelocity)
{
    TestShip* ship = MakeShip({3.0f, -2.0f, 7.0f});
    // Pushing two different particles in different directions makes the ship both move and turn.
    ship->AddImpulse({0.0f, 2.0f, 1.0f}, 1);
    ship->AddImpulse({1.5f, 0.0f, -0.5f}, 5);
    Run(*ship, 2, 1.0f / 30.0f);
    // If the two velocities agreed, a mixed-up index could pass unnoticed below.
    ASSERT_FALSE((ship->GetParticleVelocity(1) - ship->GetParticleVelocity(5)).IsZero());
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, -1, 100})
    {
        SCOPED_TRACE(index);
        // Starting values no particle is expected to have, so an output that is left unwritten
        // stands out, also for the indexes out of range.
        Vector3 position(9.0f, 9.0f, 9.0f);
        Vector3 velocity(9.0f, 9.0f, 9.0f);
        ship->GetParticleState(index, position, velocity);
        const Vector3 singlePosition = ship->GetParticlePosition(index);
        const Vector3 singleVelocity = ship->GetParticleVelocity(index);
        // The comparison is exact: both ways of reading must give the very same floats, not merely
        // close ones.
        EXPECT_EQ(position.x, singlePosition.x);
        EXPECT_EQ(position.y, singlePosition.y);
        EXPECT_EQ(position.z, singlePosition.z);
        EXPECT_EQ(velocity.x, singleVelocity.x);
        EXPECT_EQ(velocity.y, singleVelocity.y);
        EXPECT_EQ(velocity.z, singleVelocity.z);
    }
}
