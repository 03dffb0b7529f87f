// Ships coming home: the docking queue at a carrier's hangar, the wingmen sent in
// one by one, the corridor into the hangar, the final docking and what the flight
// learns of it, the flight through a portal, and the records of the tasks and
// their strategies. The carrier's machinery is a hangar of the test's own.

#include "ai/DockingTasks.h"
#include "ai/Hangar.h"
#include "ai/HangarStrategies.h"
#include "ai/ScriptedServices.h"
#include "core/LogCapture.h"
#include "core/MathExpect.h"
#include "core/StreamBytes.h"
#include "forces/PlayerFixture.h"
#include "game/ObjectLinkResolver.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/Vector3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace
{
constexpr float kDt = 0.1f;

// The docking queue and gate of a carrier, with points the test places.
class TestHangar final : public Hangar
{
public:
    int TakeTicket() override
    {
        const int ticket = static_cast<int>(UniqID::Next().Get());
        tickets.push_back(ticket);
        return ticket;
    }
    void LeaveQueue(int ticket) override
    {
        const auto found = std::find(tickets.begin(), tickets.end(), ticket);
        if (found != tickets.end())
            tickets.erase(found);
        if (gate == ticket)
            gate = 0;
    }
    Vector3 GetHoldPoint(int ticket) override
    {
        const auto found = std::find(tickets.begin(), tickets.end(), ticket);
        return found != tickets.end() ? hold(static_cast<int>(found - tickets.begin())) : Vector3();
    }
    bool TryLockGate(int ticket) override
    {
        if (tickets.empty() || tickets.front() != ticket || gate != 0)
            return false;
        gate = ticket;
        return true;
    }
    void ReleaseGate(int ticket) override
    {
        if (gate == ticket)
            gate = 0;
    }
    bool IsGateLocked() override { return gate != 0; }
    bool IsQueueEmpty() override { return tickets.empty(); }
    Vector3 GetInnerPoint() override { return inner; }
    Vector3 GetOuterPoint() override { return outer; }
    float GetOuterRadius() override { return outerRadius; }
    float GetInnerRadius() override { return innerRadius; }
    float GetDispatcherValue() override { return 0.0f; }
    void QueueLaunch(ShipCarcass*) override {}
    bool RunDispatcher() override { return true; }

    std::vector<int> tickets;
    int gate = 0;
    // Where the k-th flight of the queue waits.
    std::function<Vector3(int)> hold = [](int k) { return Vector3(100.0f * static_cast<float>(k + 1), 0.0f, 0.0f); };
    Vector3 inner{0.0f, 0.0f, 0.0f};
    Vector3 outer{0.0f, 0.0f, 100.0f};
    float innerRadius = 5.0f;
    float outerRadius = 10.0f;
};

// The test hangars of the carriers.
std::map<BaseCarcass*, Hangar*> g_testHangars;

Hangar* FindTestHangar(BaseCarcass* carrier)
{
    const auto found = g_testHangars.find(carrier);
    return found != g_testHangars.end() ? found->second : nullptr;
}

std::vector<unsigned char> Record(Task& task)
{
    MemoryStream out(0);
    EXPECT_TRUE(task.SaveState(out));
    return Drain(out);
}

// The record loaded into the task, its references bound.
bool LoadRecord(Task& task, const std::vector<unsigned char>& record)
{
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(record);
    const bool loaded = task.LoadState(in);
    resolver.ResolveAll();
    return loaded;
}

void PutWord(std::vector<unsigned char>& record, size_t offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, sizeof value);
}

