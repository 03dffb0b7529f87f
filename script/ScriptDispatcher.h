#pragma once
// The script system as the game sees it: the one Lua state with the whole
// script API registered by the service parts, and the game's ways into it:
// running script files and global script functions, the level's loader, and
// clearing the script data between levels.

#include "script/ScriptDispatcherServices.h"
#include "script/ScriptServicesEnvironment.h"
#include "script/ScriptServicesMovie.h"
#include "script/ScriptServicesTriggers.h"

class ScriptDispatcher final : public ScriptServicesTriggers,
                               public ScriptDispatcherServices,
                               public ScriptServicesEnvironment,
                               public ScriptServicesMovie
{
public:
    // Creates the state and registers the general, vector, environment, map, sound and movie API on it.
    // The root then calls ScriptServicesTriggers::Register.
    ScriptDispatcher();
    ~ScriptDispatcher() override;

    // Calls the script's global "LoadLevel" with the level's script folder after emptying the Lua
    // stack; its result as an int, 0 when it is not a number, when "LoadLevel" failed (logged with
    // its traceback) or is not a function (logged with the name).
    int LoadLevel(const char* name);
    // Runs a script file of the virtual file system; false without a state, for a file that
    // cannot be read (logged), an empty file (silently) or a script error (logged).
    bool LoadScriptFile(const char* path);
    // Runs the global function for a truth value: true when it returned a number other than 0;
    // false with a log entry when the global is not a function, false on a script error.
    bool ExecuteScriptFunction(const char* name);
    // Clears the script data (functions and constants stay); 0 without a state, else 1.
    int Reset();
};

// True when the Lua global of that name is a function; false without a state.
bool IsScriptFunction(const char* name);
