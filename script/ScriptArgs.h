#pragma once
// How the registered script functions read their arguments and hand back
// values. No reader raises a Lua error: a text that is not text reads as "", a
// number that is no number as 0, and the values are read raw, so no metamethod
// a script set runs inside the game's code.

#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector3.h"

#include <lua.h>

#include <cstdint>

class GameObject;

namespace ScriptArgs
{
// The value truncated toward zero, clamped to the int range; NaN is 0.
int ClampToInt(double value);
// The argument as text, a number's in Lua's form; "" for a missing argument, nil, a table, a
// function or a boolean. A copy: the argument itself stays as it was.
String Text(lua_State* L, int index);
// The argument as a number (true 1, false 0, a text that converts, else 0).
double Number(lua_State* L, int index);
// The argument truncated to an int (ClampToInt).
int Int(lua_State* L, int index);
// The argument as a float.
float Float(lua_State* L, int index);

// The most entries a list from a script may hold: the size comes from the script, so a list claiming
// more (say {n = 1e9}) would have the game loop and allocate far past the script's own limits.
inline constexpr int kMaxListEntries = 4096;
// The size of the list at the index as Lua 4 reads it (Lua4::GetN); -1 with a log line when it
// claims more than kMaxListEntries entries.
int ListCount(lua_State* L, int index);

// The fields "x", "y", "z" of the table argument, each logged and read as 0 when it is missing
// (ScriptBase::GetNumericField2); leaves the stack as it was.
Vector3 Vector(lua_State* L, int index);
// The fields "x", "y", "z" of the table at the index read without a log line, a missing field as 0;
// the target unchanged when the value is not a table.
void ReadVectorQuietly(lua_State* L, int index, Vector3& target);
// The same with "x", "y", "z", "w".
void ReadQuaternionQuietly(lua_State* L, int index, Quaternion& target);
// Pushes a new Vector3 value ("id" 0, then "x", "y", "z").
void PushVector3(lua_State* L, const Vector3& value);
// Pushes a new Quaternion value ("id" 0, then "x", "y", "z", "w").
void PushQuaternion(lua_State* L, const Quaternion& value);

// True when the value at the index carries the tag of the script class; never for a class not
// registered yet.
bool HasClassTag(lua_State* L, int index, int classIndex);
// The "id" of the handle at the index as a script id; 0 when it is no table or has none.
uint32_t HandleID(lua_State* L, int index);
// The live game object of a script id; null for 0 and for an id above every id given out, which
// then leaves the id counter as it is.
GameObject* FindObject(uint32_t id);
} // namespace ScriptArgs
