/*
 * Drives the camera manager through its states: none, blending to a newly attached controller,
 * inertia under the player's input, and playing a key path. A test attaches a controller, calls
 * Update with a time step in seconds and reads the camera that the manager moves. Ownership of the
 * controller passes to the manager on attaching and comes back on detaching. The axes that smooth
 * the player's input are tested alone first, then through the manager and through the console
 * variables that set their decay.
 */
#include "game/CameraManager.h"
#include "core/Console.h"
#include "core/MathUtil.h"
#include "engine/Camera.h"

#include "tests/game/CameraFixture.h"

#include <memory>

namespace
{
// Holds a manager that already has a camera but no controller, so a test starts in the kNone
// state.
class CameraManagerTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        // The base must run first, as it sets up the root and the engine the cameras reach.
        CameraFixture::SetUp();
        manager.SetCamera(&camera);
    }

    // A free controller at the position looking along +Z.
    static std::unique_ptr<CameraController> FreeAt(const Vector3& position)
    {
        return CameraManager::CreateFreeController(position, Quaternion::kIdentity);
    }

    // The manager gets a plain pointer to this camera. Declared before the manager, the camera is
    // destroyed after it.
    Camera camera;
    CameraManager manager;
};

TEST(CameraInertiaTest, DecaysIntoTheDeadBandAndCutsReversals)
{
    struct Case
    {
        float value, input, expected;
    };
    // Decay applies only without input: 1 + 0.5 stays 1.5 and not 1.35. An input against the
    // current motion first cuts the value to 0.3 of itself.
    const Case cases[] = {
        {0.011f, 0.0f, 0.0f},   // 0.011 x 0.85 lies inside the dead band
        {0.5f, 0.0f, 0.425f},   // decay
        {-0.5f, 0.0f, -0.425f}, //
        {1.0f, -0.5f, -0.2f},   // reversed: 1 x 0.3 - 0.5
        {-1.0f, 0.5f, 0.2f},    //
        {1.0f, 0.5f, 1.5f},     // same direction adds
        {0.0f, -0.5f, -0.5f},   // zero counts as positive: cut to 0, then added
        {9.0f, 4.0f, 10.0f},    // clamped to the range
        {-9.0f, -4.0f, -10.0f}, //
    };
    for (const Case& c : cases)
    {
        CameraInertia axis;
        axis.decay = 0.85f;
        // The upper bound comes first, then the lower one, in both setters.
        axis.SetDeadBand(0.01f, -0.01f);
        axis.SetRange(10.0f, -10.0f);
        axis.value = c.value;
        axis.Update(c.input);
        EXPECT_FLOAT_EQ(axis.value, c.expected) << c.value << " + " << c.input;
    }
}

TEST_F(CameraManagerTest, AttachingMovesTheHandedCameraToTheController)
{
    EXPECT_EQ(manager.GetState(), CameraManager::kNone);
    // The result tells whether a blend has begun. With a duration of 0 there is none, and the
    // player steers at once.
    EXPECT_FALSE(manager.AttachController(FreeAt({1.0f, 2.0f, 3.0f}), 0.0f));
    EXPECT_EQ(manager.GetState(), CameraManager::kInertia);
    manager.Update(0.1f);
    EXPECT_EQ(camera.GetWorldPosition().z, 3.0f);
    Vector3 position;
    EXPECT_TRUE(manager.GetCameraPosition(position));
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(manager.GetCameraTarget(), nullptr);

    // Without a camera the manager stops.
    manager.SetCamera(nullptr);
    // The loss of the camera takes effect in Update, which drops the state back to kNone.
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetState(), CameraManager::kNone);
}

TEST_F(CameraManagerTest, ABlendByDistanceTakesTheDistanceOverTheBlendSpeed)
{
    struct Case
    {
        float distance, duration;
    };
    // 100 units in 2 seconds means a blend speed of 50 units a second. With no distance to cover
    // the duration is 0, yet a blend still begins and lasts until an update ends it.
    for (const Case& c : {Case{100.0f, 2.0f}, Case{0.0f, 0.0f}})
    {
        // The distance is measured from where the camera stands, so the second case needs it back
        // at the origin.
        camera.SetPosition(Vector3::kZero);
        EXPECT_TRUE(
            manager.AttachController(FreeAt({c.distance, 0.0f, 0.0f}), CameraManager::kBlendByDistance));
        EXPECT_FLOAT_EQ(manager.GetBlendDuration(), c.duration);
        EXPECT_TRUE(manager.IsBlending());
        manager.Update(0.1f);
        // The blend eases out: after a twentieth of the time it has gone sin(pi/40) of the way.
        if (c.duration > 0.0f)
        {
            // About 7.85 units, where an even motion would have covered 5.
            EXPECT_NEAR(camera.GetWorldPosition().x, 100.0f * std::sin(kHalfPi * 0.05f), 1e-3f);
        }
        // One update of 0.1 has passed and 19 more make up the 2 seconds; the twentieth leaves
        // room for rounding.
        for (int32_t tick = 0; tick < 20 && manager.IsBlending(); ++tick)
            manager.Update(0.1f);
        EXPECT_EQ(manager.GetState(), CameraManager::kInertia);
        EXPECT_EQ(camera.GetWorldPosition().x, c.distance);
    }
}

