// The system modules on a ship: what the ship computes from them, their attach
// and detach bonuses, the repairers, the limited-use life and their records.

#include "ships/ShipFixture.h"

#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/MeshObject.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/systems/BoosterModules.h"
#include "ships/systems/RepairerModules.h"
#include "ships/systems/SystemModules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{
// Fits system modules by name to a test ship and compares the ship's computed values, effects and
// log with worked numbers. SetUp first writes the ship and module databases and loads them, since
// the tests fetch modules by the names written there. ShipWith, Fit and FitAs put modules on a
// ship, and several tests then pick them out of its class 25 array by index. Time passes only when
// a test calls Update, on the ship or directly on a module, so each tick has a known length. The
// later tests follow limited-use modules to their end, save and reload records, and ask for
// modules that cannot be made.
class SystemModuleTest : public ShipFixture
{
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so the failure has to
        // be looked up here to stop this one as well.
        ASSERT_FALSE(HasFatalFailure());
        ShipValues values;
        values.holder[3] = 6;
        WriteCarcasses(ShipElement("TestShip", "testship", values));
        std::string elements = FittedModuleElements();
        // Each tag also serves as the element's name, so "RadarModule" in a test means a module of
        // that class with its default keys.
        for (const auto& [tag, keys] : SystemModuleKeys())
            elements += SystemElement(tag.c_str(), tag.c_str());
        // These variants override single keys under names of their own, so that a test can combine
        // two modules of one class with different values, or reach an edge such as a ratio of 1, a
        // rate of 0 or a time of 0.
        elements +=
            SystemElement("RadarModule", "short_radar", {{"max_distance", "500"}}) +
            SystemElement("RadarModule", "wide_radar", {{"resolution", "60"}, {"max_distance", "100"}}) +
            SystemElement("ShieldModule", "small_shield",
                          {{"shield_energy", "20"}, {"shield_restore", "1"}}) +
            SystemElement("MovingForceModule", "big_engine", {{"moving_force_ratio", "2"}}) +
            SystemElement("CloakingModule", "open_cloak", {{"cloaking_ratio", "1"}}) +
            SystemElement("ImproveManeuverabilityModule", "flat_improver", {{"rateOfManeuverability", "0"}}) +
            SystemElement("LaserDissipatorModule", "weak_dissipator", {{"damage_reduce_ratio", "20"}}) +
            SystemElement("LaserDissipatorModule", "full_dissipator", {{"damage_reduce_ratio", "100"}}) +
            SystemElement("ConstWeaponBoosterModule", "big_booster", {{"rate_of_fire_increase", "25"}}) +
            SystemElement("JammerModule", "jammer20", {{"jammer_power", "20"}}) +
            SystemElement("JammerModule", "jammer30", {{"jammer_power", "30"}}) +
            SystemElement("LimitedEngineBoosterModule", "spent_booster", {{"boost_time", "0"}}) +
            SystemElement("WeaponBoosterModule", "flash_booster", {{"boost_time", "0"}}) +
            SystemElement("LimitedRepairerModule", "flash_repairer", {{"repairment_limit", "0"}});
        WriteDatabase("modules.xml", elements);
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }

    // A fresh ship with the named modules fitted in order.
    TestShip* ShipWith(const std::vector<const char*>& modules)
    {
        TestShip* ship = MakeShip();
        // The fitting order matters: the tests take record 0 of the module array for the first
        // name given, record 1 for the second, and so on.
        for (const char* name : modules)
            Fit(*ship, name);
        return ship;
    }
    // The cast gives null when the fitted module is of another class, so callers assert the result
    // before they use it.
    template <class Module> Module* FitAs(ShipCarcass& ship, const char* name)
    {
        return dynamic_cast<Module*>(Fit(ship, name));
    }
    // Docks the ship by handing the notification straight to its command receiver, which has to
    // answer 1. The modules are discarded within this call, so the caller can check them right
    // after it.
    static void SendToHangar(ShipCarcass& ship)
    {
        CommandPlaceToHangarNotification docked;
        EXPECT_EQ(ship.GetReceiver().OnCommand(&docked), 1);
    }
};

