// What the pilot AI asks of its flight: the formation place, the leader, the cloak flag, the
// speed a flight flies at, obstacles and attack reports; a leader's attacks that call the
// wingmen in and the flight's missile range.
#include "FlightFixture.h"
#include "ForcesTestSupport.h"
#include "ai/AttackStrategies.h"
#include "ai/CommandKinds.h"
#include "ai/CommandQueue.h"
#include "ai/SkipperDevices.h"
#include "ai/WingmanStrategies.h"

#include <gtest/gtest.h>

namespace
{
class FlightPilotAITest : public FlightFixture
{
protected:
    void TearDown() override
    {
        // The layers delete what they hold regardless of references: the pilots go first (their
        // AI lets go of its tasks' targets and its queue) and the recorded commands let go of
        // theirs.
        for (RecordingShip* ship : m_ships)
        {
            ship->received.clear();
            if (ship->GetPilot() != nullptr)
                ship->GetPilot()->Kill();
        }
        FlightFixture::TearDown();
    }
    RecordingShip* Member(ShipFlight& flight, const char* name, const Vector3& at,
                          const char* kind = "ship10")
    {
        RecordingShip* ship = Ship(name, at, kind);
        flight.AddShip(ship);
        m_ships.push_back(ship);
        return ship;
    }
    std::vector<RecordingShip*> m_ships;
};

TEST_F(FlightPilotAITest, TheAIAsksItsFlightForItsPlaceItsLeaderAndItsCloak)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Member(*flight, "lead", Vector3(100, 0, 50));
    RecordingShip* wing = Member(*flight, "wing", Vector3(0, 0, 0));
    EXPECT_TRUE(AIOf(*lead).IsFlightLeader());
    EXPECT_FALSE(AIOf(*wing).IsFlightLeader());
    EXPECT_EQ(AIOf(*wing).GetFlight(), flight);

    Vector3 place;
    Vector3 velocity(1, 1, 1);
    AIOf(*wing).GetFormationPosition(&place, &velocity);
    ExpectNearVector(place, Vector3(120, 0, 20));
    ExpectNearVector(velocity, lead->GetPhysicsVelocity());

    EXPECT_TRUE(AIOf(*wing).SetFlightFlag(1));
    EXPECT_EQ(flight->GetCloakFlag(), 1);
    EXPECT_TRUE(AIOf(*lead).SetFlightFlag(0));
    EXPECT_EQ(flight->GetCloakFlag(), 0);

    // Without a flight: the own place, no leader, no cloak.
    RecordingShip* alone = Ship("alone", Vector3(7, 0, 0));
    m_ships.push_back(alone);
    AIOf(*alone).GetFormationPosition(&place, &velocity);
    ExpectNearVector(place, Vector3(7, 0, 0));
    ExpectNearVector(velocity, Vector3());
    EXPECT_FALSE(AIOf(*alone).IsFlightLeader());
    EXPECT_FALSE(AIOf(*alone).SetFlightFlag(1));
}

TEST_F(FlightPilotAITest, APlaceMayBeAskedWithoutOutputsOrShipAndAWingmanWithoutAMeshIsStillLogged)
{
    ShipFlight* flight = NewFlight();
    Member(*flight, "lead", Vector3(100, 0, 50));
    RecordingShip* wing = Member(*flight, "wing", Vector3(0, 0, 0));
    AIOf(*wing).GetFormationPosition(nullptr, nullptr);
    Vector3 place(1, 1, 1);
    Vector3 velocity(1, 1, 1);
    ShipFlight::GetFormationPosition(nullptr, &place, &velocity);
    ExpectNearVector(place, Vector3());
    ExpectNearVector(velocity, Vector3());

    // The flight's place stands in for the wingman's own position, yet reading that position is
    // what reports a ship without a mesh, and the report stays.
    wing->DropMesh();
    const std::string before = m_folder.ReadFile("LOGfile.txt");
    AIOf(*wing).GetFormationPosition(&place, nullptr);
    ExpectNearVector(place, Vector3(120, 0, 20));
    EXPECT_NE(m_folder.ReadFile("LOGfile.txt").substr(before.size()).find("has no mesh"), std::string::npos);
}

