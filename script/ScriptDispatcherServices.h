#pragma once
// The dispatcher's service part for the general and game-flow functions of the
// script API, the vector and rotation values and the difficulty constants.

#include "core/IndexedList.h"
#include "script/ScriptBase.h"

class GameObject;

class ScriptDispatcherServices : public virtual ScriptBase
{
public:
    ScriptDispatcherServices() = default;
    ~ScriptDispatcherServices() override = default;

    // The battle camera onto the objects (none: it stays), and a following camera to the angles
    // and distance; the scripts' focus on ships, portals and flights.
    static void FocusCamera(const IndexedList<GameObject>& objects, float azimuth = 0.0f, float elevation = 0.0f,
                            float distance = 10.0f);

protected:
    // Registers the functions in the API's order, then the classes and the difficulty constants.
    static void RegisterGeneralFunctions(lua_State* L);
};
