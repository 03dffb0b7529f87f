// The support tasks a flight gives its wingmen: the flight modules they switch on for as long as
// they run, the flight's cloak flag, the repairer's choice of the ship to mend, its beam, its
// counted repair effect and its mending, and their records.

#include "ai/SupportStrategies.h"
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/CommandSamples.h"
#include "core/MathExpect.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "effects/RayFX.h"
#include "forces/ShipFlight.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/systems/RepairerModules.h"
#include "ships/systems/SystemModules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr float kTick = 0.1f;
constexpr int32_t kFollowLeaderId = 132;
constexpr int32_t kUnderAttackId = 123;

// The ship carries modules of the kind and every one of them is switched on.
template <class Module> bool AllEngaged(const ShipCarcass& ship)
{
    int count = 0;
    bool all = true;
    ship.ForEachModuleOf<Module>(
        [&](Module& module)
        {
            ++count;
            all = all && module.IsEngaged();
        });
    return count > 0 && all;
}

class SupportStrategiesTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteDatabase("modules.xml", FittedModuleElements() +
                                         SystemElement("FlightCloakingModule", "flight_cloak") +
                                         SystemElement("FlightAMSModule", "flight_ams") +
                                         SystemElement("FlightRepairerModule", "flight_repairer"));
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function ModifyRepairmentSpeed(p, v) return v end\n"
                                                         "function ModifyJammerPower(p, v) return v end\n"),
                  Lua4::kStatusOk);
        g_AIParameters->m_repairTimeLimit = 30.0f;
        g_AIParameters->m_repairDistance = 200.0f;
        m_flight = new ShipFlight();
        m_flight->AssignUID();
    }

    void TearDown() override
    {
        // As a world's end does: the pilots leave their flights and ships before the layers go.
        if (g_Root != nullptr)
            ForEachLive<GamePilot>([](GamePilot& pilot) { pilot.Kill(); });
        AIFixture::TearDown();
    }

    // A piloted ship at the position that joins the flight, with the modules fitted.
    TestShip* Member(const char* pilot, const Vector3& position,
                     std::initializer_list<const char*> modules = {})
    {
        TestShip* ship = PilotedShip(pilot, position);
        for (const char* module : modules)
            Fit(*ship, module);
        m_flight->AddShip(ship);
        return ship;
    }
    static void GiveTask(ShipCarcass& ship, int32_t task)
    {
        CommandFlightShipTaskSwitch order(task);
        EXPECT_EQ(AIOf(ship).OnCommand(&order), 1);
    }
    static Repair& RepairOf(ShipCarcass& ship)
    {
        return *static_cast<Repair*>(AIOf(ship).GetStrategy(PilotAI::kRepair));
    }
    // A record loaded into the copy, its references bound, and written again.
    static std::vector<unsigned char> Resaved(Task& copy, const std::vector<unsigned char>& record)
    {
        ObjectLinkResolver resolver;
        MemoryStream in = StreamOf(record);
        EXPECT_TRUE(copy.LoadState(in));
        resolver.ResolveAll();
        MemoryStream out(0);
        EXPECT_TRUE(copy.SaveState(out));
        return Drain(out);
    }
    static std::vector<unsigned char> RecordOf(Task& task)
    {
        MemoryStream out(0);
        EXPECT_TRUE(task.SaveState(out));
        return Drain(out);
    }

    ShipFlight* m_flight = nullptr;
};

