#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Lua4LimitsTest = ScriptFixture;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_F(Lua4LimitsTest, ScriptsReachNeitherTheDebugLibraryNorTheSharedMetatables)
{
    // Each attack fails where it reaches for what the state no longer hands out, and leaves the
    // state unharmed. Small limits end the attacks that would otherwise loop or fill memory.
    Lua4::SetInstructionBudget(L(), 1'000'000);
    Lua4::SetMemoryLimit(L(), size_t{16} << 20);
    struct Attack
    {
        const char* chunk;
        const char* error;
    };
    const Attack attacks[] = {
        {"debug.setfenv(io.write, {}); io.write(1)", "attempt to index global 'debug'"},
        {"local files = debug.getfenv(io.write); files[1]:read('*a'); files[2]:close()",
         "attempt to index global 'debug'"},
        {"for i = 1, 2 do debug.setlocal(1, 1, 0) end", "attempt to index global 'debug'"},
        {"debug.setmetatable(nil, {__index = string}); debug.setmetatable(0, {__index = string})",
         "attempt to index global 'debug'"},
        {"getmetatable('').__index = {sub = function() return 'changed' end}",
         "attempt to index a boolean value"},
        {"getmetatable('').__index.sub = function() return 'changed' end",
         "attempt to index a boolean value"},
        {"setmetatable('', {})", "bad argument #1 to 'setmetatable'"},
        {"getmetatable(settag({}, newtag())).__index = print", "attempt to index a boolean value"},
        {"setmetatable(settag({}, newtag()), {})", "cannot change a protected metatable"},
        {"local p = newproxy(true); getmetatable(p).__gc = function() while true do end end",
         "attempt to call global 'newproxy'"},
    };
    for (const Attack& attack : attacks)
    {
        const int before = LogCount(attack.error);
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), attack.chunk), Lua4::kStatusErrRun) << attack.chunk;
        EXPECT_EQ(LogCount(attack.error), before + 1) << attack.chunk;
        EXPECT_EQ(lua_gettop(L()), 0) << attack.chunk;
    }
    lua_gc(L(), LUA_GCCOLLECT, 0);

    EXPECT_EQ(Run("return debug == nil and getmetatable('') == false and 1 or 0"), 1);
    EXPECT_EQ(Run("return ('abcd'):sub(2, 3) == 'bc' and ('x'):upper() == 'X' and strsub('abc', 1, 1) == 'a' "
                  "and 1 or 0"),
              1);
    EXPECT_EQ(Run("return getmetatable(nil) == nil and getmetatable(0) == nil and "
                  "not pcall(function() return (nil).sub end) and 1 or 0"),
              1);
    EXPECT_EQ(Run("local n = 0; for i = 1, 3 do n = n + i end; return n"), 6);
    EXPECT_EQ(Run("return io.write('') and 1 or 0"), 1);
    EXPECT_EQ(Run("local h = settag({id = 7}, newtag()); return h.id"), 7) << "tagged tables work as before";
}

TEST_F(Lua4LimitsTest, AScriptPastTheMemoryLimitFailsAndTheGameGoesOn)
{
    Lua4::SetMemoryLimit(L(), size_t{16} << 20);
    const char* const hogs[] = {
        "local s = 'x'; while true do s = s .. s end",
        "local t = {}; for i = 1, 1e7 do t[i] = tostring(i) .. 'x' end",
        "local t = {}; for i = 1, 1e7 do t[i] = coroutine.create(function() end) end",
        "return strrep('x', 2^30)",
        "collectgarbage('stop'); while true do local t = {1, 2, 3, 4} end",
    };
    for (const char* hog : hogs)
    {
        const int before = LogCount("[ScriptError] not enough memory\n");
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), hog), Lua4::kStatusErrMem) << hog;
        EXPECT_EQ(LogCount("[ScriptError] not enough memory\n"), before + 1) << hog;
        EXPECT_EQ(Run("local t = {}; for i = 1, 1000 do t[i] = strrep('y', 1000) end; return getn(t)"), 1000)
            << "the call after " << hog;
    }
    EXPECT_EQ(Run("local ok, message = pcall(function() local s = 'x'; while true do s = s .. s end end); "
                  "return not ok and message == 'not enough memory' and 1 or 0"),
              1)
        << "a script may catch the error itself";
}