TEST_F(CameraManagerTest, InputsAreTakenOnlyWhileThePlayerSteersAndKeepMovingAfterwards)
{
    // Without a controller there is nothing to steer, so the input is refused.
    EXPECT_FALSE(manager.SetMoveInput(1.0f));
    manager.AttachController(FreeAt(Vector3::kZero), 0.0f);
    EXPECT_TRUE(manager.SetMoveInput(2.0f));
    manager.Update(0.5f);
    // A move axis of 2 units a second over 0.5 seconds gives 1.
    EXPECT_FLOAT_EQ(camera.GetWorldPosition().z, 1.0f);
    // No input: the axis decays and the camera drifts on.
    manager.Update(0.5f);
    // An input lasts for one update. The next one decays 2 to 2 * 0.85 = 1.7, which moves the
    // camera by another 0.85. The decay counts updates, not seconds.
    EXPECT_FLOAT_EQ(manager.GetAxis(CameraManager::kMove).value, 1.7f);
    EXPECT_FLOAT_EQ(camera.GetWorldPosition().z, 1.85f);

    // Turn and tilt stay within main.ini's maximum rotation (10 by default); the others do not.
    manager.SetTurnInput(50.0f);
    manager.SetZoomInput(50.0f);
    // A step of no time passes the inputs on to the axes without moving the camera.
    manager.Update(0.0f);
    EXPECT_FLOAT_EQ(manager.GetAxis(CameraManager::kTurn).value, 10.0f);
    EXPECT_FLOAT_EQ(manager.GetAxis(CameraManager::kZoom).value, 50.0f);

    // Attaching with a blend clears the axes, so the old drift does not carry over to the new
    // controller, and inputs are refused while the blend runs.
    manager.AttachController(FreeAt(Vector3::kZero), 1.0f);
    EXPECT_FLOAT_EQ(manager.GetAxis(CameraManager::kMove).value, 0.0f);
    EXPECT_FALSE(manager.SetZoomInput(1.0f));
}

TEST_F(CameraManagerTest, FrozenTheBlendAndThePathStandStillAndInertiaMovesNothing)
{
    camera.SetPosition(Vector3::kZero);
    manager.AttachController(FreeAt({10.0f, 0.0f, 0.0f}), 1.0f);
    manager.SetFrozen(true);
    // 2.5 seconds in total, more than the blend's 1 second: unfrozen, it would have ended.
    for (int32_t tick = 0; tick < 5; ++tick)
        manager.Update(0.5f);
    EXPECT_TRUE(manager.IsBlending());
    EXPECT_EQ(camera.GetWorldPosition().x, 0.0f);

    manager.SetFrozen(false);
    // One update as long as the blend completes it, which brings the manager to the state that
    // takes inputs.
    manager.Update(1.0f);
    manager.SetFrozen(true);
    EXPECT_TRUE(manager.SetTurnInput(0.5f));
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(manager.GetAxis(CameraManager::kTurn).value, 0.5f);
    // A rotation with w of 1 is the identity: the axis took the input, but the view did not turn.
    EXPECT_EQ(camera.GetWorldRotation().w, 1.0f);
}

TEST_F(CameraManagerTest, DetachingDuringABlendGivesTheControllerBack)
{
    manager.AttachController(FreeAt({10.0f, 0.0f, 0.0f}), 1.0f);
    CameraController* attached = manager.GetController();
    std::unique_ptr<CameraController> back = manager.DetachController();
    // The very same controller comes back, not a copy, and the caller owns it from here on.
    EXPECT_EQ(back.get(), attached);
    EXPECT_EQ(manager.GetState(), CameraManager::kNone);
    EXPECT_EQ(manager.DetachController(), nullptr);
    manager.AttachController(std::move(back), 0.0f);
    EXPECT_EQ(manager.GetState(), CameraManager::kInertia);
    // Attaching nothing counts as taking the current controller away.
    EXPECT_FALSE(manager.AttachController(nullptr, 0.0f));
    EXPECT_EQ(manager.GetState(), CameraManager::kNone);
}

