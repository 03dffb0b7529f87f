// A hostile mission script in the game started on the demo data: every global function and every
// class method the scripts can reach is called, while the demo level loads and again in its running
// mission, with arguments no mission would give (nil, wrong types, NaN and infinities, huge
// numbers, negative ids, forged handles, handles of other classes, the API's own functions and
// their names as callbacks). The mission plays on, and leaving it for the menu goes as it always
// does.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "core/IndexedList.h"
#include "core/UniqID.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "interface/GameInterface.h"
#include "interface/GameWindowManager.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <lauxlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The values a hostile script passes, as a Lua list with holes for nil; n is its length.
constexpr const char* kHostileValues = R"lua(
return {
  n = 34,
  nil, false, true, 0, 1, 2, 3, -1, -2147483648, 4294967296, 1e300, -1e300, 0 / 0, 1 / 0, -1 / 0, 0.5,
  "", "x", "%s%s%s%n", string.rep("z", 4096), "..\\..\\main.ini", "#M01_HINT",
  {}, { id = 1 }, { id = -1 }, { id = 0 / 0 }, { id = "x" }, { id = {} },
  { x = 0 / 0, y = 1 / 0, z = -1 / 0 }, { {}, { id = 2 } },
  function() error("a hostile callback") end, function() end, coroutine.create(function() end),
  "Always",
}
)lua";

// A deterministic generator of the sweep's choices, apart from the game's own.
class SweepChoices
{
public:
    // A number in 0 .. count - 1.
    size_t Next(size_t count)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>(m_state >> 33) % count;
    }

private:
    uint64_t m_state = 80;
};

class ScriptSweepRunTest : public DemoRunFixture
{
protected:
    // Functions the sweep leaves out, and why.
    static bool Skipped(const std::string& name)
    {
        // "Terminate" leaves the mission for the menu at once, so the sweep would go on in the menu;
        // the sweep's own global would call the sweep again.
        return name == "Terminate" || name == kSweepGlobal;
    }

    lua_State* L() const { return ScriptBase::GetState(); }

