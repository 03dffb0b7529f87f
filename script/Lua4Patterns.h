#pragma once
// The string library's pattern functions, answering exactly as Lua 5.1's do, with
// the matcher's work charged to the instruction budget of the running call: Lua
// 5.1's backtracking matcher can work for hours inside one instruction, out of
// the count hook's sight. Three departures, where Lua 5.1 has no answer: a
// pattern over 512 bytes (not a plain find's text) fails with "pattern too long" and one whose items nest
// deeper than the C stack allows with "pattern too complex" (Lua 5.1 overflows
// the stack and ends the program), and the work may end with the budget's error.

#include <lua.h>

namespace Lua4Patterns
{
// string.find(s, pattern [, init [, plain]])
int Find(lua_State* L);
// string.match(s, pattern [, init])
int Match(lua_State* L);
// string.gmatch(s, pattern), also string.gfind
int GMatch(lua_State* L);
// string.gsub(s, pattern, replacement [, n])
int GSub(lua_State* L);
} // namespace Lua4Patterns
