// A destroyed fighter whose pilot the mission lets eject ("Case_Eject" 1): a rescue pod floats half
// the ship's size behind it holding the pilot, who is away from any ship; the player's pilot joins
// the player's team, any other a new flight of his group, and the flight he left hears that its
// ship is gone.

#include "PlayerFixture.h"

#include "forces/Control.h"
#include "ships/RescuePodModule.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/NullCarcass.h"
#include "tests/ships/ModuleFixture.h"

#include <gtest/gtest.h>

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
    for (const bool playersPilot : {true, false})
    {
        SCOPED_TRACE(playersPilot ? "the player's pilot" : "a raider");
        auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
        ASSERT_NE(fighter, nullptr);
        fighter->AssignUID();
        GamePilot* pilot = NewPilot(playersPilot ? "ace" : "raider");
        fighter->SetPilot(pilot);
        ShipFlight* flight = FlightOf(playersPilot ? *m_group : *raiders, playersPilot ? "Alpha" : "R1", {fighter});
        GoneCounter counter;
        counter.Attach(flight);
        fighter->SetPosition(Vector3(100.0f, 0.0f, 50.0f), true);

        fighter->Destroy();
        counter.Attach(nullptr);

        const std::vector<NullCarcass*> pods = Pods();
        ASSERT_EQ(pods.size(), 1u);
        auto* pod = static_cast<RescuePodModule*>(pods[0]->GetModule());
        EXPECT_EQ(pod->GetPilot(), pilot);
        EXPECT_EQ(fighter->GetPilot(), nullptr);
        EXPECT_EQ(pilot->GetLocationState(), GamePilot::kLocationEjected);
        const Vector3 behind = fighter->GetPosition() - fighter->GetOrientation().GetAxisZ() * (fighter->GetSize() * 0.5f);
        EXPECT_LT((pods[0]->GetPosition() - behind).Length(), 1.0e-3f);
        EXPECT_EQ(flight->FindHolderByPilot(pilot), nullptr) << "the pilot left his flight";
        EXPECT_EQ(counter.gone, 1);
        ShipFlight* now = pilot->GetFlight();
        if (playersPilot)
        {
            EXPECT_EQ(pilot->GetTeam(), m_player);
        }
        else
        {
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now, flight);
            EXPECT_EQ(now->GetGroup(), raiders) << "a new flight of his group";
        }
        pods[0]->Kill();
    }
}
} // namespace