// The ship's base values: sensor length 1000, energy 50 restoring 4, speed 120, steering 3,
// maneuverability 2, signature 10.
TEST_F(SystemModuleTest, TheShipComputesItsValuesFromTheFittedModules)
{
    // Shields add up: 50 + 30 + 20 = 100 energy, and 4 + 2 + 1 = 7 restored. Radar distances do
    // not: the ship takes the longest of 2000 and 500, and keeps its own 1000 when the only radar
    // reaches 500. Two improvers multiply: 3 × 1.2 × 1.2 = 4.32 and 2 × 1.2 × 1.2 = 2.88. A rate
    // of 0 or a cloaking ratio of 1 leaves the base value as it was.
    const struct
    {
        std::vector<const char*> modules;
        float sensorLength, maxEnergy, restore, speed, steering, maneuverability, signature;
    } cases[] = {
        {{}, 1000, 50, 4, 120, 3, 2, 10},
        {{"RadarModule", "short_radar"}, 2000, 50, 4, 120, 3, 2, 10},
        {{"short_radar"}, 1000, 50, 4, 120, 3, 2, 10},
        {{"ShieldModule", "small_shield"}, 1000, 100, 7, 120, 3, 2, 10},
        {{"MovingForceModule", "big_engine"}, 1000, 50, 4, 360, 3, 2, 10},
        // An engine booster counts only while it runs.
        {{"big_engine", "LimitedEngineBoosterModule"}, 1000, 50, 4, 240, 3, 2, 10},
        {{"ImproveManeuverabilityModule", "ImproveManeuverabilityModule"},
         1000,
         50,
         4,
         120,
         4.32f,
         2.88f,
         10},
        {{"flat_improver"}, 1000, 50, 4, 120, 3, 2, 10},
        // A flight cloak lowers its own ship's signature only while it is not engaged.
        {{"CloakingModule", "FlightCloakingModule"}, 1000, 50, 4, 120, 3, 2, 2.5f},
        {{"open_cloak"}, 1000, 50, 4, 120, 3, 2, 10},
    };
    for (const auto& c : cases)
    {
        // The names are copied into strings so that a failed case is reported by the modules it
        // fitted.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.modules.begin(), c.modules.end())));
        TestShip* ship = ShipWith(c.modules);
        EXPECT_FLOAT_EQ(ship->GetSensorLength(), c.sensorLength);
        EXPECT_FLOAT_EQ(ship->GetMaxEnergy(), c.maxEnergy);
        EXPECT_FLOAT_EQ(ship->GetEnergyRestore(), c.restore);
        EXPECT_FLOAT_EQ(ship->GetMaxSpeed(), c.speed);
        EXPECT_FLOAT_EQ(ship->GetSteeringPower(), c.steering);
        EXPECT_FLOAT_EQ(ship->GetManeuverability(), c.maneuverability);
        // A tick makes the ship work its signature out afresh.
        ship->Update(0.01f);
        EXPECT_FLOAT_EQ(ship->GetSignature(), c.signature);
        ship->Kill();
    }
}

