#include "script/Lua4.h"

#include "core/Log.h"

#include <lauxlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
// Registry keys: their addresses are unique light userdata.
char g_tagTableKey;  // tag -> metatable of the tag
char g_nextTagKey;   // the tag NewTag hands out next
char g_tracebackKey; // the traceback of the last error, kept by the message handler

constexpr const char* kTagField = "__tag";
constexpr int kTracebackLevels = 12;

// The processor time the calling thread used: a script's work, however busy the machine is.
std::chrono::nanoseconds ThreadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// What a state may use, and what it used; the allocator's user data, so every thread of the state
// reaches it.
struct Limits
{
    size_t memoryLimit = Lua4::kMemoryLimit;
    size_t memoryUsed = 0;
    // The most any call may spend (tests lower it), and what the running call from the game may.
    Lua4::Budget ceiling = Lua4::kCallBudget;
    Lua4::Budget budget = Lua4::kCallBudget;
    long long instructionsRun = 0;
    // The time the running call's script code took up to the start of its current stretch; a
    // game function ends a stretch, its return or its call into the scripts begins the next.
    std::chrono::nanoseconds scriptTime{};
    std::chrono::nanoseconds stretchStart{};
    bool inGameFunction = false;
    // Protected calls running; 0 while the game itself works on the state.
    int callDepth = 0;
    // The registry reference of the message handler, made once with the state so that a call
    // allocates nothing for it.
    int messageHandler = LUA_NOREF;
};

void* LimitedAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    Limits& limits = *static_cast<Limits*>(ud);
    if (newSize == 0)
    {
        std::free(block);
        limits.memoryUsed -= oldSize;
        return nullptr;
    }
    // Only scripts are refused: between calls an allocation failure would be an error nothing
    // catches, and the game's own values are few.
    if (newSize > oldSize && limits.callDepth > 0 &&
        limits.memoryUsed + (newSize - oldSize) > limits.memoryLimit)
        return nullptr;
    void* resized = std::realloc(block, newSize);
    if (!resized)
        return nullptr;
    limits.memoryUsed = limits.memoryUsed - oldSize + newSize;
    // Filling what was allocated costs time that no instruction count shows (a concatenation
    // copies both texts); the count hook raises the error once it is past the budget.
    if (limits.callDepth > 0)
        limits.instructionsRun += static_cast<long long>(newSize / Lua4::kBytesPerInstruction);
    return resized;
}

Limits& LimitsOf(lua_State* L)
{
    void* limits = nullptr;
    lua_getallocf(L, &limits);
    return *static_cast<Limits*>(limits);
}

void EndStretch(Limits& limits)
{
    limits.scriptTime += ThreadTime() - limits.stretchStart;
}

// The instruction hook of every thread: ends the call from the game once it ran past the budget.
// Past the time, the work no count saw is charged as the whole budget.
void CountInstructions(lua_State* L, lua_Debug*)
{
    Lua4::ChargeInstructions(L, Lua4::kHookInterval);
    Limits& limits = LimitsOf(L);
    const std::chrono::duration<double> spent = limits.scriptTime + (ThreadTime() - limits.stretchStart);
    if (spent.count() > limits.budget.seconds)
        Lua4::ChargeInstructions(L, limits.budget.instructions);
}

// lua_pcall within the limits. A call from the game starts a fresh count and time that the calls
// it makes share; a call that a game function makes runs script code again, so its time counts.
int LimitedPCall(lua_State* L, int nargs, int nresults, int handler, const Lua4::Budget& budget)
{
    Limits& limits = LimitsOf(L);
    const bool fromGame = limits.callDepth == 0;
    const bool fromGameFunction = limits.inGameFunction;
    if (fromGame)
    {
        limits.budget = {std::min(budget.instructions, limits.ceiling.instructions),
                         std::min(budget.seconds, limits.ceiling.seconds)};
        limits.instructionsRun = 0;
        limits.scriptTime = {};
        lua_sethook(L, CountInstructions, LUA_MASKCOUNT, Lua4::kHookInterval);
    }
    if (fromGame || fromGameFunction)
        limits.stretchStart = ThreadTime();
    limits.inGameFunction = false;
    ++limits.callDepth;
    const int status = lua_pcall(L, nargs, nresults, handler);
    --limits.callDepth;
    if (fromGameFunction)
        EndStretch(limits);
    limits.inGameFunction = fromGameFunction;
    // The garbage of a script that ran out of memory must not fail the next call; a full
    // collection also restarts a collector the script stopped.
    if (fromGame && status == LUA_ERRMEM)
        lua_gc(L, LUA_GCCOLLECT, 0);
    return status;
}