int32_t WordAt(const std::vector<unsigned char>& record, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

class DockingTasksTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_previousFinder = SetHangarFinder(&FindTestHangar);
        g_AIParameters->m_leadToHangarPositioningAccuracy = 20.0f;
        g_AIParameters->m_leadToPortalPositioningAccuracy = 25.0f;
        g_AIParameters->m_collisionAvoidanceDistance = 2.0f;
        g_AIParameters->m_wayCheckFrequency = 0.5f;
    }
    void TearDown() override
    {
        // As a world's end does: the pilots let go of their carriers before the layers go. Their AIs
        // may still ask for the carriers' hangars as they go.
        if (g_Root != nullptr)
            ForEachLive<GamePilot>([](GamePilot& pilot) { pilot.Kill(); });
        PlayerFixture::TearDown();
        SetHangarFinder(m_previousFinder);
        g_testHangars.clear();
    }

    // A hangar that lives as long as the test.
    TestHangar& NewHangar() { return m_hangars.emplace_back(); }

    // A big ship with the test's hangar, not the player's mothership.
    BigShip* Carrier(TestHangar& hangar, const char* captain = "captain")
    {
        BigShip* carrier = NewBigShip(captain);
        g_testHangars[carrier] = &hangar;
        return carrier;
    }
    // An interceptor flown by a new pilot.
    Interceptor* Fighter(const char* pilotName, const Vector3& position = Vector3::kZero)
    {
        auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
        EXPECT_NE(fighter, nullptr);
        fighter->AssignUID();
        fighter->SetPosition(position, true);
        fighter->SetPilot(NewPilot(pilotName));
        return fighter;
    }
    // Runs the task until it leaves the step or the ticks are spent.
    static void RunTicks(Task& task, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            task.Process(kDt);
    }

    HangarFinder m_previousFinder = nullptr;
    std::deque<TestHangar> m_hangars;
};

