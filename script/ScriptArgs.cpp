/*
 * Turns Lua stack slots into game values and game values into new script tables. Scalars go
 * through Number, whose result Int clamps and Float narrows, while vectors, quaternions and handle
 * ids are read as table fields. Those field readers first make the index absolute, because pushing
 * a key would shift a relative one. An object reference takes two steps: HandleID extracts the id
 * and FindObject looks it up.
 */
#include "script/ScriptArgs.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/UniqID.h"
#include "game/GameSession.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <cmath>

namespace ScriptArgs
{
namespace
{
// The number field of the table at the absolute index, read raw; 0 when it is none.
double RawNumberField(lua_State* L, int table, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, table);
    // lua_isnumber also accepts text that converts, so a field holding "12" reads as 12.
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return value;
}

int Absolute(lua_State* L, int index)
{
    // With 3 values on the stack, -1 becomes 3. Pseudo-indices, at or below LUA_REGISTRYINDEX,
    // name no stack slot and pass unchanged.
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// A new value of the script class with "id" 0 and the components as number fields, in order.
template <size_t N>
void PushValue(lua_State* L, int classIndex, const char* const (&names)[N], const float (&values)[N])
{
    if (!Lua4::CheckStack(L, 3))
        return;
    ScriptBase::PushScriptHandle(L, classIndex, UniqID());
    for (size_t i = 0; i < N; ++i)
    {
        lua_pushstring(L, names[i]);
        lua_pushnumber(L, values[i]);
        lua_rawset(L, -3);
    }
}
} // namespace

int ClampToInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast, since converting an out-of-range double is undefined:
    // 1e10 gives 2147483647, while -2.7 passes through to -2.
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

String Text(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return String();
    // lua_tostring would turn a number argument into text in its slot.
    lua_pushvalue(L, index);
    // Built before the pop, because a converted number's text may be held by this slot alone.
    String text(lua_tostring(L, -1));
    lua_pop(L, 1);
    return text;
}

double Number(lua_State* L, int index)
{
    return Lua4::ToNumber(L, index);
}

int Int(lua_State* L, int index)
{
    return ClampToInt(Number(L, index));
}

float Float(lua_State* L, int index)
{
    return static_cast<float>(Number(L, index));
}

int ListCount(lua_State* L, int index)
{
    const int count = Lua4::GetN(L, index);
    if (count <= kMaxListEntries)
        return count;
    LogError("[ScriptSystem] list of %d entries refused\n", count);
    return -1;
}

Vector3 Vector(lua_State* L, int index)
{
    index = Absolute(L, index);
    const int top = lua_gettop(L);
    Vector3 value;
    value.x = static_cast<float>(ScriptBase::GetNumericField2(L, "x", index));
    value.y = static_cast<float>(ScriptBase::GetNumericField2(L, "y", index));
    value.z = static_cast<float>(ScriptBase::GetNumericField2(L, "z", index));
    // GetNumericField2 leaves a non-number field's value pushed, so up to three leftovers are
    // dropped here.
    lua_settop(L, top);
    return value;
}

void ReadVectorQuietly(lua_State* L, int index, Vector3& target)
{
    index = Absolute(L, index);
    // One slot is enough: lua_rawget replaces the key by its value, and RawNumberField pops that
    // before the next read.
    if (!lua_istable(L, index) || !Lua4::CheckStack(L, 1))
        return;
    target = Vector3(static_cast<float>(RawNumberField(L, index, "x")),
                     static_cast<float>(RawNumberField(L, index, "y")),
                     static_cast<float>(RawNumberField(L, index, "z")));
}

void ReadQuaternionQuietly(lua_State* L, int index, Quaternion& target)
{
    index = Absolute(L, index);
    if (!lua_istable(L, index) || !Lua4::CheckStack(L, 1))
        return;
    target = Quaternion(
        static_cast<float>(RawNumberField(L, index, "x")), static_cast<float>(RawNumberField(L, index, "y")),
        static_cast<float>(RawNumberField(L, index, "z")), static_cast<float>(RawNumberField(L, index, "w")));
}

void PushVector3(lua_State* L, const Vector3& value)
{
    static constexpr const char* kNames[] = {"x", "y", "z"};
    PushValue(L, kScriptClassVector3, kNames, {value.x, value.y, value.z});
}

void PushQuaternion(lua_State* L, const Quaternion& value)
{
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    PushValue(L, kScriptClassQuaternion, kNames, {value.x, value.y, value.z, value.w});
}

bool HasClassTag(lua_State* L, int index, int classIndex)
{
    // The index must lie in 0 to kScriptClassCount - 1. An unregistered class has tag 0, which
    // must not match a value whose tag reads 0.
    const int tag = ScriptClassTable[classIndex];
    return tag != 0 && Lua4::Tag(L, index) == tag;
}

uint32_t HandleID(lua_State* L, int index)
{
    index = Absolute(L, index);
    if (!lua_istable(L, index) || !Lua4::CheckStack(L, 1))
        return 0;
    // An id of -1 gives 0xFFFFFFFF; a missing one gives 0, which FindObject answers with null.
    return ScriptBase::ToScriptID(RawNumberField(L, index, "id"));
}

GameObject* FindObject(uint32_t id)
{
    // Every live object's id lies below the counter; a made-up id must not raise it.
    if (id == 0 || id >= UniqID::GetCounter())
        return nullptr;
    return FindGameObjectByUID(UniqID(id));
}
} // namespace ScriptArgs
