// The demo's fighters and pilots with their AI in the hull scene, ticked as the
// game ticks them: the layer passes, then the collision pass.
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/HullFixture.h"
#include "ships/hulls/ShipCarcass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
constexpr float kDemoDt = 1.0f / 30.0f;

class AIDemoRunTest : public HullFixture
{
protected:
    void SetUp() override
    {
        // The demo data the build assembled beside the test programs.
        const std::filesystem::path build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        std::filesystem::copy(build / "DATA", m_folder.Path() / "DATA",
                              std::filesystem::copy_options::recursive);
        HullFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_modules->LoadCarcassXML("DATA\\GAME\\carcasses.xml"));
        ASSERT_TRUE(m_modules->LoadModuleXML("DATA\\GAME\\modules.xml"));
        ASSERT_TRUE(m_modules->LoadShipDescriptionsXML("DATA\\GAME\\ShipDescriptions.xml"));
        PilotManager& pilots = *Root::GetPilotManager();
        ASSERT_TRUE(pilots.LoadPilotXML("DATA\\GAME\\pilots.xml"));
        ASSERT_TRUE(pilots.LoadPerkXML("DATA\\GAME\\perks.xml"));
        ASSERT_TRUE(Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
        // The test's step is the game step, without a clock to scale it.
        Root::GetLayerManager()->GetLayer(LAYER_GAMEOBJECT)->SetUseGameTime(false);
    }

    ShipCarcass* Fighter(const char* pilot, const Vector3& position)
    {
        auto* ship = static_cast<ShipCarcass*>(m_modules->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        ship->SetPosition(position, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        return ship;
    }

    void GameTick()
    {
        LayerManager& layers = *Root::GetLayerManager();
        layers.UpdatePass1(kDemoDt);
        layers.UpdatePass2(kDemoDt);
        layers.UpdatePass3(kDemoDt);
        m_collision->Update();
    }

    // Orders the ship to the point and ticks until its AI stands again; false when it still moves
    // after a minute of game time.
    bool FlyTo(ShipCarcass& ship, const Vector3& point)
    {
        CommandManeuver order(point, 0);
        ship.GetReceiver().OnCommand(&order);
        PilotAI& ai = *ship.GetPilot()->GetAI();
        for (int tick = 0; tick < 1800; ++tick)
        {
            GameTick();
            if (ai.GetStrategyClassID() == 110)
                return true;
        }
        return false;
    }
};

TEST_F(AIDemoRunTest, TheDemoFightersAreFlownByTheirPilotsAI)
{
    ShipCarcass* hero = Fighter("Hero", Vector3(0.0f, 0.0f, 0.0f));
    ShipCarcass* raider = Fighter("raider_ace", Vector3(0.0f, 0.0f, 2000.0f));
    GamePilot* heroPilot = hero->GetPilot();
    ASSERT_NE(heroPilot, nullptr);
    PilotAI* ai = heroPilot->GetAI();
    ASSERT_NE(ai, nullptr);
    EXPECT_NEAR(hero->GetMass(), hero->GetMassValue() + 0.1f, 1e-5f);
    EXPECT_EQ(ai->GetStrategyClassID(), 110);

    // A burst of the raider's guns reports the shooter through Hero's ship.
    CommandIShootYou burst(raider->GetPilotUniqID());
    EXPECT_EQ(hero->GetReceiver().OnCommand(&burst), 1);
    GameTick();
    EXPECT_EQ(ai->GetAttackers().count(static_cast<int32_t>(raider->GetPilotUniqID().Get())), 1u);
    EXPECT_EQ(ai->GetCommandQueue()->GetCount(), 0);

    // A collision handed to the receiver is noted; the ship's own collisions send none.
    EXPECT_EQ(hero->GetReceiver().GetFlags() & 0x10u, 0u);
    CommandCollide collide(hero->GetPosition());
    hero->GetReceiver().OnCommand(&collide);
    EXPECT_TRUE(ai->IsCollided());

    // Hero's AI flies the real body 500 ahead, then 500 to its left, and stands there.
    const Vector3 ahead = hero->GetPosition() + hero->GetOrientation().GetAxisZ() * 500.0f;
    ASSERT_TRUE(FlyTo(*hero, ahead)) << hero->GetPosition().z;
    EXPECT_LE((hero->GetPosition() - ahead).Length(), 20.0f);
    const Vector3 left = ahead - hero->GetOrientation().GetAxisX() * 500.0f;
    ASSERT_TRUE(FlyTo(*hero, left)) << hero->GetPosition().x << " " << hero->GetPosition().z;
    EXPECT_LE((hero->GetPosition() - left).Length(), 20.0f);

    raider->GetPilot()->Kill();
    raider->Kill();
    heroPilot->Kill();
    hero->Kill();
}
} // namespace
