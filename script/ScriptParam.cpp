#include "script/ScriptParam.h"

#include "core/Log.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <cassert>

namespace
{
// The texts of the failure statuses of a call, by status number.
constexpr const char* kStatusTexts[] = {
    nullptr,
    "error while running the chunk",
    "error opening the file",
    "syntax error during pre-compilation",
    "memory allocation error",
    "error while running _ERRORMESSAGE",
};
} // namespace

ScriptParam::ScriptParam(const char* functionName, int32_t argumentCount, int32_t resultCount)
    : m_state(GetLuaState()), m_argumentCount(argumentCount), m_resultCount(resultCount),
      m_functionName(functionName)
{
    if (!m_state)
        return;
    // A native function's arguments are not ours to drop.
    m_nested = Lua4::IsInsideCall(m_state);
    if (m_nested)
        m_base = lua_gettop(m_state);
    else
        lua_settop(m_state, 0);
    if (!Lua4::CheckStack(m_state, 2))
        return;
    // A raw read: outside a call, a metamethod's error would end the program.
    lua_pushstring(m_state, m_functionName.c_str());
    lua_rawget(m_state, LUA_GLOBALSINDEX);
    if (lua_isfunction(m_state, -1))
        m_found = true;
    else
        Log("[ScriptSystem] ScriptParam' function %s not exist in scriptspace!!!\n", m_functionName.c_str());
}

ScriptParam::~ScriptParam()
{
    if (m_state && m_nested)
        lua_settop(m_state, m_base);
}

bool ScriptParam::CanPush(int extra)
{
    return m_state && m_found && Lua4::CheckStack(m_state, extra);
}

void ScriptParam::PushString(const char* text)
{
    if (CanPush(1))
        lua_pushstring(m_state, text);
}

void ScriptParam::PushNumber(float value)
{
    if (CanPush(1))
        lua_pushnumber(m_state, value);
}

void ScriptParam::PushHandle(int classIndex, const UniqID& id)
{
    if (CanPush(3))
        ScriptBase::PushScriptHandle(m_state, classIndex, id);
}

void ScriptParam::Execute()
{
    if (!m_state || !m_found)
        return;
    const int pushed = lua_gettop(m_state) - m_base - 1;
    if (pushed != m_argumentCount)
    {
        // The call would take the wrong values for the function and its arguments.
        assert(!"ScriptParam: the pushed arguments differ from the announced count");
        Log("[ScriptSystem] ScriptParam' function %s: %d arguments announced, %d pushed\n",
            m_functionName.c_str(), m_argumentCount, pushed);
        return;
    }
    const int status = Lua4::Call(m_state, m_argumentCount, m_resultCount);
    m_executed = status == Lua4::kStatusOk;
    if (status > Lua4::kStatusOk && status <= Lua4::kStatusErrErr)
        Log("[void ScriptParam::Execute()] %s executing function \"%s\"\n", kStatusTexts[status],
            m_functionName.c_str());
}

double ScriptParam::GetNumber(int i) const
{
    if (!m_executed)
    {
        Log("[ScriptSystem] Error! ScriptParam can't get number before executes script function!\n");
        return 0;
    }
    if (i < 1 || i > lua_gettop(m_state) - m_base)
        return 0;
    return Lua4::ToNumber(m_state, m_base + i);
}

const char* ScriptParam::GetString(int i) const
{
    if (!m_executed)
    {
        Log("[ScriptSystem] Error! ScriptParam can't get string before executes script function!\n");
        return nullptr;
    }
    if (i < 1 || i > lua_gettop(m_state) - m_base || !lua_isstring(m_state, m_base + i))
        return nullptr;
    return lua_tostring(m_state, m_base + i);
}

Vector3 ScriptParam::GetVector3(int position) const
{
    if (!m_state)
        return Vector3(0, 0, 0);
    const int absolute = position < 0 ? lua_gettop(m_state) + position + 1 : m_base + position;
    if (absolute < 1 || Lua4::Tag(m_state, absolute) != ScriptClassTable[kScriptClassVector3])
    {
        Log("[ScriptSystem]Error - ScriptParam:GetVector3(%i arg) isn't a Vector3\n", position);
        return Vector3(0, 0, 0);
    }
    if (!lua_istable(m_state, absolute))
        return Vector3(0, 0, 0);
    const float x = static_cast<float>(ScriptBase::GetNumericField2(m_state, "x", absolute));
    const float y = static_cast<float>(ScriptBase::GetNumericField2(m_state, "y", absolute));
    const float z = static_cast<float>(ScriptBase::GetNumericField2(m_state, "z", absolute));
    return Vector3(x, y, z);
}

Vector3 ScriptParam::GetTableVector3(int position, int k) const
{
    if (!m_state)
        return Vector3(1, 1, 1);
    const int absolute = position < 0 ? lua_gettop(m_state) + position + 1 : m_base + position;
    if (absolute < 1)
        return Vector3(1, 1, 1);
    const float x = static_cast<float>(ScriptBase::GetElementNumericField(m_state, "x", k, absolute));
    const float y = static_cast<float>(ScriptBase::GetElementNumericField(m_state, "y", k, absolute));
    const float z = static_cast<float>(ScriptBase::GetElementNumericField(m_state, "z", k, absolute));
    return Vector3(x, y, z);
}

bool ScriptParam::GetTableVector3Checked(int position, int k, Vector3& out) const
{
    bool found = false;
    if (m_state && m_executed)
    {
        const int top = lua_gettop(m_state);
        const int absolute = position < 0 ? top + position + 1 : m_base + position;
        if (absolute >= 1 && absolute <= top && lua_istable(m_state, absolute) &&
            Lua4::CheckStack(m_state, 2))
        {
            lua_rawgeti(m_state, absolute, k);
            const int element = lua_gettop(m_state);
            if (Lua4::Tag(m_state, element) == ScriptClassTable[kScriptClassVector3] &&
                lua_istable(m_state, element))
            {
                out = Vector3(static_cast<float>(ScriptBase::GetNumericField2(m_state, "x", element)),
                              static_cast<float>(ScriptBase::GetNumericField2(m_state, "y", element)),
                              static_cast<float>(ScriptBase::GetNumericField2(m_state, "z", element)));
                found = true;
            }
            lua_settop(m_state, top);
        }
    }
    if (!found)
        Log("[ScriptSystem]Error - ScriptParam:GetTableVector3(%i arg, %i) isn't a Vector3\n", position, k);
    return found;
}
