#include "script/ScriptBase.h"

#include "core/DynamicArray.h"
#include "core/Log.h"
#include "core/Rand.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptParam.h"

#include <lauxlib.h>

#include <cassert>
#include <cmath>
#include <cstring>

std::array<int32_t, kScriptClassCount> ScriptClassTable{};

namespace
{
lua_State* g_luaState = nullptr;

// 1/32767 as the generator's float scale.
constexpr float kRandScale = 0.00003051851f;

// Names the saved script state leaves out besides the no-save list: globals of the libraries,
// of the game's own script files and the name texts of the constants.
constexpr const char* kFixedUnsavedNames[] = {
    "_CLASS",
    "PI",
    "_VERSION",
    "_INPUT",
    "_OUTPUT",
    "_STDERR",
    "_STDIN",
    "_STDOUT",
    "_script_error_output",
    "sys_IncludeFileList",
    "_script_path",
    "_script_error_filename",
    "_script_error_output",
    "TRUE",
    "FALSE",
    "PLAYER_TEAM",
    "PLAYER_GROUP",
    "PLAYER_MOTHERSHIP",
};

// Lua 5.1 keeps its libraries in global tables where Lua 4 had plain functions: they are no data
// either, and a load must never replace one by the empty table a save would make of it.
constexpr const char* kLibraryTables[] = {"_G", "coroutine", "io", "math", "os", "string", "table"};

DynamicArray<String>& NoSaveList()
{
    static DynamicArray<String> list;
    return list;
}

// The tag of a script class index; 0 (no tag, a plain table) for an index out of range.
int TagOfClass(int classIndex)
{
    assert(classIndex >= 0 && classIndex < kScriptClassCount);
    return classIndex >= 0 && classIndex < kScriptClassCount ? ScriptClassTable[classIndex] : 0;
}

// The lookup of a handle's methods: _CLASS[tag(handle)][key]. Raw reads: a script's metatable on
// the globals must not run inside every method lookup.
int IndexTagMethod(lua_State* L)
{
    lua_pushstring(L, "_CLASS");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1))
        return 0;
    lua_rawgeti(L, -1, Lua4::Tag(L, 1));
    if (!lua_istable(L, -1))
        return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

int GetLength(lua_State* L)
{
    const float x = static_cast<float>(ScriptBase::GetNumericField2(L, "x", 1));
    const float y = static_cast<float>(ScriptBase::GetNumericField2(L, "y", 1));
    const double z = ScriptBase::GetNumericField2(L, "z", 1);
    lua_pushnumber(L, std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + z * z));
    return 1;
}

int LuaRand(lua_State* L)
{
    const int r = Rand();
    const int n = ScriptArgs::ClampToInt(lua_tonumber(L, 1));
    // A range of 0 would divide by zero; it has one possible answer.
    lua_pushnumber(L, n == 0 ? 0 : r % n);
    return 1;
}

int LuaRandF(lua_State* L)
{
    const int r = Rand();
    lua_pushnumber(L, static_cast<double>(r) * static_cast<double>(kRandScale) * lua_tonumber(L, 1));
    return 1;
}
} // namespace

lua_State* GetLuaState()
{
    Root::GetScriptDispatcher();
    return g_luaState;
}

ScriptBase::ScriptBase()
{
    ScriptClassTable.fill(0);
}

ScriptBase::~ScriptBase()
{
    if (g_luaState)
    {
        Lua4::CloseState(g_luaState);
        g_luaState = nullptr;
    }
}

lua_State* ScriptBase::GetState()
{
    return g_luaState;
}

void ScriptBase::InitState()
{
    if (g_luaState)
        return;
    g_luaState = Lua4::NewState();
    ScriptParam::ForgetFailures();
    if (!g_luaState)
    {
        Log("[ScriptError] cannot create the Lua state\n");
        return;
    }
    lua_newtable(g_luaState);
    lua_setglobal(g_luaState, "_CLASS");
    RegisterScriptFunction("GetLength", GetLength);
    RegisterScriptFunction("RAND", LuaRand);
    RegisterScriptFunction("RANDF", LuaRandF);
}

int ScriptBase::RegisterScriptFunction(const char* name, lua_CFunction function)
{
    if (!g_luaState)
        return 0;
    Lua4::PushGameFunction(g_luaState, function);
    lua_setglobal(g_luaState, name);
    return 1;
}

void ScriptBase::RegisterScriptConstant(lua_State* L, const char* name, int32_t value)
{
    AddToNoSaveList(name);
    if (!L)
        return;
    lua_pushnumber(L, value);
    lua_setglobal(L, name);
}

int ScriptBase::AddToNoSaveList(const char* name)
{
    DynamicArray<String>& list = NoSaveList();
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name)
            return 0;
    list.SetSize(list.GetSize() + 1);
    list[list.GetSize() - 1] = name;
    return 1;
}

bool ScriptBase::IsUnsavedName(const String& name)
{
    for (const char* fixed : kFixedUnsavedNames)
        if (name == fixed)
            return true;
    for (const char* library : kLibraryTables)
        if (name == library)
            return true;
    const DynamicArray<String>& list = NoSaveList();
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name)
            return true;
    return false;
}

void ScriptBase::RegisterScriptClass(lua_State* L, int classIndex, FillFunction fill)
{
    if (!L || classIndex <= 0 || classIndex >= kScriptClassCount)
    {
        Log("[ScriptSystem] cannot register script class %d\n", classIndex);
        return;
    }
    const int tag = Lua4::NewTag(L);
    ScriptClassTable[classIndex] = tag;
    lua_pushcclosure(L, IndexTagMethod, 0);
    Lua4::SetTagMethod(L, tag, "index");

    lua_getglobal(L, "_CLASS");
    if (!lua_istable(L, -1))
    {
        Log("[ScriptSystem] the global \"_CLASS\" is not a table\n");
        lua_pop(L, 1);
        return;
    }
    lua_newtable(L);
    fill(L);
    lua_rawseti(L, -2, tag);
    lua_pop(L, 1);
}

