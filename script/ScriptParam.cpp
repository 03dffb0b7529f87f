/*
 * Wraps one call into a global Lua function, with its bookkeeping resting on stack positions. The
 * constructor leaves the function just above m_base, the pushes stack the arguments over it, and
 * Execute trades them all for the results, so that result i is read at m_base + i. Failures are
 * counted by function name in a map that all calls share and that outlives each of them. The
 * constructor consults that map to decide whether Execute may run at all, and ForgetFailures
 * empties it.
 */
#include "script/ScriptParam.h"

#include "core/Log.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <cassert>
#include <cmath>
#include <string>
#include <unordered_map>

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

// What the calls of one function did in this level.
struct CallRecord
{
    // Counts failed runs in total, not in a row: a good run in between does not reset it.
    int failures = 0;
    bool loggedNotFinite = false;
};

std::unordered_map<std::string, CallRecord>& CallRecords()
{
    static std::unordered_map<std::string, CallRecord> records;
    return records;
}

// Finite also as the float the game keeps most numbers in.
bool IsFiniteFloat(double value)
{
    // The cast matters: 1e39 is finite as a double but lies beyond the largest float, about
    // 3.4e38.
    return std::isfinite(static_cast<float>(value));
}
} // namespace

void ScriptParam::ForgetFailures()
{
    CallRecords().clear();
}

ScriptParam::ScriptParam(const char* functionName, int32_t argumentCount, int32_t resultCount)
    : m_state(GetLuaState()), m_argumentCount(argumentCount), m_resultCount(resultCount),
      m_functionName(functionName)
{
    if (!m_state)
        return;
    // A native function's arguments are not ours to drop.
    m_nested = Lua4::IsInsideCall(m_state);
    // With two arguments in the native function's frame, m_base is 2, so the function goes to slot
    // 3 and the first result is later read from slot 3 too.
    if (m_nested)
        m_base = lua_gettop(m_state);
    else
        lua_settop(m_state, 0);
    // Leaving here keeps m_found false, so the pushes and Execute do nothing, just as for a
    // function that does not exist.
    if (!Lua4::CheckStack(m_state, 2))
        return;
    // A raw read: outside a call, a metamethod's error would end the program.
    lua_pushstring(m_state, m_functionName.c_str());
    lua_rawget(m_state, LUA_GLOBALSINDEX);
    if (lua_isfunction(m_state, -1))
    {
        m_found = true;
        // A lookup with find adds no record for a function that has never failed. The verdict is
        // taken once, here, so a failure during this call only affects objects made later.
        const auto record = CallRecords().find(m_functionName.c_str());
        m_fallenBack = record != CallRecords().end() && record->second.failures >= kFailuresToFallBack;
    }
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
    // A push refused for want of stack room leaves the arguments short, which Execute detects by
    // counting.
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
    if (!m_state || !m_found || m_fallenBack)
        return;
    // The one taken off is the function itself: with m_base 2, the function in slot 3 and
    // arguments in 4 and 5, the top is 5 and 5 - 2 - 1 = 2.
    const int pushed = lua_gettop(m_state) - m_base - 1;
    if (pushed != m_argumentCount)
    {
        // The call would take the wrong values for the function and its arguments.
        assert(!"ScriptParam: the pushed arguments differ from the announced count");
        Log("[ScriptSystem] ScriptParam' function %s: %d arguments announced, %d pushed\n",
            m_functionName.c_str(), m_argumentCount, pushed);
        // A wrong count is the caller's mistake, so it is not added to the script function's
        // failures.
        return;
    }
    const int status = Lua4::Call(m_state, m_argumentCount, m_resultCount, Lua4::kHookBudget);
    m_executed = status == Lua4::kStatusOk;
    if (m_executed)
        return;
    // The text table ends at this status; a higher one has no text to print but still counts as a
    // failure below.
    if (status <= Lua4::kStatusErrErr)
        Log("[void ScriptParam::Execute()] %s executing function \"%s\"\n", kStatusTexts[status],
            m_functionName.c_str());
    // Testing for equality logs the line only on reaching the limit, even if an object made
    // earlier fails once more.
    if (++CallRecords()[m_functionName.c_str()].failures == kFailuresToFallBack)
        Log("[ScriptSystem] ScriptParam' function %s failed %d times; its fallback answers until the level "
            "ends\n",
            m_functionName.c_str(), kFailuresToFallBack);
}

bool ScriptParam::IsFinite(double value) const
{
    if (IsFiniteFloat(value))
        return true;
    // This may create a record, but it leaves failures alone: answers that are not finite never
    // stop a function from being called.
    CallRecord& record = CallRecords()[m_functionName.c_str()];
    // A NaN's sign depends on how it was made; it says nothing.
    if (!record.loggedNotFinite)
        Log("[ScriptSystem] ScriptParam' function %s answered %g; its fallback answers instead\n",
            m_functionName.c_str(), std::isnan(value) ? std::fabs(value) : value);
    record.loggedNotFinite = true;
    return false;
}

