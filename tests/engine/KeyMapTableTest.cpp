/*
 * Drives the key map table the way the game does: console commands such as ui_bind and
 * ui_add_action fill it, simulated key changes reach it through the keyboard device, and
 * ProcessKeys runs the bound commands. The fixture takes the input, the table and the console from
 * Root and registers a "record" command whose argument lands in a static list, so a test can see
 * which bindings ran. Within a tick the device must be updated before the groups are set and the
 * keys are processed. A separate table of cases checks how text becomes a group mask.
 */
#include "engine/KeyMapTable.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"

#include "core/Console.h"
#include "game/Root.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/core/MountedFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
// The list is static because RecordCommand is a plain function and cannot reach the fixture. It
// outlives each test, so SetUp has to clear it.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> ran;
    return ran;
}

// Item 0 is the one text argument that SetUp declares for "record". The result 1 is the value that
// the tests also expect from ui_ commands that succeed.
int RecordCommand(Console&, IndexedList<ConsoleArg>& args)
{
    Ran().emplace_back(args.GetItem(0)->ToString().c_str());
    return 1;
}

class KeyMapTableTest : public MountedRootTest
{
protected:
    void SetUp() override
    {
        // The pointers below come from Root, so the base has to build it first. A fatal assertion
        // only leaves the function it is in, hence the wrapper that stops here too.
        ASSERT_NO_FATAL_FAILURE(MountedRootTest::SetUp());
        m_input = Root::GetInput();
        m_table = Root::GetKeyMapTable();
        m_console = Root::GetConsole();
        ASSERT_TRUE(m_input && m_table && m_console);
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
        ConsoleArgList args;
        args.Add(kConsoleString, "text", 1);
        m_console->RegisterCommand("record", &RecordCommand, args);
        Ran().clear();
    }
    void TearDown() override
    {
        MountedRootTest::TearDown();
        // The SDL queue belongs to the process, not to the fixture: a key event left in it would
        // be read by the next test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    int Run(const char* line) { return m_console->Execute(line, 1, 1); }
    // One game tick of the keyboard, then the key map with the given groups enabled.
    void Tick(int32_t groups = 0)
    {
        // The order matters: ProcessKeys works on the key states of this update and on the groups
        // set just before. With the default of 0 groups only bindings marked global can run.
        m_input->Update(Input::kKeyboard, kTick);
        m_table->EnableGroups(groups);
        m_table->ProcessKeys();
    }
    // Press and release fall into two separate ticks, so the table sees a full key cycle. A
    // binding still runs just once for it.
    void Tap(SDL_Scancode scancode, int32_t groups = 0)
    {
        Key(scancode, true);
        Tick(groups);
        Key(scancode, false);
        Tick(groups);
    }
    std::string Binding(int32_t code) const { return m_table->GetBinding(code)->command.c_str(); }

    Input* m_input = nullptr;
    KeyMapTable* m_table = nullptr;
    Console* m_console = nullptr;
};

TEST_F(KeyMapTableTest, ABindingInControlsCfgRaisesItsActionOnce)
{
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "GUI");
    // The trailing 1 on the F5 line marks that key as global; the P line has none. The action name
    // is written with spaces and mixed case, yet is found as "pause" and " PAUSE ", so names are
    // trimmed and compared without case.
    m_folder.WriteFile("DATA/GUI/controls.cfg", "ui_add_action \" Pause \" GAME \"Pause the game\"\n"
                                                "ui_bind p \"ui_exec_action PAUSE\"\n"
                                                "ui_bind F5 \"record quicksave\" 1\n");
    ASSERT_TRUE(m_console->ExecFile("DATA\\GUI\\controls.cfg", 0));
    EXPECT_TRUE(m_table->HasAction("pause"));
    EXPECT_EQ(Binding(Platform::DIK_P), "ui_exec_action PAUSE");

