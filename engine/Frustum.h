#pragma once
// View volumes: a list of planes with point and sphere tests. The engine keeps
// the frustum of its projection in view space, each camera moves a copy to its
// place in the world, and rectangle selection builds one through a screen
// rectangle.

#include "core/Transform.h"
#include "core/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct BoundingSphere;
struct Matrix4;
struct SphereSet;

// A point p lies on the inner side when normal . p - distance >= 0.
struct Plane
{
    Vector3 normal;
    float distance = 0.0f;

    // The plane through the three points; the inner side is the one the winding p, q, r faces.
    static Plane FromPoints(const Vector3& p, const Vector3& q, const Vector3& r);
    // normal . point - distance: positive on the inner side.
    float SignedDistance(const Vector3& point) const { return normal.Dot(point) - distance; }
    // How far along the direction (in its lengths) the ray from the origin meets the plane; the
    // largest float for a ray along the plane.
    float RayDistance(const Vector3& origin, const Vector3& direction) const
    {
        const float along = normal.Dot(direction);
        return along == 0.0f ? 3.4028235e38f : (distance - normal.Dot(origin)) / along;
    }
};

class Frustum
{
public:
    Frustum() = default;
    Frustum(const Frustum&) = default;
    Frustum& operator=(const Frustum&) = default;
    virtual ~Frustum() = default;

    // Makes n planes; the planes are reset when the count changes.
    void SetPlaneCount(int32_t n);
    int32_t GetPlaneCount() const { return int32_t(m_planes.size()); }
    const Plane& GetPlane(int32_t index) const { return m_planes[size_t(index)]; }

    // True when the sphere lies wholly behind some plane (a touching sphere is inside);
    // false for a frustum without planes.
    bool IsSphereOutside(const Vector3& centre, float radius) const;
    // True when the point is behind some plane, with the index of the first such plane in
    // planeIndex (the plane count when it is inside).
    bool IsPointOutside(const Vector3& point, int32_t* planeIndex = nullptr) const;
    // Not outside; with wholly, true only when the sphere lies inside every plane.
    bool ContainsSphere(const Vector3& centre, float radius, bool wholly) const;
    // IsSphereOutside and ContainsSphere for a bounding-sphere record.
    bool IsSphereRecordOutside(const BoundingSphere& sphere) const;
    bool ContainsSphereRecord(const BoundingSphere& sphere, bool wholly) const;
    // Outside when the outer sphere is, or when every sub-sphere is (so also without any).
    bool IsSphereSetOutside(const SphereSet& set) const;
    // Not outside; with wholly, true when every sub-sphere lies wholly inside.
    bool ContainsSphereSet(const SphereSet& set, bool wholly) const;

    // The six planes (left, right, top, bottom, near, far) of a row-vector projection matrix,
    // each divided by the length of its normal when normalise is set.
    void FromProjection(const Matrix4& projection, bool normalise);
    // Moves every plane from the space of the transform's child into its parent's space.
    void Transform(const ::Transform& transform);
    // The five planes of a pyramid: four sides through the apex and the corners p1, p2, p4, p3
    // around the base, and the base through p1, p2, p4.
    void FromCorners(const Vector3& apex, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                     const Vector3& p4);

private:
    std::vector<Plane> m_planes;
};