TEST(DockingCorridor, InsideIsCloserThanTheRadiusToTheSegmentWhereverTheCarrierStands)
{
    const struct
    {
        Vector3 point;
        bool inside;
    } cases[] = {{{5, 0, 50}, true},    {{0, 0, -5}, true},     {{0, 0, 105}, true}, {{15, 0, 50}, false},
                 {{0, 0, -15}, false},  {{0, 0, 115}, false},   {{7, 7, 0}, true},   {{8, 8, 100}, false}};
    for (const Vector3 shift : {Vector3(0, 0, 0), Vector3(5000, 0, 0), Vector3(-3000, 200, 9000)})
    {
        for (const auto& c : cases)
        {
            EXPECT_EQ(IsInCorridor(c.point + shift, Vector3(0, 0, 0) + shift, Vector3(0, 0, 100) + shift, 10.0f),
                      c.inside)
                << c.point.x << " " << c.point.y << " " << c.point.z << " shifted by " << shift.x;
        }
    }
    // A corridor of no length is the sphere around its mouth.
    EXPECT_TRUE(IsInCorridor({3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 10.0f));
    EXPECT_FALSE(IsInCorridor({30, 0, 0}, {0, 0, 0}, {0, 0, 0}, 10.0f));
}

// Two leaders queue for one hangar: only the ticket at the front locks the gate and leaves the
// hold; when the first lets go, the second follows. Finishing frees the gate at once.
TEST_F(DockingTasksTest, TwoLeadersForOneHangarOnlyTheFirstInTheQueueLeavesItsHold)
{
    TestHangar& hangar = NewHangar();
    BigShip* carrier = Carrier(hangar);
    ScriptedServices first;
    ScriptedServices second;
    first.position = Vector3(100, 0, 0);
    second.position = Vector3(200, 0, 0);
    LeadToHangar a;
    LeadToHangar b;
    a.Attach(&first);
    b.Attach(&second);
    a.Start(carrier);
    b.Start(carrier);
    ASSERT_EQ(hangar.tickets.size(), 2u);
    EXPECT_EQ(static_cast<int>(a.GetTicket().Get()), hangar.tickets[0]);
    EXPECT_EQ(static_cast<int>(b.GetTicket().Get()), hangar.tickets[1]);
    EXPECT_GT(UniqID::GetCounter(), b.GetTicket().Get());

    RunTicks(a, 1);
    RunTicks(b, 3);
    EXPECT_EQ(a.GetStep(), LeadToHangar::kWingmenDocking);
    EXPECT_EQ(hangar.gate, hangar.tickets[0]);
    EXPECT_EQ(b.GetStep(), LeadToHangar::kApproaching);
    EXPECT_STREQ(b.GetName().c_str(), "LeadToHangar\\Approaching");
    // Without a flight there is no one to send ahead: on to the docking, collisions off.
    RunTicks(a, 1);
    EXPECT_EQ(a.GetStep(), LeadToHangar::kDocking);
    EXPECT_STREQ(a.GetName().c_str(), "LeadToHangar\\Docking");
    EXPECT_FALSE(a.IsOver());

    a.Stop();
    EXPECT_EQ(hangar.tickets.size(), 1u);
    EXPECT_EQ(hangar.gate, 0);
    EXPECT_FALSE(a.GetTicket().IsValid());
    // Now first in the queue, the second waits at the first hold point.
    RunTicks(b, 1);
    EXPECT_EQ(b.GetStep(), LeadToHangar::kApproaching);
    second.position = Vector3(100, 0, 0);
    RunTicks(b, 1);
    EXPECT_EQ(b.GetStep(), LeadToHangar::kWingmenDocking);
    EXPECT_EQ(hangar.gate, static_cast<int>(b.GetTicket().Get()));

    // The carrier goes: the rest of the steps pass one a tick and the task finishes.
    carrier->Kill();
    const int32_t steps[] = {LeadToHangar::kDocking, LeadToHangar::kFinalizeDocking, LeadToHangar::kFinalizeDocking};
    for (const int32_t step : steps)
    {
        RunTicks(b, 1);
        EXPECT_EQ(b.GetStep(), step);
    }
    EXPECT_TRUE(b.IsOver());
    EXPECT_FALSE(b.GetTicket().IsValid());
}

// The leader sends its wingmen in, the last first, each alone in a new flight of the group and
// ordered home by itself.
TEST_F(DockingTasksTest, WingmenLeaveAsFlightsOfOneOrderedHomeEachByItself)
{
    const struct
    {
        const char* what;
        int wingmen;
        bool grouped;
        bool shiplessLast;
        int moved;
        int logged;
    } cases[] = {{"alone", 0, true, false, 0, 0},
                 {"three", 2, true, false, 2, 0},
                 {"no group", 2, false, false, 0, 0},
                 {"a member without a ship last", 1, true, true, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A hangar each: the wingmen sent home queue at theirs.
        TestHangar& hangar = NewHangar();
        BigShip* carrier = Carrier(hangar);
        const std::string name = std::string("Flight ") + c.what;
        RecordingShip* lead = Ship("lead", Vector3(100, 0, 0));
        ShipFlight* flight =
            c.grouped ? FlightOf(*m_group, name.c_str(), {lead}) : NewFlight(name.c_str());
        if (!c.grouped)
            flight->AddShip(lead);
        std::vector<RecordingShip*> wingmen;
        for (int i = 0; i < c.wingmen; ++i)
        {
            wingmen.push_back(Ship("wing", Vector3(120.0f + 10.0f * static_cast<float>(i), 0, 0)));
            flight->AddShip(wingmen.back());
        }
        if (c.shiplessLast)
            flight->AddMember(ShiplessPilot("walker"));
        const int flightsBefore = m_group->GetFlightCount();
        const size_t mark = MarkLog();

        LeadToHangar task;
        task.Attach(&AIOf(*lead));
        task.Start(carrier);
        const int ticket = static_cast<int>(task.GetTicket().Get());
        RunTicks(task, 2);
        EXPECT_EQ(task.GetStep(), LeadToHangar::kDocking);
        EXPECT_FALSE(lead->IsCollidable());
        EXPECT_EQ(m_group->GetFlightCount(), flightsBefore + c.moved);
        EXPECT_EQ(CountLogged(mark, "contains NULL pointer as flight->LastShip()"), c.logged);
        EXPECT_EQ(lead->GetFlight(), flight);
        EXPECT_TRUE(lead->Received<CommandComeToHangar>().empty());
        for (RecordingShip* wing : wingmen)
        {
            const std::vector<CommandComeToHangar*> orders = wing->Received<CommandComeToHangar>();
            if (c.moved == 0)
            {
                EXPECT_EQ(wing->GetFlight(), flight);
                EXPECT_TRUE(orders.empty());
                continue;
            }
            ASSERT_NE(wing->GetFlight(), nullptr);
            EXPECT_NE(wing->GetFlight(), flight);
            EXPECT_EQ(wing->GetFlight()->GetShipCount(), 1);
            EXPECT_EQ(wing->GetFlight()->GetGroup(), m_group);
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0]->GetTarget(), carrier);
        }
        EXPECT_EQ(flight->GetShipCount(), 1 + (c.moved == 0 ? c.wingmen : 0));
        task.Stop();
        EXPECT_TRUE(lead->IsCollidable());
        EXPECT_EQ(std::count(hangar.tickets.begin(), hangar.tickets.end(), ticket), 0);
        Forget({lead});
        for (RecordingShip* wing : wingmen)
            Forget({wing});
    }
}

