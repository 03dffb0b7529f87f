/*
 * Tests the camera's view matrix, its projection between world and screen, and the frustums it
 * builds for culling and rectangle selection. The fixture fills a projection by hand, points a
 * camera along world +x and runs UpdateView once, so a test starts with one view already handed to
 * TakeView. Expected numbers follow from that pose: a point at (5 + d, 1, -2) lies d ahead on the
 * view axis. Ahead turns screen points into world points for the projection and frustum tests.
 */
#include "engine/Camera.h"

#include "core/MathExpect.h"
#include "engine/LayerId.h"

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// TakeView is installed as a plain function with no object to write to, so what it receives is
// kept in globals. They outlast a single test, which is why SetUp resets the counter.
Matrix4 g_deviceView;
int g_viewsHanded = 0;
void TakeView(const Matrix4& view)
{
    g_deviceView = view;
    ++g_viewsHanded;
}

class CameraTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // 60 degrees across, a 4:3 screen: the engine's defaults.
        const float ratio = 0.75f;
        // The vertical angle is 60 * 0.75 = 45 degrees, so m[5] is 1 / tan(22.5 degrees), about
        // 2.414, and m[0] about 1.811.
        const float fovY = 60.0f * std::numbers::pi_v<float> / 180.0f * ratio;
        Matrix4& m = m_projection.projection;
        m.m[5] = 1.0f / std::tan(fovY / 2.0f);
        m.m[0] = m.m[5] * ratio;
        // With m[11] = 1 the divisor is the view depth z, so the projected depth is m[10] + m[14]
        // / z: 0 at z = 0.1 and 1 at z = 1000.
        m.m[10] = 1000.0f / (1000.0f - 0.1f);
        m.m[14] = -0.1f * 1000.0f / (1000.0f - 0.1f);
        m.m[11] = 1.0f;
        m.m[15] = 0.0f;
        m_projection.baseFrustum.FromProjection(m, true);
        m_projection.backBufferWidth = 800;
        m_projection.backBufferHeight = 600;
        m_projection.setViewMatrix = TakeView;
        // Zeroed before the UpdateView below, so that the first view counts as 1.
        g_viewsHanded = 0;

        m_camera = new Camera();
        m_camera->SetViewProjection(&m_projection);
        // At (0, 0, -10), turned a quarter about y: looking along world +x.
        m_camera->SetPosition({5.0f, 1.0f, -2.0f});
        m_camera->SetRotation(
            Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f));
        m_camera->UpdateView(0.0f);
    }

    // A world point ahead of the camera along its view ray through (x, y).
    Vector3 Ahead(float x, float y, float distance) const
    {
        return m_camera->GetWorldPosition() + m_camera->ScreenToWorldDirection(x, y) * distance;
    }

    // Passed to the camera by address; as a member it stays alive after SetUp returns.
    ViewProjection m_projection;
    Camera* m_camera = nullptr; // owned by its layer
};

TEST_F(CameraTest, ACameraIsAGenericCameraInTheCameraLayer)
{
    EXPECT_EQ(m_camera->GetKind(), kSceneKindCamera);
    EXPECT_EQ(m_camera->GetName(), "Generic Camera");
    EXPECT_FLOAT_EQ(m_camera->GetBounds().outer.radius, 0.5f);
    EXPECT_TRUE(m_camera->IsInLayer(*Layers().GetLayer(LAYER_CAMERA)));
}

