/*
 * Scatters a vector by two rotations, so that callers get a varied direction of unchanged length.
 */
#include "ai/RandomDirectionInCone.h"

#include "core/Quaternion.h"
#include "core/Rand.h"

Vector3 RandomDirectionInCone(const Vector3& v, float halfAngle)
{
    if (v.LengthSq() < 0.01f)
        return v;
    const float unit = 1.0f / static_cast<float>(kRandMax);
    const float tilt = (static_cast<float>(Rand()) * unit * 2.0f - 1.0f) * halfAngle;
    const float spin = static_cast<float>(Rand()) * unit * 6.2831855f;
    const float length = v.Length();
    const Vector3 axis = v * (1.0f / length);
    Vector3 turned = v;
    Quaternion::FromAxisAngle(GetUpVector(axis), tilt).Rotate(turned);
    // The spin must come second: turning the untilted vector about its own axis would change
    // nothing.
    Quaternion::FromAxisAngle(axis, spin).Rotate(turned);
    return turned;
}
