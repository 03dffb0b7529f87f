/*
 * Answers ray, box and sphere queries with plain geometry and no state of its own. The ray and
 * sweep distances use -1 for no hit, so callers must test for it before comparing distances. Set
 * queries try the outer sphere first and look at the sub-spheres only when it is met, which
 * assumes that the outer sphere encloses them. Both sweeps project the other centre onto the
 * motion and compare the sideways miss with the sum of the radii, as if a point moved against one
 * larger sphere.
 */
#include "engine/MeshCollision.h"

#include <cmath>
#include <limits>

float RayTrianglesDistance(std::span<const Vector3> positions, std::span<const int32_t> indices,
                           std::span<const Vector3> faceNormals, const Vector3& origin,
                           const Vector3& direction)
{
    const size_t triangleCount = indices.size() / 3;
    float best = std::numeric_limits<float>::max();
    for (size_t t = 0; t < triangleCount && t < faceNormals.size(); ++t)
    {
        const int32_t* corner = &indices[3 * t];
        if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0 ||
            static_cast<size_t>(corner[0]) >= positions.size() ||
            static_cast<size_t>(corner[1]) >= positions.size() ||
            static_cast<size_t>(corner[2]) >= positions.size())
            continue;
        const Vector3& normal = faceNormals[t];
        const float facing = normal.Dot(direction);
        // Drops back faces and edge-on faces, and in this negated form a NaN as well, so the
        // division below never has a zero divisor.
        if (!(facing < 0.0f))
            continue;
        const Vector3 points[3] = {positions[corner[0]], positions[corner[1]], positions[corner[2]]};
        // Distance to the face's plane: for a plane at z = 5 with normal (0, 0, -1) and a ray from
        // the origin along +z, -5 / -1 = 5.
        const float s = normal.Dot(points[0] - origin) / facing;
        if (s < 0.0f || s >= best)
            continue;
        const Vector3 hit = origin + direction * s;
        bool inside = true;
        for (int edge = 0; edge < 3 && inside; ++edge)
        {
            const Vector3& start = points[edge];
            const Vector3& end = points[(edge + 1) % 3];
            // The cross product points out of the triangle when the corners run counter-clockwise
            // around the normal. Zero counts as inside, so a ray through an edge shared by two
            // triangles does not slip between them.
            inside = (hit - start).Dot((end - start).Cross(normal)) <= 0.0f;
        }
        if (inside)
            best = s;
    }
    return best == std::numeric_limits<float>::max() ? -1.0f : best;
}

void GrowBox(Vector3& centre, Vector3& halfExtents, const Vector3& point)
{
    float* const c[3] = {&centre.x, &centre.y, &centre.z};
    float* const e[3] = {&halfExtents.x, &halfExtents.y, &halfExtents.z};
    const float p[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = p[axis] - *c[axis];
        const float extent = *e[axis];
        if (d > extent)
        {
            // The opposite face stays where it is: centre 0, extent 1 and a point at 4 give shift
            // 1.5, centre 1.5 and extent 2.5, so the box spans -1 to 4.
            const float shift = (d - extent) / 2.0f;
            *c[axis] += shift;
            *e[axis] = d - shift;
        }
        else if (-d > extent)
        {
            const float shift = (-d - extent) / 2.0f;
            *c[axis] -= shift;
            *e[axis] = -d - shift;
        }
    }
}

