// The project's own table functions, written to answer as Lua 5.1's: the same
// results, the same errors, the same table afterwards. The shifts are charged
// before they are done, so a shift past the budget does no work at all.

#include "script/Lua4Tables.h"

#include "script/Lua4.h"

#include <lauxlib.h>

namespace Lua4Tables
{
namespace
{
// The table's border, as the library reads a table's size.
int CheckedSize(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    return static_cast<int>(lua_objlen(L, 1));
}
} // namespace

int Insert(lua_State* L)
{
    int end = CheckedSize(L) + 1; // the first empty element
    int position = end;
    switch (lua_gettop(L))
    {
    case 2:
        break;
    case 3:
        position = luaL_checkint(L, 2);
        if (position > end)
            end = position;
        Lua4::ChargeInstructions(L, static_cast<long long>(end) - position);
        for (int i = end; i > position; --i)
        {
            lua_rawgeti(L, 1, i - 1);
            lua_rawseti(L, 1, i);
        }
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(L, 1, position);
    return 0;
}

int Remove(lua_State* L)
{
    const int end = CheckedSize(L);
    int position = luaL_optint(L, 2, end);
    if (!(1 <= position && position <= end))
        return 0;
    Lua4::ChargeInstructions(L, static_cast<long long>(end) - position);
    lua_rawgeti(L, 1, position);
    for (; position < end; ++position)
    {
        lua_rawgeti(L, 1, position + 1);
        lua_rawseti(L, 1, position);
    }
    lua_pushnil(L);
    lua_rawseti(L, 1, end);
    return 1;
}

int MaxN(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number largest = 0;
    long long visited = 0;
    lua_pushnil(L);
    while (lua_next(L, 1))
    {
        lua_pop(L, 1);
        ++visited;
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > largest)
            largest = lua_tonumber(L, -1);
    }
    Lua4::ChargeInstructions(L, visited);
    lua_pushnumber(L, largest);
    return 1;
}

int ForEach(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushnil(L);
    while (lua_next(L, 1))
    {
        Lua4::ChargeInstructions(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);
    }
    return 0;
}

int ForEachI(lua_State* L)
{
    const int size = CheckedSize(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    for (int i = 1; i <= size; ++i)
    {
        Lua4::ChargeInstructions(L, 1);
        lua_pushvalue(L, 2);
        lua_pushinteger(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 1);
    }
    return 0;
}
} // namespace Lua4Tables