TEST_F(CameraManagerTest, APathPlaysThenHandsBackToThePlayer)
{
    EXPECT_FALSE(manager.StartPath(0.0f));
    auto controller = std::make_unique<FreeCameraController>();
    // The reference stays good after the controller is handed over: moving the unique_ptr leaves
    // the object where it is.
    FreeKeyTrack& path = controller->GetPath(false);
    path.AddPosKey({0.0f, 0.0f, 0.0f}, 0.0f);
    path.AddPosKey({0.0f, 10.0f, 0.0f}, 1.0f);
    manager.AttachController(std::move(controller), 0.0f);
    // Keys alone are not enough; the path can start only after SetTiming.
    EXPECT_FALSE(manager.StartPath(0.0f));
    path.SetTiming(1, false);

    // Freezing beforehand does not hold the path back: once started, it is halfway between its
    // keys after 0.5 seconds, at height 5.
    manager.SetFrozen(true);
    EXPECT_TRUE(manager.StartPath(0.0f));
    EXPECT_TRUE(manager.IsPlayingPath());
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(camera.GetWorldPosition().y, 5.0f);
    // 1.5 seconds have passed on a path of 1 second: the camera rests on the last key and the
    // player steers again.
    manager.Update(1.0f);
    EXPECT_FLOAT_EQ(camera.GetWorldPosition().y, 10.0f);
    EXPECT_EQ(manager.GetState(), CameraManager::kInertia);

    // Detaching in the path state stops the path.
    path.SetTiming(0, false);
    manager.StartPath(0.0f);
    std::unique_ptr<CameraController> back = manager.DetachController();
    EXPECT_FALSE(back->HasPlayablePath());
}

TEST_F(CameraManagerTest, TargetControllersTellTheirTarget)
{
    auto target = std::make_unique<FixedCameraTarget>(Vector3(0.0f, 0.0f, 50.0f));
    // Kept for comparison only; the target itself belongs to the controller, and so to the
    // manager.
    CameraTarget* held = target.get();
    manager.AttachController(CameraManager::CreateAsimuthController(std::move(target), 0.0f, kHalfPi, 20.0f),
                             0.0f);
    EXPECT_EQ(manager.GetCameraTarget(), held);
    manager.Update(0.1f);
    // The target's 50 plus the distance of 20, since azimuth 0 at a level zenith lies on the +Z
    // side.
    EXPECT_NEAR(camera.GetWorldPosition().z, 70.0f, 1e-3f);
    EXPECT_EQ(CameraManager::CreateTargetController(nullptr, Vector3::kZero), nullptr);

    auto map = CameraManager::CreateMapControllerLookingAt({0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 100.0f});
    // The look direction falls 100 over a run of 100 along +Z: 45 degrees down, with no turn.
    EXPECT_NEAR(map->GetPitch(), -kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(map->GetAzimuth(), 0.0f, 1e-5f);
}

TEST_F(CameraManagerTest, TheInertiaVariablesClampAndSetTheirAxes)
{
    // The console must stand in the root before the variables are registered with it.
    Console* console = g_Root->Set(std::make_unique<Console>());
    // The variables reach the root's manager.
    CameraManager& rooted = *g_Root->Set(std::make_unique<CameraManager>());
    rooted.RegisterConsoleVariables();
    // Registering without a stored value keeps the axes' own decay, and the variable shows it.
    EXPECT_FLOAT_EQ(rooted.GetAxis(CameraManager::kZoom).decay, 0.85f);
    IndexedList<ConsoleArg> fresh;
    ASSERT_TRUE(console->GetVariableValues("ui_inertion_movetofocus", fresh));
    EXPECT_FLOAT_EQ(fresh.GetItem(0)->GetFloat(), 0.85f);
    struct Case
    {
        const char* name;
        const char* written;
        CameraManager::Axis axis;
        float decay;
    };
    // The decay is kept between 0.1 and 0.9, so 0.95 and 0.05 end on those bounds while 0.5 passes
    // unchanged.
    const Case cases[] = {
        {"ui_inertion_rotation", "0.95", CameraManager::kTilt, 0.9f},
        {"ui_inertion_move", "0.05", CameraManager::kStrafe, 0.1f},
        {"ui_inertion_movetofocus", "0.5", CameraManager::kZoom, 0.5f},
    };
    for (const Case& c : cases)
    {
        console->ExecuteF("%s %s", c.name, c.written);
        EXPECT_FLOAT_EQ(rooted.GetAxis(c.axis).decay, c.decay) << c.name;
        IndexedList<ConsoleArg> values;
        ASSERT_TRUE(console->GetVariableValues(c.name, values));
        // Reading the variable gives the clamped value, not the text that was written.
        EXPECT_FLOAT_EQ(values.GetItem(0)->GetFloat(), c.decay) << c.name;
        EXPECT_EQ(console->FindEntry(c.name)->GetProfileFlag(), 1);
    }
    // The rotation and move variables each set two axes; the table checked tilt and strafe, and
    // these are their partners.
    EXPECT_FLOAT_EQ(rooted.GetAxis(CameraManager::kTurn).decay, 0.9f);
    EXPECT_FLOAT_EQ(rooted.GetAxis(CameraManager::kMove).decay, 0.1f);
}
} // namespace
