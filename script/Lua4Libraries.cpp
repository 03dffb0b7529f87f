// The libraries of the script state: Lua 5.1's, cut down to what cannot reach
// the shell, files outside the virtual file system or the interpreter's insides
// (no debug library, no shared metatables), with Lua 4's global names on top.
// Native functions whose work can grow without bound inside one instruction
// (the pattern functions, string.rep, the table functions that walk or shift a
// whole table, new coroutines) are the game's own or charge the instruction
// budget.

#include "script/Lua4.h"
#include "script/Lua4Patterns.h"
#include "script/Lua4Tables.h"

#include "core/ByteBuffer.h"
#include "core/Log.h"
#include "core/Rand.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <lauxlib.h>
#include <lualib.h>

#include <cmath>
#include <cstring>

namespace
{
// Lua 4's names over the 5.1 libraries. Lua 4's trigonometry works in degrees.
constexpr const char* kPrelude = R"lua(
local string, math, table = string, math, table
strlen, strsub, strlower, strupper = string.len, string.sub, string.lower, string.upper
strrep, strbyte, strchar = string.rep, string.byte, string.char
format, strfind, gsub = string.format, string.find, string.gsub

PI = math.pi
abs, ceil, floor, sqrt, exp = math.abs, math.ceil, math.floor, math.sqrt, math.exp
log, log10, min, max, mod = math.log, math.log10, math.min, math.max, math.fmod
deg, rad, random, randomseed = math.deg, math.rad, math.random, math.randomseed
local msin, mcos, mtan, masin, macos, matan, matan2 = math.sin, math.cos, math.tan, math.asin, math.acos, math.atan, math.atan2
function sin(a) return msin(rad(a)) end
function cos(a) return mcos(rad(a)) end
function tan(a) return mtan(rad(a)) end
function asin(x) return deg(masin(x)) end
function acos(x) return deg(macos(x)) end
function atan(x) return deg(matan(x)) end
function atan2(y, x) return deg(matan2(y, x)) end

function tinsert(t, ...)
  local n = getn(t)
  local pos, value
  if select("#", ...) < 2 then pos, value = n + 1, ... else pos, value = ... end
  rawset(t, "n", n + 1)
  for i = n, pos, -1 do rawset(t, i + 1, rawget(t, i)) end
  rawset(t, pos, value)
end

function tremove(t, pos)
  local n = getn(t)
  if n <= 0 then return nil end
  pos = pos or n
  local value = rawget(t, pos)
  for i = pos, n - 1 do rawset(t, i, rawget(t, i + 1)) end
  rawset(t, n, nil)
  rawset(t, "n", n - 1)
  return value
end

function foreach(t, f)
  for k, v in pairs(t) do
    local r = f(k, v)
    if r ~= nil then return r end
  end
end

function foreachi(t, f)
  for i = 1, getn(t) do
    local r = f(i, t[i])
    if r ~= nil then return r end
  end
end

sort = table.sort
write = io.write
)lua";

// The functions kept from the io and os libraries: output to the console and the clock.
constexpr const char* kKeptIo[] = {"write"};
constexpr const char* kKeptOs[] = {"clock", "date", "difftime", "time"};
// Base functions that read files outside the virtual file system, load chunks without the text
// check, or make userdata whose "__gc" would run script code inside the collector, where neither
// errors are caught nor instructions counted.
constexpr const char* kRemovedBase[] = {"loadfile", "load", "newproxy"};
// What dofile answers for a failure, by status number.
constexpr const char* kStatusNames[] = {"ok",           "run-time error", "file error",
                                        "syntax error", "memory error",   "error in error handling"};

int LuaGetN(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnumber(L, Lua4::GetN(L, 1));
    return 1;
}

int LuaNewTag(lua_State* L)
{
    lua_pushnumber(L, Lua4::NewTag(L));
    return 1;
}

// settag(t, tag): tags the table and returns it.
int LuaSetTag(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int tag = luaL_checkint(L, 2);
    lua_settop(L, 1);
    if (!Lua4::SetTag(L, tag))
        return luaL_error(L, "%d is not a valid tag", tag);
    return 1;
}

int LuaTag(lua_State* L)
{
    luaL_checkany(L, 1);
    lua_pushnumber(L, Lua4::Tag(L, 1));
    return 1;
}

// Lua 4's random over the game's generator: no argument [0, 1), one m 1..m, two l..u.
int LuaRandom(lua_State* L)
{
    const double r = static_cast<double>(Rand() % kRandMax) / kRandMax;
    switch (lua_gettop(L))
    {
    case 0:
        lua_pushnumber(L, r);
        break;
    case 1:
    {
        const int m = luaL_checkint(L, 1);
        luaL_argcheck(L, m >= 1, 1, "interval is empty");
        lua_pushnumber(L, std::floor(r * m) + 1);
        break;
    }
    default:
    {
        const int l = luaL_checkint(L, 1);
        const int u = luaL_checkint(L, 2);
        luaL_argcheck(L, l <= u, 2, "interval is empty");
        lua_pushnumber(L, std::floor(r * (static_cast<double>(u) - l + 1)) + l);
        break;
    }
    }
    return 1;
}

int LuaRandomSeed(lua_State* L)
{
    SeedRand(static_cast<uint32_t>(static_cast<int64_t>(luaL_checknumber(L, 1))));
    return 0;
}

