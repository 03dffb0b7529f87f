// The general and game-flow functions: each call with good and bad arguments,
// what it logs and the kind of its result, and its effect where this root holds
// the manager it acts on.
#include "DispatcherFixture.h"
#include "game/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each test runs Lua text through the dispatcher and checks the result's kind, the log or console,
// and the state the call changed. A Game sits in the root from SetUp to TearDown, so Pause has a
// time speed to change. Fixed calls go through ExpectCalls as table rows, while the SLOG and Pause
// tests build their own chunk around Outcome, which names the kind of result. Terminate is
// followed through a console command registered by its test.
class ScriptGeneralTest : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns from that function alone; the wrapper ends
        // this one too, so no Game is put into a half-built root.
        ASSERT_NO_FATAL_FAILURE(DispatcherFixture::SetUp());
        m_game = m_root.Set(std::make_unique<Game>());
    }
    void TearDown() override
    {
        // The game leaves the root before the base fixture takes down what it set up first.
        m_root.Set<Game>(nullptr);
        DispatcherFixture::TearDown();
    }

    // Not owned: the unique_ptr went to m_root, so the pointer is good only between SetUp and
    // TearDown.
    Game* m_game = nullptr;
};

TEST_F(ScriptGeneralTest, EachFunctionAnswersAndLogsAsItsTableSays)
{
    constexpr const char* kCarcass = "[ScriptSystem] Error : FocusOn() param isn't 'carcass' classname";
    const CallCase cases[] = {
        {"LOG, 'hello'", "[ScriptSystem] hello\n", "none"},
        {"LOG, 12", "[ScriptSystem] 12\n", "none"},
        {"LOG", "", "none"},
        {"LOG, {}", "", "none"},
        {"SLOG, {}", "", "none"},
        {"FocusOn", "", "none"},
        {"FocusOn, 'ship'", "", "none"},
        {"FocusOn, {id = 4}", "[ScriptSystem] Error : FocusOn() param isn't 'ship' classname", "none"},
        {"FocusOn, {Vector3(1, 2, 3)}", kCarcass, "none"},
        {"FocusOn, {{id = 1}, 'x'}", kCarcass, "none"},
        {"Message, 'text', 2, 3", "", "none"},
        {"Message", "", "none"},
        {"StartDialog, 'talk'", "", "none"},
        {"SetPlayerCredits, 10.9", "", "none"},
        {"AddPlayerCredits, 5", "", "none"},
        {"SubPlayerCredits, 5", "", "none"},
        {"GetPlayerCredits", "", "none"},
        {"Exit", "", "none"},
        {"AddPlayerExperience, 100", "", "none"},
        {"GetLevelDifficult", "", "value"},
        {"CreatePortalGlow, {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1}",
         "CreatePortalGlow(): invalid number of arguments!\n", "none"},
        {"CreatePortalGlow, {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1}, 2", "", "none"},
        {"CreateFadeScreen, 1, 2", "CreateFadeScreen(): invalid number of arguments!\n", "none"},
        {"CreateFadeScreen", "CreateFadeScreen(): invalid number of arguments!\n", "none"},
        {"GetCarcassCountInSphere, {x = 0, y = 0, z = 0}", "", "none"},
        {"OutputToScreenLog, 'line'", "OutputToScreenLog: invalid number of arguments!\n", "none"},
        {"OutputToScreenLog, 'line', 1, 2", "OutputToScreenLog: invalid number of arguments!\n", "none"},
        {"LoadCloud, 'cloud'", "(ERROR) ScriptServiceDispatcher:LoadDust: Cloud not created!", "none"},
        {"PlayVideo", "", "none"},
        {"GetPrevMissionExitCode", "", "value"},
        {"RotateSkyBox", "", "none"},
        {"RotateSkyBox, {x = 90, y = 0, z = 0}, 1", "", "none"},
        {"GetUserFolder", "", "value"},
        {"SoundLength", "", "none"},
        {"ClearFuncMessage", "", "none"},
    };
    ExpectCalls(cases);
    // The table shows only that a value comes back; these lines check which one. The "and 1" turns
    // a true comparison into a number that Run can return as text.
    EXPECT_EQ(Run("return GetLevelDifficult()"), "-1");
    EXPECT_EQ(Run("return GetLevelDifficult() == NOINIT and 1"), "1");
    EXPECT_EQ(Run("return GetUserFolder()"), std::string(m_vfs.GetWriteDir()));
}

TEST_F(ScriptGeneralTest, SlogPrintsEveryNonEmptyLineToTheConsole)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    };
    // Text is cut at "\n" and a "\r" just before it is dropped, but one inside a line stays:
    // 'x\ry\nz' gives "x\ry" and "z". Blank lines vanish, so '\n\n' prints nothing.
    const Case cases[] = {
        {"'a\\r\\n\\r\\nb\\n'", {"a", "b"}}, {"'one'", {"one"}}, {"'\\n\\n'", {}},
        {"'x\\ry\\nz'", {"x\ry", "z"}},      {"42", {"42"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Drains what earlier calls left on the console, so the comparison below sees this case's
        // lines alone.
        m_console.TakeLines();
        EXPECT_EQ(Run(std::string("return Outcome(SLOG, ") + c.text + ")"), "none");
        std::vector<std::string> expected;
        for (const std::string& line : c.lines)
            expected.push_back("@tab@</color:.5 .5 1/>[ScriptSystem] " + line);
        EXPECT_EQ(m_console.TakeLines(), expected);
    }
}

TEST_F(ScriptGeneralTest, PauseStopsTheGameForATruncatedNonZeroFlag)
{
    struct Case
    {
        const char* flag;
        int speed;
    };
    const Case cases[] = {{"2", 0},  {"0.5", 1}, {"1", 0}, {"0", 1},
                          {"-1", 0}, {"'x'", 1}, {"", 1},  {"true", 0}};
    for (const Case& c : cases)
    {
        // No row expects 2, so a Pause that leaves the speed alone fails in both directions.
        m_game->SetTimeSpeed(2);
        // The comma is left out for the empty flag, which makes the chunk a call of Pause without
        // arguments.
        EXPECT_EQ(Run(std::string("return Outcome(Pause") + (*c.flag ? ", " : "") + c.flag + ")"), "none");
        EXPECT_EQ(m_game->GetTimeSpeed(), c.speed) << c.flag;
    }
}

int g_exitsToMenu = 0;

int ExitToMenu(Console&, IndexedList<ConsoleArg>&)
{
    ++g_exitsToMenu;
    return 1;
}

TEST_F(ScriptGeneralTest, TerminateRunsExitToMenuOnTheConsole)
{
    Root::GetConsole()->RegisterCommand("exit_to_menu", ExitToMenu, ConsoleArgList());
    // The counter is a global and outlives a test run, so a repeated run in the same process must
    // start from 0.
    g_exitsToMenu = 0;
    EXPECT_EQ(Run("return Outcome(Terminate)"), "none");
    EXPECT_EQ(g_exitsToMenu, 1);
}
} // namespace
