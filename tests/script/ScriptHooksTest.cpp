// The game's calls into the level scripts as a level load makes them, with the
// demo's "MapInitialization.script": failing hooks, a level in an archive, the
// stack over many calls, the sandbox the scripts run in, and a script's
// metatable on the globals.
#include "DispatcherFixture.h"
#include "core/VFSTestArchives.h"
#include "script/ScriptParam.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ScriptHooksTest : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DispatcherFixture::SetUp());
        std::ifstream in(std::string(KESTRANE_SOURCE_DIR) + "/data/Scripts/MapInitialization.script");
        std::stringstream text;
        text << in.rdbuf();
        m_folder.WriteFile("DATA/Scripts/MapInitialization.script", text.str());
    }
    // What a level load runs: the reset, the first script, then the level's loader.
    int LoadLevel(const char* folder)
    {
        Dispatcher().Reset();
        EXPECT_TRUE(Dispatcher().LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
        return Dispatcher().LoadLevel(folder);
    }
};

TEST_F(ScriptHooksTest, LoadLevelRunsTheListedScriptsInOrderAndReportsAFailure)
{
    m_folder.WriteFile("DATA/Scripts/L1/level.lst", "return { 'one.script', 'two.script' }\n");
    m_folder.WriteFile("DATA/Scripts/L1/one.script", "Order = 'one'\n");
    m_folder.WriteFile("DATA/Scripts/L1/two.script",
                       "Order = Order .. ' two'\nfunction OnStartGame() Started = 1 end\n");
    EXPECT_EQ(LoadLevel("DATA\\Scripts\\L1\\"), 1);
    EXPECT_EQ(Run("return Order"), "one two");
    Dispatcher().ExecuteScriptFunction("OnStartGame");
    EXPECT_EQ(Run("return Started"), "1");

    // The next level's first script drops the last level's start, which a reset keeps.
    m_folder.WriteFile("DATA/Scripts/L2/level.lst", "return { 'missing.script', 'one.script' }\n");
    MarkLog();
    EXPECT_EQ(LoadLevel("data/scripts/l2/"), 0);
    ExpectLogged("[ScriptSystem] LoadLevel: data/scripts/l2/missing.script failed\n");
    EXPECT_EQ(Run("return Started"), "nil");
    Dispatcher().ExecuteScriptFunction("OnStartGame");
    EXPECT_EQ(Run("return Started"), "nil");

    m_folder.WriteFile("DATA/Scripts/L3/level.lst", "return 'no table'\n");
    MarkLog();
    EXPECT_EQ(LoadLevel("DATA/Scripts/L3/"), 0);
    ExpectLogged("[ScriptSystem] LoadLevel: DATA/Scripts/L3/level.lst lists no scripts\n");
}

TEST_F(ScriptHooksTest, FailingHooksAreLoggedWithTheirTracebackAndTheGameGoesOn)
{
    m_folder.WriteFile("DATA/Scripts/Bad/level.lst", "return { 'bad.script' }\n");
    m_folder.WriteFile("DATA/Scripts/Bad/bad.script",
                       "function OnStartGame() local t = nil return t.field end\n"
                       "function LoadLevel() error('loader broke') end\n");
    // The level's script replaces the loader while it runs; the run itself succeeds.
    EXPECT_EQ(LoadLevel("DATA/Scripts/Bad/"), 1);
    MarkLog();
    EXPECT_FALSE(Dispatcher().ExecuteScriptFunction("OnStartGame"));
    ExpectLogged("[ScriptError] DATA/Scripts/Bad/bad.script:1: attempt to index local 't' (a nil value)\n");
    ExpectLogged("[ScriptError] stack traceback:\n");
    ExpectLogged(
        "[ScriptError] \tDATA/Scripts/Bad/bad.script:1: in function <DATA/Scripts/Bad/bad.script:1>\n");
    MarkLog();
    EXPECT_EQ(Dispatcher().LoadLevel("DATA/Scripts/Bad/"), 0);
    ExpectLogged("[ScriptError] DATA/Scripts/Bad/bad.script:2: loader broke\n");
    ExpectLogged("[ScriptError] stack traceback:\n");
    EXPECT_EQ(Run("return 40 + 2"), "42");
}

