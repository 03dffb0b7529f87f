/*
 * Pins the results of the engine's collision arithmetic on shapes small enough to work out by
 * hand: rays against triangles and spheres, boxes around points, and resting or moving spheres
 * against each other. The functions keep no state between calls; contact points and sphere indices
 * come back through reference arguments. Distance queries answer -1 for no hit, and that covers
 * cases that are easy to overlook, such as back faces, grazing passes and spheres that already
 * overlap at the start.
 */
#include "engine/MeshCollision.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A unit cube (half-extent 1) about the origin as the flat arrays the ray test reads.
struct CubeArrays
{
    // Three indices make a triangle, and faceNormals holds one entry per triangle in the same
    // order. The ray test needs all three arrays to agree.
    std::vector<Vector3> positions;
    std::vector<int32_t> indices;
    std::vector<Vector3> faceNormals;

    CubeArrays()
    {
        const ImdWriter::Part box = ImdWriter::Box(1.0f, 1.0f, 1.0f, 0);
        for (const ImdWriter::Vertex& vertex : box.vertices)
            positions.push_back({vertex.position.x, vertex.position.y, vertex.position.z});
        for (size_t i = 0; i < box.indices.size(); ++i)
            indices.push_back(box.indices[i]);
        // Steps by whole triangles, so the normal of the triangle starting at index t lands at t /
        // 3.
        for (size_t t = 0; t < box.indices.size(); t += 3)
        {
            const ImdWriter::Vec3 n = ImdWriter::FaceNormal(box.vertices[box.indices[t]].position,
                                                            box.vertices[box.indices[t + 1]].position,
                                                            box.vertices[box.indices[t + 2]].position);
            faceNormals.push_back({n.x, n.y, n.z});
        }
    }

    float Ray(const Vector3& origin, const Vector3& direction) const
    {
        return RayTrianglesDistance(positions, indices, faceNormals, origin, direction);
    }
};