    // P runs ui_exec_action, which triggers the action because the GAME group it belongs to is
    // enabled in this tick.
    Tap(SDL_SCANCODE_P, kKeyGroupGame);
    EXPECT_TRUE(TestAndClearAction(" PAUSE "));
    EXPECT_FALSE(TestAndClearAction("pause")) << "the test clears the trigger";

    // Not global: without an enabled group the key runs nothing.
    Tap(SDL_SCANCODE_P);
    EXPECT_FALSE(TestAndClearAction("pause"));
    Tap(SDL_SCANCODE_F5);
    EXPECT_EQ(Ran(), std::vector<std::string>{"quicksave"});
}

TEST_F(KeyMapTableTest, TheDemoKeyConfigurationRuns)
{
    // The real configuration from the source tree is copied to the path the test above uses, so an
    // edit there that drops the pause action or binds the grave key fails here.
    const std::filesystem::path demo =
        std::filesystem::path(KESTRANE_SOURCE_DIR) / "data" / "GUI" / "controls.cfg";
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "GUI");
    std::filesystem::copy_file(demo, m_folder.Path() / "DATA" / "GUI" / "controls.cfg");
    ASSERT_TRUE(m_console->ExecFile("DATA\\GUI\\controls.cfg", 0));
    EXPECT_TRUE(m_table->HasAction("pause"));
    // The console has its own key in the interface modes: the plain grave is free for the game.
    EXPECT_FALSE(m_table->HasAction("toggle_console"));
    EXPECT_EQ(Binding(Platform::DIK_GRAVE), "");
}

TEST_F(KeyMapTableTest, ASecondBindingOfAKeyIsAppended)
{
    EXPECT_EQ(Run("ui_bind F1 quit"), 1);
    EXPECT_EQ(Run("ui_bind F1 \"exec x.cfg\""), 1);
    // Appending joins the old and the new command with "; ", which leaves one command line for the
    // key.
    EXPECT_EQ(Binding(Platform::DIK_F1), "quit; exec x.cfg");
    // Unknown keys and empty commands are ignored, and the command still succeeds.
    EXPECT_EQ(Run("ui_bind NOSUCHKEY quit"), 1);
    EXPECT_EQ(Run("ui_bind F2 \"\""), 1);
    EXPECT_EQ(Binding(Platform::DIK_F2), "");
    // Key codes fit in one byte, so 256 is the first one out of range and is refused.
    EXPECT_FALSE(m_table->SetBinding(256, "quit", 1));
}

TEST_F(KeyMapTableTest, AReleaseRunsOnlyWithoutModifiersAndIsConsumed)
{
    Run("ui_bind Z \"record z\" 1");
    const struct
    {
        const char* name;
        SDL_Scancode modifier;
        bool runs;
    } cases[] = {
        {"plain", SDL_SCANCODE_UNKNOWN, true},
        {"shift", SDL_SCANCODE_LSHIFT, false},
        {"right control", SDL_SCANCODE_RCTRL, false},
        {"right alt", SDL_SCANCODE_RALT, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ran().clear();
        if (c.modifier != SDL_SCANCODE_UNKNOWN)
            Key(c.modifier, true);
        // The modifier went down without a tick of its own; the first tick of the tap takes in
        // both keys, and the modifier is still held when Z is released.
        Tap(SDL_SCANCODE_Z);
        EXPECT_EQ(Ran().size(), c.runs ? 1u : 0u);
        if (c.modifier != SDL_SCANCODE_UNKNOWN)
            Key(c.modifier, false);
        // Lets the release of the modifier arrive, or the next case would start with it held.
        Tick();
    }

    // Pressed and released within one tick: runs in that tick, and later readers see
    // the key up.
    Ran().clear();
    Key(SDL_SCANCODE_Z, true);
    Key(SDL_SCANCODE_Z, false);
    Tick();
    EXPECT_EQ(Ran().size(), 1u);
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_Z), kKeyUp);
}

