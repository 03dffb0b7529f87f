#pragma once
// The script dispatcher with its whole API in a root of the test's own, over a
// program folder of its own, with a console whose lines are kept.

#include "core/Console.h"
#include "core/Log.h"
#include "core/MountedFolder.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"
#include "tests/core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DispatcherFixture : public MountedFolderTest
{
protected:
    void SetUp() override
    {
        MountedFolderTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_root.SetVFS(&m_vfs);
        g_Root = &m_root;
        LogOpen("LOGfile.txt");
        m_root.Set(std::make_unique<Console>())->SetWindow(&m_console);
        m_dispatcher = m_root.Set(std::make_unique<ScriptDispatcher>());
        m_dispatcher->Register();
        ASSERT_NE(L(), nullptr);
        // The kind of result a registered function gives: "nil", "none" (the value the layer
        // hands back for a function without one: its last argument, or itself) or "value".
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
        m_logStart = LogText().size();
    }
    void TearDown() override
    {
        m_root.Set<ScriptDispatcher>(nullptr);
        m_root.Set<Console>(nullptr);
        LogClose();
        g_Root = nullptr;
    }

    lua_State* L() const { return ScriptBase::GetState(); }
    ScriptDispatcher& Dispatcher() { return *m_dispatcher; }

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
    std::string LogText() const { return m_folder.ReadFile("LOGfile.txt"); }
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

    Root m_root;
    ConsoleRecorder m_console;

private:
    ScriptDispatcher* m_dispatcher = nullptr;
    size_t m_logStart = 0;
};
