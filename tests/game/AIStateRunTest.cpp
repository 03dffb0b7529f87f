// The pilots' state lines over their ships in the battle screen of the demo level, switched on
// through the console, with the camera following two standing ships as the level's camera does.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "effects/ObjectSymbols.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptBase.h"
#include "ships/hulls/ShipCarcass.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <string>

namespace
{
class AIStateRunTest : public DemoRunFixture
{
protected:
    // The level past its intro with its battle screen on top.
    void StartLevel()
    {
        ASSERT_NO_FATAL_FAILURE(StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
                                          "gr_init_resolution 800 600 32 0\n"));
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        ASSERT_NO_FATAL_FAILURE(SelectTester());
        for (int i = 0; i < 400 && Entries().find("level_0_01: intro ended") == std::string::npos; ++i)
            ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NE(Entries().find("level_0_01: intro ended"), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
        if (windows.GetTopKind() == GW_HINTBOX)
            windows.PopTop(false);
        ASSERT_EQ(windows.GetTopKind(), GW_GAMEWINDOW2);
    }
    static ShipCarcass* ShipOfPilot(const char* name)
    {
        GamePilot* pilot = PilotManager::FindPilotByName(HashString(name));
        return pilot != nullptr ? pilot->GetShip() : nullptr;
    }
};

TEST_F(AIStateRunTest, TwoStandingShipsShowTheirPilotsOverThem)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    ASSERT_EQ(Root::GetConsole()->Execute("ai_showstate 1", 0, 0), 1);
    // The wingman and the corvette stand while the hero flies to the beacon; the camera follows
    // the two at the level's own focus distance.
    ASSERT_TRUE(ScriptBase::ExecuteChunk(
        "FocusOn({playerShips[2], playerShips[3]}, Vector3(0.268, 0.913, -0.306), 150)\nreturn 1"));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    for (const char* name : {"Wing1", "Wing2"})
    {
        ShipCarcass* ship = ShipOfPilot(name);
        ASSERT_NE(ship, nullptr) << name;
        ASSERT_NE(ship->GetDebugText(), nullptr) << name;
        EXPECT_LT(ship->GetDebugText()->GetLastDepth(), 500.0f) << name << " is within the text's reach";
    }
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_pilot_state_two_ships"));

    ASSERT_EQ(Root::GetConsole()->Execute("ai_showstate 0", 0, 0), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(ShipOfPilot("Wing1")->GetDebugText(), nullptr);
}
} // namespace