TEST_F(KeyMapTableTest, UnbindingEmptiesBindingsButKeepsTheGlobalFlags)
{
    Run("ui_bind X \"record x\" 1");
    Run("ui_bind C \"record c\"");
    EXPECT_EQ(Run("ui_unbind c"), 1);
    EXPECT_EQ(Binding(Platform::DIK_C), "");
    // Unlike ui_bind, which accepts an unknown key and returns 1, ui_unbind reports it with 0.
    EXPECT_EQ(Run("ui_unbind NOSUCHKEY"), 0);

    EXPECT_EQ(Run("ui_unbind all"), 1);
    EXPECT_EQ(Binding(Platform::DIK_X), "");
    Tap(SDL_SCANCODE_X);
    EXPECT_TRUE(Ran().empty());

    // Bound without the trailing 1, yet it runs with no group enabled: the global flag belongs to
    // the key and outlives its command.
    Run("ui_bind X \"record again\"");
    Tap(SDL_SCANCODE_X);
    EXPECT_EQ(Ran(), std::vector<std::string>{"again"}) << "still global";
}

TEST_F(KeyMapTableTest, ActionsAreNamedOnceAndTriggeredOnlyInTheirGroups)
{
    EXPECT_EQ(Run("ui_add_action Fire GAME"), 1);
    EXPECT_EQ(Run("ui_add_action fire GUI"), 0) << "duplicate";
    EXPECT_EQ(Run("ui_add_action Menu \"gui\" \"Open the menu\""), 1);

    EXPECT_EQ(Run("ui_exec_action fire"), 0) << "no group enabled outside a tick";
    // The groups are set by hand because no tick is running. Fire belongs to GAME and is refused,
    // while Menu belongs to GUI and is triggered.
    m_table->EnableGroups(kKeyGroupGUI);
    EXPECT_EQ(Run("ui_exec_action fire"), 0);
    EXPECT_EQ(Run("ui_exec_action menu"), 1);
    EXPECT_TRUE(m_table->TestAndClearAction("MENU"));

    // A trigger lasts until the next processing.
    m_table->EnableGroups(kKeyGroupGame);
    EXPECT_EQ(Run("ui_exec_action fire"), 1);
    m_table->ProcessKeys();
    EXPECT_FALSE(m_table->TestAndClearAction("fire"));

    EXPECT_EQ(Run("ui_remove_action FIRE"), 1);
    EXPECT_EQ(Run("ui_remove_action fire"), 0);
    EXPECT_FALSE(m_table->HasAction("fire"));
    // Only Menu is left by now; "all" removes it without naming it.
    EXPECT_EQ(Run("ui_remove_action all"), 1);
    EXPECT_EQ(m_table->GetActions().GetCount(), 0);
    EXPECT_FALSE(m_table->TestAndClearAction("missing"));
    EXPECT_EQ(m_table->FindAction(HashString()), -1);
}

TEST_F(KeyMapTableTest, TheCommandsLeaveWithTheTable)
{
    ASSERT_TRUE(m_console->Contains("ui_exec_action"));
    // Root gives up the table here, so m_table must not be used from this line on.
    g_Root->Set<KeyMapTable>(nullptr);
    for (const char* name : {"ui_bind", "ui_unbind", "ui_add_action", "ui_remove_action", "ui_exec_action"})
        EXPECT_FALSE(m_console->Contains(name)) << name;
}

TEST(KeyGroupMaskTest, TextsNameGroups)
{
    // The masks add up from global 1, system 2, GUI 4 and game 8: "GUI GAME" gives 4 + 8 = 12 and
    // "GUI|GLOBAL" gives 4 + 1 = 5. Blank text means all groups, 15, whereas an unknown word adds
    // no bit and leaves 0.
    const struct
    {
        const char* text;
        int32_t mask;
    } cases[] = {
        {"", 15},    {"  ", 15},    {"all", 15},   {"GUI ALL", 15},   {"GUI GAME", 12},
        {"game", 8}, {"system", 2}, {"global", 1}, {"GUI|GLOBAL", 5}, {"nothing", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyGroupMaskFromText(c.text), c.mask) << '"' << c.text << '"';
}
} // namespace