TEST_F(ScriptHooksTest, ALevelInsideAnArchiveLoads)
{
    const std::string archive = m_folder / "DATA/Levels.DAT";
    TestArchives::WriteBytes(archive,
                             TestArchives::MakeZip({
                                 {"DATA/Scripts/Packed/level.lst", "return { 'packed.script' }\n"},
                                 {"DATA/Scripts/Packed/packed.script", "Packed = 'from the archive'\n"},
                             }));
    ASSERT_TRUE(m_vfs.AddToSearchPath(archive.c_str(), true));
    EXPECT_EQ(LoadLevel("DATA\\Scripts\\Packed\\"), 1);
    EXPECT_EQ(Run("return Packed"), "from the archive");
}

// Each group's calls, made many times from the game's side, leave at most one value behind.
TEST_F(ScriptHooksTest, ManyCallsOfEachGroupKeepTheStackBounded)
{
    m_folder.WriteFile("DATA/Scripts/L/level.lst", "return { 'l.script' }\n");
    m_folder.WriteFile("DATA/Scripts/L/l.script", "function OnStartGame() return 1 end\n");
    ASSERT_EQ(LoadLevel("DATA/Scripts/L/"), 1);
    const char* kGroups[] = {
        "LOG() GetTriggerUnit() GetTriggerContext() AddQuest() SetMissionExitCode(1) ShowMsgBox('a', 'b')",
        "FocusOn({}) Message() Pause(0) GetLevelDifficult() CreateFadeScreen() GetUserFolder() SoundLength()",
        "InitEnvironment() CreateNavPoint() CreateLine() DrawLine({1, 2}) InitMap() CreatePortal()",
        "PlaySound() PlaySound3D() PlayMusic() AddMusicToPlayList() StartPlayList() SwitchToMap()",
        "local v = Vector3(1, 2, 3) + Vector3(1, 1, 1) - Vector3() v = v * v v = v:Rotate(Quaternion())",
    };
    for (const char* group : kGroups)
    {
        SCOPED_TRACE(group);
        const std::string chunk = std::string("return (function() ") + group + " return 1 end)()";
        for (int i = 0; i < 10000; ++i)
        {
            ASSERT_TRUE(ScriptBase::ExecuteChunk(chunk.c_str()));
            ASSERT_TRUE(Dispatcher().ExecuteScriptFunction("OnStartGame"));
            ASSERT_TRUE(IsScriptFunction("OnStartGame"));
        }
        EXPECT_LE(lua_gettop(L()), 1);
    }
}