// Only what is not the goal sends a leader round it.
TEST_F(DockingTasksTest, OnlyAnObstacleThatIsNotTheGoalStartsADetour)
{
    TestHangar& hangar = NewHangar();
    BigShip* carrier = Carrier(hangar);
    SpaceCarcass* rock = Make(Vector3(50, 0, 0), 50.0f);
    ScriptedServices services;
    services.position = Vector3(0, 0, 0);
    LeadToHangar task;
    task.Attach(&services);
    task.Start(carrier);

    services.obstacle = carrier;
    RunTicks(task, 5);
    EXPECT_EQ(task.GetStep(), LeadToHangar::kApproaching);
    EXPECT_GT(services.steeringCalls + static_cast<int>(services.pushes.size()), 0);

    services.obstacle = rock;
    RunTicks(task, 1);
    EXPECT_EQ(task.GetStep(), LeadToHangar::kAvoiding);
    EXPECT_STREQ(task.GetName().c_str(), "LeadToHangar\\AvoidCollision");
    // Back at the hold point the detour ends and the approach goes on.
    services.obstacle = nullptr;
    services.position = Vector3(100, 0, 0);
    RunTicks(task, 1);
    EXPECT_EQ(task.GetStep(), LeadToHangar::kApproaching);
    RunTicks(task, 1);
    EXPECT_EQ(task.GetStep(), LeadToHangar::kWingmenDocking);
}

// Dock keeps a fifth of the ship's speed along the corridor over the carrier's own velocity,
// flying to the mouth from outside the corridor and to the inner point inside it.
TEST_F(DockingTasksTest, DockFliesTheCorridorAtAFifthOfItsSpeedOverTheCarriers)
{
    TestHangar& hangar = NewHangar();
    hangar.outer = Vector3(0, 0, 100);
    hangar.inner = Vector3(0, 0, 20);
    BigShip* carrier = Carrier(hangar);
    carrier->GetBody().SetVelocity(Vector3d(3.0, 0.0, 4.0));
    const Vector3 carrierVelocity = carrier->GetPhysicsVelocity();
    ASSERT_NEAR(carrierVelocity.x, 3.0f, 1e-4);
    const struct
    {
        Vector3 position;
        Vector3 goal;
    } cases[] = {{{40, 0, 150}, hangar.outer}, {{4, 0, 60}, hangar.inner}};
    for (const auto& c : cases)
    {
        ScriptedServices services;
        ScriptedServices expected;
        services.position = expected.position = c.position;
        Dock dock;
        dock.Attach(&services);
        dock.Start(carrier);
        FollowDevice follow;
        follow.Attach(&expected);
        dock.Process(kDt);
        follow.Process(c.goal, Vector3(0, 0, -1) * (0.2f * services.maxSpeed) + carrierVelocity, kDt);
        ExpectVectorNear(services.steering, expected.steering, 1e-4f);
        ASSERT_EQ(services.pushes.size(), expected.pushes.size());
        for (size_t i = 0; i < services.pushes.size(); ++i)
            ExpectVectorNear(services.pushes[i].force, expected.pushes[i].force, 1e-4f);
        EXPECT_FALSE(dock.IsOver());
    }
}

// Within the inner radius a ship docks into the carrier's own hangar when the carrier is not the
// player's mothership; a ship that is no interceptor is refused and stays out. Either way the
// task ends.
TEST_F(DockingTasksTest, DockStoresTheShipInItsOwnCarriersHangarWithinTheInnerRadius)
{
    TestHangar& hangar = NewHangar();
    hangar.inner = Vector3(0, 0, 300);
    BigShip* carrier = Carrier(hangar);
    Interceptor* fighter = Fighter("ace", Vector3(0, 0, 305.5f));
    RecordingShip* other = Ship("other", Vector3(0, 0, 304));
    Dock dock;
    dock.Attach(fighter->GetPilot()->GetAI());
    dock.Start(carrier);
    EXPECT_FALSE(fighter->IsCollidable());
    dock.Process(0.0f);
    dock.Process(kDt);
    EXPECT_FALSE(dock.IsOver()) << "5.5 from the inner point";
    fighter->SetPosition(Vector3(0, 0, 304), true);
    dock.Process(0.0f);
    EXPECT_FALSE(dock.IsOver()) << "a step without time";
    dock.Process(kDt);
    EXPECT_TRUE(dock.IsOver());
    EXPECT_GE(carrier->GetHangar()->IndexOf(fighter), 0);

    Dock refused;
    refused.Attach(&AIOf(*other));
    refused.Start(carrier);
    refused.Process(kDt);
    EXPECT_TRUE(refused.IsOver());
    EXPECT_TRUE(other->IsActive());
    refused.Stop();
    EXPECT_TRUE(other->IsCollidable());
}

