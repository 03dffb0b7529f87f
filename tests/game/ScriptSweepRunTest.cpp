// A hostile mission script in the demo mission: every function of the script API
// called with a table of bad arguments while the level loads, every method of its
// classes once the mission runs, then the mission left for the menu. The mission
// plays on, no call raises an error out of the game's code, and every open game
// window keeps a live screen after each frame, so that leaving the mission (which
// opens each window below again) finds nothing deleted.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "gui/GUIApplication.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// The sweep's values and its callers, over SweepApi, the set of the API's function names. The bad
// values: nil, wrong types, NaN and infinities, texts (one the name of the demo's video, which
// plays over and over), tables that claim a size, a function, and
// handles of every class forged with the id of nothing, of a movie and of a ship. A method is
// called on each bad value as its self, and on the live handles of its class (a movie of each
// kind, and the level's ship, flight, triggers and pilot), also with each function of the API and
// each name of one. Every call is protected, so that one that raises an error is counted and the
// sweep goes on.
constexpr const char* kSweepSetUp = R"lua(
SweepBad = { n = 0 }
local function add(v) SweepBad.n = SweepBad.n + 1 SweepBad[SweepBad.n] = v end
add(nil) add(true) add(false) add(0/0) add(1/0) add(-1/0) add(-1) add(0) add(1) add(2^31) add(-2^53)
add(1e300) add("") add("x") add("#NoSuchKey") add("..\\..\\x") add(strrep("z", 300)) add("intro1.ini")
add({}) add({ n = 1e9 }) add({ 1, 2, 3 }) add(function() end) add(Vector3(0/0, 1/0, -1/0))
add(Quaternion(0/0, 0, 0, 1/0))
SweepMovies = {}
for _, kind in ipairs({ _FREECAM, _TARGETCAM, _ASIMUTHCAM, _MAPCAM }) do tinsert(SweepMovies, CreateMovie(kind)) end
local ship = raiderShips[1]
for tag in pairs(_CLASS) do
  for _, id in ipairs({ 0/0, SweepMovies[4].id, ship.id }) do add(settag({ id = id }, tag)) end
end
-- Live handles of the kinds the level keeps, on which each method of their class is called.
SweepSelves = { SweepMovies[1], SweepMovies[2], SweepMovies[3], SweepMovies[4], ship, r1, press, beacon,
                ship:GetPilot() }
-- The API's functions, and their names, given to the methods: the chunks of movies and triggers
-- call what they name. Those that end the sweep's state or the mission come last.
SweepNamed = {}
for name in pairs(SweepApi) do
  if not SweepLast[name] then tinsert(SweepNamed, name) end
end
SweepFailures = {}

local function try(label, f, ...)
  local ok, message = pcall(f, ...)
  if not ok then tinsert(SweepFailures, label .. ": " .. tostring(message)) end
end

-- f with each bad value in its first places, or as the method of a live self.
function Sweep(label, f, self)
  if self == nil then try(label, f) end
  for i = 1, SweepBad.n do
    local v = SweepBad[i]
    if self == nil then
      try(label, f, v)
      try(label, f, v, v, v, v, v, v)
      try(label, f, 1, v)
    else
      try(label, f, self, v)
      try(label, f, self, v, v, v, v, v)
      try(label, f, self, 1, v)
    end
  end
  if self ~= nil then
    for _, name in ipairs(SweepNamed) do
      try(label, f, self, _G[name])
      try(label, f, self, name, 0/0)
    end
  end
end

function SweepMethods(classTag)
  for method, f in pairs(_CLASS[classTag]) do
    Sweep(method, f)
    for _, self in ipairs(SweepSelves) do
      if tag(self) == classTag then Sweep(method, f, self) end
    end
  end
end
)lua";

class ScriptSweepRunTest : public DemoRunFixture
{
protected:
    // The names of the globals every script state has before the game registers its API.
    static std::set<std::string> LibraryNames()
    {
        lua_State* fresh = Lua4::NewState();
        Lua4::OpenLibraries(fresh);
        std::set<std::string> names = GlobalNames(fresh, false);
        Lua4::CloseState(fresh);
        return names;
    }
    // The names of the state's globals, only those of native functions when asked.
    static std::set<std::string> GlobalNames(lua_State* L, bool nativeOnly)
    {
        std::set<std::string> names;
        lua_pushnil(L);
        while (lua_next(L, LUA_GLOBALSINDEX) != 0)
        {
            if (lua_type(L, -2) == LUA_TSTRING && (!nativeOnly || lua_iscfunction(L, -1)))
                names.insert(lua_tostring(L, -2));
            lua_pop(L, 1);
        }
        return names;
    }
    // The script API: the native functions the game registered.
    static std::vector<std::string> ApiNames(lua_State* L)
    {
        const std::set<std::string> library = LibraryNames();
        std::vector<std::string> api;
        for (const std::string& name : GlobalNames(L, true))
            if (library.count(name) == 0)
                api.push_back(name);
        return api;
    }
    // The tags of the registered script classes.
    static std::vector<int> ClassTags(lua_State* L)
    {
        std::vector<int> tags;
        lua_getglobal(L, "_CLASS");
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            if (lua_type(L, -2) == LUA_TNUMBER && lua_istable(L, -1))
                tags.push_back(static_cast<int>(lua_tonumber(L, -2)));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return tags;
    }