struct TagEvent
{
    const char* event;
    const char* metamethod;
};
constexpr TagEvent kTagEvents[] = {
    {"index", "__index"},
    {"add", "__add"},
    {"sub", "__sub"},
    {"mul", "__mul"},
};

// Pushes the metatable of the tag, or nil when the tag was never made.
void PushTagMetatable(lua_State* L, int tag)
{
    lua_pushlightuserdata(L, &g_tagTableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, -1, tag);
    lua_remove(L, -2);
}

// The tag kept in the metatable of the value at the index, or fallback.
int MetatableTag(lua_State* L, int index, int fallback)
{
    if (!lua_getmetatable(L, index))
        return fallback;
    lua_pushstring(L, kTagField);
    lua_rawget(L, -2);
    const int tag = lua_isnumber(L, -1) ? static_cast<int>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 2);
    return tag;
}

int StatusFrom51(int status)
{
    switch (status)
    {
    case 0:
        return Lua4::kStatusOk;
    case LUA_ERRSYNTAX:
        return Lua4::kStatusErrSyntax;
    case LUA_ERRMEM:
        return Lua4::kStatusErrMem;
    case LUA_ERRERR:
        return Lua4::kStatusErrErr;
    case LUA_ERRFILE:
        return Lua4::kStatusErrFile;
    default:
        return Lua4::kStatusErrRun;
    }
}

// The message handler of protected calls: keeps a traceback of where the error happened and
// leaves the message as it is.
int KeepTraceback(lua_State* L)
{
    String traceback("stack traceback:");
    lua_Debug ar;
    for (int level = 1; level <= kTracebackLevels && lua_getstack(L, level, &ar); ++level)
    {
        if (!lua_getinfo(L, "Snl", &ar))
            break;
        traceback.AppendFormat("\n\t%s:", ar.short_src);
        if (ar.currentline > 0)
            traceback.AppendFormat("%d:", ar.currentline);
        if (ar.name)
            traceback.AppendFormat(" in function '%s'", ar.name);
        else if (*ar.what == 'm')
            traceback.Append(" in main chunk");
        else
            traceback.AppendFormat(" in function <%s:%d>", ar.short_src, ar.linedefined);
    }
    lua_pushlightuserdata(L, &g_tracebackKey);
    lua_pushstring(L, traceback.c_str());
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_settop(L, 1);
    return 1;
}

// Logs a text line by line, each line one entry (an entry holds 255 bytes).
void LogLines(const char* text)
{
    while (*text)
    {
        const char* end = std::strchr(text, '\n');
        const int length = end ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
        Log("[ScriptError] %.*s\n", length, text);
        text += length + (end ? 1 : 0);
    }
}

// A game function registered for the scripts, its own function the upvalue; its time is the
// game's, not the script's.
int RunGameFunction(lua_State* L)
{
    const lua_CFunction function = lua_tocfunction(L, lua_upvalueindex(1));
    Limits& limits = LimitsOf(L);
    if (limits.callDepth == 0 || limits.inGameFunction)
        return function(L);
    // Lua raises its errors (out of memory) as exceptions, which pass through here.
    struct GameStretch
    {
        Limits& limits;
        explicit GameStretch(Limits& l) : limits(l)
        {
            EndStretch(limits);
            limits.inGameFunction = true;
        }
        ~GameStretch()
        {
            limits.inGameFunction = false;
            limits.stretchStart = ThreadTime();
        }
    } stretch(limits);
    return function(L);
}

