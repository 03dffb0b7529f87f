/*
 * Keeps a place and turn relative to a scene object and works out the world values at each
 * request, so the point follows its object without being updated itself.
 */
#include "ships/ModulePoint.h"

#include "core/Transform.h"
#include "engine/SceneObject.h"

void ModulePoint::Set(SceneObject* sceneObject, const Vector3& position, const Quaternion& rotation)
{
    object = sceneObject;
    localPosition = position;
    localRotation = rotation;
}

Vector3 ModulePoint::GetWorldPosition() const
{
    // The world transform is brought up to date when stale.
    return object != nullptr ? object->GetWorldTransform().TransformPoint(localPosition) : localPosition;
}

Quaternion ModulePoint::GetWorldOrientation() const
{
    return object != nullptr ? localRotation * object->GetWorldRotation() : localRotation;
}
