#pragma once
// One call from the game into a global function of the mission scripts: make
// one on the stack, push exactly the announced arguments, Execute, read the
// results, let it go. Nothing here raises an error into the caller: a missing
// function, a script error or a read before a good Execute is logged and reads
// as 0, null or a zero vector.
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
    // the results are then unreadable.
    void Execute();

    // Result i (1 = the first) as a number, booleans as 1 and 0; 0 with a log line before a good
    // Execute, 0 for a result that is not there.
    double GetNumber(int i) const;
    // Result i as a text, null for a value that is no text; null with a log line before a good Execute.
    const char* GetString(int i) const;
    // The x, y, z of the Vector3 at the stack position (negative: from the top), results or not;
    // (0, 0, 0) with a log line for a value of another kind.
    Vector3 GetVector3(int position) const;
    // The x, y, z of element k of the table at the stack position; 1 for each without a table.
    Vector3 GetTableVector3(int position, int k) const;
    // Element k of the table at the stack position into out when it is a Vector3; false with a
    // log line otherwise (no table, no such element, another kind).
    bool GetTableVector3Checked(int position, int k, Vector3& out) const;

private:
    bool CanPush(int extra);

    lua_State* m_state = nullptr;
    int32_t m_argumentCount = 0;
    int32_t m_resultCount = 0;
    bool m_found = false;
    bool m_executed = false;
    String m_functionName;
    // The stack top the call works above: 0 at the top level, the frame's top inside a native function.
    int m_base = 0;
    bool m_nested = false;
};
