#pragma once
// The table library's functions that walk or shift a whole table inside one
// instruction, answering exactly as Lua 5.1's do, with each element they visit
// charged to the instruction budget of the running call: Lua 5.1's own do that
// work out of the count hook's sight (a native callback of foreach runs no
// instruction at all).

#include <lua.h>

namespace Lua4Tables
{
// table.insert(t, [pos,] value)
int Insert(lua_State* L);
// table.remove(t [, pos])
int Remove(lua_State* L);
// table.maxn(t)
int MaxN(lua_State* L);
// table.foreach(t, f)
int ForEach(lua_State* L);
// table.foreachi(t, f)
int ForEachI(lua_State* L);
// table.sort(t [, comp]): the same comparisons in the same order as Lua 5.1's, each one charged (a
// crafted order makes its quicksort quadratic, and a native comparison runs no instruction).
int Sort(lua_State* L);
} // namespace Lua4Tables
