/*
 * Checks the Lua4 layer, which gives scripts tags, tag methods, Lua 4 library names and protected
 * calls that end in a status code. A new Lua4Test object, and with it a new state, is built for
 * each test. Many tests feed small chunks to Number or Text, which empty the stack, run the chunk
 * and read its first result. Others push values by hand and also check the stack height, because
 * callers depend on what a Lua4 call pops and what it leaves. The native functions placed between
 * the tests are callbacks for the test that follows them.
 */
#include "script/Lua4.h"

#include "UnwindGuard.h"

#include "core/Rand.h"

#include <gtest/gtest.h>
#include <lauxlib.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Deleter for the fixture's unique_ptr, so the state is closed through Lua4::CloseState even when
// a failed ASSERT ends a test early.
struct StateCloser
{
    void operator()(lua_State* L) const { Lua4::CloseState(L); }
};

class Lua4Test : public ::testing::Test
{
protected:
    Lua4Test() : m_state(Lua4::NewState()) {}

    lua_State* L() const { return m_state.get(); }

    // Runs a chunk that must succeed and returns its first result as a number.
    double Number(const char* chunk)
    {
        // Results stay on the stack after a run, so it is emptied first; otherwise index 1 could
        // still hold a value from an earlier chunk. A chunk without a result gives -12345, which
        // keeps that case apart from a returned nil, since nil reads as 0.
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), chunk), Lua4::kStatusOk) << chunk;
        return lua_gettop(L()) > 0 ? Lua4::ToNumber(L(), 1) : -12345;
    }
    std::string Text(const char* chunk)
    {
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), chunk), Lua4::kStatusOk) << chunk;
        // The pointer belongs to the Lua string, which may be collected once the value leaves the
        // stack, so the text is copied before returning. For nil lua_tostring gives null, which
        // must not reach the std::string constructor.
        const char* text = lua_gettop(L()) > 0 ? lua_tostring(L(), 1) : nullptr;
        return text ? text : "<nil>";
    }

private:
    std::unique_ptr<lua_State, StateCloser> m_state;
};

TEST_F(Lua4Test, TagsOfValuesAndTaggedTables)
{
    struct Case
    {
        const char* chunk;
        int tag;
    };
    // A boolean has no tag of its own here: true reports the number tag, in step with comparisons
    // reading as 1 or 0.
    const Case cases[] = {
        {"return nil", Lua4::kTagNil},
        {"return 3", Lua4::kTagNumber},
        {"return true", Lua4::kTagNumber},
        {"return 'x'", Lua4::kTagString},
        {"return {}", Lua4::kTagTable},
        {"return print", Lua4::kTagFunction},
        {"return function() end", Lua4::kTagFunction},
    };
    for (const Case& c : cases)
    {
        lua_settop(L(), 0);
        ASSERT_EQ(Lua4::DoString(L(), c.chunk), Lua4::kStatusOk);
        EXPECT_EQ(Lua4::Tag(L(), 1), c.tag) << c.chunk;
    }
    EXPECT_EQ(Lua4::Tag(L(), 5), Lua4::kTagNil) << "an index above the top holds no value";

    const int first = Lua4::NewTag(L());
    const int second = Lua4::NewTag(L());
    EXPECT_GE(first, Lua4::kFirstUserTag);
    EXPECT_NE(first, second);

    lua_settop(L(), 0);
    lua_newtable(L());
    // SetTag works on the value at the top of the stack and leaves it there. A refused tag must
    // change nothing, so after the failed call below the table still reports first. Setting
    // kTagTable turns it back into a plain table.
    ASSERT_TRUE(Lua4::SetTag(L(), second));
    EXPECT_EQ(lua_gettop(L()), 1) << "the table stays";
    EXPECT_EQ(Lua4::Tag(L(), -1), second);
    ASSERT_TRUE(Lua4::SetTag(L(), first)) << "a table may be tagged again";
    EXPECT_EQ(Lua4::Tag(L(), -1), first);
    EXPECT_FALSE(Lua4::SetTag(L(), second + 100)) << "a tag never made";
    EXPECT_EQ(Lua4::Tag(L(), -1), first);
    ASSERT_TRUE(Lua4::SetTag(L(), Lua4::kTagTable));
    EXPECT_EQ(Lua4::Tag(L(), -1), Lua4::kTagTable);

    lua_pushnumber(L(), 1);
    EXPECT_FALSE(Lua4::SetTag(L(), first)) << "only tables take tags";
}