    // The demo level named on the command line, its script ending with the lines given, and the
    // sweep registered for it to call.
    void StartWithLevelScriptEnding(const std::string& lines)
    {
        ASSERT_NO_FATAL_FAILURE(StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
                                          "gr_init_resolution 320 240 32 0\n"));
        const std::string script = "DATA/Scripts/level_0_01/level_0_01.script";
        m_folder.WriteFile(script, m_folder.ReadFile(script) + "\n" + lines + "\n");
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        ASSERT_NO_FATAL_FAILURE(SelectTester());
        s_running = this;
        Lua4::PushGameFunction(L(), SweepFromTheLevelScript);
        lua_setglobal(L(), kSweepGlobal);
    }
    void TearDown() override
    {
        s_running = nullptr;
        DemoRunFixture::TearDown();
    }

    // The tag's script class, 0 for a value of no class.
    static int ClassOfTag(int tag)
    {
        for (int classIndex = 1; classIndex < kScriptClassCount; ++classIndex)
            if (ScriptClassTable[classIndex] != 0 && ScriptClassTable[classIndex] == tag)
                return classIndex;
        return 0;
    }

    // The globals the game registered, by name.
    std::vector<std::string> GlobalFunctions() const
    {
        std::vector<std::string> names;
        lua_pushnil(L());
        while (lua_next(L(), LUA_GLOBALSINDEX) != 0)
        {
            if (lua_type(L(), -2) == LUA_TSTRING && Lua4::IsGameFunction(L(), -1))
                names.emplace_back(lua_tostring(L(), -2));
            lua_pop(L(), 1);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The methods of each registered class, by name.
    std::map<int, std::vector<std::string>> ClassMethods() const
    {
        std::map<int, std::vector<std::string>> methods;
        lua_getglobal(L(), "_CLASS");
        for (int classIndex = 1; classIndex < kScriptClassCount; ++classIndex)
        {
            if (ScriptClassTable[classIndex] == 0)
                continue;
            lua_rawgeti(L(), -1, ScriptClassTable[classIndex]);
            if (lua_istable(L(), -1))
            {
                std::vector<std::string>& names = methods[classIndex];
                lua_pushnil(L());
                while (lua_next(L(), -2) != 0)
                {
                    if (lua_type(L(), -2) == LUA_TSTRING && Lua4::IsGameFunction(L(), -1))
                        names.emplace_back(lua_tostring(L(), -2));
                    lua_pop(L(), 1);
                }
                std::sort(names.begin(), names.end());
            }
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        return methods;
    }

    // Keeps the value at the index as a real handle when it is one of a class with few samples.
    void KeepHandle(int index)
    {
        if (!lua_istable(L(), index))
            return;
        const int classIndex = ClassOfTag(Lua4::Tag(L(), index));
        if (classIndex == 0 || m_handles[classIndex].size() >= 3)
            return;
        lua_pushvalue(L(), index);
        m_handles[classIndex].push_back(luaL_ref(L(), LUA_REGISTRYINDEX));
    }
    // The handles the level's scripts keep in their globals, and in the lists they keep there.
    void KeepLevelHandles()
    {
        lua_pushnil(L());
        while (lua_next(L(), LUA_GLOBALSINDEX) != 0)
        {
            KeepHandle(-1);
            if (lua_istable(L(), -1) && ClassOfTag(Lua4::Tag(L(), -1)) == 0 && lua_type(L(), -2) == LUA_TSTRING &&
                std::string(lua_tostring(L(), -2)) != "_G")
            {
                for (int i = 1; i <= 4; ++i)
                {
                    lua_rawgeti(L(), -1, i);
                    KeepHandle(-1);
                    lua_pop(L(), 1);
                }
            }
            lua_pop(L(), 1);
        }
    }

    // Pushes one hostile value: a value of the list, a real handle, a handle of one class with the
    // id of another class's object, or a registered function or its name (for the functions that
    // take a callback, which then runs whenever the game calls it).
    void PushHostile()
    {
        const size_t pick = m_choices.Next(m_valueCount + 4);
        if (pick < m_valueCount)
        {
            lua_rawgeti(L(), LUA_REGISTRYINDEX, m_values);
            lua_rawgeti(L(), -1, static_cast<int>(pick) + 1);
            lua_remove(L(), -2);
        }
        else if (pick == m_valueCount)
            PushRealHandle(0);
        else if (pick == m_valueCount + 1)
            PushCrossedHandle(0);
        else
        {
            const std::string& name = m_globals[m_choices.Next(m_globals.size())];
            if (pick == m_valueCount + 2)
                lua_getglobal(L(), name.c_str());
            else
                lua_pushstring(L(), name.c_str());
        }
    }
    // A real handle of the class (any class for 0); nil when there is none.
    void PushRealHandle(int classIndex)
    {
        std::vector<int> refs;
        for (const auto& [kept, classRefs] : m_handles)
            if (classIndex == 0 || kept == classIndex)
                refs.insert(refs.end(), classRefs.begin(), classRefs.end());
        if (refs.empty())
            lua_pushnil(L());
        else
            lua_rawgeti(L(), LUA_REGISTRYINDEX, refs[m_choices.Next(refs.size())]);
    }
    // A handle of the class (a random one for 0) whose id is that of a real object of another class.
    void PushCrossedHandle(int classIndex)
    {
        std::vector<int> classes;
        for (int c = 1; c < kScriptClassCount; ++c)
            if (ScriptClassTable[c] != 0)
                classes.push_back(c);
        if (classIndex == 0)
            classIndex = classes[m_choices.Next(classes.size())];
        std::vector<int> others;
        for (const auto& [kept, classRefs] : m_handles)
            if (kept != classIndex && !classRefs.empty())
                others.push_back(kept);
        double id = 1.0;
        if (!others.empty())
        {
            const std::vector<int>& refs = m_handles[others[m_choices.Next(others.size())]];
            lua_rawgeti(L(), LUA_REGISTRYINDEX, refs[m_choices.Next(refs.size())]);
            lua_getfield(L(), -1, "id");
            id = lua_tonumber(L(), -1);
            lua_pop(L(), 2);
        }
        ScriptBase::PushScriptHandle(L(), classIndex, UniqID(static_cast<uint32_t>(id)));
    }
    // For a method: mostly a real handle of its class, else one of another class, a crossed one or
    // any hostile value.
    void PushSelf(int classIndex)
    {
        switch (m_choices.Next(6))
        {
        case 0:
            PushCrossedHandle(classIndex);
            break;
        case 1:
            PushHostile();
            break;
        default:
            PushRealHandle(classIndex);
            if (lua_isnil(L(), -1))
            {
                lua_pop(L(), 1);
                PushCrossedHandle(classIndex);
            }
        }
    }

    // Calls the function at the top with the self value (for a method) and up to five hostile
    // arguments, keeping the real handles it gives back.
    void CallHostile(int classIndex)
    {
        const int base = lua_gettop(L()) - 1;
        int count = static_cast<int>(m_choices.Next(6));
        if (classIndex != 0)
        {
            PushSelf(classIndex);
            ++count;
        }
        for (int i = lua_gettop(L()) - base - 1; i < count; ++i)
            PushHostile();
        Lua4::Call(L(), count, LUA_MULTRET);
        for (int i = base + 1; i <= lua_gettop(L()); ++i)
            KeepHandle(i);
        lua_settop(L(), base);
    }

    // Every registered function and method, each called kCallsPerFunction times with hostile
    // arguments; the handles the level's globals hold, and those the calls give back, are the real
    // ones.
    void Sweep()
    {
        const int top = lua_gettop(L());
        ASSERT_EQ(Lua4::DoString(L(), kHostileValues), Lua4::kStatusOk);
        lua_getfield(L(), -1, "n");
        m_valueCount = static_cast<size_t>(lua_tonumber(L(), -1));
        lua_pop(L(), 1);
        m_values = luaL_ref(L(), LUA_REGISTRYINDEX);
        m_handles.clear();
        KeepLevelHandles();
        EXPECT_FALSE(m_handles.empty()) << "the level keeps its ships and flights";

        m_globals = GlobalFunctions();
        ASSERT_NE(std::find(m_globals.begin(), m_globals.end(), "CreateMovie"), m_globals.end())
            << "the registered functions";
        for (const std::string& name : m_globals)
        {
            if (Skipped(name))
                continue;
            for (int i = 0; i < kCallsPerFunction; ++i)
            {
                lua_getglobal(L(), name.c_str());
                CallHostile(0);
            }
        }
        std::set<std::string> attacked;
        for (const auto& [classIndex, names] : ClassMethods())
        {
            lua_getglobal(L(), "_CLASS");
            lua_rawgeti(L(), -1, ScriptClassTable[classIndex]);
            lua_remove(L(), -2);
            for (const std::string& name : names)
            {
                attacked.insert(name);
                for (int i = 0; i < kCallsPerFunction; ++i)
                {
                    lua_getfield(L(), -1, name.c_str());
                    CallHostile(classIndex);
                }
            }
            lua_pop(L(), 1);
        }
        for (const char* movieMethod : {"AddScriptKey", "AttachAction", "AttachEscapeScript"})
            EXPECT_EQ(attacked.count(movieMethod), 1u) << movieMethod;
        EXPECT_EQ(lua_gettop(L()), top);
    }
    // The sweep as the level's own script runs it while the level loads.
    static int SweepFromTheLevelScript(lua_State*)
    {
        s_running->Sweep();
        ++s_running->m_levelSweeps;
        return 0;
    }

    // Each function gets this many calls.
    static constexpr int kCallsPerFunction = 20;
    // The global the level's script calls the sweep by.
    static constexpr const char* kSweepGlobal = "SweepTheApi";
    static inline ScriptSweepRunTest* s_running = nullptr;

    SweepChoices m_choices;
    int m_values = LUA_NOREF;
    size_t m_valueCount = 0;
    std::map<int, std::vector<int>> m_handles;
    std::vector<std::string> m_globals;
    int m_levelSweeps = 0;
};

// While the level loads, its script attacks; then the game attacks again from its side in the
// running mission, with the intro's movie playing. The mission plays on, and the player leaves it
// for the menu (unless a call has ended it already).
TEST_F(ScriptSweepRunTest, HostileCallsOfTheWholeApiLeaveTheMissionPlayingAndItsEndWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLevelScriptEnding(std::string(kSweepGlobal) + "()"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    EXPECT_EQ(m_levelSweeps, 1);

    lua_settop(L(), 0);
    Sweep();

    Frames(90);
    if (State() == kStateMission)
        Root::GetConsole()->Execute(String("exit_to_menu"), 0, 1);
    for (int i = 0; i < 90 && State() != kStateMainMenu; ++i)
        Frames(1);
    EXPECT_EQ(State(), kStateMainMenu);
    EXPECT_EQ(Root::GetGameInterface()->GetWindows().GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_EQ(Entries().find("duplicate key"), std::string::npos) << "the level's texts are read once";
}

// A level script that places the player's team again and again: each placing runs the player's
// script and reads the level's texts, which are read once, and gives every ship of the team a new
// flight of its own; the level loads and its mission starts.
TEST_F(ScriptSweepRunTest, ThePlayersTeamPlacedAgainReadsTheLevelsTextsOnce)
{
    ASSERT_NO_FATAL_FAILURE(
        StartWithLevelScriptEnding("for i = 1, 3 do CreatePlayerTeam(Vector3(0, 0, 0), Vector3(0, 0, 1)) end"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    const std::string log = Entries();
    EXPECT_EQ(log.find("duplicate key"), std::string::npos) << log;
    EXPECT_EQ(log.find("[ScriptError]"), std::string::npos) << log;
    EXPECT_EQ(log.find("InitEnvironment"), std::string::npos) << "the level's own start clears the world";
    IndexedList<GamePilot> pilots;
    ASSERT_TRUE(Root::GetTeamManager()->GetGamePlayer()->CollectPilots(pilots));
    // The level's script makes three ships, and each placing three more.
    EXPECT_EQ(pilots.GetCount(), 3 * 4);
    std::set<const ShipFlight*> flights;
    for (auto it = pilots.Begin(); it != pilots.End(); ++it)
    {
        ShipFlight* flight = (*it)->GetFlight();
        ASSERT_NE(flight, nullptr);
        EXPECT_EQ(flight->GetShipCount(), 1);
        flights.insert(flight);
    }
    EXPECT_EQ(flights.size(), static_cast<size_t>(pilots.GetCount()));
}
} // namespace
