#include "core/Vector3.h"

#include "core/MathUtil.h"

#include <cmath>

Vector3 Vector3::Divide(float s) const
{
    return *this * (1.0f / s);
}

int Vector3::LargestAxis() const
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float az = std::fabs(z);
    if (ax > ay && ax > az)
        return 0;
    if (ay >= ax && ay > az)
        return 1;
    return 2;
}

Vector3 Vector3::Lerp(float t, const Vector3& a, const Vector3& b)
{
    return a + (b - a) * t;
}

Vector3 Vector3::EaseLerp(float t, const Vector3& a, const Vector3& b)
{
    return Lerp(std::sin(t * kHalfPi), a, b);
}

void Vector3::ToAzimuthElevation(const Vector3& direction, float& azimuth, float& elevation)
{
    azimuth = std::atan2(direction.x, direction.z);
    if (azimuth < 0.0f)
        azimuth += kTwoPi;
    // A tiny negative angle rounds up to exactly 2pi in float.
    if (azimuth >= kTwoPi)
        azimuth = 0.0f;
    elevation = std::fabs(direction.y) > 1.0f ? 0.0f : std::asin(direction.y);
}

float AngleBetweenVectors(const Vector3& a, const Vector3& b)
{
    // A zero vector has no direction; answering 0 keeps callers that sum angles free of NaN.
    if (a.IsZero() || b.IsZero())
        return 0.0f;
    return ClampedAcos(a.GetNormalized().Dot(b.GetNormalized()));
}

Vector3 GetUpVector(const Vector3& direction)
{
    const Vector3 n = direction.GetNormalized();
    if (std::fabs(n.y) < 0.00001f)
        return Vector3::kAxisY;
    if (std::fabs(n.y) > 0.99999f)
        return Vector3::kAxisZ;
    const float h = n.x * n.x + n.z * n.z;
    const Vector3 up = n.y > 0.0f ? Vector3(-n.x, h / n.y, -n.z) : Vector3(n.x, h / -n.y, n.z);
    // Callers use it as a rotation axis as well as a basis hint, so it leaves at unit length.
    return up.GetNormalized();
}
