#pragma once
// The demo's data the build assembled (databases, pilots, hooks script, AI
// tuning) in the hull scene, with its ships flown by their pilots' AI and ticked
// as the game ticks them: the layer passes, then the collision pass.

#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/HullFixture.h"
#include "ships/hulls/ShipCarcass.h"

#include <gtest/gtest.h>

#include <filesystem>

constexpr float kDemoDt = 1.0f / 30.0f;

class AIDemoFixture : public HullFixture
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

    // A ship of the demo's ship descriptions at the position, flown by the demo pilot.
    ShipCarcass* PilotedShip(const char* description, const char* pilot, const Vector3& position)
    {
        auto* ship = static_cast<ShipCarcass*>(m_modules->CreateCarcassFromDesc(description));
        EXPECT_NE(ship, nullptr) << description;
        ship->SetPosition(position, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        return ship;
    }
    ShipCarcass* Fighter(const char* pilot, const Vector3& position)
    {
        return PilotedShip("fighter_std", pilot, position);
    }

    void GameTick()
    {
        LayerManager& layers = *Root::GetLayerManager();
        layers.UpdatePass1(kDemoDt);
        layers.UpdatePass2(kDemoDt);
        layers.UpdatePass3(kDemoDt);
        m_collision->Update();
    }
};
