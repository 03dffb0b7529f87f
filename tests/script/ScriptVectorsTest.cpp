// Vector3 and Quaternion values: their constructors, operators and Rotate.
#include "DispatcherFixture.h"
#include "script/ScriptParam.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ScriptVectorsTest = DispatcherFixture;

// The components of the value an expression gives, as "x y z" or "x y z w" (rounding noise
// read as 0), and its id.
constexpr const char* kShowVector = R"lua(
local function n(a) if math.abs(a) < 1e-6 then a = 0 end return string.format("%g", a) end
function Show(v)
  if type(v) ~= "table" then return tostring(v) end
  local text = n(v.x) .. " " .. n(v.y) .. " " .. n(v.z)
  if v.w then text = text .. " " .. n(v.w) end
  return text .. " id=" .. tostring(v.id)
end)lua";

TEST_F(ScriptVectorsTest, ConstructorsOperatorsAndRotateMakeNewValues)
{
    // Show has to be a global before the cases run, because each of them calls it.
    Run(kShowVector);
    struct Case
    {
        const char* expression;
        const char* shown;
    };
    // Too few numbers give the zero vector or the identity, and with one too many the last ones
    // count: Vector3(1, 2, 3, 4) is 2 3 4. A missing component or a plain number as operand counts
    // as 0. An axis is brought to length 1 and the angle halved: (0, 2, 0) with pi gives sin(pi/2)
    // = 1 on y and cos(pi/2) = 0 for w. An axis as short as 0.0005 gives the identity.
    const Case cases[] = {
        {"Vector3()", "0 0 0 id=0"},
        {"Vector3(1, 2)", "0 0 0 id=0"},
        {"Vector3(1, 2, 3)", "1 2 3 id=0"},
        {"Vector3(1, 2, 3, 4)", "2 3 4 id=0"},
        {"Vector3('1', true, {})", "1 1 0 id=0"},
        {"Vector3(1, 2, 3) + Vector3(10, 20, 30)", "11 22 33 id=0"},
        {"Vector3(1, 2, 3) - Vector3(10, 20, 30)", "-9 -18 -27 id=0"},
        {"Vector3(1, 2, 3) * Vector3(2, 2, 2)", "2 4 6 id=0"},
        {"Vector3(1, 2, 3) * 2", "0 0 0 id=0"},
        {"2 * Vector3(1, 2, 3)", "0 0 0 id=0"},
        {"Vector3(1, 2, 3) + {x = 1, z = 1}", "2 2 4 id=0"},
        {"{x = 1, y = 1, z = 1} + Vector3(1, 2, 3)", "2 3 4 id=0"},
        {"Quaternion()", "0 0 0 1 id=0"},
        {"Quaternion(1, 2, 3)", "0 0 0 1 id=0"},
        {"Quaternion(1, 2, 3, 4)", "1 2 3 4 id=0"},
        {"Quaternion(9, 1, 2, 3, 4)", "1 2 3 4 id=0"},
        {"Quaternion(Vector3(0, 0, 0), 1)", "0 0 0 1 id=0"},
        {"Quaternion(Vector3(0, 0.0005, 0), 1)", "0 0 0 1 id=0"},
        {"Quaternion(Vector3(0, 2, 0), math.pi)", "0 1 0 0 id=0"},
        {"Quaternion(Vector3(0, 0, 1), math.pi) * Quaternion(Vector3(0, 0, 1), math.pi)", "0 0 0 -1 id=0"},
        {"Quaternion(0, 0, 0, 1) * Quaternion(1, 2, 3, 4)", "1 2 3 4 id=0"},
        {"Vector3(1, 0, 0):Rotate(Quaternion(Vector3(0, 0, 1), math.pi / 2))", "0 1 0 id=0"},
        {"Vector3(1, 2, 3):Rotate(Quaternion())", "1 2 3 id=0"},
        {"Vector3(1, 2, 3):Rotate()", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("return Show(") + c.expression + ")"), c.shown) << c.expression;
    // The mark is set after the loop, so that whatever the cases logged is not taken for this
    // call's warning.
    MarkLog();
    Run("Quaternion(Vector3(0, 0, 0), 2)");
    ExpectLogged("(WARN) [ScriptSystem]: CreateQuaternionByAxis gets invalid vector!\n");
    // Every result is a table of its own, also the identity's rotation.
    EXPECT_EQ(
        Run("local v = Vector3(1, 2, 3) return rawequal(v, v:Rotate(Quaternion())) and 'same' or 'new'"),
        "new");
    // The closing "and 1" turns a true chain into the text "1"; a failed comparison would show as
    // something else.
    EXPECT_EQ(
        Run("return tag(Vector3()) == tag(Vector3(1, 2, 3)) and tag(Vector3()) ~= tag(Quaternion()) and 1"),
        "1");
}

// The game reads a script's vector only when it carries the Vector3 tag.
TEST_F(ScriptVectorsTest, TheGameReadsAVector3ResultByItsTag)
{
    // Both functions return the same components and differ only in the tag, so the tag alone
    // decides what the game reads.
    Run("function Place() return Vector3(4, 5, 6) end function Plain() return {x = 4, y = 5, z = 6} end");
    {
        // No arguments and one result, which index -1 then names. The braces destroy this call
        // before the next one is made.
        ScriptParam call("Place", 0, 1);
        call.Execute();
        const Vector3 v = call.GetVector3(-1);
        EXPECT_EQ(v.x, 4);
        EXPECT_EQ(v.y, 5);
        EXPECT_EQ(v.z, 6);
    }
    MarkLog();
    {
        ScriptParam call("Plain", 0, 1);
        call.Execute();
        const Vector3 v = call.GetVector3(-1);
        // Reading the fields without a look at the tag would give 4 here.
        EXPECT_EQ(v.x, 0);
    }
    ExpectLogged("[ScriptSystem]Error - ScriptParam:GetVector3(-1 arg) isn't a Vector3\n");
}
} // namespace
