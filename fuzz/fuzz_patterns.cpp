// Runs the game's pattern functions and the Lua library's own on the same subject,
// pattern and replacement (the input's first three lines; for find and match the
// third is a start position or "plain") and stops at the first answer that differs.
// Calls that end with the game's budget error, its memory limit, or its refusal of
// a pattern too deep for the library's matcher are not compared: the library would
// work for hours or overflow the stack on them.

#include "script/Lua4.h"

#include <lauxlib.h>
#include <lualib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
constexpr int kFuzzInstructionBudget = 20'000;
constexpr size_t kFuzzMemoryLimit = size_t{8} << 20;

// Arguments: the function's name, subject, pattern, replacement (for find and match a start
// position, or "plain"). Answers every result (or the error) as text.
constexpr const char* kCall = R"lua(
local name, s, p, r = ...
local function show(ok, ...)
  local out = {ok and "ok" or "error"}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    out[#out + 1] = type(v) .. ":" .. tostring(v)
  end
  return table.concat(out, "|")
end
if name == "gmatch" then
  return show(pcall(function()
    local out = {}
    for a, b in string.gmatch(s, p) do
      out[#out + 1] = tostring(a) .. "," .. tostring(b)
      if #out == 50 then break end
    end
    return table.concat(out, ";")
  end))
end
if name == "gsub" then return show(pcall(string.gsub, s, p, r)) end
return show(pcall(string[name], s, p, tonumber(r) or 1, r == "plain"))
)lua";

// The answer of the call, or empty when the call itself failed (the game's budget).
std::string Answer(lua_State* L, bool game, const char* name, std::string_view subject,
                   std::string_view pattern, std::string_view replacement)
{
    lua_settop(L, 0);
    if (luaL_loadstring(L, kCall) != 0)
        std::abort();
    lua_pushstring(L, name);
    lua_pushlstring(L, subject.data(), subject.size());
    lua_pushlstring(L, pattern.data(), pattern.size());
    lua_pushlstring(L, replacement.data(), replacement.size());
    const bool ok = game ? Lua4::Call(L, 4, 1) == Lua4::kStatusOk : lua_pcall(L, 4, 1, 0) == 0;
    std::string answer = ok && lua_isstring(L, -1) ? std::string(lua_tostring(L, -1), lua_objlen(L, -1)) : "";
    lua_settop(L, 0);
    return answer;
}

std::string_view NextLine(std::string_view& text)
{
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* const game = []
    {
        lua_State* L = Lua4::NewState();
        Lua4::SetInstructionBudget(L, kFuzzInstructionBudget);
        Lua4::SetMemoryLimit(L, kFuzzMemoryLimit);
        return L;
    }();
    static lua_State* const library = []
    {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        return L;
    }();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view subject = NextLine(input);
    const std::string_view pattern = NextLine(input);
    const std::string_view replacement = NextLine(input);
    for (const char* name : {"find", "match", "gsub", "gmatch"})
    {
        const std::string answer = Answer(game, true, name, subject, pattern, replacement);
        if (answer.empty())
            continue;
        bool limited = false;
        for (const char* limit :
             {"pattern too complex", "pattern too long", "instructions", "not enough memory"})
            limited = limited || answer.find(limit) != std::string::npos;
        if (limited)
            continue;
        const std::string expected = Answer(library, false, name, subject, pattern, replacement);
        if (answer != expected)
        {
            std::fprintf(stderr, "string.%s answers\n  %s\nwhere Lua's own answers\n  %s\n", name,
                         answer.c_str(), expected.c_str());
            std::abort();
        }
    }
    return 0;
}
