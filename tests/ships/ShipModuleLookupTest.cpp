// The ship keeps the records of the module classes its values ask about, and their modules, and its
// maxima: every change of its arrays (a module fitted, taken off, destroyed, deleted, put into space,
// the dead purged, the arrays read back from a record), every change of a module's own values and of
// the ship's own must give the answers of a plain walk over the arrays, record by record.

#include "ships/ShipFixture.h"

#include "core/ClassFactory.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "ships/systems/BoosterModules.h"
#include "ships/systems/SystemModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// An engine that, while the ship adds up its engines, asks the ship for another value and takes the
// first shield off: what a mission script's hook may do in the middle of a walk.
class MeddlingEngine final : public MovingForceModule
{
public:
    // Shared by the class id, the name row and the creator below, which must agree for the module
    // to be made from its database element.
    static constexpr int32_t kId = 9830;
    MeddlingEngine() { SetVariableName("TestMeddlingEngine"); }

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        // Passing the question on to the base class lets a search for engines accept this one too.
        return id == GetStaticClassID() || MovingForceModule::IsKindOf(id);
    }
    // Const by signature, yet it changes the ship: each call takes off the first shield still
    // fitted, until none is left. The ship calls it while working out its speed, so the arrays
    // change under that walk.
    float GetMovingForceRatio() const override
    {
        if (ShipCarcass* ship = GetShip())
        {
            // A second question put to the ship before the first is answered; the value is stored
            // so that the test can check the inner answer as well.
            sensorLengthSeen = ship->GetSensorLength();
            IndexedList<BaseModule> shields;
            ship->CollectModulesOfKind(shields, ShieldModule::GetStaticClassID());
            if (shields.GetCount() > 0)
            {
                BaseModule* shield = shields.GetItem(0);
                // Taken off before it is killed, so the record is removed by the ship itself and
                // not left behind with a dead module in it.
                ship->RemoveModule(shield);
                shield->Kill();
            }
        }
        // A fixed ratio, so the expected speed does not depend on how many shields were left.
        return 2.0f;
    }

    // Mutable because the const ratio getter above writes it.
    mutable float sensorLengthSeen = 0.0f;
};
const ClassRegistrar kMeddlingEngineRow(MeddlingEngine::kId, "TestMeddlingEngine", 30);
const ClassFactoryRegistrar kMeddlingEngineCreator(ClassID(MeddlingEngine::kId), &CreateNew<MeddlingEngine>);

// The values the ship works out from its modules (no pilot, so no hook changes them).
struct ModuleValues
{
    float maxEnergy = 0.0f;
    float energyRestore = 0.0f;
    float maxSpeed = 0.0f;
    float steeringPower = 0.0f;
    float maneuverability = 0.0f;
    float sensorLength = 0.0f;
    float jammerPower = 0.0f;
    bool hasGuns = false;
    // Counts modules, not records: a record whose module is gone adds nothing.
    int32_t modules = 0;

    // Compares floats exactly, so the walk has to round as the ship does. The database values used
    // for energy, restore and speed are exact in binary, which keeps sums such as 50 + 20 + 7.5 =
    // 77.5 free of rounding.
    bool operator==(const ModuleValues&) const = default;
};

// GoogleTest prints the values through this when a comparison fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const ModuleValues& v)
{
    return out << "energy " << v.maxEnergy << " restore " << v.energyRestore << " speed " << v.maxSpeed
               << " steering " << v.steeringPower << " maneuverability " << v.maneuverability << " sensor "
               << v.sensorLength << " jammer " << v.jammerPower << " guns " << v.hasGuns << " modules "
               << v.modules;
}

// Puts each question to the ship through its public getters, so the answers may come from what the
// ship has kept. Walked gives the same values without that help.
ModuleValues Asked(ShipCarcass& ship)
{
    IndexedList<BaseModule> modules;
    // The count collected under this id is compared with Walked's count of the non-null modules in
    // the arrays, so the two must cover the same modules.
    ship.CollectModulesOfKind(modules, ClassID(13));
    // Filled by position: the order here must follow the order of the fields in ModuleValues.
    return {ship.GetMaxEnergy(),      ship.GetEnergyRestore(),  ship.GetMaxSpeed(),
            ship.GetSteeringPower(),  ship.GetManeuverability(), ship.GetSensorLength(),
            ship.GetJammerPower(),    ship.HasGuns(),           modules.GetCount()};
}

