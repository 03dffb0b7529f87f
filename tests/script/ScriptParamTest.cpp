/*
 * Drives ScriptParam, the C++ side of a call into a named Lua function, against a real Lua state.
 * A call is built from a function name, an argument count and a result count; arguments are then
 * pushed in order, Execute runs the function, and results are read by index from 1. The fixture
 * defines the small Lua functions that the tests call. The tests compare the values read back with
 * exact counts of logged messages, so both the fallback values and the wording of the log are
 * fixed here.
 */
#include "script/ScriptParam.h"

#include "ScriptFixture.h"
#include "UnwindGuard.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ScriptParamTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The class must be registered before its tag is read from ScriptClassTable. Lua's Vector3
        // looks VECTOR_TAG up when it runs and marks its tables with it, which is how a vector is
        // told from a plain table.
        ScriptBase::RegisterScriptClass(L(), kScriptClassVector3, [](lua_State*) {});
        lua_pushnumber(L(), ScriptClassTable[kScriptClassVector3]);
        lua_setglobal(L(), "VECTOR_TAG");
        ASSERT_EQ(Lua4::DoString(L(), R"lua(
            function Vector3(x, y, z) return settag({id = 0, x = x, y = y, z = z}, VECTOR_TAG) end
            function Pair(a, b) return a * 2, b .. "!" end
            function Broken(a) local t = nil; return t.field end
            function Greater(a) return a > 3 end
            function Place() return Vector3(1, 2, 3) end
            function PlainPlace() return {x = 1, y = 2, z = 3} end
            function Formation() return {Vector3(1, 2, 3), {x = 4, y = 5, z = 6}, 7} end
            function Echo(a) return a end
            function Describe(h) return h.id, tag(h) end
        )lua"),
                  Lua4::kStatusOk);
    }
};

TEST_F(ScriptParamTest, AMissingFunctionIsLoggedOnceAndReadsAsZero)
{
    // Pushing and executing stay harmless when the name is unknown. Each getter then logs its own
    // message, one for numbers and one for strings.
    ScriptParam call("NoSuchHook", 1, 1);
    call.PushNumber(3);
    call.Execute();
    EXPECT_EQ(call.GetNumber(1), 0);
    EXPECT_EQ(call.GetString(1), nullptr);
    EXPECT_EQ(LogCount("[ScriptSystem] ScriptParam' function NoSuchHook not exist in scriptspace!!!\n"), 1);
    EXPECT_EQ(
        LogCount("[ScriptSystem] Error! ScriptParam can't get number before executes script function!\n"), 1);
    EXPECT_EQ(
        LogCount("[ScriptSystem] Error! ScriptParam can't get string before executes script function!\n"), 1);
}

TEST_F(ScriptParamTest, ResultsInOrder)
{
    ScriptParam call("Pair", 2, 2);
    call.PushNumber(21);
    call.PushString("go");
    call.Execute();
    EXPECT_EQ(call.GetNumber(1), 42);
    EXPECT_STREQ(call.GetString(2), "go!");
    // Either getter may read either result: the number 42 converts to text, while "go!" has no
    // numeric form and gives 0.
    EXPECT_STREQ(call.GetString(1), "42");
    EXPECT_EQ(call.GetNumber(2), 0) << "a text that is no number";
    EXPECT_EQ(call.GetNumber(3), 0) << "beyond the results";
    EXPECT_EQ(call.GetNumber(0), 0);
    // Negative indices are refused here, unlike in GetVector3, which accepts -1.
    EXPECT_EQ(call.GetString(-1), nullptr);
}

TEST_F(ScriptParamTest, BooleanResultsReadAsOneAndZero)
{
    struct Case
    {
        float argument;
        double result;
    };
    // 5 > 3 is true and must read as 1; 2 > 3 is false and reads as 0.
    for (const Case c : {Case{5, 1}, Case{2, 0}})
    {
        ScriptParam call("Greater", 1, 1);
        call.PushNumber(c.argument);
        call.Execute();
        EXPECT_EQ(call.GetNumber(1), c.result) << c.argument;
    }
}

TEST_F(ScriptParamTest, ArgumentsReachTheScriptAsPushed)
{
    {
        ScriptParam call("Echo", 1, 1);
        // 0.5 is exact in both float and double, so the result can be compared for equality.
        call.PushNumber(0.5f);
        call.Execute();
        EXPECT_EQ(call.GetNumber(1), 0.5);
    }
    ScriptParam call("Describe", 1, 2);
    // 3000000000 lies above 2147483647, so an id passed through a signed 32-bit integer would come
    // back changed. Describe returns the id and the tag, which shows that the handle arrives as a
    // table tagged with its class.
    call.PushHandle(kScriptClassVector3, UniqID(3000000000u));
    call.Execute();
    EXPECT_EQ(call.GetNumber(1), 3000000000.0);
    EXPECT_EQ(call.GetNumber(2), ScriptClassTable[kScriptClassVector3]);
}