// Checks the detection rule first on a loose radar and then through a ship's CanSee, where the
// ship's own sensors and a fitted radar work together.
TEST_F(SystemModuleTest, ARadarDetectsUpToItsRangeWhatFillsItsResolution)
{
    // 60 degrees: the signature must reach the distance itself.
    auto* radar = dynamic_cast<RadarModule*>(Module("wide_radar"));
    ASSERT_NE(radar, nullptr);
    // Each limit is tried just inside and just outside: 50.01 is enough at distance 50 and 49.99
    // is not. The maximum distance of 100 itself still counts, while at 100.01 even a signature of
    // 1000 is missed. At distance 0 a signature of 0 is enough.
    const struct
    {
        float signature, distance;
        bool detected;
    } cases[] = {
        {50.01f, 50, true}, {49.99f, 50, false}, {1000, 100, true}, {1000, 100.01f, false}, {0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(radar->Detects(c.signature, c.distance), c.detected) << c.signature << " at " << c.distance;
    radar->Kill();

    // The ship's own sensors reach 1000; its radar (1 degree) sees a ship of signature 30 at 1500.
    TestShip* watcher = ShipWith({});
    TestShip* target = MakeShip(Vector3(0.0f, 0.0f, 1500.0f));
    target->SetSignature(30.0f);
    EXPECT_FALSE(watcher->CanSee(target));
    // At 1 degree the target must measure about 1500 × 2 × sin(0.5°) = 26.2, which its signature
    // of 30 exceeds, and 1500 lies within this radar's 2000.
    Fit(*watcher, "RadarModule");
    EXPECT_TRUE(watcher->CanSee(target));
}

TEST_F(SystemModuleTest, AShieldFillsTheShipOnAttachAndDetachingLeavesTheEnergy)
{
    TestShip* ship = ShipWith({});
    // Starts well below the maximum, so that the fill on attaching shows.
    ship->SetEnergy(10.0f);
    BaseModule* shield = Fit(*ship, "ShieldModule");
    // The new maximum is 50 + 30 = 80, and the energy jumps from 10 right up to it.
    EXPECT_FLOAT_EQ(ship->GetEnergy(), 80.0f);
    ASSERT_TRUE(ship->RemoveModule(shield));
    // Detaching lowers the maximum to 50 but does not cut the energy down to it, so a ship can
    // hold more than its maximum for a while.
    EXPECT_FLOAT_EQ(ship->GetEnergy(), 80.0f);
    EXPECT_FLOAT_EQ(ship->GetMaxEnergy(), 50.0f);
    shield->Kill();
}

TEST_F(SystemModuleTest, ConstantWeaponBoostersAddAndEachTakesBackItsOwn)
{
    TestShip* ship = ShipWith({"ConstWeaponBoosterModule"});
    BaseModule* big = Fit(*ship, "big_booster");
    // The bonuses add up: 10 from the default booster and 25 from the big one. Removing the big
    // one must subtract exactly its 25 and not reset the sum.
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 35.0f);
    ASSERT_TRUE(ship->RemoveModule(big));
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 10.0f);
    big->Kill();
}

