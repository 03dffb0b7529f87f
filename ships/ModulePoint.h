#pragma once
// The point a shot or rocket leaves from: a place and rotation bound to a scene
// object (a ship's or module's mesh), or standing in the world when it has none.
// It also remembers when a shot last played its fire sound there, so that a
// fast gun does not play a sound per shot.

#include "core/Quaternion.h"
#include "core/Vector3.h"

class SceneObject;

struct ModulePoint
{
    // The game time of the last fire sound played at this point.
    float lastFireSoundTime = 0.0f;
    // The object the point is bound to; null: the point is in the world.
    SceneObject* object = nullptr;
    Vector3 localPosition;
    Quaternion localRotation;

    // Binds the point to the object (null: none) with its place and rotation there.
    void Set(SceneObject* sceneObject, const Vector3& position, const Quaternion& rotation);
    // The local position through the object's world transform; the local position without an object.
    Vector3 GetWorldPosition() const;
    // The local rotation times the object's world rotation; the local rotation without an object.
    Quaternion GetWorldOrientation() const;
};
