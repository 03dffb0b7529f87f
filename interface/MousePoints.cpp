#include "interface/MousePoints.h"

#include "engine/Camera.h"
#include "engine/Frustum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kZeroComponent = 1e-6f;
constexpr float kRoundingShare = 1e-5f;

bool IsZero(const Vector3& v)
{
    return std::fabs(v.x) <= kZeroComponent && std::fabs(v.y) <= kZeroComponent &&
           std::fabs(v.z) <= kZeroComponent;
}

// The unit vector along v, scaled first so that a vector from a ray that never meets its plane
// does not overflow; zero for a vector of no length.
Vector3 UnitOrZero(const Vector3& v)
{
    const float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (largest == 0.0f || !std::isfinite(largest))
        return Vector3::kZero;
    const Vector3 scaled = v * (1.0f / largest);
    return scaled * (1.0f / scaled.Length());
}
} // namespace

Vector3 MousePlanePoint(const Camera* camera, float x, float y, float height, float maxDistance)
{
    const Vector3 ray = camera != nullptr ? camera->ScreenToWorldDirection(x, y) : Vector3::kZero;
    if (IsZero(ray))
        return {0.0f, height, 0.0f};
    const Vector3 eye = camera->GetWorldPosition();
    const Plane plane{{0.0f, 1.0f, 0.0f}, height};
    const float t = plane.RayDistance(eye, ray);
    const Vector3 under{eye.x, height, eye.z};
    const Vector3 met = eye + UnitOrZero(ray) * t;
    // The way from the point under the camera along the plane; rounding leaves a ray that meets
    // the plane right under the camera a little way off, which is no way at all.
    Vector3 away{met.x - under.x, 0.0f, met.z - under.z};
    if (away.Length() <= kRoundingShare * (1.0f + eye.Length()))
        away = Vector3::kZero;
    if (t < 0.0f)
        return under + UnitOrZero(-away) * maxDistance;
    if (away.Length() <= maxDistance)
        return met;
    // A ray along the plane never meets it: the point lies its way at the distance.
    if (t == FLT_MAX)
        away = Vector3{ray.x, 0.0f, ray.z};
    return under + UnitOrZero(away) * maxDistance;
}

Vector3 MouseHeightPoint(const Camera* camera, float x, float y, const Vector3& point, float maxDistance)
{
    if (camera == nullptr)
        return Vector3::kZero;
    const Vector3 ray = camera->ScreenToWorldDirection(x, y);
    const Vector3 eye = camera->GetWorldPosition();
    const Quaternion& rotation = camera->GetWorldRotation();
    Vector3 facing = rotation.GetAxisZ();
    facing.y = 0.0f;
    // Looking straight down or up, the camera's up axis lies along the ground instead.
    if (IsZero(facing))
    {
        facing = rotation.GetAxisY();
        facing.y = 0.0f;
    }
    facing = UnitOrZero(facing);
    const Plane plane{facing, facing.Dot(point)};
    float v = plane.RayDistance(eye, ray);
    if (std::fabs(v) > maxDistance || v < 0.0f)
        v = maxDistance;
    return eye + ray * v;
}