TEST_F(SystemModuleTest, DissipatorsMultiplyLaserDamageAndDetachTakesEveryBubble)
{
    // The ship has 50 energy to absorb a hit of 100. A full dissipator lets no laser damage
    // through, so all 50 remain, but against kind 1 it does nothing and the energy is used up.
    const struct
    {
        std::vector<const char*> modules;
        int32_t kind;
        float energyLeft;
    } cases[] = {
        // 100 × 0.5 × 0.8 = 40 of the 50 energy.
        {{"LaserDissipatorModule", "weak_dissipator"}, ShipCarcass::kLaserDamage, 10},
        {{"full_dissipator"}, ShipCarcass::kLaserDamage, 50},
        {{"full_dissipator"}, 1, 0},
        {{}, ShipCarcass::kLaserDamage, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.modules.size() << " dissipators, kind " << c.kind);
        TestShip* ship = ShipWith(c.modules);
        ship->TakeDamage(100.0f, c.kind, nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(ship->GetEnergy(), c.energyLeft);
        ship->Kill();
    }

    TestShip* ship = ShipWith({"LaserDissipatorModule", "weak_dissipator"});
    for (int i = 0; i < 2; ++i)
    {
        // The bubbles are hung on the mesh by hand under the effect's name, two of them, so that a
        // detach which removed only the first match would be noticed.
        auto* bubble = new SceneObject();
        bubble->SetName("@Script@BOUNDELLIPSEFX@LaserDissipator.bfx");
        ship->GetMesh()->AttachChild(bubble, 1);
    }
    IndexedList<SceneObject> found;
    ship->GetMesh()->FindByName("@Script@BOUNDELLIPSEFX@LaserDissipator.bfx", found);
    ASSERT_EQ(found.GetCount(), 2);
    // Record 0 is the default dissipator, the one with the factor 0.5; the weak one with 0.8 stays
    // on the ship.
    BaseModule* first = ship->FindArrayForClass(ClassID(25))->GetRecord(0)->GetModule();
    ASSERT_TRUE(ship->RemoveModule(first));
    // Emptied so that the next count holds only what the second search finds.
    found.Clear();
    ship->GetMesh()->FindByName("@Script@BOUNDELLIPSEFX@LaserDissipator.bfx", found);
    // Both bubbles go although a second dissipator is still fitted.
    EXPECT_EQ(found.GetCount(), 0);
    ship->SetEnergy(50.0f);
    ship->TakeDamage(100.0f, ShipCarcass::kLaserDamage, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ship->GetEnergy(), 0.0f) << "80 of damage passes the remaining dissipator";
    // 100 × 0.8 = 80 of damage; the energy takes 50 and the remaining 30 come off the 100 hit
    // points.
    EXPECT_FLOAT_EQ(ship->GetHitPoints(), 70.0f);
    first->Kill();
}

// The power is the mean of the largest jammer and the sum of them: for 10, 20 and 30 it is (30 +
// 60) / 2 = 45. A single jammer gives (10 + 10) / 2 = 10, its own power.
TEST_F(SystemModuleTest, JammersCombineTheirLargestAndTheirSumHalved)
{
    const struct
    {
        std::vector<const char*> modules;
        float power;
    } cases[] = {
        {{}, 0},
        {{"JammerModule"}, 10},
        {{"JammerModule", "jammer20", "jammer30"}, 45},
    };
    for (const auto& c : cases)
    {
        TestShip* ship = ShipWith(c.modules);
        EXPECT_FLOAT_EQ(ship->GetJammerPower(), c.power) << c.modules.size();
        ship->Kill();
    }
    // With a pilot the hooks pass the powers and speeds through the mission script, with the
    // pilot's handle.
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(),
                             "function ModifyJammerPower(p, v) return v * 3 + p.id end "
                             "function ModifyRepairmentSpeed(p, v) return v + 1 end"),
              Lua4::kStatusOk);
    TestShip* piloted = ShipWith({"JammerModule", "RepairerModule"});
    auto* repairer =
        dynamic_cast<RepairerModule*>(piloted->FindArrayForClass(ClassID(25))->GetRecord(1)->GetModule());
    ASSERT_NE(repairer, nullptr);
    // The script functions are already defined here, yet both values stay plain, because the ship
    // has no pilot to pass to them.
    EXPECT_FLOAT_EQ(piloted->GetJammerPower(), 10.0f);
    EXPECT_FLOAT_EQ(repairer->GetRepairmentSpeed(), 10.0f);
    auto* pilot = new GamePilot("ace");
    // The pilot needs its id before the script is asked, as the jammer function adds p.id to its
    // result.
    pilot->AssignUID();
    piloted->SetPilot(pilot);
    // 10 × 3 plus the pilot's id, which shows that the handle given to the script belongs to this
    // very pilot.
    EXPECT_FLOAT_EQ(piloted->GetJammerPower(), 30.0f + static_cast<float>(pilot->GetUniqID().Get()));
    EXPECT_FLOAT_EQ(repairer->GetRepairmentSpeed(), 11.0f);
    piloted->Kill();
    pilot->Kill();
    // Anti-missile power counts only while engaged.
    TestShip* ship = ShipWith({});
    auto* ams = FitAs<FlightAMSModule>(*ship, "FlightAMSModule");
    ASSERT_NE(ams, nullptr);
    EXPECT_FLOAT_EQ(ams->GetAMSPower(), 0.0f);
    ams->EngageAMS();
    EXPECT_FLOAT_EQ(ams->GetAMSPower(), 10.0f);
    ams->DisengageAMS();
    EXPECT_FLOAT_EQ(ams->GetAMSPower(), 0.0f);
}

TEST_F(SystemModuleTest, ACloakingModuleOfThePlainKindShowsTheShipsCloak)
{
    const struct
    {
        std::vector<const char*> modules;
        int32_t shown;
    } cases[] = {{{}, 0}, {{"FlightCloakingModule"}, 0}, {{"FlightCloakingModule", "CloakingModule"}, 1}};
    // The flight cloak alone shows no effect; adding the plain module brings exactly one. The
    // count is read after an Update of the ship.
    for (const auto& c : cases)
    {
        TestShip* ship = ShipWith(c.modules);
        ship->Update(0.1f);
        EXPECT_EQ(ship->GetCloakEffectCount(), c.shown) << c.modules.size();
        ship->Kill();
    }
}