TEST_F(CameraTest, UpdateViewHandsTheInverseMatrixOnUnlessTheCameraStoodStill)
{
    EXPECT_EQ(g_viewsHanded, 1);
    ExpectVectorNear(TransformPointByMatrix(m_camera->GetWorldPosition(), g_deviceView), Vector3::kZero);
    // One unit along world +x from the camera is one unit of depth in view space.
    ExpectVectorNear(TransformPointByMatrix({6.0f, 1.0f, -2.0f}, g_deviceView), {0.0f, 0.0f, 1.0f});

    // Recorded twice with no move in between, the camera counts as standing still, and the update
    // at 0.5 hands no matrix on.
    m_camera->RecordPreviousTransforms();
    m_camera->RecordPreviousTransforms();
    m_camera->UpdateView(0.5f);
    EXPECT_EQ(g_viewsHanded, 1);
    m_camera->SetPosition({0.0f, 0.0f, 0.0f});
    m_camera->UpdateView(0.5f);
    EXPECT_EQ(g_viewsHanded, 2);
}

TEST_F(CameraTest, WorldPointsProjectToTheScreenAndBack)
{
    Vector3 screen;
    // This point lies 20 ahead on the view axis, so it lands in the middle of the screen, (0.5,
    // 0.5).
    EXPECT_TRUE(m_camera->WorldToScreen({25.0f, 1.0f, -2.0f}, screen));
    ExpectVectorNear({screen.x, screen.y, 0.0f}, {0.5f, 0.5f, 0.0f});
    EXPECT_FALSE(m_camera->WorldToScreen({-5.0f, 1.0f, -2.0f}, screen)) << "behind the camera";
    EXPECT_FALSE(m_camera->WorldToScreen({25.0f, 100.0f, -2.0f}, screen)) << "above the screen";

    // The ray through a screen point leads back to that point.
    const struct
    {
        float x, y;
    } points[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {-0.8f, 0.3f}, {0.9f, -0.9f}};
    for (const auto& p : points)
    {
        // The ray takes coordinates from -1 to 1 with y up, while WorldToScreen answers from 0 to
        // 1 with y down: (-0.8, 0.3) comes back as (0.1, 0.35).
        const Vector3 direction = m_camera->ScreenToWorldDirection(p.x, p.y);
        EXPECT_NEAR(direction.Length(), 1.0f, 1e-5f);
        ASSERT_TRUE(m_camera->WorldToScreen(Ahead(p.x, p.y, 50.0f), screen));
        EXPECT_NEAR(screen.x, (p.x + 1.0f) / 2.0f, 1e-4f);
        EXPECT_NEAR(screen.y, (1.0f - p.y) / 2.0f, 1e-4f);
    }
    // x and y scale by the 800 x 600 back buffer; z passes through unchanged.
    ExpectVectorNear(m_camera->ToScreenPixels({0.5f, 0.25f, 3.0f}), {400.0f, 150.0f, 3.0f});
}

TEST_F(CameraTest, ProjectedWidthScalesThePointAtTheSizeByWidthOverDepthAndTheRatio)
{
    // The relative x of the view point (2, 0, 10) over its projected depth, in pixels.
    const float relativeX = (2.0f * m_projection.projection.m[0] / 10.0f + 1.0f) / 2.0f;
    // This depth is not divided by z: 10 gives about 9.9. With a relative x of about 0.681 the
    // first width comes to about 41.3.
    const float depth = 10.0f * m_projection.projection.m[10] + m_projection.projection.m[14];
    EXPECT_NEAR(m_camera->ProjectedScreenWidth(2.0f, 10.0f), 800.0f * relativeX / depth * 0.75f, 1e-3f);
    EXPECT_NEAR(m_camera->ProjectedScreenWidth(0.0f, 10.0f), 800.0f * 0.5f / depth * 0.75f, 1e-3f);
}

TEST_F(CameraTest, TheWorldFrustumFollowsTheCamera)
{
    const Vector3 ahead = Ahead(0.0f, 0.0f, 20.0f);
    EXPECT_TRUE(m_camera->IsSphereVisible(ahead, 1.0f));
    EXPECT_FALSE(m_camera->IsSphereVisible({-20.0f, 1.0f, -2.0f}, 1.0f));
    const Plane before = m_camera->GetFrustum().GetPlane(0);
    EXPECT_EQ(m_camera->GetFrustum().GetPlane(0).distance, before.distance);

    // No UpdateView follows the move, so the frustum has to pick up the new position when it is
    // asked for. The point at x = -20 was 25 behind the camera and is now 20 ahead.
    m_camera->SetPosition({-40.0f, 1.0f, -2.0f});
    EXPECT_NE(m_camera->GetFrustum().GetPlane(0).distance, before.distance);
    EXPECT_TRUE(m_camera->IsSphereVisible({-20.0f, 1.0f, -2.0f}, 1.0f));
}

