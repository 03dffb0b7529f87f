#pragma once
// The script system talks to Lua only through this layer. The scripts and the
// game's script code were designed around Lua 4 notions that Lua 5.1 lacks or
// treats differently; the layer gives them back:
// - tags: integer ids carried by metatables, with the tag methods "index",
//   "add", "sub" and "mul";
// - chunks and calls that are always protected and answer Lua 4's status
//   numbers (an unprotected error in 5.1 ends the program);
// - booleans read as numbers (true 1, false 0), Lua 4's getn, the global name
//   of a function value, an explicit result for functions with nothing to
//   return;
// - the libraries as Lua 4 offered them, without shell commands, with dofile
//   reading through the virtual file system only, and without precompiled
//   chunks.
// Scripts come from outside data, so the layer also keeps them inside the game:
// no debug library, no access to the shared metatables, a memory limit for the
// state and a budget of instructions and time for every call from the game.

#include "core/String.h"

#include <lua.h>

#include <cstddef>

namespace Lua4
{
// Lua 4's status numbers of a chunk or a call.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusErrRun = 1;
inline constexpr int kStatusErrFile = 2;
inline constexpr int kStatusErrSyntax = 3;
inline constexpr int kStatusErrMem = 4;
inline constexpr int kStatusErrErr = 5;

// Lua 4's tags of the value types; the tags that NewTag hands out come after them.
inline constexpr int kTagUserdata = 0;
inline constexpr int kTagNil = 1;
inline constexpr int kTagNumber = 2;
inline constexpr int kTagString = 3;
inline constexpr int kTagTable = 4;
inline constexpr int kTagFunction = 5;
inline constexpr int kFirstUserTag = 6;

// The memory the scripts of a state may hold; far above what any mission needs.
inline constexpr size_t kMemoryLimit = size_t{256} << 20;
// What one call from the game may spend: the instructions it may run, the calls it makes included,
// and the processor time its script code may take. Native work that grows with its data counts as
// instructions: each kBytesPerInstruction bytes the scripts allocate, each step of the pattern
// matcher, and each new coroutine kHookInterval. The time catches the work inside one instruction
// that no count can see: a concatenation copies its operands and interns the result, comparing it
// with every kept string of the same hash, and Lua hashes a long string from a sample of its
// characters, so a script can make thousands of strings share one chain, and walk it again on each
// concatenation without allocating anything. The game's own registered functions run outside that
// time, unless they call into the scripts. Past either limit the call fails with the budget's error.
struct Budget
{
    int instructions;
    double seconds;
};
// A call of a chunk or of a script function on an event: no real mission script comes near it. Its
// instructions take about a second; the time is twice that, so that only work no count sees
// reaches it.
inline constexpr Budget kCallBudget = {300'000'000, 2.0};
// A hook, a function the game asks for a value while it runs its tick (ScriptParam), once per ship
// and more: its instructions are a small fraction of a tick.
inline constexpr Budget kHookBudget = {100'000, 0.05};
inline constexpr size_t kBytesPerInstruction = 16;
// The count hook sees a thread's instructions in steps of this many. A new thread counts afresh
// and what it ran since its last step is never seen, so a new coroutine is charged a step at once.
inline constexpr int kHookInterval = 1000;

// A new state on an allocator limited to kMemoryLimit, with the libraries opened (OpenLibraries);
// null when out of memory. Close it with CloseState.
lua_State* NewState();
// Closes a state made by NewState.
void CloseState(lua_State* L);
// Lower limits for tests: the memory the scripts may hold, and the instructions and the time of
// every call's budget.
void SetMemoryLimit(lua_State* L, size_t bytes);
void SetInstructionBudget(lua_State* L, int instructions);
void SetTimeLimit(lua_State* L, double seconds);
// Pushes the game's native function as a script function that runs outside the time of the
// call's budget, unless it calls into the scripts again.
void PushGameFunction(lua_State* L, lua_CFunction function);
// True for a value made by PushGameFunction: what the game registered, as against the libraries'
// functions and the scripts' own.
bool IsGameFunction(lua_State* L, int index);
// Charges native work done for a script to the budget of the running call from the game (outside
// one, nothing); past the budget it raises the budget's error, so call it only where a Lua error
// may be raised.
void ChargeInstructions(lua_State* L, long long instructions);
// The same for native work that must not raise an error itself (a registered function of the
// game): past the budget the script fails at its next instruction instead.
void AddInstructions(lua_State* L, long long instructions);
// Opens the libraries, replaces what reaches the shell or files outside the virtual file system,
// leaves out the debug library, hides the strings' metatable and defines Lua 4's global names.
void OpenLibraries(lua_State* L);

// A new tag, never one handed out before in this state.
int NewTag(lua_State* L);
// Gives the table at the top (not popped) the tag; kTagTable makes it a plain table again.
// False, changing nothing, when the top is not a table or the tag was never made.
bool SetTag(lua_State* L, int tag);
// The tag of the value at the index: a tagged table's tag, else the tag of its type
// (booleans count as numbers, threads and light userdata as userdata, no value as nil).
int Tag(lua_State* L, int index);
// Pops the function at the top and makes it the tag's method for the event ("index", "add",
// "sub", "mul"); false for another event or a tag that was never made.
bool SetTagMethod(lua_State* L, int tag, const char* event);

// Runs the text as a chunk; on success its results stay on the stack. On failure the stack is
// as before, the error is reported (see Call) and the status is not kStatusOk.
int DoString(lua_State* L, const char* text);
// DoString for a buffer named for the error messages; precompiled chunks are refused (kStatusErrSyntax).
int DoBuffer(lua_State* L, const char* data, size_t size, const char* name);
// Calls the function below the nargs arguments at the top, keeping nresults results (LUA_MULTRET:
// all). On failure the function and its arguments are gone, the error went to the script's
// "_ERRORMESSAGE" when it defines one, else to the log as "[ScriptError] ..." with a traceback,
// and the status tells which failure it was. A call from the game (not from inside another call)
// fails when it runs past its budget; a script that runs out of the memory limit fails with Lua's
// "not enough memory" (kStatusErrMem).
int Call(lua_State* L, int nargs, int nresults, const Budget& budget = kCallBudget);

// Lua 4's size of the table at the index: its field "n" when that is a number, else the largest
// positive number key with a value; 0 for a value that is not a table. Inside a call from the game
// the walk over the table is charged to the budget (ChargeInstructions).
int GetN(lua_State* L, int index);
// The name of a global holding the value at the index; empty when no global holds it.
String GlobalNameOf(lua_State* L, int index);
// The value at the index as a number: true is 1, false 0, a text converts when it can, else 0.
double ToNumber(lua_State* L, int index);
// The one result of a native function with no value of its own: pushes the value at the top
// (its last argument) or, with an empty frame, the function itself; returns 1.
int ReturnNone(lua_State* L);
// True when there is room to push extra values; logs a stack overflow otherwise.
bool CheckStack(lua_State* L, int extra);
// True while a function runs (a native function called by a script, or what it calls).
bool IsInsideCall(lua_State* L);
} // namespace Lua4
