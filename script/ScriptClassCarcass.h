#pragma once
// The scripts' handle on a hull in space: the script class "Carcass" with its
// methods, which move, turn and order ships, give them pilots and modules, play
// effects on their meshes and destroy them. The portal class shares some of them.

#include <lua.h>

namespace ScriptCarcass
{
// Registers the class and its methods in the API's order.
void RegisterCarcassClass(lua_State* L);

// Methods the portal class registers as its own: a timed material effect on the mesh, the hit
// points, and the effects a script hangs on the mesh and takes off again.
int PlayFX(lua_State* L);
int SetHP(lua_State* L);
int AddMeshFX(lua_State* L);
int RemoveMeshFX(lua_State* L);
} // namespace ScriptCarcass
