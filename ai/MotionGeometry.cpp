/*
 * Works out collision impulses and unit directions that stay usable when the geometry gives none.
 */
#include "ai/MotionGeometry.h"

#include "core/Rand.h"

#include <cmath>

Vector3 RandomUnitVector()
{
    return RandomDirection();
}

Vector3 NormalizedOrRandom(const Vector3& v)
{
    const float length = v.Length();
    // Written as a negated test so that a NaN length also takes the random direction.
    if (!(length > 0.0f) || !std::isfinite(length))
        return RandomUnitVector();
    return v * (1.0f / length);
}

void ComputeElasticImpulses(const Vector3& position1, float mass1, const Vector3& velocity1,
                            const Vector3& position2, float mass2, const Vector3& velocity2,
                            Vector3& impulse1, Vector3& impulse2)
{
    const Vector3 n = NormalizedOrRandom(position2 - position1);
    const float u = (velocity2 - velocity1).Dot(n);
    const bool finite1 = std::isfinite(mass1);
    const bool finite2 = std::isfinite(mass2);
    impulse1 = Vector3::kZero;
    impulse2 = Vector3::kZero;
    if (finite1 && finite2 && mass1 + mass2 > 0.0f)
    {
        // Masses 1 and 3 with u = -4 give -6 along n: the first body changes by -6, the second by
        // +2, and u turns to +4.
        impulse1 = n * (2.0f * u * mass1 * mass2 / (mass1 + mass2));
        impulse2 = -impulse1;
    }
    else if (finite1)
        impulse1 = n * (2.0f * u * mass1);
    else if (finite2)
        impulse2 = -(n * (2.0f * u * mass2));
}