TEST_F(Lua4LimitsTest, ACallPastTheInstructionBudgetEndsAndTheNextCallRuns)
{
    constexpr const char* kBudgetError = "the script ran past its budget of 100000 instructions";
    Lua4::SetInstructionBudget(L(), 100'000);
    std::filesystem::create_directories(Folder().Path() / "DATA");
    Folder().WriteFile("DATA/Spin.script", "while true do end\n");
    const char* const runaways[] = {
        "while true do end",
        "function f() return f() end; f()",
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(error) end",
        "local spin = coroutine.wrap(function() while true do end end); spin()",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "while true do dofile('DATA/Spin.script') end",
        "table.sort({3, 2, 1}, function(a, b) while true do end end)",
    };
    for (const char* runaway : runaways)
    {
        const int before = LogCount(kBudgetError);
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), runaway), Lua4::kStatusErrRun) << runaway;
        EXPECT_GT(LogCount(kBudgetError), before) << runaway;
        EXPECT_EQ(lua_gettop(L()), 0) << runaway;
    }
    EXPECT_GT(LogCount("[ScriptError] stack traceback:"), 0);

    // The budget is per call from the game: two calls of 60% each both finish.
    ASSERT_EQ(
        Lua4::DoString(L(), "function Count() local n = 0; for i = 1, 20000 do n = n + 1 end; return n end"),
        Lua4::kStatusOk);
    for (int call = 0; call < 2; ++call)
    {
        lua_settop(L(), 0);
        lua_getglobal(L(), "Count");
        ASSERT_EQ(Lua4::Call(L(), 0, 1), Lua4::kStatusOk) << call;
        EXPECT_EQ(lua_tonumber(L(), 1), 20000);
    }

    // The script's own error handler runs within a budget of its own.
    ASSERT_EQ(Lua4::DoString(L(), "function _ERRORMESSAGE(m) while true do end end"), Lua4::kStatusOk);
    lua_settop(L(), 0);
    EXPECT_EQ(Lua4::DoString(L(), "error('boom')"), Lua4::kStatusErrErr);
    EXPECT_EQ(LogCount("[ScriptError] error in _ERRORMESSAGE"), 1);
}

TEST_F(Lua4LimitsTest, NativeWorkThatGrowsWithItsDataCountsTowardsTheBudget)
{
    // Each shape does its work inside few instructions; before it was charged, each ran for
    // minutes within the budget. Where the work is spread over a loop, the loop's count ("n")
    // shows how soon the charge ended it.
    constexpr const char* kBudgetError = "the script ran past its budget of 1000000 instructions";
    Lua4::SetInstructionBudget(L(), 1'000'000);
    struct Shape
    {
        std::string chunk;
        int maxLoops; // 0: one call does it all
    };
    std::vector<Shape> shapes = {
        {"string.find(string.rep('a', 40), string.rep('a*', 20) .. 'b')", 0},
        {"string.match(string.rep('a', 40), string.rep('a-', 20) .. 'b')", 0},
        {"string.gsub(string.rep('a', 40), string.rep('a*', 20) .. 'b', '')", 0},
        {"for x in string.gmatch(string.rep('a', 40), string.rep('a*', 20) .. 'b') do end", 0},
        {"strfind(strrep('a', 40), strrep('a?', 20) .. strrep('a', 20) .. 'b')", 0},
        {"string.find(string.rep('a', 1000000), string.rep('a', 100000) .. 'b', 1, true)", 0},
        {"string.find(string.rep('(', 100000), '%b()')", 0},
        {"string.find(string.rep('a', 100000), '(a*)%1%1b')", 0},
        {"n = 0; local s = ''; while true do n = n + 1; s = s .. strrep('x', 1000) end", 1000},
        {"n = 0; local f = function() for i = 1, 900 do end end; "
         "while true do n = n + 1; coroutine.resume(coroutine.create(f)) end",
         1000},
        {"n = 0; local f = function() for i = 1, 900 do end end; while true do n = n + 1; "
         "coroutine.wrap(f)() end",
         1000},
    };
    // Calls that walk or shift the whole of a table of 100,000 elements.
    const Shape tableCalls[] = {
        {"getn(t)", 10},
        {"table.insert(t, 1, 0)", 10},
        {"table.remove(t, 1)", 10},
        {"table.maxn(t)", 10},
        {"table.foreachi(t, randomseed)", 10},
        {"table.foreach(t, randomseed)", 10},
        {"table.sort(t, rawequal)", 1},
    };
    for (const Shape& call : tableCalls)
        shapes.push_back(
            {"n = 0; local t = {}; for i = 1, 100000 do t[i] = i end; while true do n = n + 1; " +
                 call.chunk + " end",
             call.maxLoops});

    for (const Shape& shape : shapes)
    {
        const int before = LogCount(kBudgetError);
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), shape.chunk.c_str()), Lua4::kStatusErrRun) << shape.chunk;
        EXPECT_EQ(LogCount(kBudgetError), before + 1) << shape.chunk;
        if (shape.maxLoops > 0)
        {
            EXPECT_LE(Run("return n"), shape.maxLoops) << shape.chunk;
        }
    }
    // A plain find is charged for what it scans, not for the subject's size.
    EXPECT_EQ(Run("return string.find(string.rep('a', 1000000) .. 'b', 'b', 999990, true)"), 1000001);
}