TEST_F(ScriptParamTest, AScriptErrorInAHookIsLoggedAndTheGameGoesOn)
{
    {
        ScriptParam call("Broken", 1, 1);
        call.PushNumber(1);
        call.Execute();
        EXPECT_EQ(call.GetString(1), nullptr);
        // Checked while the call object is still alive, so it is Execute that has to clear the
        // stack after a failure and not the destructor.
        EXPECT_EQ(lua_gettop(L()), 0) << "the function and its argument are gone";
    }
    EXPECT_EQ(
        LogCount(
            "[void ScriptParam::Execute()] error while running the chunk executing function \"Broken\"\n"),
        1);
    EXPECT_EQ(
        LogCount("[ScriptSystem] Error! ScriptParam can't get string before executes script function!\n"), 1);

    // A fresh call on the same Lua state must still work after the error.
    ScriptParam next("Echo", 1, 1);
    next.PushNumber(8);
    next.Execute();
    EXPECT_EQ(next.GetNumber(1), 8);
}

TEST_F(ScriptParamTest, AGlobalsMetatableThatFailsCannotEndTheProgram)
{
    // From here on, even looking up an undefined global raises an error. Finding the function
    // therefore needs protection as much as running it does, since an error outside a protected
    // call ends the program.
    ASSERT_EQ(
        Lua4::DoString(L(), "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})"),
        Lua4::kStatusOk);
    ScriptParam missing("NoSuchHook", 0, 1);
    missing.Execute();
    EXPECT_EQ(missing.GetNumber(1), 0);
    // Broken does exist, so the failing lookup is not involved and the error comes from its body.
    ScriptParam broken("Broken", 1, 1);
    broken.PushNumber(1);
    broken.Execute();
    EXPECT_EQ(LogCount("executing function \"Broken\"\n"), 1);
}

// Holds an object with a destructor while a script function it calls fails.
int GuardedCall(lua_State* L)
{
    const Guard guard;
    const String name("held while the error passes");
    lua_getglobal(L, "Broken");
    // lua_call does not catch errors, so the failure in Broken leaves this function here and the
    // return below is not reached. Only unwinding the C++ stack destroys the two locals; a plain
    // longjmp would skip them.
    lua_call(L, 0, 0);
    return Lua4::ReturnNone(L);
}

TEST_F(ScriptParamTest, AnErrorPassingANativeFunctionRunsItsDestructors)
{
    ScriptBase::RegisterScriptFunction("GuardedCall", GuardedCall);
    ASSERT_EQ(Lua4::DoString(L(), "function Hook() GuardedCall() return 1 end"), Lua4::kStatusOk);
    // The counter is global, so it starts from zero here to count only the guard of this call.
    g_guardsDestroyed = 0;
    {
        ScriptParam call("Hook", 0, 1);
        call.Execute();
        // Hook would return 1, but the error stops it before its return.
        EXPECT_EQ(call.GetNumber(1), 0);
    }
    EXPECT_EQ(g_guardsDestroyed, 1);
    EXPECT_EQ(LogCount("executing function \"Hook\"\n"), 1);
}

// A native function that calls a hook itself and then still reads its own second argument.
int CallsBack(lua_State* L)
{
    // The result is copied out so that the inner call object is gone before the outer arguments
    // are read again.
    double inner = 0;
    {
        ScriptParam call("Pair", 2, 2);
        call.PushNumber(static_cast<float>(lua_tonumber(L, 1)));
        call.PushString("x");
        call.Execute();
        inner = call.GetNumber(1);
    }
    lua_pushnumber(L, inner + lua_tonumber(L, 2));
    return 1;
}

TEST_F(ScriptParamTest, ACallFromInsideANativeFunctionKeepsItsFrame)
{
    ScriptBase::RegisterScriptFunction("CallsBack", CallsBack);
    // Pair doubles 5 to 10 and the untouched second argument adds 3, giving 13. A nested call that
    // disturbed the caller's stack frame would spoil the 3.
    EXPECT_EQ(Run("return CallsBack(5, 3)"), 13);
}

