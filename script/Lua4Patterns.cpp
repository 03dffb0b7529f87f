// The project's own pattern matcher, written to answer as Lua 5.1's: the same
// backtracking over the same pattern items, the same captures, results and error
// texts. A pattern ends at its first zero byte, as in Lua 5.1. Every step of the
// matcher counts; the count goes to the call's instruction budget in batches.

#include "script/Lua4Patterns.h"

#include "script/Lua4.h"

#include <lauxlib.h>

#include <cctype>
#include <cstddef>
#include <cstring>

namespace Lua4Patterns
{
namespace
{
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
constexpr ptrdiff_t kCaptureUnfinished = -1;
constexpr ptrdiff_t kCapturePosition = -2;
// Each nested item of a pattern is a C call; past this depth the pattern is refused.
constexpr int kMaxDepth = 200;
// Longer patterns are refused before matching: no script needs one, and the matcher recurses once
// per item.
constexpr size_t kMaxPatternLength = 512;
// Steps counted before they are charged to the budget.
constexpr long long kStepsPerCharge = 1000;
// Bytes compared in bulk count one step per this many.
constexpr size_t kBytesPerStep = 16;

struct MatchState
{
    const char* sourceBegin;
    const char* sourceEnd; // the subject's terminating zero
    lua_State* L;
    int level = 0; // captures made, finished or not
    int depth = 0;
    long long steps = 0;
    struct
    {
        const char* begin;
        ptrdiff_t length; // or kCaptureUnfinished, kCapturePosition
    } capture[kMaxCaptures];