// Hands the error message at the top to the script's "_ERRORMESSAGE", or logs it with the
// traceback; pops the message. Returns the status to report, kStatusErrErr when the
// script's handler failed itself.
int ReportError(lua_State* L, int status)
{
    const char* message = lua_tostring(L, -1);
    const String text(message ? message : "(error object is not a string)");
    lua_pop(L, 1);

    lua_pushstring(L, "_ERRORMESSAGE");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_isfunction(L, -1))
    {
        lua_pushstring(L, text.c_str());
        if (LimitedPCall(L, 1, 0, 0, LimitsOf(L).budget) == 0)
            return status;
        const char* handlerError = lua_tostring(L, -1);
        Log("[ScriptError] error in _ERRORMESSAGE: %s\n", handlerError ? handlerError : "?");
        lua_pop(L, 1);
        return Lua4::kStatusErrErr;
    }
    lua_pop(L, 1);

    LogLines(text.c_str());
    if (status == Lua4::kStatusErrRun)
    {
        lua_pushlightuserdata(L, &g_tracebackKey);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (const char* traceback = lua_tostring(L, -1))
            LogLines(traceback);
        lua_pop(L, 1);
    }
    return status;
}

// Loads a text chunk; precompiled chunks are refused, since a crafted one can break the
// interpreter. Pushes the function or an error message; returns a 5.1 status.
int LoadText(lua_State* L, const char* data, size_t size, const char* name)
{
    if (size > 0 && data[0] == LUA_SIGNATURE[0])
    {
        lua_pushfstring(L, "%s: precompiled chunks are not accepted", name);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, name);
}

// Runs a loaded chunk (at the top, with no arguments) keeping all results.
int RunLoaded(lua_State* L, int loadStatus)
{
    if (loadStatus != 0)
        return ReportError(L, StatusFrom51(loadStatus));
    return Lua4::Call(L, 0, LUA_MULTRET);
}
} // namespace