TEST_F(SystemModuleTest, ARepairerMendsADamagedShipWithinItsMaximumAndShowsTheEffectMeanwhile)
{
    TestShip* ship = ShipWith({"RepairerModule", "FlightRepairerModule"});
    auto* plain =
        dynamic_cast<RepairerModule*>(ship->FindArrayForClass(ClassID(25))->GetRecord(0)->GetModule());
    auto* flight =
        dynamic_cast<FlightRepairerModule*>(ship->FindArrayForClass(ClassID(25))->GetRecord(1)->GetModule());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(flight, nullptr);
    // The modules are ticked directly, not through the ship, so that each one's share can be told
    // apart. The flight repairer works here without EngageFlightRepair having been called.
    plain->Update(0.5f);
    flight->Update(0.5f);
    EXPECT_EQ(ship->GetRepairEffectCount(), 0) << "a whole ship shows nothing";

    ship->SetHitPoints(60.0f);
    plain->Update(0.5f);
    flight->Update(0.5f);
    // Both mend at 10 a second: 60 + 10 × 0.5 + 10 × 0.5 = 70.
    EXPECT_FLOAT_EQ(ship->GetHitPoints(), 70.0f) << "each adds its own speed × dt";
    // The effect is counted once for each module that has it switched on, which is why the count
    // can reach 2.
    EXPECT_EQ(ship->GetRepairEffectCount(), 2);
    EXPECT_TRUE(flight->IsRepairEffectShown());

    // Ten seconds at speed 10 would add 100 to the 70, so the result is held at the maximum of
    // 100.
    plain->Update(10.0f);
    EXPECT_FLOAT_EQ(ship->GetHitPoints(), 100.0f) << "never above the maximum";
    // A repairer notices that the ship is whole only at its next tick and takes back its own share
    // of the effect then; the flight repairer, not ticked since, still holds the other.
    plain->Update(0.1f);
    EXPECT_EQ(ship->GetRepairEffectCount(), 1) << "the effect stays until both have switched it off";
    flight->Update(0.1f);
    EXPECT_EQ(ship->GetRepairEffectCount(), 0);

    ASSERT_TRUE(ship->RemoveModule(plain));
    ship->SetHitPoints(50.0f);
    plain->Update(1.0f);
    EXPECT_FLOAT_EQ(ship->GetHitPoints(), 50.0f) << "unfitted it does nothing";
    plain->Kill();
}