// A wingman may ask for its place between its leader's death and the flight's next update: a leader
// who died with his ship is replaced first, and one who lives on without his ship leaves no place
// to give. Neither is the flight's fault, so nothing is logged.
TEST_F(FlightPilotAITest, AWingmanAskingRightAfterItsLeadersDeathIsAnsweredWithoutAFault)
{
    for (const bool pilotDies : {true, false})
    {
        SCOPED_TRACE(pilotDies ? "the pilot dies with his ship" : "the pilot lives on");
        ShipFlight* flight = NewFlight();
        RecordingShip* lead = Member(*flight, "lead", Vector3(100, 0, 50));
        RecordingShip* second = Member(*flight, "second", Vector3(0, 0, 0));
        RecordingShip* third = Member(*flight, "third", Vector3(-50, 0, 0));
        const size_t before = m_folder.ReadFile("LOGfile.txt").size();
        if (pilotDies)
            lead->GetPilot()->Kill();
        lead->Kill();

        Vector3 place;
        Vector3 velocity(1, 1, 1);
        AIOf(*third).GetFormationPosition(&place, &velocity);
        if (pilotDies)
        {
            EXPECT_EQ(flight->GetLeaderShip(), second);
            ExpectNearVector(place, Vector3(20, 0, -30));
        }
        else
        {
            EXPECT_EQ(flight->GetLeaderShip(), nullptr);
            ExpectNearVector(place, third->GetPosition());
            ExpectNearVector(velocity, Vector3());
        }
        EXPECT_GT(flight->GetFormationRadius(), 0.0f);
        EXPECT_EQ(m_folder.ReadFile("LOGfile.txt").substr(before), "");
    }
}

TEST_F(FlightPilotAITest, AFlightFliesAtItsSlowestShipsSpeedAndItsLeaderAtSevenTenthsOfIt)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Member(*flight, "lead", Vector3());
    RecordingShip* slow = Member(*flight, "slow", Vector3(50, 0, 0), "ship20");
    RecordingShip* alone = Ship("alone", Vector3(0, 0, 300));
    m_ships.push_back(alone);
    ASSERT_EQ(lead->GetMaxSpeed(), 120.0f);
    ASSERT_EQ(flight->GetMinMaxSpeed(), 80.0f);
    struct Case
    {
        RecordingShip* ship;
        float speed;
    };
    // A long step, so that the full-speed force does not cut the push.
    const float dt = 10.0f;
    for (const Case& c : {Case{lead, 0.7f * 80.0f}, Case{slow, 80.0f}, Case{alone, 120.0f}})
    {
        PilotAI& ai = AIOf(*c.ship);
        ThrustDevice thrust(1.0f);
        thrust.Attach(&ai);
        const Vector3 before = ai.GetSteering();
        thrust.Process(c.ship->GetPosition() + Vector3(0, 0, 100000), dt);
        const Vector3 push = ai.GetSteering() - before;
        EXPECT_NEAR(push.Length(), c.speed * ai.GetMass(), 1e-2f * c.speed * ai.GetMass())
            << c.ship->GetName().c_str();
    }
}

TEST_F(FlightPilotAITest, WingmenAreNoObstaclesAndAttackReportsReachTheFlight)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Member(*flight, "lead", Vector3());
    RecordingShip* wing = Member(*flight, "wing", Vector3(0, 0, 200));
    RecordingShip* third = Member(*flight, "third", Vector3(30, 0, 0));
    RecordingShip* stranger = Ship("stranger", Vector3(0, 0, -200));
    m_ships.push_back(stranger);
    EXPECT_EQ(AIOf(*lead).FindObstacleOnWay(Vector3(0, 0, 200)), nullptr);
    EXPECT_EQ(AIOf(*lead).FindObstacleOnWay(Vector3(0, 0, -200)), stranger);

    // A notification that someone attacks a member asks the whole flight to defend.
    Forget({lead, wing, third});
    CommandAttackNotify notify(stranger->GetPilot()->GetUniqID());
    wing->OnCommand(&notify);
    for (RecordingShip* ship : {lead, wing, third})
    {
        const std::vector<CommandDefend*> defend = ship->Received<CommandDefend>();
        ASSERT_EQ(defend.size(), 1u);
        EXPECT_EQ(defend[0]->GetPilotID(), stranger->GetPilot()->GetUniqID());
    }
    // A wingman hands a bombardment report to its leader.
    Forget({lead, wing, third});
    CommandIBombardYou bombard(stranger->GetPilot()->GetUniqID(), Vector3(1, 2, 3));
    wing->OnCommand(&bombard);
    EXPECT_EQ(lead->Received<CommandIBombardYou>().size(), 1u);
    EXPECT_TRUE(third->Received<CommandIBombardYou>().empty());
}

// The class id of the task, -1 for none.
int32_t IdOf(const Task* task)
{
    return task != nullptr ? task->GetClassID().GetID() : -1;
}

