#pragma once
// The number constants and name texts that mission scripts read as globals:
// trigger events, camera axes and types, flight roles, relations, quest states
// and mission exit codes, and the names of the player's team, group and
// mothership. The numbers stay out of the saved script state and survive its
// reset; the texts are on the fixed list of unsaved names.

#include <lua.h>

// Makes every constant a global of the state (nothing without a state).
void RegisterScriptConstants(lua_State* L);