// Each task switches the wingman's flight modules of its kind on until another task replaces it;
// the cloaking wingman raises the flight's cloak flag on every tick and lowers it on leaving.
TEST_F(SupportStrategiesTest, EachSupportTaskKeepsItsModulesOnWhileItRunsAndFollowsTheLeader)
{
    TestShip* lead = Member("lead", Vector3(0.0f, 0.0f, 100.0f));
    TestShip* wing = Member("wing", Vector3(), {"flight_cloak", "flight_ams", "flight_repairer"});
    const struct
    {
        int32_t task;
        int32_t strategy;
        bool (*engaged)(const ShipCarcass&);
        const char* name;
        int32_t flagWhileRunning;
    } tasks[] = {
        {5, 115, &AllEngaged<FlightCloakingModule>, "Cloaking\\FollowLeader", 1},
        {6, 116, &AllEngaged<FlightAMSModule>, "MissileDefence\\FollowLeader", 0},
        {7, 117, &AllEngaged<FlightRepairerModule>, "Repair\\FollowLeader", 0},
    };
    PilotAI& ai = AIOf(*wing);
    // Never started, none runs a task.
    EXPECT_STREQ(ai.GetStrategy(PilotAI::kCloaking)->GetName().c_str(), "Cloaking\\no subtask selected");
    EXPECT_STREQ(ai.GetStrategy(PilotAI::kMissileDefence)->GetName().c_str(),
                 "MissileDefence\\no subtask selected");
    EXPECT_STREQ(ai.GetStrategy(PilotAI::kRepair)->GetName().c_str(), "Repair\\no subtask selected");
    for (const auto& t : tasks)
    {
        SCOPED_TRACE(t.name);
        GiveTask(*wing, t.task);
        ASSERT_EQ(ai.GetStrategyClassID(), t.strategy);
        EXPECT_STREQ(ai.GetCurrentStrategy()->GetName().c_str(), t.name);
        EXPECT_TRUE(t.engaged(*wing));
        // Starting leaves the flag down; every tick raises it again for the cloaking wingman.
        EXPECT_EQ(m_flight->GetCloakFlag(), 0);
        for (int tick = 0; tick < 3; ++tick)
        {
            ai.Update(kTick);
            EXPECT_EQ(m_flight->GetCloakFlag(), t.flagWhileRunning);
            EXPECT_TRUE(t.engaged(*wing));
        }
        // A paused tick does nothing.
        m_flight->SetCloakFlag(0);
        ai.GetCurrentStrategy()->Process(0.0f);
        EXPECT_EQ(m_flight->GetCloakFlag(), 0);
        ai.Update(kTick);
        // Task 4 changes nothing; task 1 stands, which stops the support task.
        GiveTask(*wing, 4);
        EXPECT_EQ(ai.GetStrategyClassID(), t.strategy);
        GiveTask(*wing, 1);
        EXPECT_EQ(ai.GetStrategyClassID(), 110);
        EXPECT_EQ(m_flight->GetCloakFlag(), 0);
        EXPECT_FALSE(t.engaged(*wing));
    }
    EXPECT_EQ(lead->GetRepairEffectCount(), 0);

    // A cloaking wingman whose pilot dies lowers the flag as its AI goes.
    GiveTask(*wing, 5);
    ai.Update(kTick);
    ASSERT_EQ(m_flight->GetCloakFlag(), 1);
    wing->GetPilot()->Kill();
    EXPECT_EQ(m_flight->GetCloakFlag(), 0);
}

// The flag a cloaking wingman raised comes down on the flight it was raised on, also when the ship
// has moved to another flight or has gone: else that flight would count itself cloaked for good.
TEST_F(SupportStrategiesTest, TheCloakFlagComesDownOnTheFlightItWasRaisedOn)
{
    Member("lead", Vector3(0.0f, 0.0f, 100.0f));
    TestShip* wing = Member("wing", Vector3(), {"flight_cloak"});
    GiveTask(*wing, 5);
    AIOf(*wing).Update(kTick);
    ASSERT_EQ(m_flight->GetCloakFlag(), 1);
    auto* other = new ShipFlight();
    other->AssignUID();
    other->AddShip(wing);
    ASSERT_EQ(wing->GetFlight(), other);
    GiveTask(*wing, 1);
    EXPECT_EQ(m_flight->GetCloakFlag(), 0);
    EXPECT_EQ(other->GetCloakFlag(), 0);

    GiveTask(*wing, 5);
    AIOf(*wing).Update(kTick);
    ASSERT_EQ(other->GetCloakFlag(), 1);
    // The listing goes before the world does: the layers' teardown does not expect it.
    m_flight->RemoveShip(wing);
    ASSERT_EQ(wing->GetFlight(), other);
    wing->Kill();
    EmptyGameTrash();
    EXPECT_EQ(other->GetCloakFlag(), 0);
}