// Follows three limited-use modules through their whole life: waiting, activated, running down
// their 2 seconds, and finally removing themselves from the ship. They are ticked side by side
// because they do not end at the same tick.
TEST_F(SystemModuleTest, LimitedUseModulesRunTheirTimeThenLeaveTheShipDead)
{
    TestShip* ship = ShipWith({"LimitedEngineBoosterModule", "WeaponBoosterModule", "LimitedRepairerModule"});
    ModuleArray* systems = ship->FindArrayForClass(ClassID(25));
    auto* engine = dynamic_cast<LimitedEngineBoosterModule*>(systems->GetRecord(0)->GetModule());
    auto* weapon = dynamic_cast<WeaponBoosterModule*>(systems->GetRecord(1)->GetModule());
    auto* repairer = dynamic_cast<LimitedRepairerModule*>(systems->GetRecord(2)->GetModule());
    ASSERT_TRUE(engine && weapon && repairer);
    for (SystemModule* module : std::initializer_list<SystemModule*>{engine, weapon, repairer})
    {
        LimitedUseModule* use = module->GetLimitedUse();
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(use->IsActivated(), 0);
        EXPECT_FLOAT_EQ(use->GetTotalTime(), 2.0f);
        EXPECT_FLOAT_EQ(use->GetRemainingTime(), 2.0f);
        // Ticked before Activate on purpose: time must not run while the module only sits on the
        // ship.
        module->Update(0.5f);
        EXPECT_FLOAT_EQ(use->GetRemainingTime(), 2.0f) << "fresh modules wait";
        use->Activate();
        EXPECT_EQ(use->IsActivated(), 1);
    }
    EXPECT_EQ(Module("RadarModule")->GetLimitedUse(), nullptr);
    // The weapon booster has not been ticked since its activation, so Activate itself grants the
    // bonus.
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 25.0f);
    // The ship is kept whole to show that a limited repairer, unlike the plain one, spends its
    // time and shows its effect with nothing to mend.
    ship->SetHitPoints(100.0f);
    // Three ticks of 0.5 use 1.5 of the 2 seconds, leaving 0.5.
    for (int tick = 0; tick < 3; ++tick)
    {
        for (SystemModule* module : std::initializer_list<SystemModule*>{engine, weapon, repairer})
            module->Update(0.5f);
    }
    EXPECT_FLOAT_EQ(engine->GetRemainingTime(), 0.5f);
    // The share of the time used up, in percent: (2 - 0.5) × 100 / 2 = 75.
    EXPECT_FLOAT_EQ((engine->GetTotalTime() - engine->GetRemainingTime()) * 100.0f / engine->GetTotalTime(),
                    75.0f);
    // The running booster doubles the base speed of 120; it falls back to 120 once the booster has
    // ended.
    EXPECT_FLOAT_EQ(ship->GetMaxSpeed(), 240.0f);
    EXPECT_EQ(ship->GetBoosterEffectCount(), 1);
    EXPECT_EQ(ship->GetRepairEffectCount(), 1) << "a limited repairer runs on a whole ship";
    EXPECT_FLOAT_EQ(repairer->GetRemainingTime(), 0.5f);

    // The fourth tick uses up the last 0.5 of each module.
    for (SystemModule* module : std::initializer_list<SystemModule*>{engine, weapon, repairer})
        module->Update(0.5f);
    // The weapon booster ends at the tick its time runs out, the others at the tick after.
    EXPECT_TRUE(weapon->IsDead());
    EXPECT_EQ(weapon->GetShip(), nullptr);
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 0.0f);
    EXPECT_FALSE(engine->IsDead());
    engine->Update(0.5f);
    repairer->Update(0.5f);
    for (BaseModule* module : std::initializer_list<BaseModule*>{engine, repairer})
    {
        EXPECT_TRUE(module->IsDead());
        EXPECT_EQ(module->GetShip(), nullptr);
    }
    // The ended modules took themselves out of the array, so records must not be looked up by an
    // old index after a tick that can end a module.
    EXPECT_EQ(systems->GetCount(), 0);
    EXPECT_EQ(ship->GetBoosterEffectCount(), 0);
    EXPECT_EQ(ship->GetRepairEffectCount(), 0);
    EXPECT_FLOAT_EQ(ship->GetMaxSpeed(), 120.0f);
}

