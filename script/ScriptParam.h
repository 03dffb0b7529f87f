#pragma once
// One call from the game into a global function of the mission scripts: make
// one on the stack, push exactly the announced arguments, Execute, read the
// results, let it go. Nothing here raises an error into the caller: a missing
// function, a script error or a read before a good Execute is logged and reads
// as 0, null or a zero vector.
//
// These calls are the game's questions to the scripts (hooks), asked while it
// runs its tick, many of them per ship: each runs within the hook budget. A
// function that fails or overruns it kFailuresToFallBack times within a level is
// no longer called until the next level, and reads as the caller's fallback. A
// number that is not finite (NaN, an infinity, beyond a float) reads as the
// fallback too, logged once per function and level.
//
// Made at the top level, it empties the Lua stack, which also drops what
// earlier chunks left there. Made inside a native function that a script
// called, it works above that function's arguments and gives the frame back
// as it found it.

#include "core/String.h"
#include "core/UniqID.h"
#include "core/Vector3.h"

#include <lua.h>

#include <cstdint>

class ScriptParam final
{
public:
    // Looks up the global function; logs when there is none.
    ScriptParam(const char* functionName, int32_t argumentCount, int32_t resultCount);
    // Inside a native function, restores its frame; otherwise pops nothing.
    ~ScriptParam();
    ScriptParam(const ScriptParam&) = delete;
    ScriptParam& operator=(const ScriptParam&) = delete;

    // Pushes an argument; nothing without a state or a function.
    void PushString(const char* text);
    void PushNumber(float value);
    // Pushes a handle of the script class with that id.
    void PushHandle(int classIndex, const UniqID& id);
    // Calls the function; a script error is logged with its kind and the function's name, and
    // the results are then unreadable. A function that failed too often in this level is not
    // called; its results read as the fallbacks.
    void Execute();

    // Result i (1 = the first) as a number, booleans as 1 and 0; 0 with a log line before a good
    // Execute, 0 for a result that is not there. The fallback for a number that is not finite
    // and for a function no longer called.
    double GetNumber(int i, double fallback = 0) const;
    // Result i as a text, null for a value that is no text and for a function no longer called;
    // null with a log line before a good Execute.
    const char* GetString(int i) const;
    // The x, y, z of the Vector3 at the stack position (negative: from the top), results or not;
    // (0, 0, 0) with a log line for a value of another kind, and for one not finite.
    Vector3 GetVector3(int position) const;
    // The x, y, z of element k of the table at the stack position; 1 for each without a table,
    // and (1, 1, 1) for a vector not finite.
    Vector3 GetTableVector3(int position, int k) const;
    // Element k of the table at the stack position into out when it is a finite Vector3; false
    // with a log line otherwise (no table, no such element, another kind, not finite).
    bool GetTableVector3Checked(int position, int k, Vector3& out) const;

    // A function that fails this often within a level is no longer called.
    static constexpr int kFailuresToFallBack = 3;
    // Forgets the failures and the logged answers: a new level, or a new state.
    static void ForgetFailures();

private:
    bool CanPush(int extra);
    // True for a finite answer; else logs it once for the function.
    bool IsFinite(double value) const;
    bool IsFinite(const Vector3& value) const;

    lua_State* m_state = nullptr;
    int32_t m_argumentCount = 0;
    int32_t m_resultCount = 0;
    bool m_found = false;
    bool m_executed = false;
    // The function failed too often in this level: not called, its results the fallbacks.
    bool m_fallenBack = false;
    String m_functionName;
    // The stack top the call works above: 0 at the top level, the frame's top inside a native function.
    int m_base = 0;
    bool m_nested = false;
};
