#pragma once
// Positions, directions and rotations in the scripts: the value classes Vector3
// and Quaternion, made by their global functions as tables of the class with "id"
// 0 and the number fields, with the operators + - * on vectors, * on rotations
// and the vector method Rotate. Every result is a new table.

#include <lua.h>

namespace ScriptVectors
{
// "Vector3"([x, y, z]): the last three arguments, or (0, 0, 0) with fewer than three.
int NewVector3(lua_State* L);
// "Quaternion"(axis, angle) or (x, y, z, w): the rotation by angle radians about the axis, the
// four last arguments as they are, or the identity.
int NewQuaternion(lua_State* L);
// The class Vector3 (35) with Rotate and the tag methods "add", "sub" and "mul".
void RegisterVector3Class(lua_State* L);
// The class Quaternion (36) with the tag method "mul".
void RegisterQuaternionClass(lua_State* L);
} // namespace ScriptVectors