    // Kinds of the open game windows whose screen is no live window of the GUI.
    static std::vector<int32_t> WindowsWithDeadScreens()
    {
        const GUIApplication& gui = *Root::GetGUIApplication();
        const GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
        std::vector<int32_t> dead;
        for (int32_t i = 0; i < windows.GetCount(); ++i)
        {
            const GUIWindow* root = windows.GetAt(i)->GetRoot();
            if (root != nullptr && (!gui.GetWindows().Contains(root) || root->IsClosed()))
                dead.push_back(windows.GetAt(i)->GetKind());
        }
        return dead;
    }
    void Run(const std::string& chunk)
    {
        lua_State* L = GetLuaState();
        ASSERT_EQ(Lua4::DoString(L, chunk.c_str()), Lua4::kStatusOk) << chunk;
        lua_settop(L, 0);
    }
    // A frame of the game, after which every window's screen is alive.
    void Frame(const std::string& after)
    {
        ASSERT_EQ(TheGame().UpdateGame(), 1) << after;
        ASSERT_EQ(WindowsWithDeadScreens(), std::vector<int32_t>()) << after;
    }
};

// The level's own script calls every function of the API with the bad values while the level
// loads; once the mission runs, every method of every class is called with them, a frame after
// each class, and the movies play. The mission plays on, and its end leads to the menu.
TEST_F(ScriptSweepRunTest, BadCallsOfTheWholeApiLeaveTheMissionPlayingAndItsEndWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
                                      "gr_init_resolution 320 240 32 0\n"));
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_NO_FATAL_FAILURE(SelectTester());
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(Frame("the menu's start"));
    ASSERT_EQ(State(), kStateMainMenu);

    std::string api = "SweepApi = {";
    for (const std::string& name : ApiNames(GetLuaState()))
        api += " [\"" + name + "\"] = 1,";
    ASSERT_NE(api.find("\"CreateMovie\""), std::string::npos);
    // "reload_script" makes the script state anew from its save, without the sweep's functions, and
    // Terminate leaves the mission: both come last.
    m_folder.WriteFile("DATA/Scripts/level_0_01/level_0_01.script",
                       m_folder.ReadFile("DATA/Scripts/level_0_01/level_0_01.script") + api +
                           " }\nSweepLast = { reload_script = 1, Terminate = 1 }\n" + kSweepSetUp +
                           "for name in pairs(SweepApi) do\n"
                           "  if not SweepLast[name] then Sweep(name, _G[name]) end\n"
                           "end\n");
    TheGame().m_levelNamedDirectly = 1;
    TheGame().SetNextLevel(String("level_0_01"), 1);
    TheGame().GetStateManager().SetState(kStateLoadLevel);
    for (int i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(Frame("the level's load"));
    ASSERT_EQ(State(), kStateMission);

    lua_State* L = GetLuaState();
    for (const int tag : ClassTags(L))
    {
        ASSERT_NO_FATAL_FAILURE(Run("SweepMethods(" + std::to_string(tag) + ")"));
        ASSERT_NO_FATAL_FAILURE(Frame("the methods of class tag " + std::to_string(tag)));
    }
    ASSERT_NO_FATAL_FAILURE(Run("for _, movie in ipairs(SweepMovies) do movie:Play() end PlayList(SweepMovies)"));
    for (int i = 0; i < 60; ++i)
        ASSERT_NO_FATAL_FAILURE(Frame("the mission after the sweep"));
    EXPECT_EQ(State(), kStateMission) << "the mission plays on";
    lua_getglobal(L, "SweepFailures");
    ASSERT_TRUE(lua_istable(L, -1)) << "the level's script ran the sweep";
    std::vector<std::string> failures;
    for (int i = 1; i <= Lua4::GetN(L, -1); ++i)
    {
        lua_rawgeti(L, -1, i);
        failures.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    EXPECT_EQ(failures, std::vector<std::string>()) << "no call raised an error";

    ASSERT_NO_FATAL_FAILURE(Run("reload_script(0/0, {}) Terminate(0/0, {})"));
    for (int i = 0; i < 10 && State() != kStateMainMenu; ++i)
        ASSERT_NO_FATAL_FAILURE(Frame("the mission's end"));
    EXPECT_EQ(State(), kStateMainMenu);
    EXPECT_EQ(Root::GetGameInterface()->GetWindows().GetTopKind(), GW_GAMEMAINMENU2);
}

// A video a level's script plays while the level loads goes with the loading screen: the mission's
// battle screen opens over no window whose screen the loading's end closed.
TEST_F(ScriptSweepRunTest, AVideoPlayedWhileTheLevelLoadsGoesWithTheLoadingScreen)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
                                      "gr_init_resolution 320 240 32 0\n"));
    m_folder.WriteFile("DATA/Scripts/level_0_01/level_0_01.script",
                       m_folder.ReadFile("DATA/Scripts/level_0_01/level_0_01.script") + "PlayVideo('intro1.ini')\n");
    ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
    ASSERT_NO_FATAL_FAILURE(SelectTester());
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(Frame("the level's load"));
    ASSERT_EQ(State(), kStateMission);
    EXPECT_EQ(Root::GetGameInterface()->GetWindows().IndexOf(GW_GAMEWINDOW2), 0);
    Root::GetConsole()->Execute(String("exit_to_menu"), 0, 1);
    for (int i = 0; i < 10 && State() != kStateMainMenu; ++i)
        ASSERT_NO_FATAL_FAILURE(Frame("the mission's end"));
    EXPECT_EQ(State(), kStateMainMenu);
}
} // namespace