// Of the members within "repairDistance", the repairer joins the one with the largest part of its
// hit points lost, the first of equal ones, passing over hulls without hit points; it mends it by
// its repair rate with a beam and the repair effect.
TEST_F(SupportStrategiesTest, TheRepairerJoinsTheMostDamagedMemberWithinReach)
{
    struct Mate
    {
        Vector3 at;
        float hitPoints;
        float maxHitPoints = 100.0f;
    };
    const struct
    {
        const char* what;
        std::vector<Mate> mates;
        int chosen; // -1: none
    } cases[] = {
        {"the larger part lost", {{{100, 0, 0}, 80.0f}, {{0, 0, 150}, 50.0f}}, 1},
        {"equal parts: the first", {{{100, 0, 0}, 50.0f}, {{0, 0, 150}, 50.0f}}, 0},
        {"the larger beyond reach", {{{100, 0, 0}, 80.0f}, {{0, 0, 250}, 50.0f}}, 0},
        {"at the edge of reach", {{{0, 0, 200}, 50.0f}}, 0},
        {"no hit points to lose", {{{100, 0, 0}, -10.0f, 0.0f}, {{0, 0, 100}, 90.0f}}, 1},
        {"all whole", {{{100, 0, 0}, 100.0f}, {{0, 0, 100}, 100.0f}}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_flight = new ShipFlight();
        m_flight->AssignUID();
        TestShip* repairer = Member("repairer", Vector3(), {"flight_repairer"});
        std::vector<TestShip*> mates;
        for (const Mate& mate : c.mates)
        {
            TestShip* ship = Member("mate", mate.at);
            ship->SetMaxHitPoints(mate.maxHitPoints);
            ship->SetHitPoints(mate.hitPoints);
            mates.push_back(ship);
        }
        GiveTask(*repairer, 7);
        const float rate = AIOf(*repairer).GetRepairRate();
        ASSERT_GT(rate, 0.0f);
        AIOf(*repairer).Update(kTick);
        Repair& repair = RepairOf(*repairer);
        for (size_t i = 0; i < mates.size(); ++i)
        {
            const bool chosen = static_cast<int>(i) == c.chosen;
            EXPECT_EQ(mates[i]->GetRepairEffectCount(), chosen ? 1 : 0) << i;
            EXPECT_FLOAT_EQ(mates[i]->GetHitPoints(), c.mates[i].hitPoints + (chosen ? rate * kTick : 0.0f))
                << i;
        }
        if (c.chosen < 0)
        {
            EXPECT_EQ(repair.GetPatient(), nullptr);
            EXPECT_EQ(repair.GetBeam(), nullptr);
        }
        else
        {
            EXPECT_EQ(repair.GetPatient(), mates[c.chosen]);
            ASSERT_NE(repair.GetBeam(), nullptr);
            EXPECT_EQ(repair.GetBeam()->GetColor(), 0xFFFFFF00u);
            EXPECT_EQ(repair.GetBeam()->GetWidth(), 0.5f);
            EXPECT_EQ(repair.GetBeam()->GetBlendMode(), 3);
            ExpectVectorNear(repair.GetBeam()->GetStart(), mates[c.chosen]->GetPosition());
            ExpectVectorNear(repair.GetBeam()->GetEnd(), repairer->GetPosition());
        }
        repairer->Kill();
        for (TestShip* mate : mates)
            mate->Kill();
    }
}

// Once joined, the repair goes on every tick while the patient is in reach and damaged; it ends,
// with beam and effect, in the tick the patient leaves or is whole, and with the task.
TEST_F(SupportStrategiesTest, TheRepairLastsWhileThePatientIsInReachAndDamaged)
{
    TestShip* repairer = Member("repairer", Vector3(), {"flight_repairer"});
    TestShip* patient = Member("patient", Vector3(0.0f, 0.0f, 100.0f));
    TestShip* other = Member("other", Vector3(100.0f, 0.0f, 0.0f));
    PilotAI& ai = AIOf(*repairer);
    Repair& repair = RepairOf(*repairer);
    GiveTask(*repairer, 7);
    const float rate = ai.GetRepairRate();

    patient->SetHitPoints(50.0f);
    ai.Update(kTick);
    ASSERT_EQ(repair.GetPatient(), patient);
    // Moved beyond reach: beam and effect go in the same tick.
    patient->SetPosition(Vector3(0.0f, 0.0f, 300.0f), true);
    ai.Update(kTick);
    EXPECT_EQ(repair.GetPatient(), nullptr);
    EXPECT_EQ(repair.GetBeam(), nullptr);
    EXPECT_EQ(patient->GetRepairEffectCount(), 0);

    // Back in reach it is chosen again; the beam follows it.
    patient->SetPosition(Vector3(0.0f, 0.0f, 150.0f), true);
    ai.Update(kTick);
    ASSERT_EQ(repair.GetPatient(), patient);
    ExpectVectorNear(repair.GetBeam()->GetStart(), patient->GetPosition());
    // Never above its hit points; whole, the repair ends.
    patient->SetHitPoints(100.0f - rate * kTick * 0.5f);
    ai.Update(kTick);
    EXPECT_EQ(patient->GetHitPoints(), 100.0f);
    EXPECT_EQ(repair.GetPatient(), patient);
    ai.Update(kTick);
    EXPECT_EQ(repair.GetPatient(), nullptr);
    EXPECT_EQ(repair.GetBeam(), nullptr);
    EXPECT_EQ(patient->GetRepairEffectCount(), 0);

    // A worse-off mate takes the beam only at the next choice, "repairTimeLimit" later.
    patient->SetHitPoints(90.0f);
    ai.Update(kTick);
    ASSERT_EQ(repair.GetPatient(), patient);
    other->SetHitPoints(10.0f);
    ai.Update(kTick);
    EXPECT_EQ(repair.GetPatient(), patient);
    ai.Update(30.0f);
    EXPECT_EQ(repair.GetPatient(), other);
    EXPECT_EQ(patient->GetRepairEffectCount(), 0);
    EXPECT_EQ(other->GetRepairEffectCount(), 1);

    // Leaving the task ends the repair and switches the repairers off.
    GiveTask(*repairer, 1);
    EXPECT_EQ(repair.GetPatient(), nullptr);
    EXPECT_EQ(repair.GetBeam(), nullptr);
    for (TestShip* ship : {repairer, patient, other})
        EXPECT_EQ(ship->GetRepairEffectCount(), 0);

    // A patient that dies is let go of; the next tick tidies up.
    other->SetHitPoints(10.0f);
    GiveTask(*repairer, 7);
    ai.Update(kTick);
    ASSERT_EQ(repair.GetPatient(), other);
    other->Kill();
    ai.Update(kTick);
    EXPECT_EQ(repair.GetPatient(), patient);
    // The AI that goes with its pilot takes its repair effect with it.
    ASSERT_EQ(patient->GetRepairEffectCount(), 1);
    repairer->GetPilot()->Kill();
    EXPECT_EQ(patient->GetRepairEffectCount(), 0);
}

// The records: the running task by its id (none, FollowLeader, the never started UnderAttack),
// Repair's timer and patient; a loaded repair that holds a patient draws its beam on the next tick.
TEST_F(SupportStrategiesTest, RecordsComeBackByteForByteAndALoadedRepairDrawsItsBeam)
{
    TestShip* repairer = Member("repairer", Vector3(), {"flight_repairer"});
    TestShip* patient = Member("patient", Vector3(0.0f, 0.0f, 100.0f));
    patient->SetHitPoints(40.0f);
    PilotAI& ai = AIOf(*repairer);

    for (const PilotAI::StrategySlot slot : {PilotAI::kCloaking, PilotAI::kMissileDefence, PilotAI::kRepair})
    {
        Task& strategy = *ai.GetStrategy(slot);
        SCOPED_TRACE(strategy.GetClassID().GetID());
        const size_t extra = slot == PilotAI::kRepair ? 8 : 0;
        const std::vector<unsigned char> idle = RecordOf(strategy);
        // The running task's id follows the separator and the two member records.
        const size_t at = idle.size() - extra - 4;
        for (const int32_t running : {-1, kFollowLeaderId, kUnderAttackId, 999})
        {
            std::vector<unsigned char> record = idle;
            std::memcpy(record.data() + at, &running, 4);
            PilotAI other;
            Task& copy = *other.GetStrategy(slot);
            const std::vector<unsigned char> again = Resaved(copy, record);
            int32_t loaded = 0;
            std::memcpy(&loaded, again.data() + at, 4);
            EXPECT_EQ(loaded, running == 999 ? -1 : running);
            if (running != 999)
            {
                EXPECT_EQ(again, record);
            }
        }
        // Repair's timer at the edges of its kind comes back bit for bit.
        const std::vector<uint32_t> timers =
            slot == PilotAI::kRepair
                ? std::vector<uint32_t>{0x80000000u, 0x7F7FFFFFu, 0xFF800000u, 0x7FC00001u}
                : std::vector<uint32_t>{};
        for (const uint32_t timer : timers)
        {
            std::vector<unsigned char> record = idle;
            std::memcpy(record.data() + idle.size() - 8, &timer, 4);
            PilotAI other;
            EXPECT_EQ(Resaved(*other.GetStrategy(slot), record), record) << timer;
        }
        for (size_t cut = 0; cut < idle.size(); cut += 4)
        {
            PilotAI other;
            MemoryStream in = StreamOf(std::vector<unsigned char>(idle.begin(), idle.begin() + cut));
            EXPECT_FALSE(other.GetStrategy(slot)->LoadState(in)) << cut;
        }
    }

    GiveTask(*repairer, 7);
    ai.Update(0.25f);
    Repair& repair = RepairOf(*repairer);
    ASSERT_EQ(repair.GetPatient(), patient);
    const std::vector<unsigned char> record = RecordOf(repair);
    EXPECT_EQ(std::vector<unsigned char>(record.end() - 12, record.end()),
              WordBytes({uint32_t{kFollowLeaderId}, 0x3E800000u, patient->GetUniqID().Get()}));

    // Into the AI of another repairer of the flight: the patient and the timer, no beam yet.
    TestShip* second = Member("second", Vector3(50.0f, 0.0f, 0.0f), {"flight_repairer"});
    Repair& copy = RepairOf(*second);
    EXPECT_EQ(Resaved(copy, record), record);
    EXPECT_EQ(copy.GetPatient(), patient);
    EXPECT_EQ(copy.GetTimer(), 0.25f);
    EXPECT_EQ(copy.GetBeam(), nullptr);
    const float before = patient->GetHitPoints();
    copy.Process(kTick);
    ASSERT_NE(copy.GetBeam(), nullptr);
    EXPECT_EQ(copy.GetBeam()->GetColor(), 0xFFFFFF00u);
    ExpectVectorNear(copy.GetBeam()->GetEnd(), second->GetPosition());
    EXPECT_GT(patient->GetHitPoints(), before);
    // Two repairers hold two counts; each gives its own back.
    EXPECT_EQ(patient->GetRepairEffectCount(), 2);
    copy.Stop();
    repair.Stop();
    EXPECT_EQ(patient->GetRepairEffectCount(), 0);
}

// The AI's record carries the support strategies in their slots and makes the saved one current.
TEST_F(SupportStrategiesTest, TheAIsRecordKeepsTheRunningSupportTask)
{
    TestShip* repairer = Member("repairer", Vector3(), {"flight_repairer"});
    TestShip* patient = Member("patient", Vector3(0.0f, 0.0f, 100.0f));
    patient->SetHitPoints(40.0f);
    for (const int32_t task : {5, 6, 7})
    {
        GiveTask(*repairer, task);
        AIOf(*repairer).Update(kTick);
        MemoryStream out(0);
        ASSERT_TRUE(AIOf(*repairer).Save(out));
        const std::vector<unsigned char> record = Drain(out);
        ObjectLinkResolver resolver;
        PilotAI copy;
        MemoryStream in = StreamOf(record);
        ASSERT_TRUE(copy.Load(in));
        resolver.ResolveAll();
        EXPECT_EQ(copy.GetStrategyClassID(), 110 + task);
        MemoryStream again(0);
        ASSERT_TRUE(copy.Save(again));
        EXPECT_EQ(Drain(again), record);
        if (task == 7)
        {
            EXPECT_EQ(static_cast<Repair*>(copy.GetStrategy(PilotAI::kRepair))->GetPatient(), patient);
        }
    }
}
} // namespace
