// The move orders' points under the mouse, seen by a camera with a 60 degree view: the ray's plane
// distance, the horizontal plane with its distance limit, the upright plane, and the rays and
// axes of no length that must not make a point of nothing.
#include "interface/MousePoints.h"
#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "tests/forces/ForcesTestSupport.h"
#include "tests/game/CameraFixture.h"

#include <cmath>

namespace
{
constexpr float kHalfPi = 1.5707964f;

class MousePointsTest : public CameraFixture
{
protected:
    // The camera at the position, turned by pitch about X (positive looks down) after yaw about Y.
    void Place(const Vector3& position, float pitch, float yaw = 0.0f)
    {
        camera.SetPosition(position);
        camera.SetRotation(Quaternion::FromAxisAngle(Vector3::kAxisX, pitch) *
                           Quaternion::FromAxisAngle(Vector3::kAxisY, yaw));
    }
    Camera camera;
};

TEST(PlaneRayDistanceTest, CountsInLengthsOfTheDirection)
{
    const Plane ground{{0.0f, 1.0f, 0.0f}, 2.0f};
    EXPECT_FLOAT_EQ(ground.RayDistance({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}), 8.0f);
    EXPECT_FLOAT_EQ(ground.RayDistance({0.0f, 10.0f, 0.0f}, {0.0f, -2.0f, 0.0f}), 4.0f);
    EXPECT_FLOAT_EQ(ground.RayDistance({0.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), -8.0f);
    EXPECT_EQ(ground.RayDistance({0.0f, 10.0f, 0.0f}, {1.0f, 0.0f, 0.0f}), 3.4028235e38f);
}

TEST_F(MousePointsTest, TheHorizontalPlaneKeepsItsPointsWithinReach)
{
    // Looking 45 degrees down from 10 up: the centre ray meets the ground 10 ahead.
    Place({0.0f, 10.0f, 0.0f}, kHalfPi / 2.0f);
    ExpectNearVector(MousePlanePoint(&camera, 0.0f, 0.0f, 0.0f, 300.0f), Vector3(0.0f, 0.0f, 10.0f));
    // Beyond the reach the point stops at it, the same way.
    ExpectNearVector(MousePlanePoint(&camera, 0.0f, 0.0f, 0.0f, 4.0f), Vector3(0.0f, 0.0f, 4.0f));
    // Looking up, the ray meets the plane behind, 10 back: the point lies at the reach away from
    // there.
    Place({0.0f, 10.0f, 0.0f}, -kHalfPi / 2.0f);
    ExpectNearVector(MousePlanePoint(&camera, 0.0f, 0.0f, 0.0f, 50.0f), Vector3(0.0f, 0.0f, 50.0f));
    // Along the plane the ray never meets it: the reach along the view.
    Place({0.0f, 0.0f, 0.0f}, 0.0f, kHalfPi);
    ExpectNearVector(MousePlanePoint(&camera, 0.0f, 0.0f, 0.0f, 50.0f), Vector3(50.0f, 0.0f, 0.0f));
    // Straight up: the plane lies behind and right under the camera; no length to go along.
    Place({3.0f, 10.0f, 4.0f}, -kHalfPi);
    ExpectNearVector(MousePlanePoint(&camera, 0.0f, 0.0f, 0.0f, 50.0f), Vector3(3.0f, 0.0f, 4.0f));
    // Without a camera there is no ray.
    ExpectNearVector(MousePlanePoint(nullptr, 0.0f, 0.0f, 7.0f, 50.0f), Vector3(0.0f, 7.0f, 0.0f));
}

TEST_F(MousePointsTest, TheUprightPlaneFacesTheCamera)
{
    // Level, looking along +Z at the plane through (0, 0, 20).
    Place({0.0f, 0.0f, 0.0f}, 0.0f);
    ExpectNearVector(MouseHeightPoint(&camera, 0.0f, 0.0f, {5.0f, 3.0f, 20.0f}, 300.0f),
                     Vector3(0.0f, 0.0f, 20.0f));
    // Behind the camera, or too far: the reach along the ray.
    ExpectNearVector(MouseHeightPoint(&camera, 0.0f, 0.0f, {0.0f, 0.0f, -20.0f}, 30.0f),
                     Vector3(0.0f, 0.0f, 30.0f));
    ExpectNearVector(MouseHeightPoint(&camera, 0.0f, 0.0f, {0.0f, 0.0f, 90.0f}, 30.0f),
                     Vector3(0.0f, 0.0f, 30.0f));
    // Straight down the forward axis has no horizontal part: the up axis faces the plane instead.
    Place({0.0f, 10.0f, 0.0f}, kHalfPi);
    const Vector3 point = MouseHeightPoint(&camera, 0.0f, 0.5f, {0.0f, 0.0f, 5.0f}, 300.0f);
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
    EXPECT_NEAR(point.z, 5.0f, 1e-3f);
}
} // namespace