// The test ship's base values: energy 50 restoring 4, speed 120, steering 3, maneuverability 2,
// sensors 1000.
constexpr ModuleValues kTestShipBase{50.0f, 4.0f, 120.0f, 3.0f, 2.0f, 1000.0f, 0.0f, false, 0};

// The same values from a walk over every record of every array, from the base values.
ModuleValues Walked(ShipCarcass& ship, ModuleValues v = kTestShipBase)
{
    // Gathered apart from the base values because the same product is applied to both steering and
    // maneuverability after the walk.
    float maneuverabilityFactor = 1.0f;
    float largestJammer = 0.0f;
    float jammerSum = 0.0f;
    for (const std::unique_ptr<ModuleArray>& array : ship.GetModuleArrays())
    {
        const int32_t accepted = array->GetAcceptedClass().GetID();
        for (ModuleArrayIterator it = array->BeginOfKind(-1); it != array->End(); ++it)
        {
            // Reading a record is not without effect: it can let go of a module that has died.
            // That is why the tests care whether a walk or a question to the ship comes first.
            BaseModule* module = it.GetModule();
            if (module == nullptr)
                continue;
            ++v.modules;
            // The checks are separate ifs and not a chain, so a module that is of two kinds counts
            // for both.
            if (auto* shield = dynamic_cast<ShieldModule*>(module))
            {
                v.maxEnergy += shield->GetShieldEnergy();
                v.energyRestore += shield->GetShieldRestore();
            }
            // Engines multiply: 120 with ratios 1.5 and 0.75 gives 180 and then 135.
            if (auto* engine = dynamic_cast<MovingForceModule*>(module))
                v.maxSpeed *= engine->GetMovingForceRatio();
            if (auto* improver = dynamic_cast<ImproveManeuverabilityModule*>(module))
                maneuverabilityFactor *= improver->GetFactor();
            // Radars do not add up; the longest reach wins, the ship's own included. A radar of
            // 1500 replaces the base of 1000, and a shorter one than the base would change
            // nothing.
            if (auto* radar = dynamic_cast<RadarModule*>(module))
                v.sensorLength = std::max(v.sensorLength, radar->GetMaxDistance());
            if (auto* jammer = dynamic_cast<JammerModule*>(module))
            {
                largestJammer = std::max(largestJammer, jammer->GetJammerPower());
                jammerSum += jammer->GetJammerPower();
            }
            // What makes a gun here is the array it sits in, not its own class, and an unusable
            // module in such an array does not count.
            if ((accepted == 16 || accepted == 17) && module->IsUsable())
                v.hasGuns = true;
        }
    }
    v.steeringPower *= maneuverabilityFactor;
    v.maneuverability *= maneuverabilityFactor;
    // Half of the strongest jammer plus the sum of them. Jammers of 20 and 30 give (30 + 50) / 2 =
    // 40, a single one of 20 gives (20 + 20) / 2 = 20, and none gives 0.
    v.jammerPower = (largestJammer + jammerSum) / 2.0f;
    return v;
}

// The values the ship keeps, or works out from one it keeps.
struct KeptValues
{
    float maxEnergy = 0.0f;
    float energyRestore = 0.0f;
    float maxSpeed = 0.0f;
    float steeringPower = 0.0f;
    float maneuverability = 0.0f;
    float sensorLength = 0.0f;

