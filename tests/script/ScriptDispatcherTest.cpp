// The dispatcher's ways in from the game (the level loader, script files, global
// functions, the reset) and its trigger, message-box, quest and exit functions.
#include "script/ScriptDispatcher.h"

#include "DispatcherFixture.h"
#include "core/UniqID.h"
#include "game/Root.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using ScriptDispatcherTest = DispatcherFixture;

TEST_F(ScriptDispatcherTest, TheRootHoldsTheDispatcherAndTheRegistrationsSeeIt)
{
    EXPECT_EQ(Root::GetScriptDispatcher(), &Dispatcher());
    EXPECT_EQ(GetLuaState(), L());
    // Both registrations ran: a general function, an environment function, a trigger function,
    // the constants of both.
    for (const char* name :
         {"LOG", "InitEnvironment", "ExecuteScriptFile", "SetMissionExitCode", "reload_script"})
        EXPECT_TRUE(IsScriptFunction(name)) << name;
    EXPECT_EQ(Run("return NOINIT"), "-1");
    EXPECT_EQ(Run("return MISSION_EXITCODE91"), "91");
    // The well-known names come from the root's start-up, which this partial root skips.
    EXPECT_EQ(Run("return PLAYER_TEAM"), "");
    EXPECT_FALSE(IsScriptFunction("PLAYER_TEAM"));
    EXPECT_FALSE(IsScriptFunction("NoSuchFunction"));
    EXPECT_EQ(NewLog(), "");
}