TEST_F(DockingTasksTest, ADockWhoseCarrierIsDestroyedEndsOnTheNextTickWithCollisionsBack)
{
    TestHangar& hangar = NewHangar();
    BigShip* carrier = Carrier(hangar);
    RecordingShip* ship = Ship("ace", Vector3(0, 0, 500));
    DockWingman strategy;
    strategy.Attach(&AIOf(*ship));
    strategy.Start(carrier);
    EXPECT_STREQ(strategy.GetName().c_str(), "DockWingman\\Dock");
    EXPECT_FALSE(ship->IsCollidable());
    strategy.Process(kDt);
    EXPECT_FALSE(strategy.IsOver());
    carrier->Kill();
    // A step without time leaves the docking untouched.
    strategy.Process(0.0f);
    EXPECT_FALSE(strategy.IsOver());
    strategy.Process(kDt);
    EXPECT_TRUE(strategy.IsOver());
    strategy.Stop();
    EXPECT_TRUE(ship->IsCollidable());
}

// The final step docks first and tells the flight only of a docking that happened: a ship the
// hangar refuses stays in space with its task and ring, and its collisions come back.
TEST_F(DockingTasksTest, TheFlightLearnsOfADockingOnlyOnceItHappened)
{
    TestHangar& hangar = NewHangar();
    hangar.inner = Vector3(0, 0, 0);
    hangar.hold = [](int) { return Vector3(0, 0, 0); };
    BigShip* mothership = NewBigShip("admiral");
    FlightOf(*m_group, "Mothership", {mothership});
    ASSERT_EQ(m_player->GetMothership(), mothership);
    g_testHangars[mothership] = &hangar;
    BigShip* carrier = Carrier(hangar);

    const struct
    {
        const char* what;
        BigShip* carrier;
        bool interceptor;
        bool docked;
    } cases[] = {{"a corvette at the mothership", mothership, false, false},
                 {"a ship that is no interceptor at another carrier", carrier, false, false},
                 {"an interceptor at another carrier", carrier, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShipCarcass* ship = c.interceptor ? static_cast<ShipCarcass*>(Fighter("ace")) : Ship("ace");
        ShipFlight* flight = FlightOf(*m_group, c.what, {ship});
        flight->Select();
        flight->Update(0.0f);
        ASSERT_TRUE(ship->IsRingWanted());
        LeadToHangar task;
        task.Attach(ship->GetPilot()->GetAI());
        task.Start(c.carrier);
        RunTicks(task, 3);
        EXPECT_EQ(task.GetStep(), LeadToHangar::kFinalizeDocking);
        EXPECT_EQ(hangar.gate, static_cast<int>(task.GetTicket().Get()));
        RunTicks(task, 1);
        EXPECT_TRUE(task.IsOver());
        // The gate is free for the next flight at once: a docked ship's AI does not run again.
        EXPECT_TRUE(hangar.tickets.empty());
        EXPECT_EQ(hangar.gate, 0);
        PilotHolder* member = flight->FindHolderByShip(ship);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->GetTask() == PilotHolder::kTaskToBase, c.docked);
        EXPECT_EQ(ship->IsRingWanted(), !c.docked);
        EXPECT_EQ(ship->IsActive(), !c.docked);
        EXPECT_EQ(carrier->GetHangar()->Contains(ship), c.docked);
        task.Stop();
        if (!c.docked)
        {
            EXPECT_TRUE(ship->IsCollidable());
        }
    }
}