TEST_F(ScriptParamTest, VectorResults)
{
    {
        ScriptParam call("Place", 0, 1);
        call.Execute();
        // With a single result, -1 (counted from the top) and 1 name the same value.
        const Vector3 place = call.GetVector3(-1);
        EXPECT_EQ(place.x, 1);
        EXPECT_EQ(place.y, 2);
        EXPECT_EQ(place.z, 3);
        const Vector3 same = call.GetVector3(1);
        EXPECT_EQ(same.z, 3);
    }
    {
        // The fields are right but the table has no vector tag, so GetVector3 rejects it and gives
        // zeros.
        ScriptParam call("PlainPlace", 0, 1);
        call.Execute();
        const Vector3 place = call.GetVector3(-1);
        EXPECT_EQ(place.x, 0);
        EXPECT_EQ(place.z, 0);
        EXPECT_EQ(LogCount("[ScriptSystem]Error - ScriptParam:GetVector3(-1 arg) isn't a Vector3\n"), 1);
    }
    {
        ScriptParam call("Formation", 0, 1);
        call.Execute();
        // The arguments are the result index and the element within that table. Elements need no
        // tag here: the second one is a plain table and is still read.
        const Vector3 second = call.GetTableVector3(1, 2);
        EXPECT_EQ(second.x, 4);
        EXPECT_EQ(second.y, 5);
        EXPECT_EQ(second.z, 6);
        EXPECT_EQ(call.GetTableVector3(1, 1).y, 2) << "read after other reads";
        EXPECT_EQ(call.GetTableVector3(1, 3).x, 1) << "an element that is no table";
    }
    lua_settop(L(), 0);
    ScriptParam none("NoSuchFormation", 0, 1);
    // Emptying the stack leaves nothing at index 1. The two readers then differ in their fallback:
    // x is 1 from GetTableVector3 and 0 from GetVector3.
    lua_settop(L(), 0);
    EXPECT_EQ(none.GetTableVector3(1, 1).x, 1) << "an empty stack";
    EXPECT_EQ(none.GetVector3(1).x, 0);
    EXPECT_EQ(LogCount("[ScriptSystem]Error - ScriptParam:GetVector3(1 arg) isn't a Vector3\n"), 1);
}

// An answer that is not finite never reaches the game: it reads as the caller's fallback, and each
// function is logged once, however often it answers so.
TEST_F(ScriptParamTest, NumbersThatAreNotFiniteReadAsTheFallbackLoggedOncePerFunction)
{
    struct Case
    {
        const char* answer;
        const char* logged;
    };
    // The last two values are finite as doubles but exceed the float range of about 3.4e38, so
    // they count as not finite too. The log shows the double as the script answered it.
    const Case cases[] = {
        {"0/0", "nan"}, {"1/0", "inf"}, {"-1/0", "-inf"}, {"1e300", "1e+300"}, {"-2^200", "-1.60694e+60"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // The case's position gives each one its own function, Answer0 to Answer4. With a shared
        // name, the once-per-function rule would hide the log lines of the later cases.
        const std::string name = std::string("Answer") + std::to_string(&c - cases);
        ASSERT_EQ(Run(("function " + name + "(v) return " + c.answer + ", v end return 1").c_str()), 1);
        // Three rounds with two bad reads each make six reads, yet one log line is expected.
        for (int call = 0; call < 3; ++call)
        {
            ScriptParam hook(name.c_str(), 1, 2);
            hook.PushNumber(12);
            hook.Execute();
            EXPECT_EQ(hook.GetNumber(1, 12), 12);
            EXPECT_EQ(hook.GetNumber(1), 0) << "without a fallback of the caller's";
            EXPECT_EQ(hook.GetNumber(2), 12) << "a finite result beside it";
        }
        EXPECT_EQ(LogCount("[ScriptSystem] ScriptParam' function " + name + " answered " + c.logged +
                           "; its fallback answers instead\n"),
                  1);
    }

    // Vectors: the readers' own fallbacks, logged once per function too.
    ASSERT_EQ(Run("function BadPlace() return Vector3(1, 0/0, 3) end "
                  "function BadFormation() return {Vector3(1/0, 2, 3), Vector3(4, 5, 6)} end return 1"),
              1);
    for (int call = 0; call < 2; ++call)
    {
        ScriptParam place("BadPlace", 0, 1);
        place.Execute();
        EXPECT_EQ(place.GetVector3(1).y, 0);
        ScriptParam formation("BadFormation", 0, 1);
        formation.Execute();
        EXPECT_EQ(formation.GetTableVector3(1, 1).x, 1);
        EXPECT_EQ(formation.GetTableVector3(1, 2).x, 4);
        // The checked reader reports failure through its return value and leaves the caller's
        // vector alone, so the 7s survive; on success it overwrites them.
        Vector3 slot(7, 7, 7);
        EXPECT_FALSE(formation.GetTableVector3Checked(1, 1, slot));
        EXPECT_EQ(slot.x, 7);
        EXPECT_TRUE(formation.GetTableVector3Checked(1, 2, slot));
        EXPECT_EQ(slot.z, 6);
    }
    EXPECT_EQ(LogCount("[ScriptSystem] ScriptParam' function BadPlace answered nan"), 1);
    // Both table readers meet the infinite element in both rounds, four reads in all, and share
    // the one log line.
    EXPECT_EQ(LogCount("[ScriptSystem] ScriptParam' function BadFormation answered inf"), 1);
    EXPECT_EQ(LogCount("isn't a Vector3"), 0) << "a vector that is not finite is no wrong kind";
}
} // namespace