    MatchState(lua_State* state, const char* begin, size_t length)
        : sourceBegin(begin), sourceEnd(begin + length), L(state)
    {
    }
    void Step(long long count = 1)
    {
        steps += count;
        if (steps >= kStepsPerCharge)
            ChargeSteps();
    }
    void ChargeSteps()
    {
        const long long charged = steps;
        steps = 0;
        Lua4::ChargeInstructions(L, charged);
    }
};

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

int CheckCapture(MatchState& ms, int digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= ms.level || ms.capture[index].length == kCaptureUnfinished)
        return luaL_error(ms.L, "invalid capture index");
    return index;
}

int CaptureToClose(MatchState& ms)
{
    for (int level = ms.level - 1; level >= 0; --level)
        if (ms.capture[level].length == kCaptureUnfinished)
            return level;
    return luaL_error(ms.L, "invalid pattern capture");
}

// The end of the single-character class that starts at p.
const char* ClassEnd(MatchState& ms, const char* p)
{
    switch (*p++)
    {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            ++p;
        do
        {
            // Look for the closing ']'; an escape may hide one ("%]").
            if (*p == '\0')
                luaL_error(ms.L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0')
                ++p;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

bool MatchClass(int c, int cl)
{
    bool result;
    switch (std::tolower(cl))
    {
    case 'a':
        result = std::isalpha(c);
        break;
    case 'c':
        result = std::iscntrl(c);
        break;
    case 'd':
        result = std::isdigit(c);
        break;
    case 'l':
        result = std::islower(c);
        break;
    case 'p':
        result = std::ispunct(c);
        break;
    case 's':
        result = std::isspace(c);
        break;
    case 'u':
        result = std::isupper(c);
        break;
    case 'w':
        result = std::isalnum(c);
        break;
    case 'x':
        result = std::isxdigit(c);
        break;
    case 'z':
        result = c == 0;
        break;
    default:
        return cl == c;
    }
    return std::isupper(cl) ? !result : result;
}

// A set "[...]" from p (its '[') to end (its ']').
bool MatchBracketClass(int c, const char* p, const char* end)
{
    bool matched = true;
    if (*(p + 1) == '^')
    {
        matched = false;
        ++p;
    }
    while (++p < end)
    {
        if (*p == kEscape)
        {
            ++p;
            if (MatchClass(c, Byte(*p)))
                return matched;
        }
        else if (*(p + 1) == '-' && p + 2 < end)
        {
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p))
                return matched;
        }
        else if (Byte(*p) == c)
            return matched;
    }
    return !matched;
}

bool SingleMatch(int c, const char* p, const char* classEnd)
{
    switch (*p)
    {
    case '.':
        return true;
    case kEscape:
        return MatchClass(c, Byte(*(p + 1)));
    case '[':
        return MatchBracketClass(c, p, classEnd - 1);
    default:
        return Byte(*p) == c;
    }
}

const char* DoMatch(MatchState& ms, const char* s, const char* p);

const char* MatchBalance(MatchState& ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms.L, "unbalanced pattern");
    if (*s != *p)
        return nullptr;
    const char open = *p, close = *(p + 1);
    int depth = 1;
    while (++s < ms.sourceEnd)
    {
        ms.Step();
        if (*s == close)
        {
            if (--depth == 0)
                return s + 1;
        }
        else if (*s == open)
            ++depth;
    }
    return nullptr;
}

const char* MaxExpand(MatchState& ms, const char* s, const char* p, const char* classEnd)
{
    ptrdiff_t count = 0;
    while (s + count < ms.sourceEnd && SingleMatch(Byte(s[count]), p, classEnd))
    {
        ms.Step();
        ++count;
    }
    // Try the rest of the pattern after as many repetitions as possible, then fewer.
    for (; count >= 0; --count)
        if (const char* result = DoMatch(ms, s + count, classEnd + 1))
            return result;
    return nullptr;
}

const char* MinExpand(MatchState& ms, const char* s, const char* p, const char* classEnd)
{
    for (;;)
    {
        if (const char* result = DoMatch(ms, s, classEnd + 1))
            return result;
        if (s < ms.sourceEnd && SingleMatch(Byte(*s), p, classEnd))
            ++s;
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState& ms, const char* s, const char* p, ptrdiff_t what)
{
    const int level = ms.level;
    if (level >= kMaxCaptures)
        luaL_error(ms.L, "too many captures");
    ms.capture[level].begin = s;
    ms.capture[level].length = what;
    ms.level = level + 1;
    const char* result = DoMatch(ms, s, p);
    if (!result)
        --ms.level;
    return result;
}

const char* EndCapture(MatchState& ms, const char* s, const char* p)
{
    const int level = CaptureToClose(ms);
    ms.capture[level].length = s - ms.capture[level].begin;
    const char* result = DoMatch(ms, s, p);
    if (!result)
        ms.capture[level].length = kCaptureUnfinished;
    return result;
}

const char* MatchCapture(MatchState& ms, const char* s, int digit)
{
    const int level = CheckCapture(ms, digit);
    // A position capture's length reads as a huge size and never matches, as in Lua 5.1.
    const size_t length = static_cast<size_t>(ms.capture[level].length);
    if (static_cast<size_t>(ms.sourceEnd - s) >= length)
    {
        ms.Step(1 + static_cast<long long>(length / kBytesPerStep));
        if (std::memcmp(ms.capture[level].begin, s, length) == 0)
            return s + length;
    }
    return nullptr;
}

// Matches the pattern at p against the subject at s: the end of the match, or null.
const char* MatchItems(MatchState& ms, const char* s, const char* p)
{
    for (;;)
    {
        ms.Step();
        switch (*p)
        {
        case '(':
            if (*(p + 1) == ')')
                return StartCapture(ms, s, p + 2, kCapturePosition);
            return StartCapture(ms, s, p + 1, kCaptureUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        case '\0':
            return s;
        case '$':
            if (*(p + 1) == '\0')
                return s == ms.sourceEnd ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b')
            {
                s = MatchBalance(ms, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f')
            {
                p += 2;
                if (*p != '[')
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                const char* classEnd = ClassEnd(ms, p);
                const char previous = s == ms.sourceBegin ? '\0' : *(s - 1);
                // At the subject's end *s is its terminating zero.
                if (MatchBracketClass(Byte(previous), p, classEnd - 1) ||
                    !MatchBracketClass(Byte(*s), p, classEnd - 1))
                    return nullptr;
                p = classEnd;
                continue;
            }
            if (std::isdigit(Byte(*(p + 1))))
            {
                s = MatchCapture(ms, s, Byte(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }

        // A single-character class, perhaps with a repetition after it.
        const char* classEnd = ClassEnd(ms, p);
        const bool matched = s < ms.sourceEnd && SingleMatch(Byte(*s), p, classEnd);
        switch (*classEnd)
        {
        case '?':
            if (matched)
                if (const char* result = DoMatch(ms, s + 1, classEnd + 1))
                    return result;
            p = classEnd + 1;
            continue;
        case '*':
            return MaxExpand(ms, s, p, classEnd);
        case '+':
            return matched ? MaxExpand(ms, s + 1, p, classEnd) : nullptr;
        case '-':
            return MinExpand(ms, s, p, classEnd);
        default:
            if (!matched)
                return nullptr;
            ++s;
            p = classEnd;
            continue;
        }
    }
}

const char* DoMatch(MatchState& ms, const char* s, const char* p)
{
    if (++ms.depth > kMaxDepth)
        luaL_error(ms.L, "pattern too complex");
    const char* result = MatchItems(ms, s, p);
    --ms.depth;
    return result;
}

// The first occurrence of the needle in the text, or null; an empty needle is found at once.
const char* FindPlain(MatchState& ms, const char* text, size_t textLength, const char* needle,
                      size_t needleLength)
{
    if (needleLength == 0)
        return text;
    if (needleLength > textLength)
        return nullptr;
    // A match can only start where the needle's first byte is, and not past here.
    size_t starts = textLength - needleLength + 1;
    while (starts > 0)
    {
        const auto* candidate = static_cast<const char*>(std::memchr(text, needle[0], starts));
        if (!candidate)
            return nullptr;
        ms.Step(1 + static_cast<long long>((static_cast<size_t>(candidate - text) + needleLength) /
                                           kBytesPerStep));
        if (std::memcmp(candidate + 1, needle + 1, needleLength - 1) == 0)
            return candidate;
        starts -= static_cast<size_t>(candidate - text) + 1;
        text = candidate + 1;
    }
    return nullptr;
}

void PushCapture(MatchState& ms, int index, const char* s, const char* e)
{
    if (index >= ms.level)
    {
        // With no captures, capture 0 is the whole match.
        if (index != 0)
            luaL_error(ms.L, "invalid capture index");
        lua_pushlstring(ms.L, s, static_cast<size_t>(e - s));
        return;
    }
    const ptrdiff_t length = ms.capture[index].length;
    if (length == kCaptureUnfinished)
        luaL_error(ms.L, "unfinished capture");
    if (length == kCapturePosition)
        lua_pushinteger(ms.L, ms.capture[index].begin - ms.sourceBegin + 1);
    else
        lua_pushlstring(ms.L, ms.capture[index].begin, static_cast<size_t>(length));
}

// Pushes the captures, or the whole match (s to e) when there are none and s is given.
int PushCaptures(MatchState& ms, const char* s, const char* e)
{
    const int count = (ms.level == 0 && s) ? 1 : ms.level;
    luaL_checkstack(ms.L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(ms, i, s, e);
    return count;
}

// A position from the script (1-based, negative from the end) as an offset into a text of that length.
ptrdiff_t StartOffset(lua_Integer position, size_t length)
{
    if (position < 0)
        position += static_cast<lua_Integer>(length) + 1;
    const ptrdiff_t offset = (position >= 0 ? static_cast<ptrdiff_t>(position) : 0) - 1;
    if (offset < 0)
        return 0;
    return static_cast<size_t>(offset) > length ? static_cast<ptrdiff_t>(length) : offset;
}

// The pattern argument the matcher works on; a script error when it is no text or longer than
// kMaxPatternLength. A plain find takes any length: it does not recurse.
const char* CheckPattern(lua_State* L, int index, size_t& length)
{
    const char* p = luaL_checklstring(L, index, &length);
    if (length > kMaxPatternLength)
        luaL_error(L, "pattern too long (%d bytes, at most %d)", static_cast<int>(length),
                   static_cast<int>(kMaxPatternLength));
    return p;
}

int FindOrMatch(lua_State* L, bool find)
{
    size_t length = 0, patternLength = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checklstring(L, 2, &patternLength);
    const ptrdiff_t init = StartOffset(luaL_optinteger(L, 3, 1), length);
    MatchState ms(L, s, length);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr))
    {
        const char* found = FindPlain(ms, s + init, length - static_cast<size_t>(init), p, patternLength);
        ms.ChargeSteps();
        if (found)
        {
            lua_pushinteger(L, found - s + 1);
            lua_pushinteger(L, found - s + static_cast<ptrdiff_t>(patternLength));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    CheckPattern(L, 2, patternLength);
    const bool anchored = *p == '^';
    if (anchored)
        ++p;
    const char* start = s + init;
    do
    {
        ms.level = 0;
        if (const char* end = DoMatch(ms, start, p))
        {
            ms.ChargeSteps();
            if (find)
            {
                lua_pushinteger(L, start - s + 1);
                lua_pushinteger(L, end - s);
                return PushCaptures(ms, nullptr, nullptr) + 2;
            }
            return PushCaptures(ms, start, end);
        }
    } while (start++ < ms.sourceEnd && !anchored);
    ms.ChargeSteps();
    lua_pushnil(L);
    return 1;
}

// The iterator of gmatch: upvalues subject, pattern and the offset to go on from.
int GMatchNext(lua_State* L)
{
    size_t length = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms(L, s, length);
    for (const char* start = s + lua_tointeger(L, lua_upvalueindex(3)); start <= ms.sourceEnd; ++start)
    {
        ms.level = 0;
        if (const char* end = DoMatch(ms, start, p))
        {
            ms.ChargeSteps();
            // After an empty match go on one further.
            lua_pushinteger(L, end - s + (end == start ? 1 : 0));
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(ms, start, end);
        }
    }
    ms.ChargeSteps();
    return 0;
}

// Adds the replacement text for the match s..e, with "%0".."%9" and "%%" expanded.
void AddReplacementText(MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e)
{
    size_t length = 0;
    const char* replacement = lua_tolstring(ms.L, 3, &length);
    for (size_t i = 0; i < length; ++i)
    {
        if (replacement[i] != kEscape)
        {
            luaL_addchar(&buffer, replacement[i]);
            continue;
        }
        // A '%' at the very end escapes the text's terminating zero, as in Lua 5.1.
        ++i;
        if (!std::isdigit(Byte(replacement[i])))
            luaL_addchar(&buffer, replacement[i]);
        else if (replacement[i] == '0')
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        else
        {
            PushCapture(ms, replacement[i] - '1', s, e);
            luaL_addvalue(&buffer);
        }
    }
}

void AddReplacement(MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* L = ms.L;
    switch (lua_type(L, 3))
    {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddReplacementText(ms, buffer, s, e);
        return;
    case LUA_TFUNCTION:
    {
        lua_pushvalue(L, 3);
        const int count = PushCaptures(ms, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        PushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    if (!lua_toboolean(L, -1))
    {
        // nil or false keeps the matched text.
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    }
    else if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(&buffer);
}
} // namespace

int Find(lua_State* L)
{
    return FindOrMatch(L, true);
}

int Match(lua_State* L)
{
    return FindOrMatch(L, false);
}

int GMatch(lua_State* L)
{
    size_t patternLength = 0;
    luaL_checkstring(L, 1);
    CheckPattern(L, 2, patternLength);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GMatchNext, 3);
    return 1;
}

int GSub(lua_State* L)
{
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    size_t patternLength = 0;
    const char* p = CheckPattern(L, 2, patternLength);
    const int replacementType = lua_type(L, 3);
    const int maxReplacements = luaL_optint(L, 4, static_cast<int>(length + 1));
    const bool anchored = *p == '^';
    if (anchored)
        ++p;
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    MatchState ms(L, s, length);
    int replaced = 0;
    while (replaced < maxReplacements)
    {
        ms.level = 0;
        const char* end = DoMatch(ms, s, p);
        if (end)
        {
            ++replaced;
            AddReplacement(ms, buffer, s, end);
        }
        if (end && end > s)
            s = end;
        else if (s < ms.sourceEnd)
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (anchored)
            break;
    }
    ms.ChargeSteps();
    luaL_addlstring(&buffer, s, static_cast<size_t>(ms.sourceEnd - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, replaced);
    return 2;
}
} // namespace Lua4Patterns