// loadstring for text only.
int LuaLoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    if (size > 0 && text[0] == LUA_SIGNATURE[0])
    {
        lua_pushnil(L);
        lua_pushstring(L, "precompiled chunks are not accepted");
        return 2;
    }
    if (luaL_loadbuffer(L, text, size, name) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// dofile(name): runs a script file of the virtual file system. Answers its results (true when
// it has none), or nil and the kind of failure.
int LuaDoFile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const int top = lua_gettop(L);
    int status = Lua4::kStatusErrFile;
    ByteBuffer buffer;
    VFS* vfs = Root::GetVFS();
    if (vfs && vfs->ReadWholeFile(name, buffer))
    {
        const String chunkName = String("@") + name;
        status =
            Lua4::DoBuffer(L, buffer.GetData(), static_cast<size_t>(buffer.GetSize()), chunkName.c_str());
    }
    else
        Log("[ScriptError] cannot read the script file \"%s\"\n", name);
    if (status == Lua4::kStatusOk)
    {
        if (lua_gettop(L) > top)
            return lua_gettop(L) - top;
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, kStatusNames[status]);
    return 2;
}

// string.rep sized at once. The library's loop runs count times even for an empty text, a freeze
// that the instruction budget cannot see, and a result beyond the memory limit fails before
// anything is copied.
int LuaStringRep(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const int count = luaL_checkint(L, 2);
    if (length == 0 || count <= 0)
    {
        lua_pushliteral(L, "");
        return 1;
    }
    const size_t size = length * static_cast<size_t>(count);
    char* result = static_cast<char*>(lua_newuserdata(L, size));
    for (size_t at = 0; at < size; at += length)
        std::memcpy(result + at, text, length);
    lua_pushlstring(L, result, size);
    return 1;
}

// coroutine.create and coroutine.wrap (the library's own as upvalue 1) charging each new coroutine
// the instructions it may run unseen.
int LuaChargedCoroutine(lua_State* L)
{
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    Lua4::ChargeInstructions(L, Lua4::kHookInterval);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

void ChargeNewCoroutines(lua_State* L)
{
    lua_getglobal(L, LUA_COLIBNAME);
    for (const char* name : {"create", "wrap"})
    {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, LuaChargedCoroutine, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// Unprotected errors cannot happen by design; should one happen, the log says why the program ends.
int LogPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    Log("[ScriptError] unprotected error in a Lua call: %s\n", message ? message : "?");
    return 0;
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 0, 0) != 0)
    {
        Log("[ScriptError] cannot open the Lua library \"%s\"\n", name);
        lua_pop(L, 1);
    }
}

// Replaces the library table of that name (the global and the loaded-modules entry) by a
// table that keeps only the listed functions.
template <size_t N> void KeepOnly(lua_State* L, const char* library, const char* const (&kept)[N])
{
    lua_newtable(L);
    lua_getglobal(L, library);
    if (lua_istable(L, -1))
        for (const char* name : kept)
        {
            lua_getfield(L, -1, name);
            lua_setfield(L, -3, name);
        }
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, library);
    }
    lua_pop(L, 1);
    lua_setglobal(L, library);
}

// Strings share one metatable, whose "__index" makes the string methods work (s:sub(1, 2)). A
// script may use it but gets false for getmetatable(""), so it cannot rewrite the methods of every
// string.
void ProtectStringMetatable(lua_State* L)
{
    lua_pushstring(L, "");
    if (lua_getmetatable(L, -1))
    {
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void SetField(lua_State* L, const char* table, const char* name, lua_CFunction function)
{
    lua_getglobal(L, table);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}
} // namespace

namespace Lua4
{
void OpenLibraries(lua_State* L)
{
    lua_atpanic(L, LogPanic);
    OpenLibrary(L, luaopen_io, LUA_IOLIBNAME);
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_os, LUA_OSLIBNAME);
    ProtectStringMetatable(L);

    KeepOnly(L, LUA_IOLIBNAME, kKeptIo);
    KeepOnly(L, LUA_OSLIBNAME, kKeptOs);
    for (const char* name : kRemovedBase)
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_register(L, "loadstring", LuaLoadString);
    lua_register(L, "dofile", LuaDoFile);
    SetField(L, LUA_MATHLIBNAME, "random", LuaRandom);
    SetField(L, LUA_MATHLIBNAME, "randomseed", LuaRandomSeed);
    SetField(L, LUA_STRLIBNAME, "rep", LuaStringRep);
    SetField(L, LUA_STRLIBNAME, "find", Lua4Patterns::Find);
    SetField(L, LUA_STRLIBNAME, "match", Lua4Patterns::Match);
    SetField(L, LUA_STRLIBNAME, "gmatch", Lua4Patterns::GMatch);
    SetField(L, LUA_STRLIBNAME, "gfind", Lua4Patterns::GMatch);
    SetField(L, LUA_STRLIBNAME, "gsub", Lua4Patterns::GSub);
    SetField(L, LUA_TABLIBNAME, "insert", Lua4Tables::Insert);
    SetField(L, LUA_TABLIBNAME, "remove", Lua4Tables::Remove);
    SetField(L, LUA_TABLIBNAME, "maxn", Lua4Tables::MaxN);
    SetField(L, LUA_TABLIBNAME, "foreach", Lua4Tables::ForEach);
    SetField(L, LUA_TABLIBNAME, "foreachi", Lua4Tables::ForEachI);
    SetField(L, LUA_TABLIBNAME, "sort", Lua4Tables::Sort);
    ChargeNewCoroutines(L);

    lua_register(L, "getn", LuaGetN);
    lua_register(L, "newtag", LuaNewTag);
    lua_register(L, "settag", LuaSetTag);
    lua_register(L, "tag", LuaTag);

    if (DoBuffer(L, kPrelude, std::strlen(kPrelude), "=prelude") != kStatusOk)
        Log("[ScriptError] the Lua 4 prelude failed\n");
    lua_settop(L, 0);
}
} // namespace Lua4
