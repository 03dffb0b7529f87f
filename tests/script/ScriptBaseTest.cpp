/*
 * Checks ScriptBase, the layer between native code and scripts: random numbers, classes and their
 * handles, constants, chunk execution, and reads of table fields. Scripts are run through the
 * fixture's Run, and failures are judged by the return value, the log text and the stack height
 * together. RegisterScriptClass stores a tag in ScriptClassTable, and handles pushed afterwards
 * carry it, so a class has to be registered before its handles are used. Several reads leave a
 * value on the stack on purpose, which makes the order of calls inside a test matter.
 */
#include "script/ScriptBase.h"

#include "ScriptFixture.h"
#include "core/Rand.h"
#include "script/ScriptArgs.h"
#include "script/Lua4.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace
{
using ScriptBaseTest = ScriptFixture;

TEST_F(ScriptBaseTest, RandDividesTheGeneratorsNumberByTheTruncatedArgument)
{
    struct Case
    {
        const char* argument;
        int divisor; // 0: the answer is 0
    };
    // The argument is cut toward zero before the division: 7.9 divides by 7, while 0.7 and -0.9
    // become 0, where a remainder is undefined and the answer is 0 instead. 1e12 doesn't fit an
    // int and is held at INT_MAX.
    const Case cases[] = {
        {"10", 10}, {"1", 1}, {"7.9", 7}, {"-3", -3}, {"0", 0}, {"0.7", 0}, {"-0.9", 0}, {"1e12", INT_MAX},
    };
    for (const Case& c : cases)
    {
        SeedRand(1234);
        const int r = Rand();
        // Seeding again rewinds the generator, so the script's RAND sees the same number as r.
        SeedRand(1234);
        const std::string chunk = std::string("return RAND(") + c.argument + ")";
        EXPECT_EQ(Run(chunk.c_str()), c.divisor == 0 ? 0 : r % c.divisor) << chunk;
    }
    for (int i = 0; i < 500; ++i)
    {
        const double value = Run("return RAND(10)");
        EXPECT_TRUE(value >= 0 && value <= 9 && value == std::floor(value)) << value;
    }
}

TEST_F(ScriptBaseTest, RandFScalesTheGeneratorsNumberUpToItsArgument)
{
    SeedRand(99);
    const int r = Rand();
    SeedRand(99);
    // The factor is a float widened to double. Writing it as a double literal would change its low
    // digits, and the comparison allows only a few units of rounding.
    EXPECT_DOUBLE_EQ(Run("return RANDF(2)"), r * static_cast<double>(0.00003051851f) * 2);
    for (int i = 0; i < 2000; ++i)
    {
        const double value = Run("return RANDF(2)");
        EXPECT_TRUE(value >= 0 && value <= 2) << value;
    }
    EXPECT_LE(kRandMax * static_cast<double>(0.00003051851f), 1.0) << "the largest draw stays within f";
}

TEST_F(ScriptBaseTest, GetLengthReadsTheFieldsOfItsArgument)
{
    // The square root of 9 + 16 + 144 is 13. In the next call y is missing, counts as 0 and logs
    // one error, giving 5. For the number 7 each of the three field reads logs its own "table
    // absent" line.
    EXPECT_DOUBLE_EQ(Run("return GetLength({x = 3, y = 4, z = 12})"), 13);
    EXPECT_DOUBLE_EQ(Run("return GetLength({x = 3, z = 4})"), 5);
    EXPECT_EQ(LogCount("Error into ScriptBase::GetNumericField2\n"), 1);
    EXPECT_DOUBLE_EQ(Run("return GetLength(7)"), 0);
    EXPECT_EQ(LogCount("Error into ScriptBase::GetNumericField2: table absent\n"), 3);
}

// Called as a method, so the handle is argument 1 and its id is read from there.
int Doubled(lua_State* L)
{
    lua_pushnumber(L, 2 * ScriptBase::GetNumericField2(L, "id", 1));
    return 1;
}

int Nothing(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

// Callback for RegisterScriptClass. The methods it registers are then found through handles that
// carry the new tag.
void FillCarcass(lua_State* L)
{
    ScriptBase::RegisterScriptMethod(L, "GetDoubleId", Doubled);
    ScriptBase::RegisterScriptMethod(L, "Stop", Nothing);
}

void FillOther(lua_State* L)
{
    ScriptBase::RegisterScriptMethod(L, "Other", Nothing);
}

TEST_F(ScriptBaseTest, HandlesOfAClassReachItsMethods)
{
    ScriptBase::RegisterScriptClass(L(), kScriptClassCarcass, FillCarcass);
    const int tag = ScriptClassTable[kScriptClassCarcass];
    EXPECT_GE(tag, Lua4::kFirstUserTag);

    // 3000000000 lies above the signed 32-bit limit of 2147483647; passing through a signed int
    // would turn it into -1294967296. The push leaves the handle on top of the stack, where
    // lua_setglobal takes it.
    ScriptBase::PushScriptHandle(kScriptClassCarcass, UniqID(3000000000u));
    lua_setglobal(L(), "ship");
    EXPECT_EQ(Run("return ship.id"), 3000000000.0) << "ids stay unsigned";
    EXPECT_EQ(Run("return ship:GetDoubleId()"), 6000000000.0);
    EXPECT_EQ(Run("return tag(ship)"), tag);
    // Stop gives no value of its own, so the script receives the top argument: the handle when
    // called bare, 7 for Stop(5, 7).
    EXPECT_EQ(Run("return ship:Stop() == ship and 1 or 0"), 1);
    EXPECT_EQ(Run("return ship:Stop(5, 7)"), 7);
    EXPECT_EQ(Run("return ship.Missing == nil and 1 or 0"), 1);

    lua_settop(L(), 0);
    EXPECT_FALSE(ScriptBase::ExecuteChunk("ship:Missing()")) << "a method the class lacks is a script error";
    EXPECT_GE(LogCount("[ScriptError]"), 1);
    EXPECT_NE(LogText().find("Missing"), std::string::npos);

    // ship was tagged before this call and still finds GetDoubleId through the old tag. The handle
    // pushed below gets the new tag and finds Other, so registering a class again doesn't reach
    // handles that scripts already hold.
    ScriptBase::RegisterScriptClass(L(), kScriptClassCarcass, FillOther);
    EXPECT_NE(ScriptClassTable[kScriptClassCarcass], tag) << "registering again makes a new tag";
    EXPECT_EQ(Run("return ship:GetDoubleId()"), 6000000000.0) << "the old tag keeps its methods";

    ScriptBase::PushScriptHandle(L(), kScriptClassCarcass, "line-7");
    lua_setglobal(L(), "line");
    EXPECT_EQ(Run("return line.id == 'line-7' and line.Other ~= nil and 1 or 0"), 1);
}

// A script may keep a handle it was given and write into it, so each push must be a table of its own
// that grows like any other.
TEST_F(ScriptBaseTest, EveryHandleIsATableOfItsOwn)
{
    ScriptBase::RegisterScriptClass(L(), kScriptClassCarcass, FillCarcass);
    for (const char* name : {"kept", "fresh"})
    {
        ScriptBase::PushScriptHandle(kScriptClassCarcass, UniqID(5));
        lua_setglobal(L(), name);
    }
    EXPECT_EQ(Run("return kept ~= fresh and 1 or 0"), 1) << "two pushes of one id are two tables";
    Run("kept.mark = 1 kept[1] = 'a' kept[2] = 'b' kept.more = {}");
    // Four written fields plus id make 5. Methods don't show up in pairs because they are reached
    // through the tag and aren't stored in the handle.
    EXPECT_EQ(Run("local n = 0 for _ in pairs(kept) do n = n + 1 end return n"), 5);
    EXPECT_EQ(Run("local n = 0 for _ in pairs(fresh) do n = n + 1 end return n"), 1) << "only its id";
    EXPECT_EQ(Run("return kept.id + fresh.id"), 10);
    EXPECT_EQ(Run("return kept:GetDoubleId()"), 10) << "the written fields leave the methods reachable";
}

TEST_F(ScriptBaseTest, ScriptIdsConvertThroughUnsigned32Bits)
{
    struct Case
    {
        double value;
        uint32_t id;
    };
    // Values wrap modulo 2^32 after the fraction is cut: -1 becomes 4294967295 and 4294967296
    // becomes 0. 1e300 and NaN give 0. A plain cast to uint32_t is undefined in C++ for values
    // outside its range, so these rows pin down the results scripts get.
    const Case cases[] = {
        {0, 0},     {7.9, 7}, {2147483648.0, 2147483648u}, {4294967295.0, 4294967295u}, {-1, 4294967295u},
        {1e300, 0}, {NAN, 0}, {4294967296.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptBase::ToScriptID(c.value), c.id) << c.value;
}

TEST_F(ScriptBaseTest, ConstantsStayOffTheSavedState)
{
    ScriptBase::RegisterScriptConstant(L(), "NOINIT", -1);
    // Registering a constant also puts its name on the no-save list, and doing it twice must not
    // add a second entry. AddToNoSaveList returns 1 for a new name and 0 for one already there.
    ScriptBase::RegisterScriptConstant(L(), "NOINIT", -1);
    EXPECT_EQ(ScriptBase::AddToNoSaveList("NOINIT"), 0) << "the name is on the list once";
    EXPECT_EQ(Run("return NOINIT"), -1);
    // A native -1 pushed as a signed number must equal the constant in a script. Had the constant
    // gone through an unsigned type, it would read 4294967295 and the comparison would fail.
    lua_pushnumber(L(), static_cast<int32_t>(-1));
    lua_setglobal(L(), "difficulty");
    EXPECT_EQ(Run("return NOINIT == difficulty and 1 or 0"), 1);

    EXPECT_EQ(ScriptBase::AddToNoSaveList("TestOnlyName"), 1);
    EXPECT_EQ(ScriptBase::AddToNoSaveList("TestOnlyName"), 0);

    struct Case
    {
        const char* name;
        bool unsaved;
    };
    // Names match exactly, including case and trailing spaces. TestOnlyName is listed only because
    // of the calls above, so this table has to come after them.
    const Case cases[] = {
        {"NOINIT", true},  {"TestOnlyName", true}, {"_CLASS", true},   {"PLAYER_MOTHERSHIP", true},
        {"_STDOUT", true}, {"noinit", false},      {"NOINIT ", false}, {"MissionState", false},
        {"", false},       {"string", true},       {"_G", true},       {"coroutine", true},
        {"String", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptBase::IsUnsavedName(c.name), c.unsaved) << c.name;
}

TEST_F(ScriptBaseTest, RegisteringAFunctionNeedsAState)
{
    EXPECT_EQ(ScriptBase::RegisterScriptFunction("Later", Nothing), 1);
    EXPECT_EQ(Run("return Later(3)"), 3);
}

TEST_F(ScriptBaseTest, ExecuteChunkIsTrueForANonZeroResult)
{
    struct Case
    {
        const char* chunk;
        bool result;
    };
    // With several results the last one decides, so "return 1, 0" is false. Syntax and runtime
    // errors are false as well.
    const Case cases[] = {
        {"return 0", false},   {"return 2", true},      {"return nil", false},  {"return = 1", false},
        {"return true", true}, {"return false", false}, {"return 5 > 3", true}, {"return '4'", true},
        {"error('x')", false}, {"return 1, 0", false},
    };
    for (const Case& c : cases)
    {
        // Emptied for each row, because a chunk without a result is judged by whatever value is
        // already on top.
        lua_settop(L(), 0);
        EXPECT_EQ(ScriptBase::ExecuteChunk(c.chunk), c.result) << c.chunk;
    }
}

// The last result stays on the stack, and a chunk that returns nothing is judged by it: "fired =
// 1" is true after "return 1" and false after "return 0". On an empty stack the answer is false.
TEST_F(ScriptBaseTest, AChunkWithoutResultIsJudgedByTheOneBeforeIt)
{
    lua_settop(L(), 0);
    EXPECT_TRUE(ScriptBase::ExecuteChunk("return 1"));
    EXPECT_TRUE(ScriptBase::ExecuteChunk("fired = 1"));
    EXPECT_FALSE(ScriptBase::ExecuteChunk("return 0"));
    EXPECT_FALSE(ScriptBase::ExecuteChunk("fired = 2"));
    EXPECT_FALSE(ScriptBase::ExecuteChunk("error('in action')")) << "a script error is never a success";
    lua_settop(L(), 0);
    EXPECT_FALSE(ScriptBase::ExecuteChunk("fired = 3")) << "nothing to judge by";
}

TEST_F(ScriptBaseTest, TenThousandChunksKeepTheStackBounded)
{
    // The closing "return 1" makes this setup chunk count as a success; without it the empty stack
    // would give false.
    ASSERT_TRUE(ScriptBase::ExecuteChunk("count = 0 function Condition() count = count + 1 return count end "
                                         "return 1"));
    for (int i = 0; i < 10000; ++i)
    {
        ASSERT_TRUE(ScriptBase::ExecuteChunk("return Condition(), 0, 1"));
        ASSERT_TRUE(ScriptBase::ExecuteChunk("Condition();"));
        // The three results of the first chunk must shrink to the last one, or the stack would
        // grow on every pass. Condition runs twice per pass, which makes 20000 calls in the end.
        ASSERT_LE(lua_gettop(L()), 1);
    }
    EXPECT_EQ(Run("return count"), 20000);
}

// Chunks run here share the stack with this function's arguments, so ExecuteChunk may drop only
// values of its own. The first adds 100, the second ends in 0 and adds nothing, and argument 2
// must still be 7, giving 107.
int RunsChunks(lua_State* L)
{
    const bool first = ScriptBase::ExecuteChunk("return 1");
    const bool second = ScriptBase::ExecuteChunk("return 0, 0");
    lua_pushnumber(L, (first ? 100 : 0) + (second ? 10 : 0) + lua_tonumber(L, 2));
    return 1;
}

TEST_F(ScriptBaseTest, ChunksRunFromANativeFunctionKeepItsFrame)
{
    ScriptBase::RegisterScriptFunction("RunsChunks", RunsChunks);
    EXPECT_EQ(Run("return RunsChunks(1, 7)"), 107);
}
TEST_F(ScriptBaseTest, NumericFieldReadsAndTheirFailures)
{
    lua_settop(L(), 0);
    ASSERT_EQ(Lua4::DoString(L(), "return {x = 'abc', y = '5', z = 2.5, name = 'Falcon'}"), Lua4::kStatusOk);
    // The last argument of GetNumericField and GetStringField counts places down from the top: 0
    // is the top value, 1 the one below. A good numeric read pops what it pushed, so the height
    // stays at 1.
    EXPECT_EQ(ScriptBase::GetNumericField(L(), "y", 0), 5);
    EXPECT_EQ(ScriptBase::GetNumericField(L(), "z", 0), 2.5);
    EXPECT_EQ(lua_gettop(L()), 1);
    EXPECT_STREQ(ScriptBase::GetStringField(L(), "name", 0), "Falcon");
    EXPECT_EQ(lua_gettop(L()), 1);

    // A failed read returns 0 but leaves the value it fetched, so the table is now one place down
    // and the next read has to pass 1.
    EXPECT_EQ(ScriptBase::GetNumericField(L(), "x", 0), 0);
    EXPECT_EQ(LogCount("[ScriptSystem]Error into GetNumericField\n"), 1);
    ASSERT_EQ(lua_gettop(L()), 2);
    EXPECT_STREQ(lua_tostring(L(), -1), "abc") << "the value read stays";
    EXPECT_EQ(ScriptBase::GetNumericField(L(), "z", 1), 2.5) << "the table one place down";

    lua_pushnumber(L(), 1);
    EXPECT_EQ(ScriptBase::GetNumericField(L(), "z", 0), 0);
    EXPECT_EQ(LogCount("[ScriptSystem] Error into ScriptDispatcher::GetNumericField: table absent\n"), 1);
    EXPECT_EQ(lua_gettop(L()), 4) << "the key stays";
    EXPECT_EQ(ScriptBase::GetStringField(L(), "name", 0), nullptr);
    EXPECT_EQ(
        LogCount("ScriptSystem: Error into ScriptDispatcher::GetStringField: Cant' get string value from "
                 "table\n"),
        1);

    // Drops the leftovers so the table is alone at index 1. GetNumericField2 takes an ordinary
    // stack index, so 1 and -1 name the same table here.
    lua_settop(L(), 1);
    EXPECT_EQ(ScriptBase::GetNumericField2(L(), "z", 1), 2.5);
    EXPECT_EQ(ScriptBase::GetNumericField2(L(), "z", -1), 2.5);
    EXPECT_EQ(ScriptBase::GetNumericField2(L(), "missing", 1), 0);
    EXPECT_EQ(LogCount("Error into ScriptBase::GetNumericField2\n"), 1);
    EXPECT_EQ(lua_gettop(L()), 2);
    // The nil left by the failed read lies on top, so the table is at distance 1. The text "2.5"
    // is made by the conversion and isn't held by the table, so it has to stay on the stack for
    // the pointer to remain valid.
    EXPECT_EQ(ScriptBase::GetStringField(L(), "z", 1), std::string("2.5")) << "a number reads as its text";
    EXPECT_EQ(lua_gettop(L()), 3) << "and keeps it alive on the stack";
}

TEST_F(ScriptBaseTest, ElementReadsOfTablesOfTables)
{
    // The class needs no methods; it is registered only to obtain a tag, which the global passes
    // on to the script.
    ScriptBase::RegisterScriptClass(L(), kScriptClassVector3, [](lua_State*) {});
    lua_pushnumber(L(), ScriptClassTable[kScriptClassVector3]);
    lua_setglobal(L(), "VECTOR_TAG");
    lua_settop(L(), 0);
    ASSERT_EQ(Lua4::DoString(L(), "return {settag({x = 1, y = 2, z = 3}, VECTOR_TAG), {x = 'q'}, 5}, 9"),
              Lua4::kStatusOk);
    // The third argument is the element's position in the list and the fourth the stack index of
    // the list. A field that isn't numeric gives 0, while an element or a value that is no table
    // gives 1, both for the number and for the tag.
    EXPECT_EQ(ScriptBase::GetElementNumericField(L(), "y", 1, 1), 2);
    EXPECT_EQ(ScriptBase::GetElementNumericField(L(), "x", 2, 1), 0) << "not a number";
    EXPECT_EQ(ScriptBase::GetElementNumericField(L(), "x", 3, 1), 1.0) << "the element is no table";
    EXPECT_EQ(ScriptBase::GetElementNumericField(L(), "x", 1, 2), 1.0) << "the value is no table";
    EXPECT_EQ(ScriptBase::GetElementTag(L(), 1, 1), ScriptClassTable[kScriptClassVector3]);
    EXPECT_EQ(ScriptBase::GetElementTag(L(), 2, 1), Lua4::kTagTable);
    EXPECT_EQ(ScriptBase::GetElementTag(L(), 3, 1), 1);
    EXPECT_EQ(ScriptBase::GetElementTag(L(), 1, 2), 1);
}

TEST_F(ScriptBaseTest, ListsClaimingMoreThanTheLimitAreRefused)
{
    struct Case
    {
        const char* list;
        int count;
        int refusals;
    };
    // 4096 is the largest count accepted; 4097 gives -1 and one log line. The limit also applies
    // when the count comes from the largest key, as with 5000. Text and a negative n count as
    // empty lists and log nothing.
    const Case cases[] = {
        {"{1, 2, 3}", 3, 0},    {"{n = 4096}", 4096, 0}, {"{n = 4097}", -1, 1},
        {"{n = 1e9}", -1, 1},   {"{[5000] = 1}", -1, 1}, {"'text'", 0, 0},
        {"{n = -3}", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        // The log keeps the lines of earlier rows, so each row is measured against the count
        // before it.
        const int before = LogCount("(ERROR) [ScriptSystem] list of ");
        lua_settop(L(), 0);
        ASSERT_EQ(Lua4::DoString(L(), (std::string("return ") + c.list).c_str()), Lua4::kStatusOk);
        EXPECT_EQ(ScriptArgs::ListCount(L(), 1), c.count);
        EXPECT_EQ(LogCount("(ERROR) [ScriptSystem] list of "), before + c.refusals);
    }
    EXPECT_EQ(LogCount("(ERROR) [ScriptSystem] list of 4097 entries refused\n"), 1);
    lua_settop(L(), 0);
}
} // namespace
