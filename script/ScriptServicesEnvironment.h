#pragma once
// The dispatcher's service part for the surroundings of a mission: the sky and
// environment, the strategic map's view, navigation points, lines and clouds,
// portals, sounds and music, and the script data saved to "ScriptFile.SAV" and
// read back.

#include "script/ScriptBase.h"

class ScriptServicesEnvironment : public virtual ScriptBase
{
public:
    ScriptServicesEnvironment() = default;
    ~ScriptServicesEnvironment() override = default;

    // The file "reload_script" writes the script data to and reads it back from.
    static constexpr const char* kReloadFile = "ScriptFile.SAV";

protected:
    // Registers the functions and the classes NavPoint, Portal and Line in the API's order.
    static void RegisterEnvironmentFunctions(lua_State* L);
};
