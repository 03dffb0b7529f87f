// The obstacle probe of a ship that flies in a flight: the ships its flight holds are never in the
// way, whichever member they are and however many hulls one probe meets, and a member nearer to
// the probed point than an obstacle hides it. Several ways asked together find the first free one
// the probes of each in turn find.

#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "forces/ShipFlight.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ObstacleProbeTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        g_AIParameters->m_assumedFlightSize = 5.0f;
    }
};

TEST_F(ObstacleProbeTest, TheOwnFlightsShipsAreNeverInTheWay)
{
    TestShip* ship = PilotedShip("ace");
    // Its members in order: the ship (leader), a pilot without a ship, two wingmen, and a ship
    // that has joined another flight since and is still listed until this flight looks again.
    auto* flight = new ShipFlight();
    flight->AddShip(ship);
    flight->AddMember(NewPilot("walker"));
    TestShip* ahead = PilotedShip("ahead", Vector3(0.0f, 0.0f, 100.0f));
    TestShip* beside = PilotedShip("beside", Vector3(400.0f, 0.0f, 100.0f));
    TestShip* moved = PilotedShip("moved", Vector3(-200.0f, 0.0f, 100.0f));
    for (TestShip* member : {ahead, beside, moved})
        flight->AddShip(member);
    auto* other = new ShipFlight();
    other->AddShip(moved);
    ASSERT_NE(flight->FindHolderByShip(moved), nullptr);
    ASSERT_EQ(moved->GetFlight(), other);

    // A stranger of another flight, one beside the last wingman in the same probe, a rock behind
    // the first wingman.
    TestShip* stranger = PilotedShip("stranger", Vector3(200.0f, 0.0f, 100.0f));
    TestShip* neighbour = PilotedShip("neighbour", Vector3(400.0f, 0.0f, 103.0f));
    other->AddShip(stranger);
    other->AddShip(neighbour);
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 50.0f));

    PilotAI& ai = AIOf(*ship);
    const struct
    {
        const char* name;
        Vector3 point;
        BaseCarcass* obstacle;
    } probes[] = {
        {"the first wingman hides the rock behind it", Vector3(0.0f, 0.0f, 150.0f), nullptr},
        {"a wingman at the point is passed over, the rock behind it is not", Vector3(0.0f, 0.0f, 100.0f),
         rock},
        {"the rock short of the first wingman", Vector3(0.0f, 0.0f, 75.0f), rock},
        {"a stranger", Vector3(200.0f, 0.0f, 100.0f), stranger},
        {"a ship beside the last wingman", Vector3(400.0f, 0.0f, 101.0f), neighbour},
        {"the last wingman alone", Vector3(400.0f, 0.0f, 94.0f), nullptr},
        {"a ship still listed after it joined another flight, at the point", Vector3(-200.0f, 0.0f, 100.0f),
         nullptr},
        {"the same ship on the way", Vector3(-250.0f, 0.0f, 125.0f), nullptr},
    };
    for (const auto& probe : probes)
    {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(ai.FindObstacleOnWay(probe.point), probe.obstacle);
    }
    // Seen from the flight it joined, that ship is as much its own.
    EXPECT_EQ(AIOf(*stranger).FindObstacleOnWay(Vector3(-250.0f, 0.0f, 100.0f)), nullptr);
    // The listing goes before the world does: the layers' teardown does not expect it.
    flight->RemoveShip(moved);
}

TEST_F(ObstacleProbeTest, WaysAskedTogetherFindTheFirstWayEachProbeFindsFree)
{
    TestShip* ship = PilotedShip("ace");
    auto* flight = new ShipFlight();
    flight->AddShip(ship);
    TestShip* wingman = PilotedShip("wingman", Vector3(0.0f, 0.0f, 100.0f));
    flight->AddShip(wingman);
    auto* other = new ShipFlight();
    TestShip* stranger = PilotedShip("stranger", Vector3(100.0f, 0.0f, 0.0f));
    other->AddShip(stranger);
    // A rock behind the wingman, seen from past it; another beside the stranger.
    Make(Vector3(0.0f, 0.0f, 50.0f));
    Make(Vector3(100.0f, 0.0f, 40.0f));

    PilotAI& ai = AIOf(*ship);
    const struct
    {
        const char* name;
        std::vector<Vector3> points;
        size_t free;
    } fans[] = {
        {"no ways", {}, 0},
        {"a free way first", {Vector3(-100.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 75.0f)}, 0},
        {"the rock short of the wingman, then the wingman nearest on the way",
         {Vector3(0.0f, 0.0f, 75.0f), Vector3(0.0f, 0.0f, 150.0f)},
         1},
        {"the wingman at the point, the rock behind it, then the stranger alone",
         {Vector3(0.0f, 0.0f, 100.0f), Vector3(100.0f, 0.0f, 1.0f), Vector3(0.0f, -100.0f, 0.0f)},
         2},
        {"a point at the ship", {Vector3(100.0f, 0.0f, 0.0f), Vector3(0.001f, 0.0f, 0.0f)}, 1},
        {"only blocked ways",
         {Vector3(100.0f, 0.0f, 40.0f), Vector3(100.0f, 0.0f, -3.0f), Vector3(0.0f, 0.0f, 60.0f)},
         3},
    };
    for (const auto& fan : fans)
    {
        SCOPED_TRACE(fan.name);
        size_t first = 0;
        while (first < fan.points.size() && ai.FindObstacleOnWay(fan.points[first]) != nullptr)
            ++first;
        EXPECT_EQ(first, fan.free);
        EXPECT_EQ(ai.FindFreeWay(fan.points), first);
    }
}
} // namespace