// A ship that joins the leader on the way in ends the docking: the flight stays out and the gate
// is free again.
TEST_F(DockingTasksTest, ALeaderWhoseFlightGrowsOnTheWayInEndsWithoutDocking)
{
    TestHangar& hangar = NewHangar();
    hangar.inner = Vector3(0, 0, 400);
    hangar.hold = [](int) { return Vector3(0, 0, 0); };
    BigShip* carrier = Carrier(hangar);
    Interceptor* lead = Fighter("ace");
    ShipFlight* flight = FlightOf(*m_group, "Alpha", {lead});
    LeadToHangar task;
    task.Attach(lead->GetPilot()->GetAI());
    task.Start(carrier);
    RunTicks(task, 3);
    EXPECT_EQ(task.GetStep(), LeadToHangar::kDocking);
    EXPECT_FALSE(task.IsOver());
    flight->AddShip(Fighter("late", Vector3(0, 0, 30)));
    RunTicks(task, 1);
    EXPECT_TRUE(task.IsOver());
    EXPECT_TRUE(hangar.tickets.empty());
    EXPECT_EQ(hangar.gate, 0);
    EXPECT_TRUE(lead->IsActive());
    EXPECT_FALSE(carrier->GetHangar()->Contains(lead));
}

TEST_F(DockingTasksTest, ALeaderFliesToThePortalsGateAndThenIntoThePortal)
{
    lua_State* L = ScriptBase::GetState();
    ScriptBase::RegisterScriptClass(L, kScriptClassVector3, [](lua_State*) {});
    lua_pushnumber(L, ScriptClassTable[kScriptClassVector3]);
    lua_setglobal(L, "VECTOR_TAG");
    ASSERT_EQ(Lua4::DoString(L, "function DOCK_GATE() return settag({id = 0, x = 0, y = 0, z = 300}, VECTOR_TAG) end"),
              Lua4::kStatusOk);
    ImdWriter::Mesh ring = BallMesh(1.0f);
    ImdWriter::RefPoint point;
    point.text = "PortalIn:DOCK_GATE";
    ring.refPoints.push_back(point);
    WriteMesh("ring", ring);
    auto* portal = Make<Portal>(Vector3(0, 0, 0), 50.0f, "ring");
    ASSERT_TRUE(portal->FindGate());

    ScriptedServices services;
    services.position = Vector3(0, 0, 1000);
    ComeToPortal strategy;
    strategy.Attach(&services);
    strategy.Start(portal);
    EXPECT_STREQ(strategy.GetName().c_str(), "ComeToPortal\\LeadToPortal\\Approaching");
    // The portal in the way is the goal, not an obstacle.
    services.obstacle = portal;
    const struct
    {
        Vector3 position;
        int32_t step;
        bool over;
    } path[] = {{{0, 0, 326}, LeadToPortal::kApproaching, false},
                {{0, 0, 324}, LeadToPortal::kFinalizeDocking, false},
                {{0, 0, 26}, LeadToPortal::kFinalizeDocking, false},
                {{0, 0, 24}, LeadToPortal::kFinalizeDocking, true}};
    for (const auto& p : path)
    {
        services.position = p.position;
        strategy.Process(kDt);
        EXPECT_EQ(strategy.GetLead().GetStep(), p.step) << p.position.z;
        EXPECT_EQ(strategy.IsOver(), p.over) << p.position.z;
    }

    // A portal that goes ends the flight on the next tick.
    strategy.Start(portal);
    services.position = Vector3(0, 0, 1000);
    strategy.Process(kDt);
    EXPECT_FALSE(strategy.IsOver());
    portal->Kill();
    strategy.Process(kDt);
    EXPECT_TRUE(strategy.IsOver());
    // Anything but a portal is no goal.
    strategy.Start(Make(Vector3(0, 0, 0)));
    strategy.Process(kDt);
    EXPECT_TRUE(strategy.IsOver());
}

