// A standing demo fighter as drawn through the world's game camera, offscreen, with the line its
// AI shows over it while "ai_showstate" is on.
#include "SceneGoldenFixture.h"

#include "ai/PilotAI.h"
#include "game/Game.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"

namespace
{
// Keeps the ship in a member so that TearDown can remove it even when an assertion ends the test
// early.
class AIGoldenTest : public SceneGoldenFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure only leaves the function it occurs in, so without this check the
        // databases would be loaded on a broken set-up.
        ASSERT_NO_FATAL_FAILURE(SceneGoldenFixture::SetUp());
        TheGame().LoadModuleDatabases();
        LoadPilotDatabases();
        ASSERT_TRUE(Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
    }
    void TearDown() override
    {
        // The switch is global and would otherwise stay on for later tests.
        g_AIShowState = 0;
        // Null when the set-up failed or the ship was not created.
        if (m_ship != nullptr)
        {
            // The pilot is reached through the ship, so he goes first.
            m_ship->GetPilot()->Kill();
            m_ship->Kill();
        }
        SceneGoldenFixture::TearDown();
    }

    ShipCarcass* m_ship = nullptr;
};

TEST_F(AIGoldenTest, AStandingFighterShowsItsPilotAndWhatItDoes)
{
    m_ship = dynamic_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
    ASSERT_NE(m_ship, nullptr);
    m_ship->SetPosition({0.0f, -1.5f, 16.0f}, true);
    m_ship->SetOrientation(Quaternion::FromAxisAngle({0, 1, 0}, 2.2f), true);
    m_ship->SetPilot(Root::GetPilotManager()->CreatePilot("Hero"));
    PilotAI& ai = *m_ship->GetPilot()->GetAI();
    g_AIShowState = 1;
    // Three fixed steps of 1/30 s, not real time, keep the picture the same from run to run.
    for (int tick = 0; tick < 3; ++tick)
    {
        ai.Update(1.0f / 30.0f);
        m_ship->Update(1.0f / 30.0f);
        Root::GetCollisionManager()->Update();
    }
    ASSERT_NE(m_ship->GetDebugText(), nullptr);
    EXPECT_TRUE(FrameMatches("ai_standing_fighter_state"));
}
} // namespace
