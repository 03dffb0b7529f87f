/*
 * Gives the scripts their vector and quaternion values: constructors, arithmetic operators and
 * Rotate. The functions called from Lua read their arguments from the stack into local values,
 * compute there, push the result and return the number of results. The two Register functions tie
 * the operators to their classes as Lua 4 tag methods, so a + b on script vectors reaches Add.
 */
#include "script/ScriptVectors.h"

#include "core/Log.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"

#include <cmath>

namespace ScriptVectors
{
namespace
{
// Axes shorter than this give no direction to turn about.
constexpr float kShortestAxis = 0.001f;

// The operands of an operator read as vectors; one that is no table counts as (0, 0, 0).
void ReadOperands(lua_State* L, Vector3& a, Vector3& b)
{
    ScriptArgs::ReadVectorQuietly(L, 1, a);
    ScriptArgs::ReadVectorQuietly(L, 2, b);
}

int Add(lua_State* L)
{
    Vector3 a, b;
    ReadOperands(L, a, b);
    ScriptArgs::PushVector3(L, Vector3(a.x + b.x, a.y + b.y, a.z + b.z));
    return 1;
}

int Sub(lua_State* L)
{
    Vector3 a, b;
    ReadOperands(L, a, b);
    ScriptArgs::PushVector3(L, Vector3(a.x - b.x, a.y - b.y, a.z - b.z));
    return 1;
}

// Component by component: the scripts have no scaling by a number.
int Mul(lua_State* L)
{
    Vector3 a, b;
    ReadOperands(L, a, b);
    ScriptArgs::PushVector3(L, Vector3(a.x * b.x, a.y * b.y, a.z * b.z));
    return 1;
}

int MulQuaternion(lua_State* L)
{
    Quaternion a(0, 0, 0, 0), b(0, 0, 0, 0);
    ScriptArgs::ReadQuaternionQuietly(L, 1, a);
    ScriptArgs::ReadQuaternionQuietly(L, 2, b);
    // A quaternion product depends on the order of its operands, so the left one must stay the one
    // multiplied into.
    a *= b;
    ScriptArgs::PushQuaternion(L, a);
    return 1;
}

// self:Rotate(rotation): self turned by the rotation; nil without one.
int Rotate(lua_State* L)
{
    if (lua_gettop(L) < 2)
        return 0;
    Vector3 v;
    Quaternion q(0, 0, 0, 0);
    ScriptArgs::ReadVectorQuietly(L, 1, v);
    ScriptArgs::ReadQuaternionQuietly(L, 2, q);
    // Turns the local copy in place; nothing here writes back to self.
    q.Rotate(v);
    ScriptArgs::PushVector3(L, v);
    return 1;
}

void FillVector3(lua_State* L)
{
    ScriptBase::RegisterScriptMethod(L, "Rotate", Rotate);
}

void FillQuaternion(lua_State*) {}

void SetTagMethod(lua_State* L, int classIndex, const char* event, lua_CFunction method)
{
    lua_pushcfunction(L, method);
    Lua4::SetTagMethod(L, ScriptClassTable[classIndex], event);
}
} // namespace

int NewVector3(lua_State* L)
{
    const int count = lua_gettop(L);
    Vector3 value;
    // Counted from the top of the stack, so extra leading arguments are skipped: of 4 arguments, 2
    // to 4 are read. Fewer than 3 give the default vector.
    if (count >= 3)
        value = Vector3(ScriptArgs::Float(L, count - 2), ScriptArgs::Float(L, count - 1),
                        ScriptArgs::Float(L, count));
    ScriptArgs::PushVector3(L, value);
    return 1;
}

int NewQuaternion(lua_State* L)
{
    const int count = lua_gettop(L);
    Quaternion value = Quaternion::kIdentity;
    // Two arguments with a table first are an axis and an angle; with four or more the last four
    // are the components, so 5 arguments read 2 to 5. Any other call, such as one with 3, keeps
    // the identity.
    if (count == 2 && lua_istable(L, 1))
    {
        Vector3 axis;
        ScriptArgs::ReadVectorQuietly(L, 1, axis);
        const float angle = ScriptArgs::Float(L, 2);
        // Normalizing needs a usable length, so a shorter axis only logs a warning and the
        // identity is returned.
        if (axis.Length() < kShortestAxis)
            LogWarn("[ScriptSystem]: CreateQuaternionByAxis gets invalid vector!\n");
        else
            value = Quaternion::FromAxisAngle(axis.GetNormalized(), angle);
    }
    else if (count > 3)
        value = Quaternion(ScriptArgs::Float(L, count - 3), ScriptArgs::Float(L, count - 2),
                           ScriptArgs::Float(L, count - 1), ScriptArgs::Float(L, count));
    ScriptArgs::PushQuaternion(L, value);
    return 1;
}

void RegisterVector3Class(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassVector3, FillVector3);
    SetTagMethod(L, kScriptClassVector3, "add", Add);
    SetTagMethod(L, kScriptClassVector3, "sub", Sub);
    SetTagMethod(L, kScriptClassVector3, "mul", Mul);
}

void RegisterQuaternionClass(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassQuaternion, FillQuaternion);
    SetTagMethod(L, kScriptClassQuaternion, "mul", MulQuaternion);
}
} // namespace ScriptVectors