TEST_F(DockingTasksTest, ComeToHangarFramesTheLeadAndIsOverWithIt)
{
    TestHangar& hangar = NewHangar();
    BigShip* carrier = Carrier(hangar);
    ScriptedServices services;
    services.position = Vector3(100, 0, 0);
    ComeToHangar strategy;
    EXPECT_TRUE(strategy.IsOver()) << "not attached";
    strategy.Attach(&services);
    EXPECT_TRUE(strategy.IsOver()) << "no task runs";
    EXPECT_STREQ(strategy.GetName().c_str(), "ComeToHangar\\no subtask selected");
    strategy.Start(carrier);
    EXPECT_EQ(strategy.GetCurrentTask(), &strategy.GetLead());
    EXPECT_STREQ(strategy.GetName().c_str(), "ComeToHangar\\LeadToHangar\\Approaching");
    strategy.Process(kDt);
    EXPECT_STREQ(strategy.GetName().c_str(), "ComeToHangar\\LeadToHangar\\WingmenDocking");
    // A new start leaves the old place in the queue before it takes the next.
    strategy.Start(carrier);
    ASSERT_EQ(hangar.tickets.size(), 1u);
    EXPECT_EQ(hangar.gate, 0);
    strategy.Stop();
    EXPECT_TRUE(hangar.tickets.empty());
    EXPECT_EQ(strategy.GetGoal(), carrier) << "the goal stays held";
}

// Records re-saved byte for byte; damaged ones refused.
TEST_F(DockingTasksTest, TheTasksRecordsComeBackByteForByte)
{
    TestHangar& hangar = NewHangar();
    BigShip* carrier = Carrier(hangar);
    ScriptedServices services;

    Dock dock;
    dock.Attach(&services);
    dock.Start(carrier);
    std::vector<unsigned char> record = Record(dock);
    ASSERT_EQ(record.size(), 20u);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(record, 12)), carrier->GetUniqID().Get());
    PutWord(record, 16, 1);
    Dock copy;
    copy.Attach(&services);
    ASSERT_TRUE(LoadRecord(copy, record));
    EXPECT_TRUE(copy.IsOver());
    EXPECT_EQ(Record(copy), record);

    LeadToHangar lead;
    lead.Attach(&services);
    lead.Start(carrier);
    const std::vector<unsigned char> base = Record(lead);
    const size_t stepAt = base.size() - 4;
    for (int32_t step = LeadToHangar::kApproaching; step <= LeadToHangar::kAvoiding; ++step)
    {
        std::vector<unsigned char> stepped = base;
        PutWord(stepped, stepAt, step);
        LeadToHangar loaded;
        loaded.Attach(&services);
        ASSERT_TRUE(LoadRecord(loaded, stepped)) << step;
        EXPECT_EQ(loaded.GetStep(), step);
        EXPECT_EQ(loaded.GetTicket(), lead.GetTicket());
        EXPECT_EQ(Record(loaded), stepped) << step;
    }

    ComeToPortal portalStrategy;
    LeadToPortal& toPortal = portalStrategy.GetLead();
    toPortal.Attach(&services);
    std::vector<unsigned char> portalRecord = Record(toPortal);
    PutWord(portalRecord, portalRecord.size() - 4, LeadToPortal::kFinalizeDocking);
    PutWord(portalRecord, portalRecord.size() - 8, 0);
    LeadToPortal loadedPortal;
    loadedPortal.Attach(&services);
    ASSERT_TRUE(LoadRecord(loadedPortal, portalRecord));
    EXPECT_EQ(loadedPortal.GetStep(), LeadToPortal::kFinalizeDocking);
    EXPECT_STREQ(loadedPortal.GetName().c_str(), "LeadToPortal\\FinalizeDocking");
    EXPECT_EQ(Record(loadedPortal), portalRecord);

    // Goals that are gone bind to none, and the tasks end on their next tick.
    const auto gone = static_cast<int32_t>(UniqID::Next().Get());
    std::vector<unsigned char> orphanDock = record;
    PutWord(orphanDock, 12, gone);
    PutWord(orphanDock, 16, 0);
    Dock orphan;
    orphan.Attach(&services);
    ASSERT_TRUE(LoadRecord(orphan, orphanDock));
    EXPECT_FALSE(orphan.IsOver());
    orphan.Process(kDt);
    EXPECT_TRUE(orphan.IsOver());
    std::vector<unsigned char> orphanPortal = portalRecord;
    PutWord(orphanPortal, orphanPortal.size() - 12, gone);
    LeadToPortal lostPortal;
    lostPortal.Attach(&services);
    ASSERT_TRUE(LoadRecord(lostPortal, orphanPortal));
    EXPECT_FALSE(lostPortal.IsOver());
    lostPortal.Process(kDt);
    EXPECT_TRUE(lostPortal.IsOver());

    // A wrong separator, a short record and a step no task has are refused.
    const struct
    {
        const char* what;
        Task* task;
        std::vector<unsigned char> bytes;
    } damaged[] = {
        {"separator", &copy, [&] { auto r = record; r[0] ^= 1; return r; }()},
        {"short Dock", &copy, std::vector<unsigned char>(record.begin(), record.end() - 1)},
        {"short LeadToHangar", &lead, std::vector<unsigned char>(base.begin(), base.end() - 2)},
        {"step 5", &lead, [&] { auto r = base; PutWord(r, stepAt, 5); return r; }()},
        {"step -1", &lead, [&] { auto r = base; PutWord(r, stepAt, -1); return r; }()},
        {"portal step 3", &loadedPortal, [&] { auto r = portalRecord; PutWord(r, r.size() - 4, 3); return r; }()},
    };
    for (const auto& d : damaged)
        EXPECT_FALSE(LoadRecord(*d.task, d.bytes)) << d.what;
}