TEST_F(Lua4LimitsTest, WorkInsideAnInstructionThatNoCountSeesEndsTheCallByItsTime)
{
    // A concatenation interns its string: it compares the string with every kept one of the same
    // hash, and Lua hashes a long string from a sample of its characters, so strings that differ
    // elsewhere all share one chain. Each shape spends seconds inside a few thousand instructions,
    // most of them without an allocation; a low time limit ends it long before.
    constexpr const char* kBudgetError = "the script ran past its budget of 300000000 instructions";
    Lua4::SetTimeLimit(L(), 0.05);
    const char* const shapes[] = {
        // Each new string walks the chain of all those before it.
        "local t = {}; for i = 1, 20000 do t[i] = string.rep('z', 1000) .. i end",
        // Strings kept once, then made again and again: every lookup walks the chain, and
        // allocates nothing.
        "local t, z = {}, string.rep('z', 1000); for i = 1, 2000 do t[i] = z .. i end; "
        "for j = 1, 100 do for i = 1, 2000 do local s = z .. i end end",
        // One string of a megabyte copied and compared by each concatenation.
        "local big = string.rep('z', 1000000); local keep = big .. 'x'; "
        "for i = 1, 20000 do local s = big .. 'x' end",
    };
    for (const char* shape : shapes)
    {
        const int before = LogCount(kBudgetError);
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), shape), Lua4::kStatusErrRun) << shape;
        EXPECT_EQ(LogCount(kBudgetError), before + 1) << shape;
        lua_gc(L(), LUA_GCCOLLECT, 0);
    }

    // The game's own functions take their time outside the script's, unless they run script code.
    Lua4::PushGameFunction(L(), [](lua_State*) -> int
                           {
                               const double start = ThreadSeconds();
                               while (ThreadSeconds() - start < 0.04)
                               {
                               }
                               return 0;
                           });
    lua_setglobal(L(), "Slow");
    Lua4::PushGameFunction(L(), [](lua_State* state) -> int
                           {
                               lua_getglobal(state, "Intern");
                               Lua4::Call(state, 0, 0);
                               return 0;
                           });
    lua_setglobal(L(), "CallsBack");
    EXPECT_EQ(Run("for i = 1, 4 do Slow() end; return 1"), 1);
    ASSERT_EQ(Lua4::DoString(L(), "function Intern() local t = {}; "
                                  "for i = 1, 20000 do t[i] = string.rep('z', 1000) .. i end end"),
              Lua4::kStatusOk);
    const int before = LogCount(kBudgetError);
    lua_settop(L(), 0);
    EXPECT_EQ(Lua4::DoString(L(), "Slow(); CallsBack(); return 1"), Lua4::kStatusErrRun);
    EXPECT_GT(LogCount(kBudgetError), before);
}
} // namespace
