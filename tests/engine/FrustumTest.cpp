/*
 * Checks which points and spheres a view volume lets through, using two volumes: a realistic
 * perspective view, and a box from the identity projection whose planes have exact values. The box
 * makes touching cases meaningful, since a distance can equal a radius without rounding. The tests
 * build planes from a matrix, query them with points, spheres and sphere sets, and then move them
 * by a transform.
 */
#include "engine/Frustum.h"

#include "core/Matrix4.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// The identity projection clips to the box -1 <= x, y <= 1, 0 <= z <= 1: planes with exact values.
Frustum ClipBox()
{
    Frustum frustum;
    // The planes of this box have unit normals, so the distances to them can be compared directly
    // with sphere radii.
    frustum.FromProjection(Matrix4::kIdentity, false);
    return frustum;
}

Matrix4 Perspective(float fovDegrees, float ratio, float nearPlane, float farPlane)
{
    // The angle given is horizontal, and the ratio scales it to the vertical one: 60 degrees at
    // 0.75 gives 45, so m[5] is 1 / tan(22.5 degrees), about 2.414.
    const float fovY = fovDegrees * std::numbers::pi_v<float> / 180.0f * ratio;
    Matrix4 m;
    m.m[5] = 1.0f / std::tan(fovY / 2.0f);
    m.m[0] = m.m[5] * ratio;
    m.m[10] = farPlane / (farPlane - nearPlane);
    // Together with m[10] this maps depth to 0 at the near plane and 1 at the far plane, after the
    // division by w.
    m.m[14] = -nearPlane * farPlane / (farPlane - nearPlane);
    // Puts the view depth into w; clearing m[15] leaves nothing else added to it.
    m.m[11] = 1.0f;
    m.m[15] = 0.0f;
    return m;
}

