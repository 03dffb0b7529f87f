#pragma once
// The running game's root on the demo data with a world, for the script API's
// calls that make and find game objects: the player's team is made as a level
// makes it, and a script class not registered yet gets a tag (without methods)
// so that the handles the functions give and take can be told apart. The calls
// are checked as rows of a call table: the function with its arguments, the
// log text and the kind of result.
#include "game/ShipWorldFixture.h"

#include "core/Log.h"
#include "forces/TeamManager.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"

#include <gtest/gtest.h>

#include <string>

class ScriptWorldFixture : public ShipWorldFixture
{
protected:
    // After the demo folder is ready and before the databases are read.
    virtual void PrepareData() {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWorld(64, 64, 11));
        PrepareData();
        ASSERT_NO_FATAL_FAILURE(LoadDatabases(true));
        Root::GetTeamManager()->InitPlayerTeam();
        for (const int index :
             {kScriptClassGroup, kScriptClassTeam, kScriptClassFlight, kScriptClassPilot, kScriptClassCarcass})
            if (ScriptClassTable[index] == 0)
                ScriptBase::RegisterScriptClass(L(), index, [](lua_State*) {});
        // The kind of result: "nil", "none" (the layer's value for a function without one: its
        // last argument, or itself) or "value".
        ASSERT_EQ(Lua4::DoString(L(), R"lua(
function Outcome(f, ...)
  local n = select("#", ...)
  local r = f(...)
  if r == nil then return "nil" end
  if (n > 0 and rawequal(r, (select(n, ...)))) or (n == 0 and rawequal(r, f)) then return "none" end
  return "value"
end)lua"),
                  Lua4::kStatusOk);
        lua_settop(L(), 0);
        MarkLog();
    }

    static lua_State* L() { return GetLuaState(); }

    // Runs a chunk that must succeed and answers its first result as text ("nil" for none).
    std::string Run(const std::string& chunk)
    {
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), chunk.c_str()), Lua4::kStatusOk) << chunk;
        std::string value = "nil";
        if (lua_gettop(L()) > 0 && !lua_isnil(L(), 1))
            value = lua_isstring(L(), 1) ? lua_tostring(L(), 1) : lua_typename(L(), lua_type(L(), 1));
        lua_settop(L(), 0);
        return value;
    }
    // The live object of the handle the expression gives, which must carry the class's tag; null
    // for anything else.
    GameObject* ObjectOf(const std::string& expression, int classIndex)
    {
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), ("return " + expression).c_str()), Lua4::kStatusOk) << expression;
        GameObject* object = nullptr;
        if (lua_gettop(L()) > 0)
        {
            EXPECT_EQ(Lua4::Tag(L(), 1), ScriptClassTable[classIndex]) << expression;
            object = ScriptArgs::FindObject(ScriptArgs::HandleID(L(), 1));
        }
        lua_settop(L(), 0);
        return object;
    }
    // Makes the global of that name a handle of the class for the object.
    static void SetHandle(const char* name, int classIndex, const GameObject& object)
    {
        ScriptBase::PushScriptHandle(L(), classIndex, object.GetUniqID());
        lua_setglobal(L(), name);
    }

    // The log holds a text of the script API.
    static bool HasApiText(const std::string& log)
    {
        for (const char* api : {"ScriptSystem]", "ScriptDispatcherServices", "SriptSystem"})
            if (log.find(api) != std::string::npos)
                return true;
        return false;
    }
    // The log's entries since the last mark.
    std::string NewLog() const { return Entries().substr(m_logStart); }
    void MarkLog() { m_logStart = Entries().size(); }

    // One row of a call table: the function and its arguments as Outcome takes them ("LOG, 'x'"),
    // the text the call logs ("" for no text of the script API: this root without its GUI logs
    // its own) and the kind of its result.
    struct CallCase
    {
        const char* call;
        const char* log;
        const char* outcome;
    };
    void ExpectCall(const CallCase& c)
    {
        SCOPED_TRACE(c.call);
        MarkLog();
        EXPECT_EQ(Run(std::string("return Outcome(") + c.call + ")"), c.outcome);
        const std::string log = NewLog();
        if (*c.log == '\0')
            EXPECT_FALSE(HasApiText(log)) << log;
        else
            EXPECT_NE(log.find(c.log), std::string::npos) << "missing: " << c.log << "\nlog: " << log;
    }
    template <size_t N> void ExpectCalls(const CallCase (&cases)[N])
    {
        for (const CallCase& c : cases)
            ExpectCall(c);
    }

private:
    size_t m_logStart = 0;
};
