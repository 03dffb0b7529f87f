#pragma once
// The dispatcher's service part for the general and game-flow functions of the
// script API, the vector and rotation values and the difficulty constants.

#include "script/ScriptBase.h"

class ScriptDispatcherServices : public virtual ScriptBase
{
public:
    ScriptDispatcherServices() = default;
    ~ScriptDispatcherServices() override = default;

protected:
    // Registers the functions in the API's order, then the classes and the difficulty constants.
    static void RegisterGeneralFunctions(lua_State* L);
};
