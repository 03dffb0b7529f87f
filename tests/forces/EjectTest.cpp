// A destroyed fighter whose pilot the mission lets eject ("Case_Eject" 1): a rescue pod floats half
// the ship's size behind it holding the pilot, who is away from any ship; the player's pilot joins
// the player's team, any other a new flight of his group, and the flight he left hears that its
// ship is gone once more than for a ship whose pilot dies with it.

#include "PlayerFixture.h"

#include "forces/Control.h"
#include "ships/RescuePodModule.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/physics/KinematicCarcass.h"
#include "tests/ships/ModuleFixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// Counts the "ship gone" messages its flight hears.
class GoneCounter final : public ObjectListener
{
public:
    void OnMessage(ForceMessage* message) override { gone += message->kind == ForceMessage::MSG_SHIP_GONE ? 1 : 0; }
    void OnPairDestroyed() override {}
    int gone = 0;
};

class EjectTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteDatabase("modules.xml", FittedModuleElements() +
                                         ModuleElement("RescuePodModule", "rescuePod", "", "NOT_ALLOWED"));
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function Case_Eject(p) return 1 end"), Lua4::kStatusOk);
    }

    // The live rescue pods' holders.
    static std::vector<NullCarcass*> Pods()
    {
        std::vector<NullCarcass*> pods;
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
        {
            auto* holder = dynamic_cast<NullCarcass*>(GameObject::FromLayerItem(link->item));
            if (holder != nullptr && !holder->IsDead() && holder->GetModule() != nullptr &&
                holder->GetModule()->IsKindOf(RescuePodModule::GetStaticClassID()))
                pods.push_back(holder);
        }
        return pods;
    }
};

TEST_F(EjectTest, ThePodTakesThePilotBehindTheShipAndHisSideChoosesHisFlight)
{
    ShipGroup* raiders = m_teams->GetOrCreateTeam("Raiders")->GetOrCreateGroup(HashString("RaiderGroup"));
    // A destroyed ship's flight hears that it is gone; a pilot leaving in a pod tells it once more.
    Vector3 behind;
    auto destroyInFlight = [&](bool playersPilot, int& gone)
    {
        auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
        EXPECT_NE(fighter, nullptr);
        fighter->AssignUID();
        GamePilot* pilot = NewPilot(playersPilot ? "ace" : "raider");
        fighter->SetPilot(pilot);
        ShipFlight* flight = FlightOf(playersPilot ? *m_group : *raiders, playersPilot ? "Alpha" : "R1", {fighter});
        GoneCounter counter;
        counter.Attach(flight);
        fighter->SetPosition(Vector3(100.0f, 0.0f, 50.0f), true);
        // The wreck drops its mesh: where the pod belongs is read before.
        behind = fighter->GetPosition() - fighter->GetOrientation().GetAxisZ() * (fighter->GetSize() * 0.5f);
        fighter->Destroy();
        counter.Attach(nullptr);
        gone = counter.gone;
        return std::make_tuple(fighter, pilot, flight);
    };
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function Case_Eject(p) return 2 end"), Lua4::kStatusOk);
    int goneWithoutPod = 0;
    destroyInFlight(false, goneWithoutPod);
    EXPECT_TRUE(Pods().empty());
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function Case_Eject(p) return 1 end"), Lua4::kStatusOk);

    for (const bool playersPilot : {true, false})
    {
        SCOPED_TRACE(playersPilot ? "the player's pilot" : "a raider");
        int gone = 0;
        const auto [fighter, pilot, flight] = destroyInFlight(playersPilot, gone);
        EXPECT_EQ(gone, goneWithoutPod + 1);

        const std::vector<NullCarcass*> pods = Pods();
        ASSERT_EQ(pods.size(), 1u);
        auto* pod = static_cast<RescuePodModule*>(pods[0]->GetModule());
        EXPECT_EQ(pod->GetPilot(), pilot);
        EXPECT_EQ(fighter->GetPilot(), nullptr);
        EXPECT_EQ(pilot->GetLocationState(), GamePilot::kLocationEjected);
        // The fixture's pod has no mesh: its body tells where it is.
        EXPECT_LT((pods[0]->GetBody().GetPosition().ToVector3() - behind).Length(), 1.0e-3f);
        EXPECT_EQ(flight->FindHolderByPilot(pilot), nullptr) << "the pilot left his flight";
        if (playersPilot)
        {
            EXPECT_EQ(pilot->GetTeam(), m_player);
        }
        else
        {
            ShipFlight* now = pilot->GetFlight();
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now, flight);
            EXPECT_EQ(now->GetGroup(), raiders) << "a new flight of his group";
        }
        pods[0]->Kill();
    }
}
} // namespace