TEST(FrustumTest, ProjectionPlanesSortPointsByTheFirstPlaneTheyAreBehind)
{
    Frustum view;
    view.FromProjection(Perspective(60.0f, 0.75f, 0.1f, 1000.0f), true);
    ASSERT_EQ(view.GetPlaneCount(), 6);
    const struct
    {
        Vector3 point;
        // Index of the first plane that rejects the point, in the order left, right, top, bottom,
        // near, far.
        int32_t plane; // 6: inside
    } cases[] = {
        {{0.0f, 0.0f, 10.0f}, 6},   {{-100.0f, 0.0f, 10.0f}, 0}, {{100.0f, 0.0f, 10.0f}, 1},
        {{0.0f, 100.0f, 10.0f}, 2}, {{0.0f, -100.0f, 10.0f}, 3}, {{0.0f, 0.0f, 0.05f}, 4},
        {{0.0f, 0.0f, 2000.0f}, 5}, {{5.0f, 3.0f, 20.0f}, 6},
    };
    for (const auto& c : cases)
    {
        // Starts at a value no case expects, which shows that the call writes the index for inside
        // points too.
        int32_t plane = -1;
        EXPECT_EQ(view.IsPointOutside(c.point, &plane), c.plane != 6);
        EXPECT_EQ(plane, c.plane) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(view.GetPlane(i).normal.Length(), 1.0f, 1e-6f);
}

TEST(FrustumTest, TheConstantTermsOfTheProjectionKeepTheirSign)
{
    // Here w is the constant 1, so the left plane is x + 1 >= 0. With that sign flipped the middle
    // of the box would be rejected.
    const Frustum box = ClipBox();
    EXPECT_FALSE(box.IsPointOutside({0.0f, 0.0f, 0.5f}));
    EXPECT_FALSE(box.IsPointOutside({-0.9f, 0.9f, 0.9f}));
    EXPECT_TRUE(box.IsPointOutside({1.5f, 0.0f, 0.5f}));
    EXPECT_TRUE(box.IsPointOutside({0.0f, 0.0f, 1.5f}));
}

TEST(FrustumTest, TouchingSpheresAreVisibleAndWhollyContained)
{
    const Frustum box = ClipBox();
    // Outside means a signed distance below minus the radius. At x = -2 the distance to the left
    // plane is -1, equal to minus the radius, so the sphere still counts as visible; at -2.5 it is
    // -1.5 and does not.
    const struct
    {
        Vector3 centre;
        float radius;
        bool outside;
        bool wholly;
    } cases[] = {
        {{-2.0f, 0.0f, 0.5f}, 1.0f, false, false}, // touching the left plane from outside
        {{-2.5f, 0.0f, 0.5f}, 1.0f, true, false},
        {{0.0f, 0.0f, 0.5f}, 0.5f, false, true}, // touching near and far planes from inside
        {{0.0f, 0.0f, 0.5f}, 0.75f, false, false},
        {{0.0f, 0.0f, 3.0f}, 1.0f, true, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(box.IsSphereOutside(c.centre, c.radius), c.outside);
        // With false the test asks for an overlap only, so it must be the exact opposite of being
        // outside.
        EXPECT_EQ(box.ContainsSphere(c.centre, c.radius, false), !c.outside);
        EXPECT_EQ(box.ContainsSphere(c.centre, c.radius, true), c.wholly);
        EXPECT_EQ(box.IsSphereRecordOutside({c.radius, c.centre}), c.outside);
        EXPECT_EQ(box.ContainsSphereRecord({c.radius, c.centre}, true), c.wholly);
    }
    // A frustum without planes has nothing to reject with, so even a far sphere is wholly
    // contained.
    const Frustum none;
    EXPECT_FALSE(none.IsSphereOutside({1e6f, 0.0f, 0.0f}, 1.0f));
    EXPECT_TRUE(none.ContainsSphere({1e6f, 0.0f, 0.0f}, 1.0f, true));
}

TEST(FrustumTest, SphereSetsAreVisibleThroughTheirSubSpheres)
{
    const Frustum box = ClipBox();
    SphereSet set;
    set.outer = {2.0f, {0.0f, 0.0f, 0.5f}};
    // Without sub-spheres a visible outer sphere is still outside, yet wholly contained.
    EXPECT_TRUE(box.IsSphereSetOutside(set));
    // With no sub-sphere to fail the test, whole containment holds trivially.
    EXPECT_TRUE(box.ContainsSphereSet(set, true));
    EXPECT_FALSE(box.ContainsSphereSet(set, false));

    set.subSpheres.push_back({0.1f, {5.0f, 0.0f, 0.5f}});
    EXPECT_TRUE(box.IsSphereSetOutside(set));
    set.subSpheres.push_back({0.1f, {0.0f, 0.0f, 0.5f}});
    EXPECT_FALSE(box.IsSphereSetOutside(set));
    EXPECT_FALSE(box.ContainsSphereSet(set, true));
    // Once the sub-sphere at x = 5 is gone the set is wholly inside, although the outer sphere of
    // radius 2 sticks out of the box: the sub-spheres decide.
    set.subSpheres.erase(set.subSpheres.begin());
    EXPECT_TRUE(box.ContainsSphereSet(set, true));

    // The sub-sphere is still inside, but an outer sphere out of view rejects the set on its own.
    set.outer.centre = {10.0f, 0.0f, 0.5f};
    EXPECT_TRUE(box.IsSphereSetOutside(set));
}

TEST(FrustumTest, TransformingMovesThePlanesIntoTheParentSpace)
{
    Frustum box = ClipBox();
    // A quarter turn about y takes the box's +z to +x; then it moves by (10, 0, 0).
    Transform placement({10.0f, 0.0f, 0.0f},
                        Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f));
    placement.SetScale({2.0f, 2.0f, 2.0f});
    box.Transform(placement);
    // Depth 0 to 1 in the box becomes x from 10 to 10 + 1 * 2 = 12.
    EXPECT_FALSE(box.IsPointOutside({10.5f, 0.0f, 0.0f}));
    EXPECT_TRUE(box.IsPointOutside({9.5f, 0.0f, 0.0f}));
    EXPECT_TRUE(box.IsPointOutside({0.0f, 0.0f, 0.5f}));
    // The scale moves the planes (the far plane from 1 to 2) but not their normals.
    EXPECT_FALSE(box.IsPointOutside({11.9f, 0.0f, 0.0f}));
    EXPECT_TRUE(box.IsPointOutside({12.1f, 0.0f, 0.0f}));
}

TEST(FrustumTest, PlanesThroughPointsFaceTheirWinding)
{
    // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so this winding faces
    // +z. The distance is the normal times a point on the plane, here 1.
    const Plane plane = Plane::FromPoints({0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(plane.normal.z, 1.0f);
    EXPECT_FLOAT_EQ(plane.distance, 1.0f);
    EXPECT_GT(plane.SignedDistance({0.0f, 0.0f, 2.0f}), 0.0f);
}
} // namespace