TEST_F(FlightPilotAITest, OnlyALeadersAttackCallsTheOtherShipsInAndOffAgain)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Member(*flight, "lead", Vector3());
    RecordingShip* wing = Member(*flight, "wing", Vector3(30, 0, 0));
    RecordingShip* third = Member(*flight, "third", Vector3(-30, 0, 0));
    SpaceCarcass* rock = Make(Vector3(0, 0, 1500));

    // A wingman's own attack asks nobody.
    Forget({lead, wing, third});
    CommandAttack wingAttack(rock);
    wing->OnCommand(&wingAttack);
    for (RecordingShip* ship : {lead, third})
        EXPECT_TRUE(ship->Received<CommandSupportMe>().empty());
    AIOf(*wing).GetCommandQueue()->Clear();

    Forget({lead, wing, third});
    CommandAttack attack(rock);
    lead->OnCommand(&attack);
    EXPECT_TRUE(lead->Received<CommandSupportMe>().empty());
    for (RecordingShip* ship : {wing, third})
    {
        const std::vector<CommandSupportMe*> support = ship->Received<CommandSupportMe>();
        ASSERT_EQ(support.size(), 1u) << ship->GetName().c_str();
        EXPECT_EQ(support[0]->GetTarget(), rock);
    }
    // The third ship, flying by its leader, joins the attack.
    PilotAI& thirdAI = AIOf(*third);
    ASSERT_EQ(thirdAI.GetStrategyClassID(), 113);
    thirdAI.Update(0.1f);
    EXPECT_EQ(IdOf(static_cast<ActLikeMe*>(thirdAI.GetCurrentStrategy())->GetCurrentTask()), 127);

    // The target gone, the leader stands again and calls its wingmen off.
    Forget({lead, wing, third});
    rock->Kill();
    AIOf(*lead).Update(0.1f);
    EXPECT_EQ(AIOf(*lead).GetStrategyClassID(), 110);
    EXPECT_TRUE(lead->Received<CommandStopSupport>().empty());
    for (RecordingShip* ship : {wing, third})
        EXPECT_EQ(ship->Received<CommandStopSupport>().size(), 1u) << ship->GetName().c_str();
}

TEST_F(FlightPilotAITest, AMissileAttackFliesToTheFlightsMissileRangeWhileAShipHasAMissileReady)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Member(*flight, "lead", Vector3());
    RecordingShip* wing = Member(*flight, "wing", Vector3(30, 0, 0));
    RecordingShip* third = Member(*flight, "third", Vector3(-30, 0, 0), "ship20");
    lead->launcherRange = 2000.0f;
    wing->launcherRange = 900.0f;
    // The launchers' best range less the reach of the formation.
    const float range = 2000.0f - flight->GetFormationRadius();
    ASSERT_GT(range, 1000.0f);
    SpaceCarcass* rock = Make(Vector3(0, 0, range + 0.01f));

    Forget({lead, wing, third});
    CommandAttackMissle order(rock);
    lead->OnCommand(&order);
    PilotAI& ai = AIOf(*lead);
    ASSERT_EQ(ai.GetStrategyClassID(), 138);
    auto& attack = *static_cast<LongRangeAttack*>(ai.GetCurrentStrategy());
    EXPECT_TRUE(lead->Received<CommandSupportAttackMissile>().empty());
    for (RecordingShip* ship : {wing, third})
    {
        const std::vector<CommandSupportAttackMissile*> support =
            ship->Received<CommandSupportAttackMissile>();
        ASSERT_EQ(support.size(), 1u) << ship->GetName().c_str();
        EXPECT_EQ(support[0]->GetTarget(), rock);
    }

    const struct
    {
        float distance;
        int32_t task;
    } steps[] = {{range + 0.01f, 131}, {range, 133}, {range - 100.0f, 133}, {range + 0.01f, 131}};
    for (const auto& step : steps)
    {
        rock->SetPosition(Vector3(0, 0, step.distance), true);
        ai.Update(0.1f);
        ASSERT_EQ(ai.GetStrategyClassID(), 138);
        EXPECT_EQ(IdOf(attack.GetCurrentTask()), step.task) << step.distance - range;
    }

    // A wingman's missile is no ready missile while it does not fly by its leader.
    lead->launcherRange = 0.0f;
    ai.Update(0.1f);
    EXPECT_EQ(ai.GetStrategyClassID(), 138) << "the wingman flies by its leader";
    CommandStop stop(0);
    wing->OnCommand(&stop);
    Forget({lead, wing, third});
    ai.Update(0.1f);
    EXPECT_EQ(ai.GetStrategyClassID(), 110);
    EXPECT_TRUE(lead->Received<CommandStopMissleAttack>().empty());
    for (RecordingShip* ship : {wing, third})
        EXPECT_EQ(ship->Received<CommandStopMissleAttack>().size(), 1u) << ship->GetName().c_str();
}
} // namespace