TEST_F(ScriptDispatcherTest, LoadLevelCallsTheScriptsLoaderWithTheFolder)
{
    struct Case
    {
        const char* loader; // the script's "LoadLevel", or null for none
        int result;
        const char* log;
    };
    const Case cases[] = {
        {nullptr, 0, "(ERROR) [ScriptSystem] Error LoadLevel! level DATA\\Scripts\\L1\\ not exist!!!\n"},
        {"LoadLevel = 7", 0,
         "(ERROR) [ScriptSystem] Error LoadLevel! level DATA\\Scripts\\L1\\ not exist!!!\n"},
        {"function LoadLevel(folder) seen = folder return 1 end", 1, ""},
        {"function LoadLevel(folder) seen = folder return '3' end", 3, ""},
        {"function LoadLevel(folder) seen = folder return 'x' end", 0, ""},
        {"function LoadLevel(folder) seen = folder return 4e12 end", 2147483647, ""},
        {"function LoadLevel(folder) seen = folder end", 0, ""},
        {"function LoadLevel(folder) seen = folder error('broken level') end", 0, "broken level\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loader ? c.loader : "no loader");
        Run(std::string("LoadLevel = nil seen = nil ") + (c.loader ? c.loader : ""));
        MarkLog();
        // Left-overs of earlier chunks do not reach the loader's result.
        lua_pushnumber(L(), 99);
        EXPECT_EQ(Dispatcher().LoadLevel("DATA\\Scripts\\L1\\"), c.result);
        ExpectLogged(c.log);
        EXPECT_LE(lua_gettop(L()), 1);
        if (c.loader && std::string(c.loader).find("function") == 0)
        {
            EXPECT_EQ(Run("return seen"), "DATA\\Scripts\\L1\\");
        }
    }
    // A failing loader is reported with where it failed.
    Run("function LoadLevel() local t = nil return t.x end");
    MarkLog();
    EXPECT_EQ(Dispatcher().LoadLevel("x"), 0);
    EXPECT_NE(NewLog().find("stack traceback:"), std::string::npos) << NewLog();
}

TEST_F(ScriptDispatcherTest, LoadScriptFileRunsAFileOfTheFileSystem)
{
    m_folder.WriteFile("DATA/Scripts/Good.script", "Loaded = (Loaded or 0) + 1\nreturn 5\n");
    m_folder.WriteFile("DATA/Scripts/Empty.script", "");
    m_folder.WriteFile("DATA/Scripts/Broken.script", "Loaded = 100\nthis is not lua\n");
    m_folder.WriteFile("DATA/Scripts/Fails.script", "Loaded = 200\nerror('stop here')\n");
    m_folder.WriteFile("DATA/Scripts/Dumped.script", std::string("\x1bLua\x51\x00", 6));
    struct Case
    {
        const char* path;
        bool result;
        const char* loaded;
        const char* log; // the start of what is logged
    };
    const Case cases[] = {
        {"DATA\\Scripts\\Good.script", true, "1", ""},
        {"data/scripts/good.SCRIPT", true, "2", ""},
        {"DATA\\Scripts\\Missing.script", false, "2",
         "(ERROR) [ScriptSystem] cannot load script file DATA\\Scripts\\Missing.script\n"},
        {"DATA\\Scripts\\Empty.script", false, "2", ""},
        {"DATA\\Scripts\\Broken.script", false, "2", "[ScriptError] DATA\\Scripts\\Broken.script:2: "},
        {"DATA\\Scripts\\Fails.script", false, "200",
         "[ScriptError] DATA\\Scripts\\Fails.script:2: stop here\n"},
        {"DATA\\Scripts\\Dumped.script", false, "200",
         "[ScriptError] @DATA\\Scripts\\Dumped.script: precompiled"},
        {"/etc/passwd", false, "200", "(ERROR) [ScriptSystem] cannot load script file /etc/passwd\n"},
        {"../../x", false, "200", "(ERROR) [ScriptSystem] cannot load script file ../../x\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        MarkLog();
        EXPECT_EQ(Dispatcher().LoadScriptFile(c.path), c.result);
        ExpectLogged(c.log);
        EXPECT_EQ(Run("return Loaded"), c.loaded);
        EXPECT_EQ(lua_gettop(L()), 0) << "what a file returns stays nowhere";
    }
}

TEST_F(ScriptDispatcherTest, ExecuteScriptFunctionJudgesTheFunctionsResult)
{
    Run("function Two() return 2 end function Zero() return 0 end function Yes() return true end "
        "function Nothing() end function Fails() error('no') end function Text() return 'x' end "
        "_G['not an identifier'] = Two NotAFunction = 5");
    struct Case
    {
        const char* name;
        bool result;
        const char* log;
    };
    const Case cases[] = {
        {"Two", true, ""},
        {"Zero", false, ""},
        {"Yes", true, ""},
        {"Text", false, ""},
        {"not an identifier", true, ""},
        {"Fails", false, ":1: no\n"},
        {"Missing", false,
         "(ERROR) [ScriptSystem] ExecuteScriptFunction arg 'Missing' hasn't into script scope\n"},
        {"NotAFunction", false,
         "(ERROR) [ScriptSystem] ExecuteScriptFunction arg 'NotAFunction' hasn't into script scope\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MarkLog();
        lua_settop(L(), 0);
        EXPECT_EQ(Dispatcher().ExecuteScriptFunction(c.name), c.result);
        ExpectLogged(c.log);
        EXPECT_LE(lua_gettop(L()), 1);
    }
    // A function that returns nothing is judged by what lay on top before, as a chunk is.
    lua_settop(L(), 0);
    lua_pushnumber(L(), 3);
    EXPECT_TRUE(Dispatcher().ExecuteScriptFunction("Nothing"));
    lua_settop(L(), 0);
    EXPECT_FALSE(Dispatcher().ExecuteScriptFunction("Nothing"));
}

TEST_F(ScriptDispatcherTest, ExecuteScriptFileRunsTheLastArgumentAsAPath)
{
    m_folder.WriteFile("DATA/Scripts/Part.script", "Parts = (Parts or 0) + 1\nreturn 9\n");
    m_folder.WriteFile("DATA/Scripts/Self.script",
                       "Depth = (Depth or 0) + 1\nExecuteScriptFile('DATA/Scripts/Self.script')\n");
    EXPECT_EQ(Run("return ExecuteScriptFile('DATA\\\\Scripts\\\\Part.script')"), "1");
    EXPECT_EQ(Run("return ExecuteScriptFile('ignored', 'DATA/Scripts/Part.script')"), "1");
    EXPECT_EQ(Run("return Parts"), "2");
    for (const char* arguments :
         {", 'DATA/Scripts/None.script'", "", ", {}", ", '/etc/passwd'", ", '../../x'"})
        EXPECT_EQ(Run(std::string("return Outcome(ExecuteScriptFile") + arguments + ")"), "nil") << arguments;
    // A file that runs itself ends at Lua's nesting limit, logged; each file above the failing one
    // ran, and the game goes on.
    MarkLog();
    EXPECT_EQ(Run("return ExecuteScriptFile('DATA/Scripts/Self.script')"), "1");
    ExpectLogged("[ScriptError] ");
    EXPECT_GT(std::stoi(Run("return Depth")), 10);
    EXPECT_EQ(Run("return 1 + 1"), "2");
}
TEST_F(ScriptDispatcherTest, TriggerQuestAndExitFunctionsCheckTheirArguments)
{
    constexpr const char* kNoContext = "(WARN) [Script System] GetTriggerContext - no valid trigger context!";
    constexpr const char* kAddQuestCount = "(ERROR) [ScriptSystem] AddQuest Error!! wrong number of args!";
    const CallCase cases[] = {
        {"GetTriggerContext", kNoContext, "value"},
        {"GetTriggerContext, 12", kNoContext, "value"},
        {"GetTriggerUnit", "", "nil"},
        {"AddQuest, 'q', 'title', 'text'", kAddQuestCount, "none"},
        {"AddQuest, 'q', 'title', 'text', 2, 5", kAddQuestCount, "none"},
        {"AddQuest, 'q', 'title', 'text', 2", "", "none"},
        {"RemoveQuest", "(ERROR) [ScriptSystem] RemoveQuest Error!! wrong number of args!", "none"},
        {"RemoveQuest, 'q'", "", "none"},
        {"SetQuestState, 'q'", kAddQuestCount, "none"},
        {"SetQuestState, 'q', QUEST_PROCESS", "", "none"},
        {"SetMissionExitCode, MISSION_COMPLETED", "", "none"},
        {"SetMissionExitCode", "", "none"},
        {"ShowMsgBox, 'caption', 'text'", "", "none"},
    };
    ExpectCalls(cases);
    // The handle of no trigger: class 1 with id 0, whose Delete finds nothing.
    EXPECT_EQ(Run("return GetTriggerContext().id"), "0");
    EXPECT_EQ(Run("return GetTriggerContext(7):Delete()"), "nil");
}

// The box's buttons run the globals that held the functions given; a function no global holds
// gives an empty name, whose button logs that it is not in script scope.
TEST_F(ScriptDispatcherTest, MessageBoxButtonsRunTheGlobalsOfTheFunctionsGiven)
{
    Run("function Yes() Pressed = 'yes' end function No() Pressed = 'no' end");
    struct Case
    {
        const char* call;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"ShowMsgBox('c', 't', Yes)", "Yes", ""},
        {"ShowMsgBox('c', 't', Yes, No)", "Yes", "No"},
        {"ShowMsgBox('c', 't', No, No)", "No", "No"},
        {"ShowMsgBox('c', 't', function() end)", "", ""},
        // Two or five arguments take no names; the second is always cleared first.
        {"ShowMsgBox('c', 't', Yes, No) ShowMsgBox('c', 't')", "Yes", ""},
        {"ShowMsgBox('c', 't', No, Yes) ShowMsgBox('c', 't', Yes, No, 1)", "No", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(c.call);
        EXPECT_EQ(std::string(Dispatcher().GetFirstBoxFunction().c_str()), c.first);
        EXPECT_EQ(std::string(Dispatcher().GetSecondBoxFunction().c_str()), c.second);
    }
    Run("ShowMsgBox('c', 't', Yes, No)");
    for (const auto& [code, pressed] : {std::pair{1, "yes"}, std::pair{2, "no"}, std::pair{3, "none"}})
    {
        Run("Pressed = 'none'");
        ScriptServicesTriggers::OnMessageBoxResult(nullptr, code);
        EXPECT_EQ(Run("return Pressed"), pressed) << code;
    }
    Run("ShowMsgBox('c', 't', function() end)");
    MarkLog();
    ScriptServicesTriggers::OnMessageBoxResult(nullptr, 1);
    ExpectLogged("(ERROR) [ScriptSystem] ExecuteScriptFunction arg '' hasn't into script scope\n");
}

// An active script trigger on the timer event of the world trigger with that id.
ScriptTrigger& ArmedTrigger(ScriptDispatcher& dispatcher, uint32_t object, const char* condition, const char* action)
{
    ScriptTrigger& trigger = dispatcher.CreateTrigger();
    trigger.SetEvent(TriggerEvent(kEventTimer, object));
    trigger.SetCondition(String(condition));
    trigger.SetAction(String(action));
    trigger.SetActive(1);
    return trigger;
}

// A failing condition or action is logged with its own traceback every time, the same failure
// the same way; a function that is not there is logged by name.
TEST_F(ScriptDispatcherTest, AFailingTriggerFunctionIsLoggedWithItsTraceback)
{
    m_folder.WriteFile("DATA/Scripts/T.script", "function Deep() local t = nil return t.x end\n"
                                                "function Broken() local v = Deep() return v end\n"
                                                "function Fails() error('condition broke') end\n"
                                                "function Yes() return 1 end\n");
    ASSERT_TRUE(Dispatcher().LoadScriptFile("DATA/Scripts/T.script"));
    struct Case
    {
        const char* condition;
        const char* action;
        const char* log;
    };
    constexpr const char* kBroken = "[ScriptError] DATA/Scripts/T.script:1: attempt to index local 't' (a nil value)\n"
                                    "[ScriptError] stack traceback:\n"
                                    "[ScriptError] \tDATA/Scripts/T.script:1: in function 'Deep'\n"
                                    "[ScriptError] \tDATA/Scripts/T.script:2: in function <DATA/Scripts/T.script:2>\n";
    constexpr const char* kGone = "(ERROR) [ScriptSystem] ExecuteScriptFunction arg 'Gone' hasn't into script scope\n";
    const Case cases[] = {
        {"Broken", "Yes", kBroken},
        {"Fails", "Yes",
         "[ScriptError] DATA/Scripts/T.script:3: condition broke\n"
         "[ScriptError] stack traceback:\n"
         "[ScriptError] \t[C]: in function 'error'\n"
         "[ScriptError] \tDATA/Scripts/T.script:3: in function <DATA/Scripts/T.script:3>\n"},
        {"Yes", "Broken", kBroken},
        {"Gone", "Yes", kGone},
        {"Yes", "Gone", kGone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.condition) + " then " + c.action);
        const uint32_t object = UniqID::Next().Get();
        const ScriptTrigger& trigger = ArmedTrigger(Dispatcher(), object, c.condition, c.action);
        for (int time = 0; time < 2; ++time)
        {
            MarkLog();
            EXPECT_EQ(Dispatcher().OnEvent(std::make_unique<TriggerEvent>(kEventTimer, object)), 0);
            EXPECT_EQ(NewLog(), c.log);
        }
        Dispatcher().DeleteTrigger(trigger);
    }
}

// A condition or action may dispatch another event; the triggers of that event are tested within
// it, and then the outer dispatch goes on with its own.
TEST_F(ScriptDispatcherTest, ADispatchInsideATriggerFunctionLeavesTheOuterOneItsTriggers)
{
    lua_register(L(), "Dispatch", [](lua_State* L) {
        const auto object = static_cast<uint32_t>(lua_tonumber(L, 1));
        lua_pushnumber(L, Root::GetScriptDispatcher()->OnEvent(std::make_unique<TriggerEvent>(kEventTimer, object)));
        return 1;
    });
    const uint32_t outer = UniqID::Next().Get();
    const uint32_t inner = UniqID::Next().Get();
    Run("RAN = '' INNER = " + std::to_string(inner) + R"lua(
function Note(name) RAN = RAN .. name .. ' ' end
function Outer() Note('outer') Note('inner' .. Dispatch(INNER)) return 0 end
function No() Note('no') return 0 end
function Yes() Note('yes') return 1 end
function Act() Note('act') end
function ActOuter() Note('act-outer') end)lua");
    ArmedTrigger(Dispatcher(), outer, "Outer", "Act");
    // More inner triggers than the outer one holds, so that noting them moves the outer ones.
    for (const char* condition : {"No", "No", "No", "Yes", "No"})
        ArmedTrigger(Dispatcher(), inner, condition, "Act");
    ArmedTrigger(Dispatcher(), outer, "No", "Act");
    ArmedTrigger(Dispatcher(), outer, "Yes", "ActOuter");
    EXPECT_EQ(Dispatcher().OnEvent(std::make_unique<TriggerEvent>(kEventTimer, outer)), 1);
    EXPECT_EQ(Run("return RAN"), "outer no no no yes act inner1 no yes act-outer ");
    EXPECT_EQ(Dispatcher().GetInTrigger(), 1);
    // Once all are done, a dispatch tests the triggers of its event alone.
    Run("RAN = ''");
    EXPECT_EQ(Dispatcher().OnEvent(std::make_unique<TriggerEvent>(kEventTimer, inner)), 1);
    EXPECT_EQ(Run("return RAN"), "no no no yes act ");
}
} // namespace