// What a script may not reach: each try is a logged script error or nil, no file appears
// outside the program folder, and the game goes on.
TEST_F(ScriptHooksTest, TheSandboxKeepsScriptsInsideTheGame)
{
    // A file outside the program folder that a script must neither write nor run.
    const std::filesystem::path outside = m_folder.Path().parent_path() / "kestrane-sandbox-probe.lua";
    std::filesystem::remove(outside);
    const std::string probe = outside.string();
    const std::string relative = "../" + outside.filename().string();
    struct Case
    {
        std::string chunk;
        const char* expected; // "error" for a script error, else the chunk's result
    };
    const Case cases[] = {
        {"return os.execute('touch " + probe + "')", "error"},
        {"return io.popen('touch " + probe + "')", "error"},
        {"return io.open('" + probe + "', 'w')", "error"},
        {"return require('os')", "error"},
        {"return loadfile('" + probe + "')", "error"},
        {"return load(function() return nil end)", "error"},
        {"return loadstring(string.dump(function() end))", "nil"},
        {"return dofile('" + probe + "')", "nil"},
        {"return dofile('" + relative + "')", "nil"},
        {"return dofile('../../x')", "nil"},
        {"return ExecuteScriptFile('" + probe + "')", "nil"},
        {"return ExecuteScriptFile('" + relative + "')", "nil"},
        {"return ExecuteScriptFile('../../x')", "nil"},
        {"return debug.getinfo(1)", "error"},
        {"return newproxy(true)", "error"},
        {"return string.find('x', string.rep('x?', 100000))", "error"},
        {"return getmetatable('').__index", "error"},
        {"return os.remove('" + probe + "')", "error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        // The outside file exists only for the tries that would read it.
        const bool reads = c.chunk.find("dofile") != std::string::npos ||
                           c.chunk.find("ExecuteScriptFile") != std::string::npos;
        if (reads)
            std::ofstream(outside) << "Reached = 1\n";
        lua_settop(L(), 0);
        MarkLog();
        const int status = Lua4::DoString(L(), c.chunk.c_str());
        if (std::string(c.expected) == "error")
        {
            EXPECT_NE(status, Lua4::kStatusOk);
            ExpectLogged("[ScriptError] ");
        }
        else
        {
            EXPECT_EQ(status, Lua4::kStatusOk);
            EXPECT_TRUE(lua_gettop(L()) == 0 || lua_isnil(L(), 1));
        }
        lua_settop(L(), 0);
        if (reads)
            std::filesystem::remove(outside);
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
    EXPECT_EQ(Run("return Reached"), "nil");
    EXPECT_EQ(Run("return 1 + 1"), "2");
}

// A script's erroring metatable on the globals reaches none of the game's own reads.
TEST_F(ScriptHooksTest, AnErroringMetatableOnTheGlobalsDoesNotStopTheHooks)
{
    m_folder.WriteFile("DATA/Scripts/Meta/level.lst", "return { 'meta.script' }\n");
    m_folder.WriteFile("DATA/Scripts/Meta/meta.script",
                       "function OnStartGame() return 1 end\n"
                       "setmetatable(_G, {__index = function() error('no such global') end,\n"
                       "                  __newindex = function() error('read only') end})\n");
    ASSERT_EQ(LoadLevel("DATA/Scripts/Meta/"), 1);
    EXPECT_TRUE(IsScriptFunction("OnStartGame"));
    EXPECT_FALSE(IsScriptFunction("Missing"));
    EXPECT_TRUE(Dispatcher().ExecuteScriptFunction("OnStartGame"));
    EXPECT_EQ(Dispatcher().LoadLevel("DATA/Scripts/Meta/"), 1) << "the level's loader is still read";
    EXPECT_EQ(Dispatcher().Reset(), 1);
    EXPECT_TRUE(IsScriptFunction("OnStartGame"));
}

// A hook the game asks on every tick runs within a small budget of its own; one that keeps failing
// is logged once and answered by its fallback for the rest of the level, so the game plays on.
TEST_F(ScriptHooksTest, AHookThatKeepsFailingIsAnsweredByItsFallbackUntilTheNextLevel)
{
    m_folder.WriteFile("DATA/Scripts/Hooks/level.lst", "return { 'hooks.script' }\n");
    m_folder.WriteFile("DATA/Scripts/Hooks/hooks.script",
                       "CALLS = {}\n"
                       "local function Count(name) CALLS[name] = (CALLS[name] or 0) + 1 end\n"
                       "function ModifyShipMaxSpeed(p, v) Count('spin') while true do end end\n"
                       "function ModifyShipSteeringPower(p, v) Count('error') error('no steering') end\n"
                       "function ModifyShieldRestoreSpeed(p, v) Count('fine') return v * 2 end\n");
    struct Case
    {
        const char* hook;
        const char* counter;
        const char* failure; // logged by each failing call
        double answer;       // of a call that works
    };
    const Case cases[] = {
        {"ModifyShipMaxSpeed", "spin", "the script ran past its budget of 100000 instructions", 0},
        {"ModifyShipSteeringPower", "error", "no steering", 0},
        {"ModifyShieldRestoreSpeed", "fine", nullptr, 14},
    };
    for (int level = 0; level < 2; ++level)
    {
        ASSERT_EQ(LoadLevel("DATA/Scripts/Hooks/"), 1);
        MarkLog();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.hook);
            for (int tick = 0; tick < 10; ++tick)
            {
                ScriptParam call(c.hook, 2, 1);
                call.PushNumber(1);
                call.PushNumber(7);
                call.Execute();
                const bool fallenBack = c.failure != nullptr && tick >= ScriptParam::kFailuresToFallBack;
                EXPECT_EQ(call.GetNumber(1, 7), fallenBack ? 7 : c.answer) << tick;
            }
            const int calls = c.failure != nullptr ? ScriptParam::kFailuresToFallBack : 10;
            EXPECT_EQ(Run(std::string("return CALLS.") + c.counter), std::to_string(calls));
            const std::string fallBack = std::string("[ScriptSystem] ScriptParam' function ") + c.hook +
                                         " failed 3 times; its fallback answers until the level ends\n";
            const std::string log = NewLog();
            EXPECT_EQ(CountOf(log, fallBack), c.failure != nullptr ? 1 : 0);
            if (c.failure != nullptr)
            {
                EXPECT_EQ(CountOf(log, c.failure), ScriptParam::kFailuresToFallBack);
            }
        }
    }
}
} // namespace
