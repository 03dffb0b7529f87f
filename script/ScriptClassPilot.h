#pragma once
// The script class Pilot (22) over a GamePilot: its skills, perks and
// properties, its flight, role, group and ship, its place (in space, at the
// base, ejected), the escort test of its flight's leader, the first-rocket
// camera focus, a radio message through the game interface, and Kill.

#include <lua.h>

namespace ScriptClassPilot
{
void RegisterPilotClass(lua_State* L);
} // namespace ScriptClassPilot
