// What the pilot AI asks of its flight: the formation place, the leader, the cloak flag, the
// speed a flight flies at, obstacles and attack reports.
#include "FlightFixture.h"
#include "ForcesTestSupport.h"
#include "ai/CommandKinds.h"
#include "ai/CommandQueue.h"
#include "ai/SkipperDevices.h"

#include <gtest/gtest.h>

namespace
{
class FlightPilotAITest : public FlightFixture
{
protected:
    void TearDown() override
    {
        for (RecordingShip* ship : m_ships)
            if (ship->GetPilot() != nullptr)
                ship->GetPilot()->GetAI()->GetCommandQueue()->Clear();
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
} // namespace