TEST_F(CameraTest, RectangleFrustumsHoldTheirInsideWhicheverWayTheRectangleWasDragged)
{
    // The rectangle from (-0.5, 0.5) to (0.5, -0.5) given by each pair of opposite corners.
    const struct
    {
        Vector3 a, b;
        const char* drag;
    } drags[] = {
        {{-0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, "to the lower right"},
        {{0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, "to the upper left"},
        {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, "to the upper right"},
        {{0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, "to the lower left"},
    };
    // The corner order must not turn the side planes round: the same points have to be inside and
    // outside for all four drags. The points at 0.4 lie within the half-width of 0.5, those at 0.7
    // beyond it.
    for (const auto& drag : drags)
    {
        SCOPED_TRACE(drag.drag);
        Frustum selection;
        m_camera->GetScreenRectFrustum(drag.a, drag.b, selection, 100.0f);
        ASSERT_EQ(selection.GetPlaneCount(), 5);
        EXPECT_FALSE(selection.IsPointOutside(Ahead(0.0f, 0.0f, 50.0f)));
        EXPECT_FALSE(selection.IsPointOutside(Ahead(0.4f, -0.4f, 10.0f)));
        EXPECT_FALSE(selection.IsPointOutside(Ahead(-0.4f, 0.4f, 10.0f)));
        EXPECT_TRUE(selection.IsPointOutside(Ahead(0.7f, 0.0f, 10.0f)));
        EXPECT_TRUE(selection.IsPointOutside(Ahead(-0.7f, 0.0f, 10.0f)));
        EXPECT_TRUE(selection.IsPointOutside(Ahead(0.0f, 0.7f, 10.0f)));
        EXPECT_TRUE(selection.IsPointOutside(Ahead(0.0f, -0.7f, 10.0f)));
        EXPECT_TRUE(selection.IsPointOutside(Ahead(0.0f, 0.0f, 150.0f))) << "beyond the depth";
    }
}

TEST_F(CameraTest, AZeroSizedRectangleStillSelectsAlongItsLine)
{
    // Both corners share x = 0.2, so the left and right sides would meet in one line. A plane
    // through two equal rays has a zero normal, and normalising that gives NaN, hence the check on
    // the distances.
    Frustum selection;
    // No depth: the far plane.
    m_camera->GetScreenRectFrustum({0.2f, 0.5f, 0.0f}, {0.2f, -0.5f, 0.0f}, selection, 0.0f);
    ASSERT_EQ(selection.GetPlaneCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(std::isnan(selection.GetPlane(i).distance));
    // The flat rectangle is given a little width: 0.2005 is inside, 0.21 is not. Along that ray
    // 500 is within the far plane at 1000 and 1500 is past it.
    EXPECT_FALSE(selection.IsPointOutside(Ahead(0.2005f, 0.0f, 500.0f)));
    EXPECT_TRUE(selection.IsPointOutside(Ahead(0.21f, 0.0f, 500.0f)));
    EXPECT_TRUE(selection.IsPointOutside(Ahead(0.2005f, 0.0f, 1500.0f)));
}

TEST(ViewDistanceTest, SizeOverTheTangentOfTheAngle)
{
    // The tangent of 45 degrees is 1, so the distance equals the size.
    EXPECT_NEAR(ViewDistance(2.0f, std::numbers::pi_v<float> / 4.0f), 2.0f, 1e-5f);
}
} // namespace