bool ScriptParam::IsFinite(const Vector3& value) const
{
    // Stops at the first bad component, so that is the one logged.
    return IsFinite(value.x) && IsFinite(value.y) && IsFinite(value.z);
}

double ScriptParam::GetNumber(int i, double fallback) const
{
    // Must come before the m_executed test: a function no longer called never executes, and each
    // read would otherwise log an error and give 0 instead of the fallback.
    if (m_fallenBack)
        return fallback;
    // A call that has just failed also ends here, so its reads give 0 and not the caller's
    // fallback.
    if (!m_executed)
    {
        Log("[ScriptSystem] Error! ScriptParam can't get number before executes script function!\n");
        return 0;
    }
    if (i < 1 || i > lua_gettop(m_state) - m_base)
        return 0;
    const double number = Lua4::ToNumber(m_state, m_base + i);
    return IsFinite(number) ? number : fallback;
}

const char* ScriptParam::GetString(int i) const
{
    if (m_fallenBack)
        return nullptr;
    if (!m_executed)
    {
        Log("[ScriptSystem] Error! ScriptParam can't get string before executes script function!\n");
        return nullptr;
    }
    // Lua counts numbers as strings here, so a numeric result passes and is returned as text.
    if (i < 1 || i > lua_gettop(m_state) - m_base || !lua_isstring(m_state, m_base + i))
        return nullptr;
    // The text belongs to Lua and is only sure to last while its value is on the stack; copy it
    // before this object goes or another call empties the stack.
    return lua_tostring(m_state, m_base + i);
}

Vector3 ScriptParam::GetVector3(int position) const
{
    if (!m_state || m_fallenBack)
        return Vector3(0, 0, 0);
    // A negative position counts from the current top, ignoring m_base: with 5 values, -1 is slot
    // 5 and -2 is slot 4.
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
    const Vector3 value(x, y, z);
    return IsFinite(value) ? value : Vector3(0, 0, 0);
}

Vector3 ScriptParam::GetTableVector3(int position, int k) const
{
    if (!m_state || m_fallenBack)
        return Vector3(1, 1, 1);
    const int absolute = position < 0 ? lua_gettop(m_state) + position + 1 : m_base + position;
    if (absolute < 1)
        return Vector3(1, 1, 1);
    // Unlike GetTableVector3Checked, this does not compare the element's class tag.
    const float x = static_cast<float>(ScriptBase::GetElementNumericField(m_state, "x", k, absolute));
    const float y = static_cast<float>(ScriptBase::GetElementNumericField(m_state, "y", k, absolute));
    const float z = static_cast<float>(ScriptBase::GetElementNumericField(m_state, "z", k, absolute));
    const Vector3 value(x, y, z);
    return IsFinite(value) ? value : Vector3(1, 1, 1);
}

bool ScriptParam::GetTableVector3Checked(int position, int k, Vector3& out) const
{
    if (m_fallenBack)
        return false;
    bool found = false;
    // Kept apart from found so that a vector rejected by IsFinite does not also get the "isn't a
    // Vector3" line.
    bool finite = true;
    if (m_state && m_executed)
    {
        const int top = lua_gettop(m_state);
        const int absolute = position < 0 ? top + position + 1 : m_base + position;
        if (absolute >= 1 && absolute <= top && lua_istable(m_state, absolute) &&
            Lua4::CheckStack(m_state, 2))
        {
            // The position was made absolute beforehand, because this push moves the top that a
            // negative one counts from.
            lua_rawgeti(m_state, absolute, k);
            const int element = lua_gettop(m_state);
            if (Lua4::Tag(m_state, element) == ScriptClassTable[kScriptClassVector3] &&
                lua_istable(m_state, element))
            {
                const Vector3 value(static_cast<float>(ScriptBase::GetNumericField2(m_state, "x", element)),
                                    static_cast<float>(ScriptBase::GetNumericField2(m_state, "y", element)),
                                    static_cast<float>(ScriptBase::GetNumericField2(m_state, "z", element)));
                finite = IsFinite(value);
                found = finite;
                // On failure the caller's out keeps its old value.
                if (found)
                    out = value;
            }
            // Drops the element again, so that later reads, above all those by negative position,
            // find the results where they were.
            lua_settop(m_state, top);
        }
    }
    // A vector that is not finite was logged as such.
    if (!found && finite)
        Log("[ScriptSystem]Error - ScriptParam:GetTableVector3(%i arg, %i) isn't a Vector3\n", position, k);
    return found;
}
