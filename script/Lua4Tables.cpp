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

// Pops two values into t[i] and t[j] (the top one into t[i]).
void SetTwo(lua_State* L, int i, int j)
{
    lua_rawseti(L, 1, i);
    lua_rawseti(L, 1, j);
}

// Whether the value at a sorts before the one at b (both negative indices), by the comparison
// function at index 2 or else by '<'.
bool SortsBefore(lua_State* L, int a, int b)
{
    Lua4::ChargeInstructions(L, 1);
    if (lua_isnil(L, 2))
        return lua_lessthan(L, a, b) != 0;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a - 1);
    lua_pushvalue(L, b - 2);
    lua_call(L, 2, 1);
    const bool before = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return before;
}

// Lua 5.1's quicksort of t[low..high]: the median of three as the pivot, the smaller part
// recursively and the larger one in the loop.
void SortRange(lua_State* L, int low, int high)
{
    while (low < high)
    {
        lua_rawgeti(L, 1, low);
        lua_rawgeti(L, 1, high);
        if (SortsBefore(L, -1, -2))
            SetTwo(L, low, high);
        else
            lua_pop(L, 2);
        if (high - low == 1)
            break;
        int i = (low + high) / 2;
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, low);
        if (SortsBefore(L, -2, -1))
            SetTwo(L, i, low);
        else
        {
            lua_pop(L, 1);
            lua_rawgeti(L, 1, high);
            if (SortsBefore(L, -1, -2))
                SetTwo(L, i, high);
            else
                lua_pop(L, 2);
        }
        if (high - low == 2)
            break;
        // The pivot goes to high - 1; t[low] <= pivot <= t[high] already.
        lua_rawgeti(L, 1, i);
        lua_pushvalue(L, -1);
        lua_rawgeti(L, 1, high - 1);
        SetTwo(L, i, high - 1);
        i = low;
        int j = high - 1;
        for (;;)
        {
            while (lua_rawgeti(L, 1, ++i), SortsBefore(L, -1, -2))
            {
                if (i > high)
                    luaL_error(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            while (lua_rawgeti(L, 1, --j), SortsBefore(L, -3, -1))
            {
                if (j < low)
                    luaL_error(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            if (j < i)
            {
                lua_pop(L, 3);
                break;
            }
            SetTwo(L, i, j);
        }
        lua_rawgeti(L, 1, high - 1);
        lua_rawgeti(L, 1, i);
        SetTwo(L, high - 1, i);
        if (i - low < high - i)
        {
            j = low;
            i = i - 1;
            low = i + 2;
        }
        else
        {
            j = i + 1;
            i = high;
            high = j - 2;
        }
        SortRange(L, j, i);
    }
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

int Sort(lua_State* L)
{
    const int size = CheckedSize(L);
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    SortRange(L, 1, size);
    return 0;
}
} // namespace Lua4Tables
