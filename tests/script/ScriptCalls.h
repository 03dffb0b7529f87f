#pragma once
// Call tables of the script API over any fixture of a mounted program folder
// whose log is "LOGfile.txt" and whose root holds the script state: a chunk run
// for its first result, the kind of result a registered function gives and the
// log it writes.

#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <gtest/gtest.h>

#include <string>

template <class Base> class ScriptCalls : public Base
{
protected:
    lua_State* L() const { return ScriptBase::GetState(); }

    // Defines the script function Outcome(f, ...): the kind of result f gives, "nil", "none" (the
    // value the layer hands back for a function without one: its last argument, or itself) or
    // "value"; then forgets the log so far.
    void DefineOutcome()
    {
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

    // The log written since the fixture was set up.
    std::string LogText() const { return this->m_folder.ReadFile("LOGfile.txt"); }
    std::string NewLog() const { return LogText().substr(m_logStart); }
    // The new log holds the text, or nothing at all for an empty text.
    void ExpectLogged(const std::string& text) const
    {
        if (text.empty())
            EXPECT_EQ(NewLog(), "");
        else
            EXPECT_NE(NewLog().find(text), std::string::npos) << "missing: " << text << "\nlog: " << NewLog();
    }
    // One row of a call table: the function and its arguments as Outcome takes them ("LOG, 'x'"),
    // a text the call logs ("" for none) and the kind of its result.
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
        ExpectLogged(c.log);
        EXPECT_EQ(lua_gettop(L()), 0);
    }
    template <size_t N> void ExpectCalls(const CallCase (&cases)[N])
    {
        for (const CallCase& c : cases)
            ExpectCall(c);
    }
    // Forgets the log so far.
    void MarkLog() { m_logStart = LogText().size(); }

private:
    size_t m_logStart = 0;
};