TEST_F(SystemModuleTest, ZeroTimesEndAtOnceAndTheHangarDiscardsOnlyUsedModules)
{
    TestShip* ship = ShipWith({"spent_booster", "flash_booster", "flash_repairer"});
    ModuleArray* systems = ship->FindArrayForClass(ClassID(25));
    // The pointers are fetched before the first tick, since an expiring module leaves the array
    // and the indexes no longer fit.
    BaseModule* spent = systems->GetRecord(0)->GetModule();
    BaseModule* flash = systems->GetRecord(1)->GetModule();
    BaseModule* repairer = systems->GetRecord(2)->GetModule();
    // An engine booster without time expires at its first tick, activated or not.
    static_cast<SystemModule*>(spent)->Update(0.033f);
    EXPECT_TRUE(spent->IsDead());
    EXPECT_EQ(ship->GetBoosterEffectCount(), 0) << "it never showed its flame";
    // A weapon booster without time can be activated and holds its bonus for exactly one tick.
    flash->GetLimitedUse()->Activate();
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 25.0f);
    static_cast<SystemModule*>(flash)->Update(0.033f);
    EXPECT_TRUE(flash->IsDead());
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 0.0f);
    // A repairer without time ends at the first tick after its activation.
    static_cast<SystemModule*>(repairer)->Update(0.033f);
    EXPECT_FALSE(repairer->IsDead());
    repairer->GetLimitedUse()->Activate();
    static_cast<SystemModule*>(repairer)->Update(0.033f);
    EXPECT_TRUE(repairer->IsDead());

    // The hangar: a running or spent module goes, a fresh one with time left stays; two that go
    // side by side both go.
    TestShip* docked = ShipWith(
        {"LimitedEngineBoosterModule", "flash_repairer", "WeaponBoosterModule", "LimitedRepairerModule"});
    ModuleArray* held = docked->FindArrayForClass(ClassID(25));
    BaseModule* running = held->GetRecord(0)->GetModule();
    // Used for only 0.5 of its 2 seconds, this booster still has time left, so it is the
    // activation and not an empty clock that makes the hangar discard it.
    running->GetLimitedUse()->Activate();
    static_cast<SystemModule*>(running)->Update(0.5f);
    EXPECT_EQ(docked->GetBoosterEffectCount(), 1);
    // Never activated, but its total time is 0, so it counts as spent. It sits right after the
    // running booster, and removing that one must not make the hangar skip it.
    BaseModule* spentRepairer = held->GetRecord(1)->GetModule();
    BaseModule* freshWeapon = held->GetRecord(2)->GetModule();
    BaseModule* freshRepairer = held->GetRecord(3)->GetModule();
    SendToHangar(*docked);
    EXPECT_TRUE(running->IsDead());
    EXPECT_TRUE(spentRepairer->IsDead());
    // Discarding the running booster also has to take back the flame it had switched on.
    EXPECT_EQ(docked->GetBoosterEffectCount(), 0);
    EXPECT_EQ(freshWeapon->GetShip(), docked);
    EXPECT_EQ(freshRepairer->GetShip(), docked);
    EXPECT_EQ(held->GetCount(), 2);
}

// Taking a running booster off ends the run but not the module: the bonus and the activation go,
// while the 2 - 0.5 = 1.5 seconds left are kept for another start.
TEST_F(SystemModuleTest, ARunningWeaponBoosterTakenOffIsFreshAgainWithItsTimeKept)
{
    TestShip* ship = ShipWith({});
    auto* booster = FitAs<WeaponBoosterModule>(*ship, "WeaponBoosterModule");
    ASSERT_NE(booster, nullptr);
    booster->Activate();
    booster->Update(0.5f);
    ASSERT_TRUE(ship->RemoveModule(booster));
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 0.0f);
    EXPECT_EQ(booster->IsActivated(), 0);
    EXPECT_FLOAT_EQ(booster->GetRemainingTime(), 1.5f);
    booster->Activate();
    EXPECT_EQ(booster->IsActivated(), 0) << "not fitted, it cannot start";
    // Once fitted again, the same booster accepts Activate and grants its full bonus of 25.
    ASSERT_TRUE(ship->AttachModule(booster, nullptr, true));
    booster->Activate();
    EXPECT_FLOAT_EQ(ship->GetFireRateBonus(), 25.0f);
}

