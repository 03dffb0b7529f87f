#pragma once
// The script classes over the forces: Team (a GameTeam), Group (a ShipGroup),
// Flight (a ShipFlight, whose orders go through its FlightAIControl) and Radar
// (no methods; the radars a group would make are not part of the game yet, so
// no handle of one is ever made). A method finds its object by the handle's
// "id" without raising the id counter; a handle whose object is gone makes it
// do nothing.

#include "script/ScriptBase.h"

#include <lua.h>

#include <cstddef>

namespace ScriptClassForces
{
// Team (20): CreateGroup, AddPilot, CheckAllegiance.
void RegisterTeamClass(lua_State* L);
// Group (19): CreateFlight, CreateRadar, CreateShipAttachedRadar, DeleteRadar, HavePerk.
void RegisterGroupClass(lua_State* L);
// Flight (21): the members, the orders, the formation and the counts.
void RegisterFlightClass(lua_State* L);
// Radar (24), without methods.
void RegisterRadarClass(lua_State* L);

// The one result of a yes-or-no method: 1 for yes, nil for no.
int ReturnTruth(lua_State* L, bool yes);
// Adds the methods to the method table at the top of the stack, in their order.
template <size_t N> void RegisterMethods(lua_State* L, const ScriptFunction (&methods)[N])
{
    for (const ScriptFunction& method : methods)
        ScriptBase::RegisterScriptMethod(L, method.name, method.function);
}
} // namespace ScriptClassForces
