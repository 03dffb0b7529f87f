// The ship selection over the player's real team: who may join and in which order.
#include "tests/forces/PlayerFixture.h"

#include "ai/CommandKinds.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "interface/GameInterface.h"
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
    ShipFlight* mothership = FlightOf(*m_group, "Mothership", {NewBigShip("captain")});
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

// "To base" sends the selected flights home to the player's mothership; without one nothing goes.
TEST_F(ShipSelectionTeamsTest, ToBaseSendsTheSelectedFlightsToTheMothership)
{
    RecordingShip* alpha = Ship("alpha");
    RecordingShip* beta = Ship("beta");
    EXPECT_TRUE(selection.Add(FlightOf(*m_group, "Alpha", {alpha})));
    FlightOf(*m_group, "Beta", {beta});
    selection.SendToBase();
    EXPECT_TRUE(alpha->Received<CommandComeToHangar>().empty()) << "no mothership";

    BigShip* mothership = NewBigShip("captain");
    FlightOf(*m_group, "Mothership", {mothership});
    selection.SendToBase();
    const std::vector<CommandComeToHangar*> orders = alpha->Received<CommandComeToHangar>();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->GetTarget(), mothership);
    EXPECT_TRUE(beta->Received<CommandComeToHangar>().empty()) << "not selected";
    // The recorded order and the pilot's way home hold the mothership, which the layers may delete
    // first: both go before it, as a world's end lets them.
    Forget({alpha});
    alpha->GetPilot()->Kill();
}

// A flight whose ships all head for the base has nothing to select: shown again after a movie or
// a window hid it, it leaves the interface's selection, and the others stay.
TEST_F(ShipSelectionTeamsTest, AFlightWholeOnItsWayToTheBaseLeavesTheShownSelection)
{
    GameInterface& face = *Root::GetGameInterface();
    ShipSelection& shown = face.GetSelection();
    RecordingShip* alpha = Ship("alpha");
    ShipFlight* homeward = FlightOf(*m_group, "Alpha", {alpha});
    ShipFlight* beta = FlightOf(*m_group, "Beta", {Ship("beta")});
    ShipFlight* gamma = FlightOf(*m_group, "Gamma", {Ship("gamma")});
    for (ShipFlight* flight : {homeward, beta, gamma})
        ASSERT_TRUE(shown.Add(flight));
    face.SetSelectionShown(false);
    homeward->FindHolderByShip(alpha)->SetToBase();
    face.SetSelectionShown(true);
    ASSERT_EQ(shown.GetCount(), 2);
    EXPECT_EQ(shown.GetFlight(0), beta);
    EXPECT_EQ(shown.GetFlight(1), gamma);
    EXPECT_TRUE(beta->IsSelected());
    EXPECT_TRUE(gamma->IsSelected());
    EXPECT_FALSE(homeward->IsSelected());
    shown.Clear();
}
} // namespace