    bool operator==(const KeptValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KeptValues& v)
{
    return out << "energy " << v.maxEnergy << " restore " << v.energyRestore << " speed " << v.maxSpeed
               << " steering " << v.steeringPower << " maneuverability " << v.maneuverability << " sensor "
               << v.sensorLength;
}

// Asks the ship itself, which may answer from its kept values; the overload below cuts a walk's
// result down to the same six fields so that the two can be compared.
KeptValues Kept(ShipCarcass& ship)
{
    return {ship.GetMaxEnergy(),     ship.GetEnergyRestore(),   ship.GetMaxSpeed(),
            ship.GetSteeringPower(), ship.GetManeuverability(), ship.GetSensorLength()};
}

KeptValues Kept(const ModuleValues& v)
{
    return {v.maxEnergy, v.energyRestore, v.maxSpeed, v.steeringPower, v.maneuverability, v.sensorLength};
}

// The module's record with its attach type (the record's last word) replaced.
std::vector<unsigned char> RecordWithAttachType(BaseModule& module, AttachType type)
{
    MemoryStream out(0);
    // EXPECT and not ASSERT, since a fatal assertion can return only from a void function.
    EXPECT_TRUE(module.SaveState(out));
    std::vector<unsigned char> bytes = Drain(out);
    const auto word = static_cast<int32_t>(type);
    // Overwrites the last four bytes in place, so the record keeps its length and the rest of its
    // content. This relies on the attach type staying the last thing a module writes.
    std::memcpy(bytes.data() + bytes.size() - sizeof word, &word, sizeof word);
    return bytes;
}

class ShipModuleLookupTest : public ShipFixture
{
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for before going on.
        ASSERT_FALSE(HasFatalFailure());
        ShipValues values;
        values.holder[3] = 8;
        // Copied after the holder was set, so both descriptions have it and differ only in the
        // values below.
        ShipValues others = values;
        // Each of the six kept values differs from the first description's, 80 against 50 for
        // energy and so on, so one that is left stale after AssignFrom shows up.
        others.values["max_energy"] = "80";
        others.values["energy_restore"] = "6";
        others.values["max_speed"] = "90";
        others.values["steering_power"] = "5";
        others.values["maneurability"] = "4";
        others.values["sensor_length"] = "2000";
        WriteCarcasses(ShipElement("TestShip", "testship", values) +
                       ShipElement("TestShip", "testship_b", others));
        std::string meddling;
        // The test's own engine gets the keys of the ordinary engine class, from which it derives
        // and whose description it reads.
        for (const auto& [key, value] : SystemModuleKeys().at("MovingForceModule"))
            meddling += Child(key, value);
        // The pairs differ in their values on purpose: when one shield, engine or improver reads
        // the description of the other, the ship's answer has to change.
        WriteDatabase("modules.xml",
                      FittedModuleElements() +
                          ModuleElement("TestBigGun", "bigship_cannon", "biggun_a", "ONLY_BIGSHIP") +
                          SystemElement("ShieldModule", "shield_a", {{"shield_energy", "20"}, {"shield_restore", "1"}}) +
                          SystemElement("ShieldModule", "shield_b", {{"shield_energy", "7.5"}, {"shield_restore", "0.25"}}) +
                          SystemElement("MovingForceModule", "engine_a", {{"moving_force_ratio", "1.5"}}) +
                          SystemElement("MovingForceModule", "engine_b", {{"moving_force_ratio", "0.75"}}) +
                          SystemElement("LimitedEngineBoosterModule", "booster", {{"moving_force_ratio", "3"}}) +
                          SystemElement("ImproveManeuverabilityModule", "improver", {{"rateOfManeuverability", "10"}}) +
                          SystemElement("ImproveManeuverabilityModule", "improver_b", {{"rateOfManeuverability", "-30"}}) +
                          SystemElement("RadarModule", "radar", {{"max_distance", "1500"}}) +
                          SystemElement("JammerModule", "jammer", {{"jammer_power", "20"}}) +
                          SystemElement("JammerModule", "strong_jammer", {{"jammer_power", "30"}}) +
                          ModuleElement("TestMeddlingEngine", "meddling_engine", "", "ALL_SHIPS", "3", meddling));
        // The database must be written before this, and both before a test asks for a module by
        // name.
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }

    // Fits the named module and returns it as the class asked for. A wrong class is reported but
    // does not stop the test: the caller gets null and must not use it unchecked.
    template <class Module> Module* FitAs(ShipCarcass& ship, const char* name)
    {
        auto* module = dynamic_cast<Module*>(Fit(ship, name));
        EXPECT_NE(module, nullptr) << name;
        return module;
    }
};