void ScriptBase::RegisterScriptMethod(lua_State* L, const char* name, lua_CFunction function)
{
    lua_pushstring(L, name);
    Lua4::PushGameFunction(L, function);
    lua_settable(L, -3);
}

void ScriptBase::PushScriptHandle(lua_State* L, int classIndex, const UniqID& id)
{
    luaL_checkstack(L, 3, "no room for a script handle");
    // Made with room for its one field: the table the first field would grow it to, without the
    // growing. Every hook call makes one.
    lua_createtable(L, 0, 1);
    Lua4::SetTag(L, TagOfClass(classIndex));
    lua_pushstring(L, "id");
    lua_pushnumber(L, static_cast<double>(id.Get()));
    lua_settable(L, -3);
}

void ScriptBase::PushScriptHandle(int classIndex, const UniqID& id)
{
    if (g_luaState)
        PushScriptHandle(g_luaState, classIndex, id);
}

void ScriptBase::PushScriptHandle(lua_State* L, int classIndex, const char* id)
{
    luaL_checkstack(L, 3, "no room for a script handle");
    lua_createtable(L, 0, 1);
    Lua4::SetTag(L, TagOfClass(classIndex));
    lua_pushstring(L, "id");
    lua_pushstring(L, id);
    lua_settable(L, -3);
}

uint32_t ScriptBase::ToScriptID(double value)
{
    // Through a 64-bit integer: an int would turn ids above 2^31 negative.
    if (!(value > -4294967296.0 && value < 4294967296.0))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

double ScriptBase::GetNumericField(lua_State* L, const char* name, int depth)
{
    if (!Lua4::CheckStack(L, 1))
        return 0;
    lua_pushstring(L, name);
    if (lua_istable(L, -depth - 2))
    {
        lua_rawget(L, -depth - 2);
        if (lua_isnumber(L, -1))
        {
            const double value = lua_tonumber(L, -1);
            lua_pop(L, 1);
            return value;
        }
        Log("[ScriptSystem]Error into GetNumericField\n");
        return 0;
    }
    Log("[ScriptSystem] Error into ScriptDispatcher::GetNumericField: table absent\n");
    return 0;
}

double ScriptBase::GetNumericField2(lua_State* L, const char* name, int position)
{
    if (!lua_istable(L, position))
    {
        Log("Error into ScriptBase::GetNumericField2: table absent\n");
        return 0;
    }
    if (position < 0 && position > LUA_REGISTRYINDEX)
        position = lua_gettop(L) + position + 1;
    if (!Lua4::CheckStack(L, 1))
        return 0;
    lua_pushstring(L, name);
    lua_rawget(L, position);
    if (lua_isnumber(L, -1))
    {
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    Log("Error into ScriptBase::GetNumericField2\n");
    return 0;
}

const char* ScriptBase::GetStringField(lua_State* L, const char* name, int depth)
{
    if (!Lua4::CheckStack(L, 1))
        return nullptr;
    lua_pushstring(L, name);
    if (lua_istable(L, -depth - 2))
    {
        lua_rawget(L, -depth - 2);
        if (lua_isstring(L, -1))
        {
            // A text stays alive in its table; a number's text lives only in the stack slot.
            const bool held = lua_type(L, -1) == LUA_TSTRING;
            const char* value = lua_tostring(L, -1);
            if (held)
                lua_pop(L, 1);
            return value;
        }
        Log("ScriptSystem: Error into GetStringField\n");
        return nullptr;
    }
    Log("ScriptSystem: Error into ScriptDispatcher::GetStringField: Cant' get string value from table\n");
    return nullptr;
}

double ScriptBase::GetElementNumericField(lua_State* L, const char* name, int k, int p)
{
    if (!lua_istable(L, p))
        return 1.0;
    if (p < 0 && p > LUA_REGISTRYINDEX)
        p = lua_gettop(L) + p + 1;
    if (!Lua4::CheckStack(L, 2))
        return 1.0;
    lua_rawgeti(L, p, k);
    if (!lua_istable(L, -1))
        return 1.0;
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    return lua_tonumber(L, -1);
}

int ScriptBase::GetElementTag(lua_State* L, int k, int p)
{
    if (!lua_istable(L, p) || !Lua4::CheckStack(L, 1))
        return Lua4::kTagNil;
    lua_rawgeti(L, p, k);
    if (!lua_istable(L, -1))
        return Lua4::kTagNil;
    return Lua4::Tag(L, -1);
}

bool ScriptBase::ExecuteChunk(const char* text)
{
    lua_State* L = g_luaState;
    if (!L)
        return false;
    const int base = lua_gettop(L);
    return JudgeResult(L, base, Lua4::DoString(L, text) == Lua4::kStatusOk);
}

bool ScriptBase::JudgeResult(lua_State* L, int base, bool ran)
{
    const bool result = ran && lua_gettop(L) > 0 && Lua4::ToNumber(L, -1) != 0;
    if (Lua4::IsInsideCall(L))
    {
        // Run from a native function: its frame is left as it was.
        lua_settop(L, base);
    }
    else if (lua_gettop(L) > 1)
    {
        // Only the value the chunk was judged by stays, so the stack never grows.
        lua_replace(L, 1);
        lua_settop(L, 1);
    }
    return result;
}