// Each member's record, with its run-time flags set and extreme values, is read back and saved
// again byte for byte; every cut of it answers false.
TEST_F(SystemModuleTest, EveryMembersRecordRoundTripsAndACutRecordFails)
{
    TestShip* ship = ShipWith({});
    for (const auto& [tag, keys] : SystemModuleKeys())
    {
        SCOPED_TRACE(tag);
        BaseModule* module = Module(tag.c_str());
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(AbstractModule::GetRefPointType(module), HashString("SYSTEM"));
        // Set before attaching, as an extreme value that the record must carry through unchanged.
        module->SetHitPoints(-FLT_MAX);
        ASSERT_TRUE(ship->AttachModule(module, nullptr, true));
        // The casts below switch on whatever state a class has of its own, so that the saved
        // record holds set flags and not just defaults; classes without such state pass through
        // untouched.
        if (LimitedUseModule* use = module->GetLimitedUse())
            use->Activate();
        if (auto* ams = dynamic_cast<FlightAMSModule*>(module))
            ams->EngageAMS();
        if (auto* cloak = dynamic_cast<FlightCloakingModule*>(module))
            cloak->EngageFlightCloak();
        if (auto* repairer = dynamic_cast<FlightRepairerModule*>(module))
            repairer->EngageFlightRepair();
        if (auto* shield = dynamic_cast<ShieldModule*>(module))
            shield->SetShieldEnergy(FLT_MAX);
        // With 1 hit point left a repairer finds work in the tick that follows, and an activated
        // module uses up 0.25 of its time. The later check that less time remains than the total
        // depends on this tick.
        ship->SetHitPoints(1.0f);
        static_cast<SystemModule*>(module)->Update(0.25f);

        MemoryStream saved(0);
        ASSERT_TRUE(module->SaveState(saved));
        const std::vector<unsigned char> bytes = Drain(saved);
        // The copy is made from the class id alone, so each class must be known to the factory
        // under the id it reports. The copy owns the object; loaded only points into it.
        std::unique_ptr<SerializableObject> copy =
            ClassFactory::Instance().CreateInstance(module->GetClassID());
        auto* loaded = dynamic_cast<BaseModule*>(copy.get());
        ASSERT_NE(loaded, nullptr);
        MemoryStream in = StreamOf(bytes);
        ASSERT_TRUE(loaded->LoadState(in));
        // Loading must use up the whole record: leftover bytes would mean that saving and loading
        // disagree about its layout.
        EXPECT_EQ(in.BytesLeft(), 0);
        MemoryStream again(0);
        ASSERT_TRUE(loaded->SaveState(again));
        // Comparing the bytes covers every saved field at once, including those without a getter.
        EXPECT_EQ(Drain(again), bytes);
        if (LimitedUseModule* use = loaded->GetLimitedUse())
        {
            EXPECT_EQ(use->IsActivated(), 1);
            EXPECT_LT(use->GetRemainingTime(), use->GetTotalTime());
        }
        // Tries every length from 0 to 64 and then each 13th (77, 90, ...), always short of the
        // full record. A fresh object is made for each cut, so nothing from an earlier attempt can
        // help it load.
        for (size_t length = 0; length < bytes.size(); length += length < 64 ? 1 : 13)
        {
            std::unique_ptr<SerializableObject> cut =
                ClassFactory::Instance().CreateInstance(module->GetClassID());
            MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
            EXPECT_FALSE(dynamic_cast<BaseModule*>(cut.get())->LoadState(part)) << length;
        }
        // One ship serves the whole loop, so each module comes off before the next is fitted and
        // its bonuses do not pile up.
        ship->RemoveModule(module);
        module->Kill();
    }
}

TEST_F(SystemModuleTest, AMissingKeyOrAnAbstractTagMakesNoModule)
{
    std::string shieldWithoutRestore = SystemElement("ShieldModule", "broken_shield");
    const std::string restore = Child("shield_restore", "2");
    // Cuts the whole key out of the element. If the text were not found, erase would throw on the
    // invalid position, so the test cannot pass with the key still in place.
    shieldWithoutRestore.erase(shieldWithoutRestore.find(restore), restore.size());
    WriteDatabase("modules.xml",
                  shieldWithoutRestore + ModuleElement("SystemModule", "bare", "", "ALL_SHIPS"));
    // The load itself succeeds with both faulty elements; they fail only when a module is asked
    // for by name.
    ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    EXPECT_EQ(Module("broken_shield"), nullptr);
    EXPECT_EQ(Module("bare"), nullptr);
    const std::string log = LoggedText();
    // The two failures are logged by different steps: the shield has a class but lacks a key,
    // while for the bare SystemModule no instance can be created at all.
    EXPECT_THAT(log,
                ::testing::HasSubstr("ModuleManager::CreateModule('broken_shield') - module not created"));
    EXPECT_THAT(
        log, ::testing::HasSubstr("ModuleManager::CreateGameObject('bare') - cannot create class instance!"));
}
} // namespace