TEST(MeshCollisionTest, RaysAgainstTrianglesHitOnlyFrontFacesAhead)
{
    const CubeArrays cube;
    struct Case
    {
        const char* what;
        Vector3 origin;
        Vector3 direction;
        float expected;
    };
    // The cube's faces lie at -1 and 1, so a ray from z = -5 meets the front one after 4 units and
    // one from y = 7 meets the top after 6. From the centre the face ahead has its normal along
    // the ray, which makes it a back face and no hit.
    const Case cases[] = {
        {"straight at the front face", {0, 0, -5}, {0, 0, 1}, 4.0f},
        {"off centre at the top face", {0.5f, 7, -0.5f}, {0, -1, 0}, 6.0f},
        {"on an edge counts as inside", {1, 0, -3}, {0, 0, 1}, 2.0f},
        {"passing beside", {1.5f, 0, -5}, {0, 0, 1}, -1.0f},
        {"pointing away", {0, 0, -5}, {0, 0, -1}, -1.0f},
        {"from inside sees only back faces", {0, 0, 0}, {0, 0, 1}, -1.0f},
        {"starting on the far side looking back", {0, 0, 4}, {0, 0, -1}, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cube.Ray(c.origin, c.direction), c.expected, 1e-5f) << c.what;

    // A triangle behind the origin is not a hit, even when facing the ray's line.
    const std::vector<Vector3> tri = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    const std::vector<int32_t> idx = {0, 1, 2};
    const std::vector<Vector3> normal = {{0, 0, -1}};
    EXPECT_FLOAT_EQ(RayTrianglesDistance(tri, idx, normal, {0, 0, -2}, {0, 0, 1}), 2.0f);
    // The normal still faces against the ray here, so only the plane's position 2 units behind the
    // origin rules the hit out.
    EXPECT_FLOAT_EQ(RayTrianglesDistance(tri, idx, normal, {0, 0, 2}, {0, 0, 1}), -1.0f);
    // Indices past the positions are skipped rather than read.
    const std::vector<int32_t> bad = {0, 1, 9};
    // Index 9 has no position among the three, which drops the only triangle and leaves no hit.
    EXPECT_FLOAT_EQ(RayTrianglesDistance(tri, bad, normal, {0, 0, -2}, {0, 0, 1}), -1.0f);
}

TEST(MeshCollisionTest, BoxHoldsEveryPosition)
{
    const std::vector<Vector3> points = {{1, 1, 1}, {-3, 2, 0}, {2, -1, 5}, {0, 0, -1}};
    Vector3 centre;
    Vector3 half;
    ComputeBox(points, centre, half);
    // Centre and half size come from the extremes on each axis: x runs from -3 to 2, giving -0.5
    // and 2.5.
    EXPECT_FLOAT_EQ(centre.x, -0.5f);
    EXPECT_FLOAT_EQ(half.x, 2.5f);
    EXPECT_FLOAT_EQ(centre.y, 0.5f);
    EXPECT_FLOAT_EQ(half.y, 1.5f);
    EXPECT_FLOAT_EQ(centre.z, 2.0f);
    EXPECT_FLOAT_EQ(half.z, 3.0f);

    ComputeBox(std::vector<Vector3>{{4, 5, 6}}, centre, half);
    EXPECT_FLOAT_EQ(centre.y, 5.0f);
    EXPECT_TRUE(half.IsZero());
}

TEST(MeshCollisionTest, SpheresAndSphereSets)
{
    // Touching counts as intersecting: the centres are exactly the two radii, 2 units, apart.
    EXPECT_TRUE(SpheresIntersect({1, {0, 0, 0}}, {1, {2, 0, 0}}));
    EXPECT_FALSE(SpheresIntersect({1, {0, 0, 0}}, {1, {2.001f, 0, 0}}));

    SphereSet a;
    a.outer = {3, {0, 0, 0}};
    a.subSpheres = {{1, {-2, 0, 0}}, {1, {2, 0, 0}}};
    SphereSet b;
    b.outer = {3, {4, 0, 0}};
    b.subSpheres = {{1, {6, 0, 0}}, {1, {3.5f, 0, 0}}};
    int32_t ia = -1;
    int32_t ib = -1;
    // The outer spheres overlap, 4 apart with radii of 3 each, so the sub-spheres decide. Only a's
    // at x = 2 and b's at x = 3.5 are within 2 of each other, which gives index 1 on both sides.
    EXPECT_TRUE(SphereSetsIntersect(a, b, ia, ib));
    EXPECT_EQ(ia, 1);
    EXPECT_EQ(ib, 1);
    // Now 2.5 apart, the last close pair is gone; overlapping outer spheres alone are no hit.
    b.subSpheres[1].centre.x = 4.5f;
    EXPECT_FALSE(SphereSetsIntersect(a, b, ia, ib));

    EXPECT_FLOAT_EQ((BoundingSphere{1, {0, 0, 5}}.RayDistance({0, 0, 0}, {0, 0, 1})), 4.0f);
    EXPECT_FLOAT_EQ((BoundingSphere{1, {0, 0, -5}}.RayDistance({0, 0, 0}, {0, 0, 1})), -1.0f);
    EXPECT_FLOAT_EQ((BoundingSphere{1, {0, 1.5f, 5}}.RayDistance({0, 0, 0}, {0, 0, 1})), -1.0f);
    EXPECT_FLOAT_EQ(a.RayDistance({-10, 0, 0}, {1, 0, 0}), 7.0f);
    EXPECT_FLOAT_EQ(a.RayDistance({-10, 0, 0}, {-1, 0, 0}), -1.0f);
    // At y = 2.5 the ray still crosses the outer sphere of radius 3 but passes above both
    // sub-spheres of radius 1.
    EXPECT_FLOAT_EQ(a.RayDistance({0, 2.5f, -10}, {0, 0, 1}), -1.0f);
}

TEST(MeshCollisionTest, SweptSpheres)
{
    const BoundingSphere mover{1, {0, 0, 0}};
    const BoundingSphere target{1, {10, 0, 0}};
    Vector3 contact;
    // The spheres touch when the centres are 2 apart, so the mover travels 8 of the 10 units. The
    // contact lies on the target's near side, at x = 9.
    EXPECT_FLOAT_EQ(SphereSweepDistance(mover, {20, 0, 0}, target, contact), 8.0f);
    EXPECT_FLOAT_EQ(contact.x, 9.0f);
    // A glancing pass: closest approach 1.2 below a reach of 2.
    EXPECT_NEAR(SphereSweepDistance(mover, {20, 0, 0}, {1, {10, 1.2f, 0}}, contact), 10.0f - 1.6f, 1e-5f);
    // The misses in turn: a move that stops 0.1 short of touching, no move at all, spheres already
    // overlapping at the start (1.5 apart), and a pass exactly 2 away that only grazes.
    EXPECT_FLOAT_EQ(SphereSweepDistance(mover, {7.9f, 0, 0}, target, contact), -1.0f);
    EXPECT_FLOAT_EQ(SphereSweepDistance(mover, {0, 0, 0}, target, contact), -1.0f);
    EXPECT_FLOAT_EQ(SphereSweepDistance(mover, {20, 0, 0}, {1, {1.5f, 0, 0}}, contact), -1.0f);
    EXPECT_FLOAT_EQ(SphereSweepDistance(mover, {20, 0, 0}, {1, {10, 2, 0}}, contact), -1.0f);

    EXPECT_TRUE(SphereSweepHits(mover, {20, 0, 0}, target, false));
    EXPECT_FALSE(SphereSweepHits(mover, {7.9f, 0, 0}, target, false));
    EXPECT_FALSE(SphereSweepHits(mover, {0, 0, 0}, target, false));
    EXPECT_FALSE(SphereSweepHits(mover, {20, 0, 0}, {1, {10, 2, 0}}, false));
    // A sphere just behind the start counts only when asked.
    EXPECT_FALSE(SphereSweepHits(mover, {5, 0, 0}, {1, {-1, 0, 0}}, false));
    // The centres are 1 apart with a reach of 2, so the spheres overlap at the start although the
    // move leads away; the flag decides whether that counts.
    EXPECT_TRUE(SphereSweepHits(mover, {5, 0, 0}, {1, {-1, 0, 0}}, true));
}
} // namespace
