/*
 * Evaluates Lua expressions in the game's state and compares the outcome, written as text, with
 * that of a state holding the stock libraries. Show turns one expression into that text, and
 * ExpectAnswersAsTheLibrarysOwn asks both states and compares. The stock library is thus the
 * reference, and the two comparison tests hold no expected results. The last test asks the game's
 * state alone and spells out its answers, because there the game is meant to differ. A state
 * serves a whole list of expressions, so one that changed a global would affect those after it.
 */
#include "script/Lua4.h"

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lualib.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs "return <expression>" protected and shows every result (or the error) as text.
constexpr const char* kShow = R"lua(
local expression = ...
local function show(ok, ...)
  local out = {ok and "ok" or "error"}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    out[#out + 1] = type(v) .. ":" .. tostring(v)
  end
  return table.concat(out, "|")
end
return show(pcall(loadstring("return " .. expression)))
)lua";

// Hands the expression to kShow as its one argument and returns the outcome with the type of every
// result: string.find('hello', 'l+') gives "ok|number:3|number:4". Results are counted with
// select, so a nil is shown as well, and a failed find gives "ok|nil:nil". The types keep the
// number 1 and the string '1' apart.
std::string Show(lua_State* L, const char* expression)
{
    // Also drops an error message that an earlier call left on the stack when it returned early.
    lua_settop(L, 0);
    if (luaL_loadstring(L, kShow) != 0)
        return "cannot load";
    lua_pushstring(L, expression);
    // The pcall inside kShow already turns the expression's errors into text, so this branch is
    // reached when kShow's own code fails.
    if (lua_pcall(L, 1, 1, 0) != 0)
        return std::string("failed: ") + lua_tostring(L, -1);
    // The length is passed because a result may hold zero bytes. The copy has to be made before
    // the stack is cleared, since Lua may free the string once nothing refers to it.
    std::string shown(lua_tostring(L, -1), lua_objlen(L, -1));
    lua_settop(L, 0);
    return shown;
}

using LibraryState = std::unique_ptr<lua_State, decltype(&lua_close)>;
using OwnedState = std::unique_ptr<lua_State, decltype(&Lua4::CloseState)>;

// The game's own pattern and table functions answer every call as the library's own: the same
// results of the same types, the same errors, the same tables afterwards.
void ExpectAnswersAsTheLibrarysOwn(const std::vector<const char*>& expressions)
{
    // The closing function is part of each pointer's type, so both states are closed even when an
    // expectation fails. The game's state has a closing function of its own, hence the two types.
    LibraryState library(luaL_newstate(), &lua_close);
    luaL_openlibs(library.get());
    OwnedState game(Lua4::NewState(), &Lua4::CloseState);
    // Each expression must compile. If it did not, loadstring would return nil, and both states
    // would report the same attempt to call a nil value without reaching the function under test.
    for (const char* expression : expressions)
        EXPECT_EQ(Show(game.get(), expression), Show(library.get(), expression)) << expression;
}

