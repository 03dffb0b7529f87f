// The game interface in the game started on the demo data: the start-up puts the
// program-wide modes at the bottom and the main menu its own on top; relative
// mouse motion moves the drawn cursor through the interface's tick; the open
// console takes the keys; F10 asks whether to quit in a message box over the modal
// window mode; the quit state locks the input; the end is orderly.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/World.h"
#include "gui/GUIApplication.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
class InterfaceRunTest : public MenuRunFixture
{
protected:
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Key(key, false);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    // The open message boxes.
    static std::vector<GUIWindow*> MessageBoxes()
    {
        std::vector<GUIWindow*> boxes;
        const IndexedList<GUIWindow>& windows = Root::GetGUIApplication()->GetWindows();
        for (auto it = windows.Begin(); it != windows.End(); ++it)
        {
            if ((*it)->GetName().Find("MESSAGE_BOX_WND_") == 0)
                boxes.push_back(*it);
        }
        return boxes;
    }
    static std::string TextOf(GUIWindow& box, const char* name)
    {
        const auto* text = dynamic_cast<GUIText*>(box.FindChild(name, true));
        return text != nullptr ? text->GetCaption().c_str() : "(none)";
    }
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

    // The console opens over its mode and takes the keys: the next tick's keys reach no binding or
    // mode; the GUI's console takes the click too, so none reaches the menu's window below it.
    Root::GetConsole()->Execute("gui_toggleconsole 1", 0, 1);
    EXPECT_TRUE(Root::GetGUIApplication()->IsConsoleOpen());
    EXPECT_EQ(ModeKinds(), "2 3 6 5");
    Key(SDL_SCANCODE_F10, true);
    Button(SDL_BUTTON_LEFT, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(Root::GetInput()->GetKeyState(Platform::DIK_F10), kKeyUp);
    EXPECT_EQ(Root::GetInput()->GetMouseState().buttons[0], kKeyUp);
    Key(SDL_SCANCODE_F10, false);
    Button(SDL_BUTTON_LEFT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_FALSE(Root::GetKeyMapTable()->TestAndClearAction("Quit"));
    Root::GetConsole()->Execute("gui_toggleconsole 1", 0, 1);
    EXPECT_EQ(ModeKinds(), "2 3 6");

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

// The quit question: F10 in the main menu asks it over the modal window mode and pauses the game;
// the pointer resting on "no" shows that button's hint; Escape answers no and leaves the modes
// and the pause as they were; F10 again and Enter answer yes, and the program ends in order.
TEST_F(InterfaceRunTest, F10AsksWhetherToQuitAndEnterQuits)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    TheGame().GetWorld()->InitSky("");
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_EQ(ModeKinds(), "2 3 6");
    const int32_t pause = TheGame().GetPauseDepth();

    // The key map fires the action on the key's release; the menu's mode hears it the tick after.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_F10));
    EXPECT_TRUE(MessageBoxes().empty());
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(ModeKinds(), "2 3 6 20");
    EXPECT_EQ(TheGame().GetPauseDepth(), pause + 1);
    std::vector<GUIWindow*> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    GUIWindow& box = *boxes[0];
    EXPECT_EQ(TextOf(box, "lbText"), "Quit the game?");
    const auto* panel = dynamic_cast<GUIPanel*>(box.FindChild("pInfo", true));
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetCaption()->GetCaption().c_str(),
                 Root::GetLocalizationManager()->GetSystemString(2).c_str());
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "interface_quit_question"));

    // The pointer moves onto "no" and rests there for the hint's pause.
    auto* no = dynamic_cast<GUIVisual*>(box.FindChild("bt2", true));
    ASSERT_NE(no, nullptr);
    const IntPoint target = no->GetScreenPosition();
    const MouseState& mouse = Root::GetInput()->GetMouseState();
    Motion(target.x + no->GetWidth() / 2 - static_cast<int>(mouse.x),
           target.y + no->GetHeight() / 2 - static_cast<int>(mouse.y));
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    GUIWindow& hint = *Root::GetGUIApplication()->GetHintWindow();
    ASSERT_NO_FATAL_FAILURE(Frames(25));
    EXPECT_FALSE(hint.IsVisible()) << "not before the pause";
    ASSERT_NO_FATAL_FAILURE(Frames(7));
    EXPECT_TRUE(hint.IsVisible());
    EXPECT_EQ(TextOf(hint, "lbText"), "No");

    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(ModeKinds(), "2 3 6");
    EXPECT_EQ(TheGame().GetPauseDepth(), pause);
    EXPECT_EQ(State(), kStateMainMenu);

    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_F10));
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_EQ(MessageBoxes().size(), 1u);
    Key(SDL_SCANCODE_RETURN, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Key(SDL_SCANCODE_RETURN, false);
    int frames = 0;
    while (TheGame().UpdateGame() != 0 && frames < 10)
        ++frames;
    EXPECT_LT(frames, 10) << "the program ends";
    EXPECT_EQ(State(), kStateQuit);

    DeleteRoot();
    LogClose();
    const std::string log = Entries();
    ExpectInOrder(log, {"(INFO) Root::ReleaseObjects() OK\n", "\nLog stopped: "});
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}
} // namespace