TEST_F(ShipModuleLookupTest, EveryChangeOfTheFittingGivesTheAnswersOfAPlainWalk)
{
    // One ship goes through the whole list, each step starting from the fitting the last one left.
    // The order therefore matters: later steps use the modules that earlier ones stored in the
    // variables below.
    TestShip* ship = MakeShip();
    ShieldModule* shieldA = nullptr;
    ShieldModule* shieldB = nullptr;
    JammerModule* jammer = nullptr;
    RadarModule* radar = nullptr;
    BaseModule* cannon = nullptr;
    LimitedEngineBoosterModule* booster = nullptr;
    const struct
    {
        const char* change;
        // A fatal assertion inside a step leaves only that step's lambda, so the loop below checks
        // for one after each apply.
        std::function<void()> apply;
    } steps[] = {
        {"nothing fitted", [] {}},
        {"a shield, an engine, an improver, a radar, jammers and a gun fitted",
         [&]
         {
             // After this step the walk gives energy 50 + 20 = 70, restore 5, speed 120 * 1.5 =
             // 180, sensors 1500 and jammer power 40.
             shieldA = FitAs<ShieldModule>(*ship, "shield_a");
             Fit(*ship, "engine_a");
             Fit(*ship, "improver");
             radar = FitAs<RadarModule>(*ship, "radar");
             jammer = FitAs<JammerModule>(*ship, "jammer");
             Fit(*ship, "strong_jammer");
             cannon = Fit(*ship, "cannon");
         }},
        {"a second shield and engine fitted",
         [&]
         {
             // Energy rises to 77.5 and speed falls to 135, so both an added and a multiplied
             // value must be worked out again.
             shieldB = FitAs<ShieldModule>(*ship, "shield_b");
             Fit(*ship, "engine_b");
         }},
        {"the first shield taken off",
         [&]
         {
             ASSERT_TRUE(ship->RemoveModule(shieldA));
             shieldA->Kill();
         }},
        {"a shield's own values changed",
         [&]
         {
             // Nothing changes in the arrays here. The ship has to learn of the new values from
             // the module, and energy becomes 50 + 35 = 85.
             shieldB->SetShieldEnergy(35.0f);
             shieldB->SetShieldRestore(2.0f);
         }},
        {"a jammer destroyed", [&] { jammer->Kill(); }},
        {"a shield destroyed, let go of by another reader and deleted from the trash",
         [&]
         {
             shieldB->Kill();
             // Called for its effect, with the result dropped: the walk lets the record go of the
             // dead shield, so the trash can delete it. After that the ship must not reach for the
             // shield through anything it had remembered.
             Walked(*ship);
             // Proves that something really was deleted; otherwise the step would only repeat the
             // one before it.
             EXPECT_GT(EmptyGameTrash(), 0);
         }},
        {"the dead record purged by a save",
         [&]
         {
             // The save is wanted for its purge of dead records, not for its bytes, so the stream
             // is thrown away.
             MemoryStream out(0);
             ship->SaveState(out);
         }},
        {"an engine booster fitted", [&] { booster = FitAs<LimitedEngineBoosterModule>(*ship, "booster"); }},
        {"the booster started", [&] { booster->Activate(); }},
        {"the gun destroyed", [&] { cannon->Kill(); }},
        {"the dead gun purged and an unusable one fitted in its place",
         [&]
         {
             MemoryStream out(0);
             ship->SaveState(out);
             // The array holds a gun again, but one that does not count, so HasGuns must stay
             // false.
             ASSERT_TRUE(ship->AttachModule(Module("bigship_cannon"), nullptr, false));
         }},
        {"the radar put into space", [&] { ASSERT_NE(ship->ExcludeModuleToSpace(radar), nullptr); }},
        {"the fitting read back from its minimal record",
         [&]
         {
             MemoryStream in = StreamOf(MinimalRecord(*ship));
             ASSERT_TRUE(ship->MinimalLoadState(in));
         }},
        {"the read-back ship's unusable gun swapped for a usable one",
         [&]
         {
             // The gun is looked up because no variable holds it; the cannon pointer still names
             // the gun destroyed earlier.
             IndexedList<BaseModule> guns;
             ship->CollectModulesOfKind(guns, ClassID(16));
             ASSERT_EQ(guns.GetCount(), 1);
             BaseModule* unusable = guns.GetItem(0);
             ASSERT_TRUE(ship->RemoveModule(unusable));
             unusable->Kill();
             // The later steps work on this new gun.
             cannon = Fit(*ship, "cannon");
         }},
        {"the gun's record read back with the attach type of a big ship's gun",
         [&]
         {
             // The gun stays in its record and only its attach type changes, which makes it
             // unusable. HasGuns must turn false here and true again in the next step, though no
             // module was fitted or taken off.
             MemoryStream in = StreamOf(RecordWithAttachType(*cannon, ONLY_BIGSHIP));
             ASSERT_TRUE(cannon->LoadState(in));
         }},
        {"and with its own again",
         [&]
         {
             MemoryStream in = StreamOf(RecordWithAttachType(*cannon, ALL_SHIPS));
             ASSERT_TRUE(cannon->LoadState(in));
         }},
        {"the gun reading the description of a big ship's gun",
         [&]
         {
             // Made only to lend its description and never fitted, so it is killed here.
             BaseModule* bigShipsGun = Module("bigship_cannon");
             ASSERT_TRUE(cannon->LoadFromXML(bigShipsGun->GetXMLElement()));
             bigShipsGun->Kill();
         }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        ASSERT_FALSE(HasFatalFailure());
        // The guns asked before any other read of the records lets go of a dead module.
        const bool hasGuns = ship->HasGuns();
        // Compares the answer stored above and not a fresh call: C++ does not fix which argument
        // is evaluated first, and the walk could let go of the dead gun before the ship was asked.
        EXPECT_EQ(hasGuns, Walked(*ship).hasGuns);
        // Asked twice: once to find the records, once from what was found.
        EXPECT_EQ(Asked(*ship), Walked(*ship));
        EXPECT_EQ(Asked(*ship), Walked(*ship));
    }
    // Guards against a test that passes for nothing, with ship and walk agreeing on an empty
    // fitting.
    EXPECT_FALSE(Walked(*ship) == kTestShipBase) << "the walk counts the fitted modules";
}

TEST_F(ShipModuleLookupTest, TheKeptValuesFollowEveryChangeTheyDependOn)
{
    // Each change is made to a ship whose values were just asked (and so kept): two shields, an
    // engine, an engine booster, not started, an improver and a radar.
    struct Fitted
    {
        // The modules a case may change. The second shield is fitted too but not held here, so a
        // case that loses one shield still has another to count.
        TestShip* ship = nullptr;
        ShieldModule* shield = nullptr;
        MovingForceModule* engine = nullptr;
        LimitedEngineBoosterModule* booster = nullptr;
        BaseModule* improver = nullptr;
        RadarModule* radar = nullptr;
    };
    const struct
    {
        const char* change;
        std::function<void(Fitted&)> apply;
        // The ship's base values after the change.
        ModuleValues base = kTestShipBase;
    } cases[] = {
        {"a shield's energy set", [](Fitted& f) { f.shield->SetShieldEnergy(35.0f); }},
        {"a shield's restore set", [](Fitted& f) { f.shield->SetShieldRestore(2.0f); }},
        {"an engine's ratio set", [](Fitted& f) { f.engine->SetMovingForceRatio(2.5f); }},
        {"the booster started", [](Fitted& f) { f.booster->Activate(); }},
        {"the started booster run out",
         [](Fitted& f)
         {
             f.booster->Activate();
             // The result is dropped on purpose. Asking now makes the ship keep the speed with the
             // booster running, so a run-out that goes unnoticed would show as a stale value.
             f.ship->GetMaxSpeed();
             f.booster->Update(1000.0f);
             f.booster->Update(0.0f);
         }},
        {"a shield's record read back after its energy was set",
         [](Fitted& f)
         {
             // Saved while the energy is still 20. The ship is then asked with the energy at 35
             // and keeps 50 + 35 + 7.5 = 92.5, and reading the record back has to bring it down to
             // 77.5.
             MemoryStream out(0);
             ASSERT_TRUE(f.shield->SaveState(out));
             const std::vector<unsigned char> record = Drain(out);
             f.shield->SetShieldEnergy(35.0f);
             f.ship->GetMaxEnergy();
             MemoryStream in = StreamOf(record);
             ASSERT_TRUE(f.shield->LoadState(in));
         }},
        {"a shield reading another shield's description",
         [this](Fitted& f)
         {
             // The shield takes over the smaller values, so energy goes from 77.5 to 50 + 7.5 +
             // 7.5 = 65 with the same two shields in place.
             BaseModule* other = Module("shield_b");
             ASSERT_TRUE(f.shield->LoadFromXML(other->GetXMLElement()));
             other->Kill();
         }},
        {"an improver reading another improver's description",
         [this](Fitted& f)
         {
             // The rate changes from 10 to -30, and one improver feeds two answers, steering and
             // maneuverability, which must both follow.
             BaseModule* other = Module("improver_b");
             ASSERT_TRUE(f.improver->LoadFromXML(other->GetXMLElement()));
             other->Kill();
         }},
        {"a shield's defaults restored", [](Fitted& f) { f.shield->RestoreDefault(); }},
        {"an engine given another engine's values",
         [this](Fitted& f)
         {
             BaseModule* other = Module("engine_b");
             // Copies values from an engine that is on no ship; the ratio goes from 1.5 to 0.75,
             // and the ship must notice though its own engine stays where it was.
             f.engine->AssignFrom(*other);
             other->Kill();
         }},
        {"a shield destroyed", [](Fitted& f) { f.shield->Kill(); }},
        {"the improver destroyed", [](Fitted& f) { f.improver->Kill(); }},
        {"the radar put into space",
         [](Fitted& f) { ASSERT_NE(f.ship->ExcludeModuleToSpace(f.radar), nullptr); }},
        {"a shield taken off", [](Fitted& f) { ASSERT_TRUE(f.ship->RemoveModule(f.shield)); }},
        {"a third shield fitted", [this](Fitted& f) { Fit(*f.ship, "shield_b"); }},
        {"an engine put into space",
         [](Fitted& f) { ASSERT_NE(f.ship->ExcludeModuleToSpace(f.engine), nullptr); }},
        {"a shield fitted to another ship as well, its energy set, then taken off both",
         [this](Fitted& f)
         {
             TestShip* other = MakeShip(Vector3(500.0f, 0.0f, 0.0f));
             // The shield now hangs on records of two ships, so a change of its energy concerns
             // both.
             ASSERT_TRUE(other->AttachModule(f.shield, nullptr, true));
             // Asked again after the second fitting, so the first ship holds a kept value at the
             // moment the energy is set.
             f.ship->GetMaxEnergy();
             f.shield->SetShieldEnergy(35.0f);
             // Checked here because the shield is taken off before the common checks run. The
             // expected energy is 50 + 35 + 7.5 = 92.5.
             EXPECT_EQ(f.ship->GetMaxEnergy(), Walked(*f.ship).maxEnergy);
             // Neither record may be left holding the shield when the layers delete it.
             ASSERT_TRUE(other->RemoveModule(f.shield));
             ASSERT_TRUE(f.ship->RemoveModule(f.shield));
         }},
        {"the ship given the values of a ship of another description",
         [this](Fitted& f)
         {
             TestShip* other = MakeShip(Vector3(500.0f, 0.0f, 0.0f), "testship_b");
             // Changes the ship's own values and not just its modules, so this case brings the
             // base values that the walk has to start from.
             f.ship->AssignFrom(*other);
         },
         ModuleValues{80.0f, 6.0f, 90.0f, 5.0f, 4.0f, 2000.0f, 0.0f, false, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        // A new ship for each case, so the cases do not depend on one another. The modules stay
        // null until they are fitted below.
        Fitted f{MakeShip()};
        f.shield = FitAs<ShieldModule>(*f.ship, "shield_a");
        Fit(*f.ship, "shield_b");
        f.engine = FitAs<MovingForceModule>(*f.ship, "engine_a");
        f.booster = FitAs<LimitedEngineBoosterModule>(*f.ship, "booster");
        f.improver = Fit(*f.ship, "improver");
        f.radar = FitAs<RadarModule>(*f.ship, "radar");
        // More than a check of the start: it asks for each kept value, so the ship holds them when
        // the change comes. Without it a missed change could go unseen, as the ship would work the
        // values out for the first time afterwards.
        ASSERT_EQ(Kept(*f.ship), Kept(Walked(*f.ship)));
        c.apply(f);
        ASSERT_FALSE(HasFatalFailure());
        // The walk starts from the case's own base values, which differ from the test ship's only
        // in the last case.
        const KeptValues walked = Kept(Walked(*f.ship, c.base));
        // Asked twice: the answers found anew, then the ones kept.
        EXPECT_EQ(Kept(*f.ship), walked);
        EXPECT_EQ(Kept(*f.ship), walked);
        f.ship->Kill();
    }
}

TEST_F(ShipModuleLookupTest, AFullLoadCountsTheModulesItsRecordsBindAfterwards)
{
    TestShip* ship = MakeShip();
    Fit(*ship, "shield_a");
    Fit(*ship, "engine_a");
    Fit(*ship, "radar");
    Fit(*ship, "cannon");
    // Taken before the ship is emptied, as the answers the loaded copy has to reach.
    const ModuleValues fitted = Asked(*ship);
    const std::vector<unsigned char> record = FullRecord(*ship);
    // The modules leave the ship alive, so the copy's records bind to them.
    IndexedList<BaseModule> modules;
    // Collected first, so the loop goes over this list and not over the arrays it is emptying.
    ship->CollectModulesOfKind(modules, ClassID(13));
    for (int32_t i = 0; i < modules.GetCount(); ++i)
        ASSERT_TRUE(ship->RemoveModule(modules.GetItem(i)));
    ship->Kill();

    // Set up before the load, whose links stay unbound until ResolveAll.
    ObjectLinkResolver resolver;
    TestShip* copy = MakeShip();
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->LoadState(in));
    // Asked before the records are bound: the modules are not there yet.
    EXPECT_EQ(Asked(*copy), Walked(*copy));
    // The ship has now answered with no modules at all. Binding the records afterwards must not
    // leave it with that answer.
    EXPECT_EQ(Asked(*copy).modules, 0);
    resolver.ResolveAll();
    EXPECT_EQ(Asked(*copy), Walked(*copy));
    // Compared with the first ship as well as with the walk, so a load that lost a module would
    // not pass merely because both sides miss it.
    EXPECT_EQ(Asked(*copy), fitted);
    ASSERT_TRUE(copy->PostLoad());
    // PostLoad links modules that are already bound; it must not count them twice or drop them.
    EXPECT_EQ(Asked(*copy), fitted);
}

TEST_F(ShipModuleLookupTest, AGunBoundByALoadAndDestroyedBeforeTheShipLinksItIsCountedNoLonger)
{
    TestShip* ship = MakeShip();
    BaseModule* cannon = Fit(*ship, "cannon");
    const std::vector<unsigned char> record = FullRecord(*ship);
    // Taken off alive before the ship is killed, so the copy's record can bind to this very gun.
    ASSERT_TRUE(ship->RemoveModule(cannon));
    ship->Kill();

    ObjectLinkResolver resolver;
    TestShip* copy = MakeShip();
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->LoadState(in));
    resolver.ResolveAll();
    // Asked before the gun dies, so the ship has already found it and could go on answering from
    // that.
    EXPECT_TRUE(copy->HasGuns());
    // Until the ship's post-load links it, the gun knows no record it hangs on.
    cannon->Kill();
    // The gun could not tell the ship of its death, so the ship has to see it from the record or
    // the module itself.
    EXPECT_FALSE(copy->HasGuns());
    EXPECT_EQ(Asked(*copy), Walked(*copy));
}

TEST_F(ShipModuleLookupTest, AModuleThatChangesTheFittingWhileAskedEndsTheWalkSafely)
{
    TestShip* ship = MakeShip();
    // The shields go on before the meddling engine and another engine and a radar after it, so
    // modules are removed ahead of the walk's place while there is more to visit.
    Fit(*ship, "shield_a");
    Fit(*ship, "shield_b");
    auto* meddling = FitAs<MeddlingEngine>(*ship, "meddling_engine");
    ASSERT_NE(meddling, nullptr);
    Fit(*ship, "engine_a");
    Fit(*ship, "radar");
    // Each ask takes one shield off on the way; the answer after the last one is the plain one.
    for (int shieldsLeft = 1; shieldsLeft >= 0; --shieldsLeft)
    {
        SCOPED_TRACE(shieldsLeft);
        // Only the call matters. The second pass must reach the engine again: had the ship kept
        // the speed from a walk during which its fitting changed, no further shield would come
        // off.
        ship->GetMaxSpeed();
        // The inner question is answered in full, with the radar's 1500 over the base of 1000,
        // though the outer walk is not finished.
        EXPECT_FLOAT_EQ(meddling->sensorLengthSeen, 1500.0f);
        IndexedList<BaseModule> shields;
        ship->CollectModulesOfKind(shields, ShieldModule::GetStaticClassID());
        EXPECT_EQ(shields.GetCount(), shieldsLeft);
    }
    // With no shield left the engine changes nothing more, so the ship and the walk can be
    // compared in full.
    EXPECT_EQ(Asked(*ship), Walked(*ship));
    // Base 120, the meddling engine's 2 and the other engine's 1.5 make 360, so neither engine was
    // skipped or counted twice.
    EXPECT_FLOAT_EQ(ship->GetMaxSpeed(), 120.0f * 2.0f * 1.5f);
}
} // namespace