// An expression has to come down to numbers, strings, booleans or nil. A table or function would
// be shown with its address, which differs between the two states. Error texts can be compared
// whole, because both states compile the same text and so put the same chunk name and line in
// front.
TEST(Lua4LibraryTest, PatternFunctionsAnswerAsTheLibrarysOwn)
{
    // The text goes after "return", so cases that need statements are wrapped in a function called
    // on the spot. A doubled backslash leaves one for Lua to read: 'a\\0b' here is a string with a
    // zero byte in the middle. The case with 33 captures goes one past the library's usual limit
    // of 32.
    ExpectAnswersAsTheLibrarysOwn({
        // find: plain and patterned, start positions, anchors, captures
        "string.find('hello world', 'o w')",
        "string.find('hello', 'l+')",
        "string.find('hello', 'l', -2)",
        "string.find('hello', 'l', -100)",
        "string.find('hello', 'xyz')",
        "string.find('hello', '', 10)",
        "string.find('hello', '', 6)",
        "string.find('a.b', '.', 1, true)",
        "string.find('a+b', '+', 1, 1)",
        "string.find('hello', '(l)(l)')",
        "string.find('hello', '()ll()')",
        "('key = value'):find('(%w+)%s*=%s*(%w+)')",
        "string.find('x', '^x$')",
        "string.find('axb', '^x')",
        "string.find('aaa', 'a-', 2)",
        "string.find('a\\0b', '\\0', 1, true)",
        "string.find(12345, 34)",
        // match: classes, sets, repetitions, back references, balance, frontier
        "string.match('  trim me  ', '^%s*(.-)%s*$')",
        "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
        "string.match('THE (quick) fox', '%((%a+)%)')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('f(a(b c', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.match('hello', '.-(l+)(.*)')",
        "string.match('abcabc', '(abc)%1')",
        "string.match('[[x]]', '%[(%b[])%]')",
        "string.match('a,b,,c', '([^,]*),([^,]*),([^,]*)')",
        "string.match('x=1, y=2', '(%a)=(%d)', 5)",
        "string.match('x\\0ab', '%z(a)')",
        "string.match('hello', 'l*$')",
        "string.match('a$b', 'a$b')",
        "string.match('ab', 'a?b?c?')",
        "string.match('%d', '%%d')",
        "string.match('Hello World', '%u%l+%s%u')",
        "string.match('0x1F', '^0[xX](%x+)$')",
        "string.match('tab\\there', '%c')",
        "string.match('a.b', '%p')",
        "string.match('hello', '[^aeiou]+')",
        "string.match('a-z', '[a%-z]+')",
        "string.match('x]', '[]]')",
        "string.match('^a^', '[%^a]+')",
        "string.match('a^', 'a^')",
        "string.match('ABC def', '%U+')",
        "string.match('ab12', '[%a%d]+$')",
        "string.match('a1 b2', '%S+%s%S+')",
        "string.match('abc', 'a(b)(c)', 2)",
        "string.match('THE END', '%f[%z]')",
        "string.match('hello', '()', 3)",
        "string.match('hello', '(h)(e)(l)(l)(o)')",
        "string.match('aaa', 'a-a')",
        "string.match('', '.*')",
        "string.match('abc', 'b', 10)",
        // gmatch (anchors are plain characters there) and the old name gfind
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v "
        "end "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end "
        "return table.concat(t, '/') end)()",
        "(function() local n = 0 for w in ('abc'):gmatch('x*') do n = n + 1 end return n end)()",
        "(function() local n = 0 for w in ('^h^h'):gmatch('^h') do n = n + 1 end return n end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end return table.concat(t) "
        "end)()",
        "(function() local t = {} for w in string.gfind('a1b2', '%d') do t[#t + 1] = w end "
        "return table.concat(t) end)()",
        // gsub: texts with captures, tables, functions, counts, anchors
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello', '', '-')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('abc', '%w', '%%')",
        "string.gsub('a.b', '%.', '%%')",
        "string.gsub('hello world', '%w+', {hello = 'HI'})",
        "string.gsub('hello world', '%w+', function(w) return w:upper() end)",
        "string.gsub('k=v, x=y', '(%w+)=(%w+)', function(k, v) return v .. '=' .. k end)",
        "string.gsub('a b c', '%w', function() return nil end)",
        "string.gsub('a b c', '%w', function() return false end)",
        "string.gsub('abc', '%w', 'x', 2)",
        "string.gsub('abc', '%w', 'x', 0)",
        "string.gsub('abc', '^%w', 'x')",
        "string.gsub('hello', 'l', {l = 1})",
        "string.gsub('x', 'x', '%')",
        "string.gsub('abc', '()', '%1')",
        "string.gsub(123, 2, 9)",
        "string.gsub('abc', '', '')",
        "string.gsub('', '', 'x')",
        "string.gsub('a\\0b', '%z', 'z')",
        // errors
        "string.find('a', '%')",
        "string.find('a', '[a')",
        "string.find('a', '(a')",
        "string.find('a', 'a)')",
        "string.match('a', '%1')",
        "string.match('a', '(a)%2')",
        "string.match('a', '%ba')",
        "string.match('a', '%fa')",
        "string.match('a', string.rep('()', 33))",
        "string.find()",
        "string.find('a', {})",
        "string.match('a', 'a', 'x')",
        "string.gsub('a', 'a')",
        "string.gsub('a', 'a', true)",
        "string.gsub('abc', '(b)', '%2')",
        "string.gsub('abc', '%w', {a = {}})",
        "string.gsub('abc', '%w', function() error('from the function') end)",
        "string.gmatch('a')",
    });
}

