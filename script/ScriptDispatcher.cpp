#include "script/ScriptDispatcher.h"

#include "core/ByteBuffer.h"
#include "core/Log.h"
#include "core/VFS.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/Script_LoadSave.h"

namespace
{
// Pushes the global of that name read raw: the game reads globals outside a script call, where
// an erroring metamethod a script set on the globals would end the program.
void PushRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}
} // namespace

ScriptDispatcher::ScriptDispatcher()
{
    InitState();
    // Straight on the new state: asking the root for it would log that the root holds no
    // dispatcher yet.
    lua_State* L = GetState();
    if (!L)
        return;
    RegisterGeneralFunctions(L);
    RegisterEnvironmentFunctions(L);
    RegisterMovieFunctions(L);
}

ScriptDispatcher::~ScriptDispatcher() = default;

int ScriptDispatcher::LoadLevel(const char* name)
{
    lua_State* L = GetState();
    if (!L || !Lua4::CheckStack(L, 2))
        return 0;
    lua_settop(L, 0);
    PushRawGlobal(L, "LoadLevel");
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        LogError("[ScriptSystem] Error LoadLevel! level %s not exist!!!\n", name);
        return 0;
    }
    lua_pushstring(L, name);
    if (Lua4::Call(L, 1, 1) != Lua4::kStatusOk)
        return 0;
    return lua_isnumber(L, -1) ? ScriptArgs::ClampToInt(lua_tonumber(L, -1)) : 0;
}

bool ScriptDispatcher::LoadScriptFile(const char* path)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    ByteBuffer buffer;
    VFS* vfs = Root::GetVFS();
    if (!vfs || !vfs->ReadWholeFile(path, buffer))
    {
        LogError("[ScriptSystem] cannot load script file %s\n", path);
        return false;
    }
    if (buffer.GetSize() == 0)
        return false;
    const int top = lua_gettop(L);
    const String chunkName = String("@") + path;
    const bool ran = Lua4::DoBuffer(L, buffer.GetData(), static_cast<size_t>(buffer.GetSize()),
                                    chunkName.c_str()) == Lua4::kStatusOk;
    // What the file returned is nobody's result.
    lua_settop(L, top);
    return ran;
}

bool ScriptDispatcher::ExecuteScriptFunction(const char* name)
{
    lua_State* L = GetState();
    if (!L || !Lua4::CheckStack(L, 2))
        return false;
    // The name may live in what the function changes (a message box's button).
    const String function(name);
    const int base = lua_gettop(L);
    PushRawGlobal(L, function.c_str());
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        LogError("[ScriptSystem] ExecuteScriptFunction arg '%s' hasn't into script scope\n",
                 function.c_str());
        return false;
    }
    // The function is called as the value it is, not through a chunk built from its name, so a
    // name that is no Lua identifier runs too.
    return JudgeResult(L, base, Lua4::Call(L, 0, LUA_MULTRET) == Lua4::kStatusOk);
}

int ScriptDispatcher::Reset()
{
    lua_State* L = GetState();
    if (!L)
        return 0;
    return Script_LoadSave(L).ResetState();
}

bool IsScriptFunction(const char* name)
{
    lua_State* L = GetLuaState();
    if (!L || !Lua4::CheckStack(L, 1))
        return false;
    PushRawGlobal(L, name);
    const bool function = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return function;
}
