/*
 * Checks the pose arithmetic of the free, map, target, orbit and chase camera controllers without
 * a manager driving them. A test sends a controller moves, turns, tilts or zooms, then reads the
 * position or orientation back and compares it with a hand-worked value. Such a read also settles
 * pending changes, so a bare GetPosition call between two steps is part of the sequence.
 * Target-based tests aim at a fixed point or at a scene object whose bounding radius sets the
 * minimum distance. The last tests cover copying the pose to a camera and the key track a
 * controller hands out.
 */
#include "game/CameraController.h"
#include "core/MathUtil.h"

#include "tests/game/CameraFixture.h"

#include <cmath>
#include <memory>

namespace
{
using CameraControllerTest = CameraFixture;

// The controllers take radians; a test multiplies degrees by this, so 90 * kDegree is about
// 1.5708.
constexpr float kDegree = kDegreesToRadians;

// The tolerance bounds each axis separately, not the length of the difference. A failure is
// reported at the lines in here and lets the calling test go on.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

std::unique_ptr<CameraTarget> FixedAt(const Vector3& position)
{
    return std::make_unique<FixedCameraTarget>(position);
}

TEST_F(CameraControllerTest, FreeFlightMovesOnTheHorizontalPlane)
{
    FreeCameraController free;
    // Turned 90 degrees to +X and tilted down 30 degrees.
    free.Turn(90.0f * kDegree);
    free.Tilt(30.0f * kDegree);
    const Vector3 forward = free.GetOrientation().GetAxisZ();
    // With y up, a positive tilt lowers the view: about (0.866, -0.5, 0).
    ExpectNear(forward, {std::cos(30.0f * kDegree), -std::sin(30.0f * kDegree), 0.0f});

    // Move and strafe stay level whatever the tilt; zoom runs along the view, backwards for a
    // positive value.
    struct Case
    {
        bool (CameraController::*slot)(float);
        Vector3 moved;
    };
    // Facing +X, the right-hand side is -Z, hence the negative strafe. The zoom of 2 backs away
    // from the view to about (-1.73, 1, 0).
    const Case cases[] = {
        {&CameraController::Move, {2.0f, 0.0f, 0.0f}},
        {&CameraController::Strafe, {0.0f, 0.0f, -2.0f}},
        {&CameraController::Zoom,
         {-2.0f * std::cos(30.0f * kDegree), 2.0f * std::sin(30.0f * kDegree), 0.0f}},
    };
    for (const Case& c : cases)
    {
        // The slots add to the current position, so each case must start from the origin again.
        free.SetPosition(Vector3::kZero);
        EXPECT_TRUE((free.*c.slot)(2.0f));
        ExpectNear(free.GetPosition(), c.moved);
    }
}

TEST_F(CameraControllerTest, LevelDropsTheRollAndKeepsTheView)
{
    FreeCameraController free;
    const Quaternion view = QuaternionFromDirection({1.0f, -1.0f, 2.0f});
    // The roll is the left factor so that it acts about the view's own Z axis; the viewing
    // direction is then the same before and after, and only the horizon is skewed.
    free.SetOrientation(Quaternion::FromAxisAngle(Vector3::kAxisZ, 0.7f) * view);
    free.Level();
    ExpectNear(free.GetOrientation().GetAxisZ(), view.GetAxisZ());
    // A level camera has a horizontal X axis, so its y component is zero.
    EXPECT_NEAR(free.GetOrientation().GetAxisX().y, 0.0f, 1e-5f);
}

TEST_F(CameraControllerTest, MapPitchStopsAt89DegreesAndAzimuthWraps)
{
    MapCameraController map;
    // A positive tilt lowers the pitch. 2 radians exceed the limit of 89 degrees (about 1.553),
    // and the following -4 exceeds the whole span of about 3.107 between both limits.
    map.Tilt(2.0f);
    EXPECT_FLOAT_EQ(map.GetPitch(), -MapCameraController::kMaxPitch);
    map.Tilt(-4.0f);
    EXPECT_FLOAT_EQ(map.GetPitch(), MapCameraController::kMaxPitch);
    // 7 radians wrap to about 0.717; turning back by 1 passes below zero and wraps up to 6.
    map.Turn(7.0f);
    EXPECT_NEAR(map.GetAzimuth(), 7.0f - 6.2831855f, 1e-5f);
    map.Turn(-1.0f);
    EXPECT_NEAR(map.GetAzimuth(), 6.0f, 1e-5f);
}

TEST_F(CameraControllerTest, MapOrientationBecomesAzimuthAndPitch)
{
    // Looking down at 45 degrees towards +X.
    auto map = std::make_unique<MapCameraController>();
    // Azimuth is counted from +Z towards +X, and pitch is negative below the horizon.
    map->SetOrientation(QuaternionFromDirection({1.0f, -1.0f, 0.0f}));
    EXPECT_NEAR(map->GetAzimuth(), 90.0f * kDegree, 1e-4f);
    EXPECT_NEAR(map->GetPitch(), -45.0f * kDegree, 1e-4f);
    ExpectNear(map->GetOrientation().GetAxisZ(), Vector3(1.0f, -1.0f, 0.0f).GetNormalized());
    EXPECT_NEAR(map->GetMaxTilt(), -MapCameraController::kMaxPitch, 1e-6f);
}

TEST_F(CameraControllerTest, MapZoomTowardsTheGroundStopsAtTheHeightBound)
{
    MapCameraController map;
    // The upper corner comes first, then the lower one: the height may run from 10 to 50.
    map.SetBounds({100.0f, 50.0f, 100.0f}, {-100.0f, 10.0f, -100.0f});
    map.SetPosition({0.0f, 20.0f, 0.0f});
    map.SetOrientation(QuaternionFromDirection({0.0f, -1.0f, 1.0f}));
    // Within the bounds the zoom runs freely.
    map.Zoom(-2.0f);
    // The view drops at 45 degrees, so a zoom of 2 lowers the camera by 2 / sqrt(2), about 1.414.
    EXPECT_NEAR(map.GetPosition().y, 20.0f - std::sqrt(2.0f), 1e-4f);
    // Far past the ground it ends exactly on the lower bound, still along the view.
    map.Zoom(-100.0f);
    const Vector3 at = map.GetPosition();
    EXPECT_NEAR(at.y, 10.0f, 1e-4f);
    // Descending 10 at 45 degrees also advances 10. Clamping the height alone would have left z at
    // about 72, off the line of view.
    EXPECT_NEAR(at.z, 10.0f, 1e-3f);
    // A position outside the box is pulled in on the next update.
    map.SetPosition({500.0f, 20.0f, 0.0f});
    EXPECT_EQ(map.GetPosition().x, 100.0f);
}

TEST_F(CameraControllerTest, MapLimitsLockTheTurnAndBoundThePitch)
{
    MapCameraController map;
    // Equal limits leave a single azimuth, so the turn has no say. The limit counts in the
    // opposite sense to the azimuth: 1 reads back as 2pi - 1, about 5.283.
    map.SetAzimuthLimits(1.0f, 1.0f);
    map.Turn(0.5f);
    EXPECT_FLOAT_EQ(map.GetAzimuth(), 6.2831855f - 1.0f);
    map.SetPitchLimits(0.2f, 1.0f);
    // The tilts of 5 are larger than the permitted span of 0.8, so each one runs into a limit: up
    // to 1 first, then down to 0.2.
    map.Tilt(-5.0f);
    EXPECT_FLOAT_EQ(map.GetPitch(), 1.0f);
    map.Tilt(5.0f);
    EXPECT_FLOAT_EQ(map.GetPitch(), 0.2f);
}

// A target on a scene object of that radius at the position.
std::unique_ptr<CameraTarget> ShipTarget(SceneObject& ship, const Vector3& position, float radius)
{
    // The target refers to the ship and does not copy its place, so the ship must outlive the
    // controller; the tests declare it first for that reason.
    ship.GetBounds().outer.radius = radius;
    ship.SetPosition(position);
    return std::make_unique<SingleCameraTarget>(std::make_unique<SceneObjectTargetPoint>(ship));
}

TEST_F(CameraControllerTest, TargetViewAimsAtTheTargetAndKeepsItsDistance)
{
    SceneObject ship;
    TargetCameraController view(ShipTarget(ship, {0.0f, 0.0f, 100.0f}, 4.0f));
    view.SetPosition(Vector3::kZero);
    ExpectNear(view.GetOrientation().GetAxisZ(), Vector3::kAxisZ);

    // Placed inside the minimum distance, the next update pushes it back along the view.
    const float minimum = MinimumDistance(4.0f);
    view.SetPosition({0.0f, 0.0f, 100.0f - minimum * 0.5f});
    EXPECT_NEAR(view.GetPosition().z, 100.0f - minimum, 1e-3f);

    // The view follows the target when it moves.
    ship.SetPosition({0.0f, 50.0f, 100.0f});
    // Nothing was called on the controller itself: the change is noticed through the target.
    EXPECT_TRUE(view.IsChanged());
    EXPECT_GT(view.GetOrientation().GetAxisZ().y, 0.9f);
}

TEST_F(CameraControllerTest, TargetViewTurnsAroundTheTargetAndRefusesTiltsNearThePoles)
{
    TargetCameraController view(FixedAt(Vector3::kZero));
    view.SetPosition({0.0f, 0.0f, -10.0f});
    // Settles the placement first, so that the turns below start from 10 units behind the target.
    view.GetPosition();
    // The latest turn counts; the view swings around the target at its distance.
    view.Turn(1.0f);
    view.Turn(kHalfPi);
    // Turns do not add up before an update: 1 + pi/2 would have ended elsewhere. A quarter turn
    // takes the camera from -Z to -X, now looking along +X.
    ExpectNear(view.GetPosition(), {-10.0f, 0.0f, 0.0f});
    ExpectNear(view.GetOrientation().GetAxisZ(), Vector3::kAxisX);

    // Level, the zenith is 90 degrees: 75 more would come within 10 degrees of straight down.
    EXPECT_FALSE(view.Tilt(85.0f * kDegree));
    EXPECT_FALSE(view.Tilt(-85.0f * kDegree));
    // A refused tilt is dropped whole, not shortened to the nearest permitted angle.
    ExpectNear(view.GetPosition(), {-10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(view.Tilt(30.0f * kDegree));
    const Vector3 at = view.GetPosition();
    EXPECT_NEAR(at.Length(), 10.0f, 1e-3f);
    // A positive tilt lifts the camera here: 10 * sin(30 degrees) gives a height of 5.
    EXPECT_NEAR(at.y, 10.0f * std::sin(30.0f * kDegree), 1e-3f);
}

TEST_F(CameraControllerTest, TargetZoomStopsAtTheTargetsSurface)
{
    SceneObject ship;
    TargetCameraController view(ShipTarget(ship, {0.0f, 0.0f, 100.0f}, 2.0f));
    view.SetPosition(Vector3::kZero);
    view.Zoom(-50.0f);
    EXPECT_NEAR(view.GetPosition().z, 50.0f, 1e-3f);
    view.Zoom(-500.0f);
    // The surface lies inside the minimum distance, which then pushes the camera back out.
    EXPECT_NEAR(view.GetPosition().z, 100.0f - MinimumDistance(2.0f), 1e-3f);
}

TEST_F(CameraControllerTest, OrbitZenithStaysBetween5And175DegreesAndAzimuthWraps)
{
    AsimuthCameraController orbit(FixedAt(Vector3::kZero));
    orbit.SetDistance(10.0f);
    // Zenith is the angle from straight up, so 90 degrees is level with the target; azimuth 0 lies
    // on its +Z side.
    orbit.SetZenith(kHalfPi);
    ExpectNear(orbit.GetPosition(), {0.0f, 0.0f, 10.0f});
    ExpectNear(orbit.GetOrientation().GetAxisZ(), {0.0f, 0.0f, -1.0f});

    // A positive tilt lessens the zenith, so -4 runs into 175 degrees and +4 into 5 degrees.
    orbit.Tilt(-4.0f);
    EXPECT_FLOAT_EQ(orbit.GetZenith(), AsimuthCameraController::kMaxZenith);
    orbit.Tilt(4.0f);
    EXPECT_FLOAT_EQ(orbit.GetZenith(), AsimuthCameraController::kMinZenith);
    // At 5 degrees from the zenith the height is 10 * cos(5 degrees), about 9.96.
    EXPECT_GT(orbit.GetPosition().y, 9.9f);

    orbit.SetAzimuth(6.0f);
    orbit.Turn(0.5f);
    EXPECT_NEAR(orbit.GetAzimuth(), 6.5f - 6.2831855f, 1e-5f);

    // The orbit ignores direct placement and the free moves.
    const Vector3 before = orbit.GetPosition();
    orbit.SetPosition({50.0f, 50.0f, 50.0f});
    EXPECT_FALSE(orbit.Move(5.0f));
    EXPECT_FALSE(orbit.Strafe(5.0f));
    ExpectNear(orbit.GetPosition(), before);
}

TEST_F(CameraControllerTest, OrbitDistanceLimitsAndZoom)
{
    AsimuthCameraController orbit(FixedAt(Vector3::kZero));
    // An empty range is refused; the lower limit must lie below the upper one.
    EXPECT_FALSE(orbit.SetDistanceLimits(5.0f, 5.0f));
    EXPECT_TRUE(orbit.SetDistanceLimits(5.0f, 20.0f));
    orbit.SetDistance(100.0f);
    EXPECT_EQ(orbit.GetDistance(), 20.0f);
    orbit.GetPosition();
    orbit.Zoom(-3.0f);
    EXPECT_EQ(orbit.GetDistance(), 17.0f);
    // 17 - 100 would put the camera beyond the target, so the distance stops at the lower limit.
    orbit.Zoom(-100.0f);
    EXPECT_EQ(orbit.GetDistance(), 5.0f);

    orbit.SetZenithRange(1.0f, 2.0f);
    orbit.SetZenith(3.0f);
    EXPECT_EQ(orbit.GetZenith(), 2.0f);
}

TEST_F(CameraControllerTest, ChaseJumpsBehindTheTargetThenFollowsHalfTheWay)
{
    SceneObject ship;
    ChaseCameraController chase(ShipTarget(ship, Vector3::kZero, 1.0f), kPi, 20.0f * kDegree, 0.5f);
    chase.GetPosition();
    EXPECT_NEAR(chase.GetAzimuth(), kPi, 1e-5f);
    // The third argument is a height above the horizon: 90 - 20 gives a zenith of 70 degrees.
    EXPECT_NEAR(chase.GetZenith(), 70.0f * kDegree, 1e-5f);
    // Behind the ship (which faces +Z) and above its horizon.
    EXPECT_LT(chase.GetPosition().z, 0.0f);
    EXPECT_GT(chase.GetPosition().y, 0.0f);

    // The ship turns to face +X: the aim is 3pi/2 and the chase closes half the angle per update.
    ship.SetRotation(Quaternion::FromAxisAngle(Vector3::kAxisY, kHalfPi));
    // Marking the controller makes the next read take one chase step: half of pi/2 is pi/4, then
    // half of the remaining pi/4 adds pi/8, 3pi/8 in total.
    chase.MarkChanged();
    chase.GetPosition();
    EXPECT_NEAR(chase.GetAzimuth(), kPi + kPi / 4.0f, 1e-4f);
    chase.MarkChanged();
    chase.GetPosition();
    EXPECT_NEAR(chase.GetAzimuth(), kPi + 3.0f * kPi / 8.0f, 1e-4f);

    EXPECT_TRUE(chase.Turn(0.1f));
    chase.SetUserControl(false);
    EXPECT_FALSE(chase.Turn(0.1f));
    EXPECT_FALSE(chase.Tilt(0.1f));
}

TEST_F(CameraControllerTest, ApplyToCameraCopiesAMovedPoseOnce)
{
    FreeCameraController free;
    free.SetPosition({1.0f, 2.0f, 3.0f});
    SceneObject camera;
    free.ApplyToCamera(camera, false);
    EXPECT_EQ(camera.GetLocalTransform().position.y, 2.0f);
    // Moving the camera away by hand shows whether the next call writes to it: without a new
    // change it does not, unless the last argument forces the copy.
    camera.SetPosition(Vector3::kZero);
    free.ApplyToCamera(camera, false);
    EXPECT_EQ(camera.GetLocalTransform().position.y, 0.0f);
    free.ApplyToCamera(camera, true);
    EXPECT_EQ(camera.GetLocalTransform().position.y, 2.0f);
}

TEST_F(CameraControllerTest, GetPathMakesATrackOfTheControllersKindAndRenewsOnRequest)
{
    FreeCameraController free;
    EXPECT_FALSE(free.HasPlayablePath());
    EXPECT_FALSE(free.StopPath());
    FreeKeyTrack& path = free.GetPath(false);
    EXPECT_EQ(&free.GetPath(false), &path);
    EXPECT_EQ(path.GetControllerType(), CameraController::kFree);
    // The track exists from the first GetPath call, but it counts as playable only after its
    // timing is set; StopPath takes that away again.
    path.SetTiming(1, false);
    EXPECT_TRUE(free.HasPlayablePath());
    EXPECT_TRUE(free.StopPath());
    EXPECT_FALSE(free.StopPath());
    EXPECT_NE(&free.GetPath(true), &path);

    AsimuthCameraController orbit(FixedAt(Vector3::kZero));
    EXPECT_EQ(orbit.GetPath(false).GetKind(), KeyTrack::kAsimuthTrack);
}
} // namespace