// The strategies' records with their running task and without; ComeToHangar resumes its lead
// for any saved id but -1, ComeToPortal only for 140.
TEST_F(DockingTasksTest, TheStrategiesRecordsKeepTheRunningTask)
{
    TestHangar& hangar = NewHangar();
    BigShip* carrier = Carrier(hangar);
    ScriptedServices services;
    ComeToHangar toHangar;
    toHangar.Attach(&services);
    ComeToPortal toPortal;
    toPortal.Attach(&services);
    DockWingman wingman;
    wingman.Attach(&services);

    const std::vector<unsigned char> idle = Record(toHangar);
    // Separator, lead task, goal id, running id, then the two unset helper lines.
    const size_t currentAt = idle.size() - 60 - 4;
    EXPECT_EQ(WordAt(idle, currentAt), -1);
    toHangar.Start(carrier);
    const std::vector<unsigned char> running = Record(toHangar);
    EXPECT_EQ(WordAt(running, currentAt), 134);
    EXPECT_EQ(static_cast<uint32_t>(WordAt(running, currentAt - 4)), carrier->GetUniqID().Get());

    const struct
    {
        const char* what;
        Strategy* strategy;
        std::vector<unsigned char> bytes;
        int32_t savedId;
        bool resumes;
    } cases[] = {
        {"ComeToHangar idle", &toHangar, idle, -1, false},
        {"ComeToHangar running", &toHangar, running, 134, true},
        {"ComeToHangar id 5", &toHangar, running, 5, true},
        {"ComeToPortal idle", &toPortal, Record(toPortal), -1, false},
        {"ComeToPortal running", &toPortal, Record(toPortal), 140, true},
        {"ComeToPortal id 139", &toPortal, Record(toPortal), 139, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = c.bytes;
        const size_t at = bytes.size() - 64;
        PutWord(bytes, at, c.savedId);
        ComeToHangar hangarCopy;
        ComeToPortal portalCopy;
        Strategy* copy = c.strategy == &toHangar ? static_cast<Strategy*>(&hangarCopy) : &portalCopy;
        copy->Attach(&services);
        ASSERT_TRUE(LoadRecord(*copy, bytes));
        Task* current = copy == &hangarCopy ? hangarCopy.GetCurrentTask() : portalCopy.GetCurrentTask();
        EXPECT_EQ(current != nullptr, c.resumes);
        if (c.savedId == -1 || (c.resumes && c.savedId != 5))
        {
            EXPECT_EQ(Record(*copy), bytes);
        }
        if (!c.resumes)
        {
            EXPECT_TRUE(copy->IsOver());
        }
        // A record cut short is refused.
        bytes.pop_back();
        EXPECT_FALSE(LoadRecord(*copy, bytes));
    }

    wingman.Start(carrier);
    const std::vector<unsigned char> docking = Record(wingman);
    ASSERT_EQ(docking.size(), 24u);
    DockWingman wingmanCopy;
    wingmanCopy.Attach(&services);
    ASSERT_TRUE(LoadRecord(wingmanCopy, docking));
    EXPECT_EQ(Record(wingmanCopy), docking);
    EXPECT_FALSE(LoadRecord(wingmanCopy, std::vector<unsigned char>(docking.begin() + 4, docking.end())));
}
} // namespace
