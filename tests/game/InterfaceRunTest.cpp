// The game interface in the game started on the demo data: the start-up puts the
// program-wide modes at the bottom and the main menu its own on top; relative
// mouse motion moves the drawn cursor through the interface's tick; the quit
// state locks the input; the end is orderly.
#include "MenuRunFixture.h"

#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/World.h"
#include "interface/GameInterface.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <string>

using namespace InputEvents;

namespace
{
class InterfaceRunTest : public MenuRunFixture
{
};

TEST_F(InterfaceRunTest, TheMenuLiesOnTheProgramModesAndTheMouseMovesTheDrawnCursor)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    EXPECT_TRUE(Root::GetGameInterface()->IsInitialised());
    EXPECT_FLOAT_EQ(Root::GetGameInterface()->GetMinVisibleDiameter(), 20.0f);
    EXPECT_FLOAT_EQ(Root::GetGameInterface()->GetMaxVisibleDiameter(), 200.0f);
    // Only the sky's clear colour behind the cursor.
    TheGame().GetWorld()->InitSky("");
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_EQ(State(), kStateMainMenu);
    // The battle mode joins with its Part.
    EXPECT_EQ(ModeKinds(), "2 3 6");

    MouseCursor* cursor = Root::GetMouseControl()->GetCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsShown());
    Root::GetMouseControl()->SetCursorPosition(40.0f, 40.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "interface_cursor_at_40_40"));
    Motion(120, 90);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    const MouseState& mouse = Root::GetInput()->GetMouseState();
    EXPECT_FLOAT_EQ(mouse.x, 160.0f);
    EXPECT_FLOAT_EQ(mouse.y, 130.0f);
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "interface_cursor_at_160_130"));

    // The quit state locks the input while the program ends.
    TheGame().GetStateManager().SetState(kStateQuit);
    EXPECT_EQ(ModeKinds(), "2 3 4");
    EXPECT_EQ(TheGame().UpdateGame(), 0);

    DeleteRoot();
    const std::string log = Entries();
    ExpectInOrder(log, {"(INFO) GUIInit OK\n", "(INFO) RegisterActions OK\n", "(INFO) InitWorld() Complete\n",
                        "(INFO) Game::InitApplication() OK\n", "(INFO) Root::ReleaseObjects() OK\n"});
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}
} // namespace