TEST_F(Lua4Test, ScriptsTagTablesWithTheBaseFunctions)
{
    EXPECT_EQ(Number("local t = newtag(); local h = settag({}, t); return tag(h) == t and 1 or 0"), 1);
    EXPECT_EQ(Number("local h = {id = 3}; settag(h, tag({})); return tag(h)"), Lua4::kTagTable);
    lua_settop(L(), 0);
    EXPECT_EQ(Lua4::DoString(L(), "settag({}, 999)"), Lua4::kStatusErrRun);
}

// Used as an "index" method: the table arrives as argument 1 and the missing key as argument 2, so
// h[21] gives 2 * 21 = 42.
int Twice(lua_State* L)
{
    lua_pushnumber(L, 2 * luaL_checknumber(L, 2));
    return 1;
}

// Used as a "sub" method with the two operands as arguments 1 and 2. After both reads the left
// operand's v lies at -2 and the right one's at -1, so 5 - 2 gives 3 and swapped operands would
// show as -3.
int Difference(lua_State* L)
{
    lua_getfield(L, 1, "v");
    lua_getfield(L, 2, "v");
    lua_pushnumber(L, lua_tonumber(L, -2) - lua_tonumber(L, -1));
    return 1;
}

TEST_F(Lua4Test, TagMethodsAnswerForTaggedTables)
{
    const int tag = Lua4::NewTag(L());
    lua_pushcfunction(L(), Twice);
    ASSERT_TRUE(Lua4::SetTagMethod(L(), tag, "index"));
    lua_pushcfunction(L(), Difference);
    ASSERT_TRUE(Lua4::SetTagMethod(L(), tag, "sub"));
    // A function is pushed before each refused call too, because SetTagMethod consumes it whether
    // or not it accepts the event name and the tag. The height check after these calls would catch
    // one left behind.
    lua_pushcfunction(L(), Difference);
    EXPECT_FALSE(Lua4::SetTagMethod(L(), tag, "gettable"));
    lua_pushcfunction(L(), Difference);
    EXPECT_FALSE(Lua4::SetTagMethod(L(), tag + 1, "index"));
    EXPECT_EQ(lua_gettop(L()), 0) << "the function is popped either way";

    lua_pushnumber(L(), tag);
    lua_setglobal(L(), "T");
    EXPECT_EQ(Number("local h = settag({id = 4}, T); return h[21]"), 42) << "a missing field asks the method";
    EXPECT_EQ(Number("local h = settag({id = 4}, T); return h.id"), 4) << "a held field does not";
    EXPECT_EQ(Number("return settag({v = 5}, T) - settag({v = 2}, T)"), 3);
}

TEST_F(Lua4Test, ChunksReportTheirStatusAndRestoreTheStack)
{
    struct Case
    {
        const char* chunk;
        int status;
        int results;
    };
    const Case cases[] = {
        {"return 1, 2", Lua4::kStatusOk, 2},
        {"local x = 1", Lua4::kStatusOk, 0},
        {"x = = 2", Lua4::kStatusErrSyntax, 0},
        {"error('boom')", Lua4::kStatusErrRun, 0},
        {"local t = nil; return t.field", Lua4::kStatusErrRun, 0},
        {"\27LuaQ", Lua4::kStatusErrSyntax, 0},
    };
    for (const Case& c : cases)
    {
        lua_settop(L(), 0);
        // A marker under the chunk's results. A failing chunk must leave just this value, and a
        // good one adds its results above it: "return 1, 2" ends at height 1 + 2 = 3.
        lua_pushstring(L(), "below");
        EXPECT_EQ(Lua4::DoString(L(), c.chunk), c.status) << c.chunk;
        EXPECT_EQ(lua_gettop(L()), 1 + c.results) << c.chunk;
        EXPECT_STREQ(lua_tostring(L(), 1), "below") << c.chunk;
    }
    const char binary[] = "\27Lua\x51";
    EXPECT_EQ(Lua4::DoBuffer(L(), binary, sizeof(binary) - 1, "=binary"), Lua4::kStatusErrSyntax);
}

