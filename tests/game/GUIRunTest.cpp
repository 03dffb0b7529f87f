// The GUI in the started game on the built demo data: a window loaded from a
// screen description, then the mouse and keys of real input events through the
// input tick and the GUI's input, as the interface modes will call it; the shut-down
// releases every picture.
#include "GameFixture.h"

#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "gui/GUIApplication.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUIWindow.h"

#include <string>

using namespace InputEvents;

namespace
{
// A function-local static, because the action registered below is a lambda without captures and
// needs somewhere to write. It outlives a single test, so SetUp clears it.
std::string& Heard()
{
    static std::string heard;
    return heard;
}

class GUIRunTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("[GRAPH]\nLogPixelFormats=0\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 320 240 32 0\n");
        // The button and the window's hot key share the action A_RUN, so only the name passed to
        // the action tells which of them fired it. pButton covers x 20 to 120 and y 20 to 60 of
        // the window.
        m_folder.WriteFile(
            "DATA/GUI/Run.scr",
            "[Run]\nWidth=320\nHeight=240\nTexture=SystemFrame\nStretch=1\n"
            "Hot_Key1=SPACE\nHot_Key1_Action=A_RUN\nChild=2\nObject1=pButton\nObject2=lbText\n"
            "[pButton]\nClass=GUIPanel\nLeft=20\nTop=20\nWidth=100\nHeight=40\nTexture=White\n"
            "Caption=Press\nAction=A_RUN\n"
            "[lbText]\nClass=GUIText\nLeft=20\nTop=100\nWidth=200\nCaption=Wrapped text in the "
            "window that runs\nword_wrap=1\n");
        StartRun();
        UseSteppedClock();
        Heard().clear();
        // SDL's event queue belongs to the process, so events left by an earlier test would
        // otherwise be read in this one's first tick.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // One input tick of the queued events, then the GUI's keyboard and mouse and one frame.
    void Tick()
    {
        // The devices are updated before the GUI is asked to process them, since the GUI works on
        // the state this tick has read.
        Input& input = *Root::GetInput();
        input.Update(Input::kKeyboard, kTick);
        input.Update(Input::kMouse, kTick);
        GUIApplication& gui = *Root::GetGUIApplication();
        gui.ProcessKeyboard();
        gui.ProcessMouse();
        gui.Update(kTick, -1.0f);
        gui.Draw();
    }
};

TEST_F(GUIRunTest, ARealClickAndAHotKeyReachTheWindowsAction)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    GUIApplication& gui = *Root::GetGUIApplication();
    // Classes, textures and the action are registered before the window is loaded, as its
    // description refers to all three by name.
    RegisterGUIPrototypes(gui);
    ASSERT_EQ(gui.GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"), 1);
    ASSERT_EQ(gui.RegisterAction(
                  [](void*, GUIVisual* c) { Heard() += std::string(c->GetName().c_str()) + " "; }, "A_RUN"),
              1);
    ASSERT_EQ(gui.LoadWindow("DATA\\GUI\\Run.scr", nullptr, "Run", ""), 1);
    GUIWindow* window = gui.FindWindow("Run");
    gui.ShowWindow(window);
    gui.SetFocus(window);
    MouseCursor* cursor = Root::GetMouseControl()->GetCursor();
    ASSERT_NE(cursor, nullptr);
    cursor->Show();

    // The cursor starts inside pButton, and a one to one move by 20, 10 ends at 50, 40, still
    // inside it.
    Root::GetMouseControl()->SetCursorPosition(30.0f, 30.0f);
    Tick();
    Motion(20, 10);
    Tick();
    // Press and release go into separate ticks, so that each is seen as a change of its own.
    Button(SDL_BUTTON_LEFT, true);
    Tick();
    Button(SDL_BUTTON_LEFT, false);
    Tick();
    EXPECT_EQ(Heard(), "pButton ");
    EXPECT_EQ(Root::GetInput()->GetMouseState().buttons[0], kKeyUp);

    // Hot_Key1 stands in the [Run] section, so the action is called with the window itself and its
    // name follows the button's.
    Key(SDL_SCANCODE_SPACE, true);
    Tick();
    Key(SDL_SCANCODE_SPACE, false);
    Tick();
    EXPECT_EQ(Heard(), "pButton Run ");
    auto* text = static_cast<GUIText*>(window->FindChild("lbText", true));
    EXPECT_GT(text->GetLineCount(), 1);

    // The root is deleted here and not left to TearDown, because the release lines and any leaked
    // texture are logged only as the GUI goes.
    DeleteRoot();
    const std::string log = Entries();
    ExpectInOrder(log, {"GUIApplication::Init()", "GUIApplication::Init() OK", "GUIApplication::Release()",
                        "GUIApplication::Release() OK"});
    EXPECT_EQ(log.find("LEAK: texture found"), std::string::npos) << log;
}
} // namespace
