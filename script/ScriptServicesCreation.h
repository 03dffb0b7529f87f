#pragma once
// The script functions that put a mission's objects into the world: pilots from
// the pilot database, teams, hulls at a free place, floating modules, the
// player's team at its place, and the relations between teams and groups. The
// general functions' table registers them in the API's order.

#include <lua.h>

namespace ScriptServicesCreation
{
int CreatePilot(lua_State* L);
// Kept for old scripts: pilots are given to ships by the ship's AssignPilot.
int AssignPilotToShip(lua_State* L);
int CreateTeam(lua_State* L);
int CreateCarcass(lua_State* L);
// Kept for old scripts: the mothership is the big ship of the player's flight "Mothership".
int SetPlayerMotherShip(lua_State* L);
int AddPilotToPlayer(lua_State* L);
int PlaceModule(lua_State* L);
int GetPlayerMotherShip(lua_State* L);
int PlacePlayerShipsToHangar(lua_State* L);
int SetInitTeamRelation(lua_State* L);
int SetGroupRelation(lua_State* L);
int GetGroupRelation(lua_State* L);
int CreatePlayerTeam(lua_State* L);
} // namespace ScriptServicesCreation