TEST_F(Lua4Test, ScriptErrorHandlerReceivesTheMessage)
{
    ASSERT_EQ(Lua4::DoString(L(), "function _ERRORMESSAGE(m) last = m end"), Lua4::kStatusOk);
    EXPECT_EQ(Lua4::DoString(L(), "error('boom')"), Lua4::kStatusErrRun);
    // The message is searched rather than compared, since error() puts the chunk name and line in
    // front of the text.
    EXPECT_NE(Text("return last").find("boom"), std::string::npos);

    // This handler replaces the first one and raises an error itself. That is reported as
    // kStatusErrErr instead of kStatusErrRun, and nothing may stay on the stack.
    ASSERT_EQ(Lua4::DoString(L(), "function _ERRORMESSAGE(m) error('again') end"), Lua4::kStatusOk);
    lua_settop(L(), 0);
    EXPECT_EQ(Lua4::DoString(L(), "error('boom')"), Lua4::kStatusErrErr);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Lua4Test, CallIsProtectedAndDropsFunctionAndArguments)
{
    ASSERT_EQ(Lua4::DoString(L(), "function fail(a) error('bad ' .. a) end "
                                  "function pair(a, b) return b, a end"),
              Lua4::kStatusOk);
    lua_settop(L(), 0);
    lua_getglobal(L(), "fail");
    lua_pushstring(L(), "argument");
    // One result is asked for, yet a failed call leaves none: the function and its argument are
    // gone and the height is back at 0. Code after a failed Call must not read a result.
    EXPECT_EQ(Lua4::Call(L(), 1, 1), Lua4::kStatusErrRun);
    EXPECT_EQ(lua_gettop(L()), 0);

    lua_getglobal(L(), "pair");
    lua_pushnumber(L(), 1);
    lua_pushnumber(L(), 2);
    // pair swaps its arguments, so 1, 2 comes back as 2, 1. This shows that both arguments and
    // results keep their order.
    ASSERT_EQ(Lua4::Call(L(), 2, 2), Lua4::kStatusOk);
    ASSERT_EQ(lua_gettop(L()), 2);
    EXPECT_EQ(lua_tonumber(L(), 1), 2);
    EXPECT_EQ(lua_tonumber(L(), 2), 1);

    lua_settop(L(), 0);
    lua_pushnil(L());
    EXPECT_EQ(Lua4::Call(L(), 0, 0), Lua4::kStatusErrRun) << "calling nil";
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Holds an object with a destructor while the script function it calls raises an error.
int CallWhileHolding(lua_State* L)
{
    const Guard guard;
    const std::string text = "a string that owns memory";
    lua_getglobal(L, "fail");
    // lua_call is unprotected, so the error from fail passes straight through this frame and the
    // return below is not reached. The guard and the string must still be destroyed on the way
    // out.
    lua_call(L, 0, 0);
    return 0;
}

int RaiseWhileHolding(lua_State* L)
{
    const Guard guard;
    return luaL_error(L, "raised from native code");
}

// Native functions may hold C++ objects when a script error passes through them. If errors left by
// longjmp, the destructors would be skipped and the guard counter would stay at 0; the test
// therefore demands one destroyed guard and none alive for each chunk.
TEST_F(Lua4Test, ErrorsUnwindThroughNativeFunctionsRunningTheirDestructors)
{
    lua_register(L(), "CallWhileHolding", CallWhileHolding);
    lua_register(L(), "RaiseWhileHolding", RaiseWhileHolding);
    ASSERT_EQ(Lua4::DoString(L(), "function fail() error('inner') end"), Lua4::kStatusOk);

    const char* const chunks[] = {"CallWhileHolding()", "RaiseWhileHolding()"};
    for (const char* chunk : chunks)
    {
        g_guardsDestroyed = 0;
        EXPECT_EQ(Lua4::DoString(L(), chunk), Lua4::kStatusErrRun) << chunk;
        EXPECT_EQ(g_guardsDestroyed, 1) << chunk;
        EXPECT_EQ(g_guardsAlive, 0) << chunk;
    }
    EXPECT_EQ(Number("return 6 * 7"), 42) << "the state goes on";
}

TEST_F(Lua4Test, GetNFollowsLua4)
{
    struct Case
    {
        const char* chunk;
        int n;
    };
    // A numeric field n wins over the contents. Without one the largest positive numeric key
    // counts, holes included and cut to an integer: keys 1, 2, 7 give 7 and 2.5 gives 2. An n
    // holding text is passed over, and keys at or below zero, or a value that is no table, give 0.
    const Case cases[] = {
        {"return {n = 5, 1}", 5},      {"return {1, 2, 3}", 3},   {"return {[1] = 1, [2] = 2, [7] = 7}", 7},
        {"return {id = 7}", 0},        {"return {[2.5] = 1}", 2}, {"return {[-3] = 1, [0] = 2}", 0},
        {"return {n = 'x', 1, 2}", 2}, {"return {}", 0},          {"return 3", 0},
    };
    for (const Case& c : cases)
    {
        lua_settop(L(), 0);
        ASSERT_EQ(Lua4::DoString(L(), c.chunk), Lua4::kStatusOk);
        EXPECT_EQ(Lua4::GetN(L(), -1), c.n) << c.chunk;
        EXPECT_EQ(lua_gettop(L()), 1) << c.chunk;
    }
    EXPECT_EQ(Number("return getn({1, nil, 3})"), 3);
}

TEST_F(Lua4Test, GlobalNameOfAFunctionValue)
{
    ASSERT_EQ(Lua4::DoString(L(), "function OnTimer() end"), Lua4::kStatusOk);
    lua_settop(L(), 0);
    // Both functions are returned so that one has a global name and the other is held only by a
    // local. The second is looked up as -1, so relative indices have to work, and both lookups
    // must leave the two values in place.
    ASSERT_EQ(Lua4::DoString(L(), "local hidden = function() end; return OnTimer, hidden"), Lua4::kStatusOk);
    EXPECT_STREQ(Lua4::GlobalNameOf(L(), 1).c_str(), "OnTimer");
    EXPECT_TRUE(Lua4::GlobalNameOf(L(), -1).IsEmpty());
    EXPECT_EQ(lua_gettop(L()), 2);
}

TEST_F(Lua4Test, BooleansReadAsNumbers)
{
    EXPECT_EQ(Number("return 5 > 3"), 1);
    EXPECT_EQ(Number("return 5 < 3"), 0);
    EXPECT_EQ(Number("return '5'"), 5);
    EXPECT_EQ(Number("return nil"), 0);
    EXPECT_EQ(Number("return {}"), 0);
}

int NoValue(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

// ReturnNone hands back whatever is on top of the stack: the last argument, 7 for NoValue(5, 7),
// or the object itself for a method call without further arguments. With no arguments at all the
// script gets the called function.
TEST_F(Lua4Test, AFunctionWithNoValueGivesTheTopValue)
{
    lua_register(L(), "NoValue", NoValue);
    EXPECT_EQ(Number("return NoValue(5, 7)"), 7);
    EXPECT_EQ(Number("return NoValue() == NoValue and 1 or 0"), 1);
    EXPECT_EQ(Number("local h = {Method = NoValue}; return h:Method() == h and 1 or 0"), 1);
    EXPECT_EQ(Number("return NoValue(nil, nil) == nil and 1 or 0"), 1);
}

TEST_F(Lua4Test, NoScriptReachesTheShellOrTheFiles)
{
    const char* const absent[] = {"os.execute", "os.remove", "os.rename", "os.exit",   "os.getenv",
                                  "io.popen",   "io.open",   "io.lines",  "io.output", "io.input",
                                  "loadfile",   "load",      "require",   "package"};
    for (const char* name : absent)
    {
        // Indexing a nil os or io would raise an error and fail the run, so these rows also
        // require both tables to exist with just the listed members missing.
        const std::string chunk = std::string("return ") + name + " == nil and 1 or 0";
        EXPECT_EQ(Number(chunk.c_str()), 1) << name;
    }
    EXPECT_EQ(Number("return type(os.clock()) == 'number' and 1 or 0"), 1);
    EXPECT_EQ(Number("return loadstring('return 4')()"), 4);
    // loadstring takes source text but must refuse precompiled chunks. string.dump produces a real
    // one, and the next line tries only its opening bytes, written with Lua's decimal escape for
    // character 27.
    EXPECT_EQ(Number("return loadstring(string.dump(function() return 1 end)) == nil and 1 or 0"), 1);
    EXPECT_EQ(Number("return loadstring('\\27Lua') == nil and 1 or 0"), 1);
}

TEST_F(Lua4Test, Lua4LibraryNames)
{
    struct Case
    {
        const char* chunk;
        double value;
    };
    // Angles are in degrees, so sin(90) is 1. tinsert keeps the count in field n. The tremove row
    // takes out 1 and leaves two entries, 1 * 10 + 2 = 12. foreach stops at the first value its
    // callback returns, here 5 * 2 = 10. strrep treats a negative count as 0 and must cope with a
    // huge count of an empty string.
    const Case cases[] = {
        {"return strfind('abcd', 'cd')", 3},
        {"return strlen(strsub('kestrane', 2, 4))", 3},
        {"return tonumber(format('%d', 42))", 42},
        {"return sin(90)", 1},
        {"return cos(180)", -1},
        {"return atan2(1, 1)", 45},
        {"return PI", M_PI},
        {"return mod(7, 3)", 1},
        {"return floor(2.7) + abs(-1)", 3},
        {"local t = {}; tinsert(t, 'a'); tinsert(t, 'b'); return t.n", 2},
        {"local t = {}; tinsert(t, 'b'); tinsert(t, 1, 'a'); return t[1] == 'a' and t[2] == 'b' and 1 or 0",
         1},
        {"local t = {1, 2, 3}; return tremove(t, 1) * 10 + getn(t)", 12},
        {"return foreach({5}, function(k, v) return v * 2 end)", 10},
        {"local s = 0; foreachi({1, 2, 3}, function(i, v) s = s + v end); return s", 6},
        {"return strrep('ab', 3) == 'ababab' and ('x'):rep(2) == 'xx' and 1 or 0", 1},
        {"return strlen(strrep('x', 0) .. strrep('x', -5) .. strrep('', 2^31 - 1))", 0},
    };
    // The tolerance absorbs the rounding from converting degrees to radians.
    for (const Case& c : cases)
        EXPECT_NEAR(Number(c.chunk), c.value, 1e-9) << c.chunk;
}

TEST_F(Lua4Test, RandomComesFromTheGamesGenerator)
{
    // The three draws are taken first, then randomseed(77) restarts the same sequence, so each
    // random call below must use exactly one draw and in this order. The remainder by kRandMax
    // keeps the fraction below 1: a fraction of 0.5 makes random(10) give floor(5) + 1 = 6, and 11
    // can't occur. For random(3, 5) the factor 3 is the number of values in the range.
    SeedRand(77);
    const int a = Rand();
    const int b = Rand();
    const int c = Rand();
    ASSERT_EQ(Lua4::DoString(L(), "randomseed(77)"), Lua4::kStatusOk);
    EXPECT_DOUBLE_EQ(Number("return random()"), static_cast<double>(a % kRandMax) / kRandMax);
    EXPECT_EQ(Number("return random(10)"), std::floor(static_cast<double>(b % kRandMax) / kRandMax * 10) + 1);
    EXPECT_EQ(Number("return math.random(3, 5)"),
              std::floor(static_cast<double>(c % kRandMax) / kRandMax * 3) + 3);
}
} // namespace
