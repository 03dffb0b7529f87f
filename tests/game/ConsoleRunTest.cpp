// The drop-down console in the game started on the demo data, driven by real input
// events through the interface's console mode: opening and sliding, typed Latin
// and Cyrillic text run by the console, the history, completion, full height, the
// refusal of markup, and Shift+grave closing it again; a key bound to open it.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "game/World.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIApplication.h"
#include "gui/GUIConsole.h"
#include "gui/GUIEdit.h"
#include "interface/GameInterface.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
// The lines the test's console command ran with, in order.
std::vector<std::string>& BindingsHeard()
{
    static std::vector<std::string> heard;
    return heard;
}

int HearCommand(Console&, IndexedList<ConsoleArg>& args)
{
    BindingsHeard().emplace_back(args.GetItem(0) != nullptr ? args.GetItem(0)->ToString().c_str() : "");
    return 1;
}

class ConsoleRunTest : public MenuRunFixture
{
protected:
    // Each character typed on a key of its own: down with its text, read, then up.
    void TypeText(const std::vector<const char*>& characters)
    {
        for (const char* c : characters)
        {
            Type(SDL_SCANCODE_A, c);
            Frames(2);
            Key(SDL_SCANCODE_A, false);
            Frames(1);
        }
    }
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        Frames(1);
        Key(key, false);
        Frames(1);
    }
    GUIConsole& Window() { return *Root::GetGUIApplication()->GetConsole(); }
    std::string EditText() { return Window().GetEdit()->GetCaption().c_str(); }
    // The text of every run of the output's lines, one line each.
    std::string Output()
    {
        std::string text;
        const TextLayout& layout = Window().GetOutput()->GetLayout();
        for (int32_t i = 0; i < layout.GetLineCount(); ++i)
        {
            for (const auto& run : layout.GetLine(i).runs)
                text += run->text.c_str();
            text += "\n";
        }
        return text;
    }
};

TEST_F(ConsoleRunTest, TheConsoleOpensRunsTypedLinesAndClosesWithShiftGrave)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    // Typed keys never repeat, however slowly the frames run.
    Root::GetInput()->SetClock([] { return 100.0; });
    TheGame().GetWorld()->InitSky("");
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    EXPECT_EQ(ModeKinds(), "2 3 6");

    Root::GetConsole()->Execute(String("gui_toggleconsole"), 0, 0);
    EXPECT_EQ(ModeKinds(), "2 3 6 5");
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    EXPECT_LT(Window().GetTop(), Window().OpenTop());
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "console_sliding"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    EXPECT_EQ(Window().GetTop(), -120);

    // "echo Привет" typed in UTF-8 text events arrives as CP1251 and runs.
    TypeText({"e", "c", "h", "o", " ", "П", "р", "и", "в", "е", "т"});
    EXPECT_EQ(EditText(), "echo \xCF\xF0\xE8\xE2\xE5\xF2");
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(EditText(), "");
    EXPECT_NE(Output().find(">echo \xCF\xF0\xE8\xE2\xE5\xF2\n\xCF\xF0\xE8\xE2\xE5\xF2\n"), std::string::npos)
        << Output();
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "console_open"));

    Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(EditText(), "echo \xCF\xF0\xE8\xE2\xE5\xF2");
    Tap(SDL_SCANCODE_ESCAPE);
    TypeText({"e", "c", "h"});
    Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(EditText(), "echo ");

    Key(SDL_SCANCODE_LCTRL, true);
    Key(SDL_SCANCODE_LALT, true);
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Window().GetScreenSize(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(Window().GetTop(), 0);
    Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(Window().GetScreenSize(), 0.5f);
    Key(SDL_SCANCODE_LCTRL, false);
    Key(SDL_SCANCODE_LALT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));

    // A line with the tab mark is refused with the four warning texts and runs nothing.
    const size_t before = Output().size();
    Window().GetEdit()->SetCaption(String("echo a@tab@b"));
    Tap(SDL_SCANCODE_RETURN);
    const std::string added = Output().substr(before);
    EXPECT_NE(added.find("Illegal symbols"), std::string::npos) << added;
    EXPECT_EQ(added.find("echo a"), std::string::npos) << added;

    Key(SDL_SCANCODE_LSHIFT, true);
    Tap(SDL_SCANCODE_GRAVE);
    Key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_EQ(ModeKinds(), "2 3 6");
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_FALSE(Root::GetGUIApplication()->IsConsoleOpen());

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}
TEST_F(ConsoleRunTest, TheKeyThatOpenedTheConsoleClosesItAndNoOtherBindingRunsMeanwhile)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    Console& console = *Root::GetConsole();
    ConsoleArgList args;
    args.Add(kConsoleString, "what", 1);
    console.RegisterCommand("hear", &HearCommand, args);
    BindingsHeard().clear();
    console.Execute(String("ui_bind F12 gui_toggleconsole"), 0, 0);
    console.Execute(String("ui_bind F11 \"hear global\" 1"), 0, 0);
    console.Execute(String("ui_bind F9 \"hear menu\""), 0, 0);
    const GUIApplication& gui = *Root::GetGUIApplication();

    Tap(SDL_SCANCODE_F12);
    EXPECT_TRUE(gui.IsConsoleOpen());
    EXPECT_EQ(ModeKinds(), "2 3 6 5");
    Tap(SDL_SCANCODE_F11);
    Tap(SDL_SCANCODE_F9);
    EXPECT_EQ(BindingsHeard(), std::vector<std::string>{});

    Tap(SDL_SCANCODE_F12);
    EXPECT_FALSE(gui.IsConsoleOpen());
    EXPECT_EQ(ModeKinds(), "2 3 6");
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    EXPECT_FALSE(Window().IsVisible());

    // Closed, the console lets every binding run again, and the key opens it once more.
    Tap(SDL_SCANCODE_F11);
    Tap(SDL_SCANCODE_F9);
    EXPECT_EQ(BindingsHeard(), (std::vector<std::string>{"global", "menu"}));
    Tap(SDL_SCANCODE_F12);
    EXPECT_TRUE(gui.IsConsoleOpen());

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}
} // namespace