void ComputeBox(std::span<const Vector3> positions, Vector3& centre, Vector3& halfExtents)
{
    centre = {};
    halfExtents = {};
    if (positions.empty())
        return;
    centre = positions[0];
    constexpr float kMax = std::numeric_limits<float>::max();
    Vector3 low{kMax, kMax, kMax};
    Vector3 high{-kMax, -kMax, -kMax};
    for (size_t i = 1; i < positions.size(); ++i)
    {
        const Vector3& p = positions[i];
        // fmin and fmax pass over a NaN coordinate instead of letting it spread into the corners.
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    // With a single position the corners still hold their extreme start values and must not reach
    // GrowBox.
    if (positions.size() == 1)
        return;
    GrowBox(centre, halfExtents, low);
    GrowBox(centre, halfExtents, high);
}

bool SpheresIntersect(const BoundingSphere& a, const BoundingSphere& b)
{
    const float reach = a.radius + b.radius;
    // Comparing squares saves the root. Exact touching counts here, while the sweep tests below
    // require a real overlap of the paths.
    return (a.centre - b.centre).LengthSq() <= reach * reach;
}

bool SphereSetsIntersect(const SphereSet& a, const SphereSet& b, int32_t& indexA, int32_t& indexB)
{
    // The indices are written only on success, so after false they hold whatever the caller put
    // there.
    if (!SpheresIntersect(a.outer, b.outer))
        return false;
    for (size_t i = 0; i < a.subSpheres.size(); ++i)
    {
        for (size_t j = 0; j < b.subSpheres.size(); ++j)
        {
            if (SpheresIntersect(a.subSpheres[i], b.subSpheres[j]))
            {
                indexA = static_cast<int32_t>(i);
                indexB = static_cast<int32_t>(j);
                return true;
            }
        }
    }
    return false;
}

float BoundingSphere::RayDistance(const Vector3& origin, const Vector3& direction) const
{
    if (!RayMayHit(origin, direction))
        return -1.0f;
    const float m = (centre - origin).Dot(direction);
    const Vector3 closest = origin + direction * m;
    const float missSq = (centre - closest).LengthSq();
    // Steps back from the closest point to the entry point: 10 along the ray with radius 5 and a
    // miss of 3 gives 10 - 4 = 6. The root needs a miss no larger than the radius.
    return (closest - origin).Length() - std::sqrt(radius * radius - missSq);
}

float SphereSet::RayDistance(const Vector3& origin, const Vector3& direction) const
{
    if (outer.RayDistance(origin, direction) == -1.0f)
        return -1.0f;
    float best = -1.0f;
    for (const BoundingSphere& sphere : subSpheres)
    {
        const float distance = sphere.RayDistance(origin, direction);
        // The outer sphere's distance is not used as a result, so a set without sub-spheres gives
        // -1 even when the ray meets the outer sphere.
        if (distance != -1.0f && (best == -1.0f || distance < best))
            best = distance;
    }
    return best;
}

bool SphereSweepHits(const BoundingSphere& a, const Vector3& motion, const BoundingSphere& b,
                     bool allowBehind)
{
    if (motion.IsZero())
        return false;
    const float length = motion.Length();
    const Vector3 unit = motion * (1.0f / length);
    const Vector3 toB = b.centre - a.centre;
    const float along = unit.Dot(toB);
    const float reach = a.radius + b.radius;
    // The far limit ignores the sideways miss: with reach 3 and length 10, a centre 12 ahead
    // passes (9 <= 10) and one 14 ahead does not.
    if (along < (allowBehind ? -reach : 0.0f) || along - reach > length)
        return false;
    return (b.centre - (a.centre + unit * along)).Length() < reach;
}

float SphereSweepDistance(const BoundingSphere& a, const Vector3& motion, const BoundingSphere& b,
                          Vector3& contact)
{
    if (motion.IsZero())
        return -1.0f;
    const float reach = a.radius + b.radius;
    const Vector3 toB = b.centre - a.centre;
    // Turning away overlapping pairs also ensures that the touching position found below does not
    // lie behind the start.
    if (toB.Length() < reach)
        return -1.0f;
    const float length = motion.Length();
    const Vector3 unit = motion * (1.0f / length);
    const float along = unit.Dot(toB);
    if (along < 0.0f || along - reach > length)
        return -1.0f;
    const Vector3 closest = a.centre + unit * along;
    const float miss = (b.centre - closest).Length();
    if (miss >= reach)
        return -1.0f;
    // Backs off from the closest point to where the centres are exactly reach apart: along 10,
    // reach 5 and miss 3 give 10 - 4 = 6.
    const Vector3 touchCentre = closest - unit * std::sqrt(reach * reach - miss * miss);
    const float distance = (touchCentre - a.centre).Length();
    // The earlier limit was only rough: in that example a motion of 5.5 passes it (10 - 5 = 5) but
    // ends before the contact at 6.
    if (distance > length)
        return -1.0f;
    // The contact lies on the surface of a at its touching position, towards the centre of b; it
    // is left untouched when the result is -1.
    contact = touchCentre + (b.centre - touchCentre).GetNormalized() * a.radius;
    return distance;
}
