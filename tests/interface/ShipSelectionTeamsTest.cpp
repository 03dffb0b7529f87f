// The ship selection over the player's real team: who may join and in which order.
#include "tests/forces/PlayerFixture.h"

#include "forces/GameTeam.h"
#include "interface/ShipSelection.h"

namespace
{
class ShipSelectionTeamsTest : public PlayerFixture
{
protected:
    void TearDown() override
    {
        selection.Clear();
        PlayerFixture::TearDown();
    }

    ShipSelection selection;
};

TEST_F(ShipSelectionTeamsTest, ThePlayersFlightsJoinWithTheMothershipFirst)
{
    ShipFlight* alpha = FlightOf(*m_group, "Alpha", {Ship("alpha")});
    ShipFlight* beta = FlightOf(*m_group, "Beta", {Ship("beta")});
    ShipFlight* mothership = FlightOf(*m_group, "Mothership", {BigShip("captain")});
    auto* allies = new GameTeam();
    allies->AssignUID();
    allies->SetName("Allies");
    ShipFlight* allied = FlightOf(*allies->GetOrCreateGroup(HashString("AlliedGroup")), "Gamma", {Ship("gamma")});

    EXPECT_TRUE(selection.Add(alpha));
    EXPECT_TRUE(selection.Add(beta));
    EXPECT_TRUE(selection.Add(mothership));
    // The mothership's flight goes first whenever it joins; the others keep their order.
    ASSERT_EQ(selection.GetCount(), 3);
    EXPECT_EQ(selection.GetFlight(0), mothership);
    EXPECT_EQ(selection.GetFlight(1), alpha);
    EXPECT_EQ(selection.GetFlight(2), beta);
    // Another team's flight, a null flight and a flight already selected are refused.
    EXPECT_FALSE(selection.CanAdd(allied));
    EXPECT_FALSE(selection.Add(allied));
    EXPECT_FALSE(selection.Add(nullptr));
    EXPECT_FALSE(selection.Add(alpha));
    EXPECT_EQ(selection.GetCount(), 3);
    EXPECT_TRUE(alpha->IsSelected());
    EXPECT_FALSE(allied->IsSelected());
    allies->Kill();
}
} // namespace
