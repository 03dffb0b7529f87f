/*
 * Blends linearly between two vectors, without clamping t.
 */
#include "core/Vector4.h"

void Vector4::Lerp(const Vector4& other, float t, Vector4& result) const
{
    // The temporary is complete before the assignment, so result may alias either input.
    result =
        Vector4(x + t * (other.x - x), y + t * (other.y - y), z + t * (other.z - z), w + t * (other.w - w));
}