// Every case builds its own table, so none depends on another. In "return table.remove(t), #t" the
// removal runs first and is cut to one value, and the length is that of the changed table. The
// sort of 200 records has just ten different keys, filled by a fixed formula and not at random.
// Sorting does not keep equal keys in order, so the ids agree only if both sorts make the same
// exchanges.
TEST(Lua4LibraryTest, TableFunctionsAnswerAsTheLibrarysOwn)
{
    // Each case shows the function's results, then the table's border and its first elements.
    ExpectAnswersAsTheLibrarysOwn({
        "(function() local t = {1, 2, 3} table.insert(t, 4) return #t, t[4] end)()",
        "(function() local t = {1, 2, 3} table.insert(t, 1, 0) return #t, t[1], t[2], t[4] end)()",
        "(function() local t = {1, 2, 3} table.insert(t, 6, 9) return #t, t[4], t[6] end)()",
        "(function() local t = {1, 2, 3} table.insert(t, -1, 9) return #t, t[-1], t[0], t[1], t[4] end)()",
        "(function() local t = {} table.insert(t, 'x') return #t, t[1] end)()",
        "(function() local t = {n = 5} table.insert(t, 'x') return #t, t[1], t.n end)()",
        "table.insert({}, 1, 2, 3)",
        "table.insert({})",
        "table.insert(nil, 1)",
        "table.insert({}, 'x', 1)",
        "(function() local t = {1, 2, 3} return table.remove(t), #t end)()",
        "(function() local t = {1, 2, 3} return table.remove(t, 1), #t, t[1], t[2], t[3] end)()",
        "(function() local t = {1, 2, 3} return table.remove(t, 5), #t end)()",
        "(function() local t = {1, 2, 3} return table.remove(t, 0), #t end)()",
        "(function() local t = {} return table.remove(t), #t end)()",
        "table.remove({}, 'x')",
        "table.remove('x')",
        "table.maxn({1, 2, [10] = 3, [2.5] = 4, x = 5})",
        "table.maxn({[-3] = 1})",
        "table.maxn({})",
        "table.maxn()",
        "table.foreach({10, 20}, function(k, v) if v == 20 then return k end end)",
        "table.foreach({x = 1}, function(k, v) return nil end)",
        "table.foreachi({10, 20, 30}, function(i, v) if v > 15 then return i, v end end)",
        "table.foreachi({10, nil, 30}, function(i, v) if v == nil then return 'hole' end end)",
        "table.foreachi({}, print)",
        "table.foreach({}, 1)",
        "table.foreachi(1, print)",
        "table.foreach({1}, function() error('inside') end)",
        // sort: the comparisons are logged, so their order is compared too
        "(function() local t = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0} table.sort(t) return table.concat(t, ',') "
        "end)()",
        "(function() local t = {'pear', 'apple', 'fig', 'Apple'} table.sort(t) return table.concat(t, ',') "
        "end)()",
        "(function() local log, t = {}, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9} "
        "table.sort(t, function(a, b) log[#log + 1] = a .. '<' .. b return a > b end) "
        "return table.concat(t, ','), table.concat(log, ' ') end)()",
        "(function() local t, x, ids = {}, 7, {} for i = 1, 200 do x = (x * 75 + 74) % 65537 "
        "t[i] = {key = x % 10, id = i} end table.sort(t, function(a, b) return a.key < b.key end) "
        "for i, v in ipairs(t) do ids[i] = v.id end return table.concat(ids, ',') end)()",
        "(function() local t = {2, 1} table.sort(t, nil) return t[1], t[2] end)()",
        "(function() local t = {} table.sort(t) return #t end)()",
        "table.sort({1, 'x', 2})",
        "table.sort({5, 4, 3, 2, 1, 6, 7, 8, 9, 1, 2, 3}, function(a, b) return true end)",
        "table.sort(nil)",
        "table.sort({}, 1)",
    });
}

// Where the library's matcher would overflow the C stack and end the program, the game's
// refuses the pattern: longer than 512 bytes before matching (a plain find's text is none), or items that
// each hold a level of the matcher's recursion, 200 deep. The Lua 4 names reach the same functions.
TEST(Lua4LibraryTest, APatternTooLongOrNestedTooDeeplyIsRefused)
{
    OwnedState game(Lua4::NewState(), &Lua4::CloseState);
    struct Case
    {
        const char* expression;
        const char* error;
    };
    // The length counts bytes, not items: 'x*' a million times is 2,000,000 bytes, and 'x?' 300
    // times is 600. 513 is the first length refused. The last pattern is exactly 512 bytes and
    // passes that check, but its 256 optional items each match an 'a' and go past the depth of
    // 200. gmatch refuses when it is called, before any step of its loop.
    const Case cases[] = {
        {"string.find('', string.rep('x*', 1000000))", "]:1: pattern too long (2000000 bytes, at most 512)"},
        {"string.gsub('', string.rep('x-', 100000), '')",
         "]:1: pattern too long (200000 bytes, at most 512)"},
        {"strfind('', string.rep('x?', 300))", "]:1: pattern too long (600 bytes, at most 512)"},
        {"gsub('', string.rep('x', 513), '')", "]:1: pattern too long (513 bytes, at most 512)"},
        {"string.gmatch('', string.rep('.', 600))", "]:1: pattern too long (600 bytes, at most 512)"},
        {"string.match(string.rep('a', 256), string.rep('a?', 256))", "]:1: pattern too complex"},
    };
    // Only the end of the message is looked for, because the shown text starts with
    // "error|string:" and the name of the chunk, which contains the expression itself.
    for (const Case& c : cases)
        EXPECT_NE(Show(game.get(), c.expression).find(c.error), std::string::npos) << c.expression;
    // The accepted side of both limits: 150 items of 'a?' are 300 bytes and nest 150 deep, and the
    // match takes all 150 characters. Without it, a matcher that refused every repeated item would
    // pass the cases above.
    EXPECT_EQ(Show(game.get(), "string.find(string.rep('a', 150), string.rep('a?', 150))"),
              "ok|number:1|number:150");
    // A plain find's text is no pattern, whatever its length.
    EXPECT_EQ(Show(game.get(), "string.find(string.rep('a', 600), string.rep('a', 600))"),
              "ok|number:1|number:600");
    // A dot is a special character, so here it is the fourth argument that makes the text plain.
    // As a pattern, these 600 bytes would be refused like the 600 dots given to gmatch.
    EXPECT_EQ(Show(game.get(), "string.find(string.rep('.', 600), string.rep('.', 600), 1, true)"),
              "ok|number:1|number:600");
}
} // namespace
