/*
 * Builds sets of planes from a projection matrix or a pyramid's corners, moves them between spaces
 * and tests points and spheres against them. The tests rest on Plane::SignedDistance, and the
 * record and set versions hand their spheres to the plain sphere tests. Sphere tests and Transform
 * count on unit normals, so FromProjection needs normalise set before them.
 */
#include "engine/Frustum.h"

#include "core/Matrix4.h"
#include "engine/SceneObject.h"

#include <cmath>

Plane Plane::FromPoints(const Vector3& p, const Vector3& q, const Vector3& r)
{
    Plane plane;
    // The winding picks the side: p (0,0,0), q (1,0,0), r (1,1,0) give the normal (0,0,1), and
    // swapping q and r turns it round.
    plane.normal = (q - p).Cross(r - q).GetNormalized();
    plane.distance = plane.normal.Dot(p);
    return plane;
}

void Frustum::SetPlaneCount(int32_t n)
{
    if (n < 0)
        n = 0;
    // With an unchanged count the old planes stay, so the builders below overwrite each one.
    if (n != GetPlaneCount())
        m_planes.assign(size_t(n), Plane{});
}

bool Frustum::IsSphereOutside(const Vector3& centre, float radius) const
{
    for (const Plane& plane : m_planes)
    {
        // A sphere beyond a corner may be behind no single plane, so a false result does not prove
        // that it overlaps the volume.
        if (plane.SignedDistance(centre) < -radius)
            return true;
    }
    return false;
}

bool Frustum::IsPointOutside(const Vector3& point, int32_t* planeIndex) const
{
    int32_t index = 0;
    for (; index < GetPlaneCount(); ++index)
    {
        if (m_planes[size_t(index)].SignedDistance(point) < 0.0f)
            break;
    }
    if (planeIndex != nullptr)
        *planeIndex = index;
    return index < GetPlaneCount();
}

bool Frustum::ContainsSphere(const Vector3& centre, float radius, bool wholly) const
{
    if (!wholly)
        return !IsSphereOutside(centre, radius);
    for (const Plane& plane : m_planes)
    {
        if (plane.SignedDistance(centre) < radius)
            return false;
    }
    return true;
}

bool Frustum::IsSphereRecordOutside(const BoundingSphere& sphere) const
{
    return IsSphereOutside(sphere.centre, sphere.radius);
}

bool Frustum::ContainsSphereRecord(const BoundingSphere& sphere, bool wholly) const
{
    return ContainsSphere(sphere.centre, sphere.radius, wholly);
}

bool Frustum::IsSphereSetOutside(const SphereSet& set) const
{
    if (IsSphereRecordOutside(set.outer))
        return true;
    for (const BoundingSphere& sphere : set.subSpheres)
    {
        if (!IsSphereRecordOutside(sphere))
            return false;
    }
    return true;
}

bool Frustum::ContainsSphereSet(const SphereSet& set, bool wholly) const
{
    if (!wholly)
        return !IsSphereSetOutside(set);
    // The outer sphere plays no part here: it may stick out while each sub-sphere fits.
    for (const BoundingSphere& sphere : set.subSpheres)
    {
        if (!ContainsSphereRecord(sphere, true))
            return false;
    }
    return true;
}

void Frustum::FromProjection(const Matrix4& projection, bool normalise)
{
    const auto at = [&projection](int row, int col) { return projection.m[4 * row + col]; };
    const auto column = [&at](int col) { return Vector3(at(0, col), at(1, col), at(2, col)); };
    // Each plane is a clip condition such as x + w >= 0 written as normal . p - distance >= 0,
    // so the constant terms of the clip coordinates enter with the opposite sign.
    SetPlaneCount(6);
    m_planes[0] = {column(0) + column(3), -(at(3, 0) + at(3, 3))};
    m_planes[1] = {column(3) - column(0), at(3, 0) - at(3, 3)};
    m_planes[2] = {column(3) - column(1), at(3, 1) - at(3, 3)};
    m_planes[3] = {column(1) + column(3), -(at(3, 1) + at(3, 3))};
    // Near is z >= 0 without w, so the projection must map depth to 0..w.
    m_planes[4] = {column(2), -at(3, 2)};
    m_planes[5] = {column(3) - column(2), at(3, 2) - at(3, 3)};
    if (!normalise)
        return;
    for (Plane& plane : m_planes)
    {
        const float length = plane.normal.Length();
        if (length > 0.0f)
        {
            plane.normal = plane.normal.Divide(length);
            plane.distance /= length;
        }
    }
}

void Frustum::Transform(const ::Transform& transform)
{
    for (Plane& plane : m_planes)
    {
        // This point lies on the plane only for a unit normal. Normal (0,0,1), distance 2, scale
        // 3, no rotation and position (0,0,5) take it to z 6, then 11, the new distance.
        Vector3 point = plane.normal * plane.distance;
        transform.rotation.Rotate(plane.normal);
        if (transform.HasScale())
            point = point.MultiplyComponents(transform.GetScale());
        transform.rotation.Rotate(point);
        plane.distance = (point + transform.position).Dot(plane.normal);
    }
}

void Frustum::FromCorners(const Vector3& apex, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                          const Vector3& p4)
{
    SetPlaneCount(5);
    // With the apex at the origin and p1 (-1,1,1), p2 (1,1,1), p3 (-1,-1,1), p4 (1,-1,1) all five
    // normals face inwards; a mirrored order turns them outwards.
    m_planes[0] = Plane::FromPoints(apex, p1, p3);
    m_planes[1] = Plane::FromPoints(apex, p4, p2);
    m_planes[2] = Plane::FromPoints(apex, p2, p1);
    m_planes[3] = Plane::FromPoints(apex, p3, p4);
    m_planes[4] = Plane::FromPoints(p1, p2, p4);
}