namespace Lua4
{
lua_State* NewState()
{
    auto limits = std::make_unique<Limits>();
    lua_State* L = lua_newstate(LimitedAlloc, limits.get());
    if (!L)
        return nullptr;
    lua_pushcfunction(L, KeepTraceback);
    limits->messageHandler = luaL_ref(L, LUA_REGISTRYINDEX);
    limits.release();
    OpenLibraries(L);
    return L;
}

void CloseState(lua_State* L)
{
    void* limits = nullptr;
    lua_getallocf(L, &limits);
    lua_close(L);
    delete static_cast<Limits*>(limits);
}

void SetMemoryLimit(lua_State* L, size_t bytes)
{
    LimitsOf(L).memoryLimit = bytes;
}

void SetInstructionBudget(lua_State* L, int instructions)
{
    LimitsOf(L).ceiling.instructions = instructions;
}

void SetTimeLimit(lua_State* L, double seconds)
{
    LimitsOf(L).ceiling.seconds = seconds;
}

void PushGameFunction(lua_State* L, lua_CFunction function)
{
    lua_pushcfunction(L, function);
    lua_pushcclosure(L, RunGameFunction, 1);
}

bool IsGameFunction(lua_State* L, int index)
{
    return lua_tocfunction(L, index) == RunGameFunction;
}

void ChargeInstructions(lua_State* L, long long instructions)
{
    Limits& limits = LimitsOf(L);
    if (limits.callDepth == 0)
        return;
    limits.instructionsRun += instructions;
    if (limits.instructionsRun <= limits.budget.instructions)
        return;
    // From now on every instruction fails, so a pcall of the script cannot hold on to the call.
    lua_sethook(L, CountInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "the script ran past its budget of %d instructions", limits.budget.instructions);
}

void AddInstructions(lua_State* L, long long instructions)
{
    Limits& limits = LimitsOf(L);
    if (limits.callDepth == 0)
        return;
    limits.instructionsRun += instructions;
    if (limits.instructionsRun > limits.budget.instructions)
        lua_sethook(L, CountInstructions, LUA_MASKCOUNT, 1);
}

int NewTag(lua_State* L)
{
    lua_pushlightuserdata(L, &g_nextTagKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int tag = lua_isnumber(L, -1) ? static_cast<int>(lua_tonumber(L, -1)) : kFirstUserTag;
    lua_pop(L, 1);

    lua_pushlightuserdata(L, &g_nextTagKey);
    lua_pushnumber(L, tag + 1);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &g_tagTableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &g_tagTableKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_newtable(L);
    lua_pushstring(L, kTagField);
    lua_pushnumber(L, tag);
    lua_rawset(L, -3);
    // Every table of the tag shares the metatable: scripts can neither read nor replace it.
    lua_pushstring(L, "__metatable");
    lua_pushboolean(L, 0);
    lua_rawset(L, -3);
    lua_rawseti(L, -2, tag);
    lua_pop(L, 1);
    return tag;
}

bool SetTag(lua_State* L, int tag)
{
    if (!lua_istable(L, -1))
        return false;
    if (tag == kTagTable)
    {
        lua_pushnil(L);
        lua_setmetatable(L, -2);
        return true;
    }
    PushTagMetatable(L, tag);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_setmetatable(L, -2);
    return true;
}

int Tag(lua_State* L, int index)
{
    switch (lua_type(L, index))
    {
    case LUA_TNONE:
    case LUA_TNIL:
        return kTagNil;
    case LUA_TNUMBER:
    case LUA_TBOOLEAN:
        return kTagNumber;
    case LUA_TSTRING:
        return kTagString;
    case LUA_TTABLE:
        return MetatableTag(L, index, kTagTable);
    case LUA_TFUNCTION:
        return kTagFunction;
    case LUA_TUSERDATA:
        return MetatableTag(L, index, kTagUserdata);
    default:
        return kTagUserdata;
    }
}

bool SetTagMethod(lua_State* L, int tag, const char* event)
{
    const char* metamethod = nullptr;
    for (const TagEvent& entry : kTagEvents)
        if (std::strcmp(entry.event, event) == 0)
            metamethod = entry.metamethod;
    PushTagMetatable(L, tag);
    if (!metamethod || !lua_istable(L, -1))
    {
        lua_pop(L, 2);
        return false;
    }
    lua_pushstring(L, metamethod);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
    return true;
}

int DoString(lua_State* L, const char* text)
{
    return DoBuffer(L, text, std::strlen(text), text);
}

int DoBuffer(lua_State* L, const char* data, size_t size, const char* name)
{
    if (!CheckStack(L, 2))
        return kStatusErrMem;
    return RunLoaded(L, LoadText(L, data, size, name));
}

int Call(lua_State* L, int nargs, int nresults, const Budget& budget)
{
    const int function = lua_gettop(L) - nargs;
    if (function < 1)
        return kStatusErrRun;
    if (!CheckStack(L, 2))
    {
        lua_settop(L, function - 1);
        return kStatusErrMem;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, LimitsOf(L).messageHandler);
    lua_insert(L, function);
    const int status = StatusFrom51(LimitedPCall(L, nargs, nresults, function, budget));
    lua_remove(L, function);
    if (status == kStatusOk)
        return kStatusOk;
    // The message lies where the function was.
    return ReportError(L, status);
}

int GetN(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return 0;
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    lua_pushstring(L, "n");
    lua_rawget(L, index);
    if (lua_type(L, -1) == LUA_TNUMBER)
    {
        const double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return n > 0 && n < 2147483647.0 ? static_cast<int>(n) : 0;
    }
    lua_pop(L, 1);
    double largest = 0;
    long long walked = 0;
    lua_pushnil(L);
    while (lua_next(L, index))
    {
        if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) > largest)
            largest = lua_tonumber(L, -2);
        lua_pop(L, 1);
        ++walked;
    }
    ChargeInstructions(L, walked);
    return largest < 2147483647.0 ? static_cast<int>(largest) : 2147483647;
}

String GlobalNameOf(lua_State* L, int index)
{
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    if (!CheckStack(L, 3))
        return String();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushnil(L);
    while (lua_next(L, -2))
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, index))
        {
            String name(lua_tostring(L, -2));
            lua_pop(L, 3);
            return name;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return String();
}

double ToNumber(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TBOOLEAN)
        return lua_toboolean(L, index) ? 1.0 : 0.0;
    return lua_tonumber(L, index);
}

int ReturnNone(lua_State* L)
{
    if (lua_gettop(L) > 0)
    {
        lua_pushvalue(L, -1);
        return 1;
    }
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "f", &ar))
        lua_pushboolean(L, 1);
    return 1;
}

bool CheckStack(lua_State* L, int extra)
{
    if (lua_checkstack(L, extra))
        return true;
    Log("[ScriptError] Lua stack overflow\n");
    return false;
}

bool IsInsideCall(lua_State* L)
{
    lua_Debug ar;
    return lua_getstack(L, 0, &ar) != 0;
}
} // namespace Lua4
