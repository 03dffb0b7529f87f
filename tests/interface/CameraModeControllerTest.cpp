// The battle camera's modes on the running game's root with the demo's hulls: mode switches and
// their controllers, targets, edge and arrow steering, peeks, and the saved camera.
#include "tests/game/ShipWorldFixture.h"

#include "core/Console.h"
#include "core/MemoryStream.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/MouseControlCursor.h"
#include "game/CameraManager.h"
#include "game/MainINI.h"
#include "game/ObjectLinkResolver.h"
#include "interface/CameraModeController.h"
#include "interface/GameInterface.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "script/ScriptParam.h"
#include "tests/interface/StreamBytes.h"

#include <algorithm>
#include <vector>

namespace
{
class CameraModeTest : public ShipWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld(160, 120, 7);
        ASSERT_FALSE(HasFatalFailure());
        LoadDatabases(false);
        m_cameras = Root::GetCameraManager();
        m_cameras->SetCamera(m_world->GetCamera());
        m_face = Root::GetGameInterface();
        ASSERT_TRUE(m_face->InitActions());
    }
    void TearDown() override
    {
        Modes().ClearTargets();
        m_cameras->AttachController(nullptr, 0.0f);
        m_cameras->SetCamera(nullptr);
        ShipWorldFixture::TearDown();
    }

    CameraModeController& Modes() { return m_face->GetCameraModes(); }
    BaseCarcass* Hull(const Vector3& position)
    {
        BaseCarcass* hull = Root::GetModuleManager()->CreateCarcass("asteroid_a");
        EXPECT_NE(hull, nullptr);
        hull->SetPosition(position, true);
        m_hulls.push_back(hull);
        return hull;
    }
    int32_t ControllerType() const
    {
        const CameraController* controller = m_cameras->GetController();
        return controller != nullptr ? controller->GetType() : -1;
    }
    // Puts a free camera at the origin looking along the azimuth, at once.
    void LookAlong(float azimuth)
    {
        m_cameras->AttachController(
            CameraManager::CreateMapController({0.0f, 0.0f, 0.0f},
                                               Quaternion::FromAxisAngle(Vector3::kAxisY, azimuth)),
            0.0f);
        m_cameras->Update(0.0f);
    }
    void SetCursor(float x, float y)
    {
        MouseState& mouse = Root::GetInput()->GetMouseState();
        mouse.x = x;
        mouse.y = y;
    }
    // One Update of the modes; the turn and tilt inputs it gave the camera manager, which then
    // forgets them.
    std::pair<float, float> Steer()
    {
        Modes().Update();
        m_cameras->Update(0.0f);
        const std::pair<float, float> inputs{m_cameras->GetAxis(CameraManager::kTurn).value,
                                             m_cameras->GetAxis(CameraManager::kTilt).value};
        m_cameras->AttachController(m_cameras->DetachController(), 0.0f);
        return inputs;
    }
    int32_t ScrollCell() { return Root::GetMouseControl()->GetCursor()->GetScrollCell(); }

    CameraManager* m_cameras = nullptr;
    GameInterface* m_face = nullptr;
};

TEST(CameraModeTableTest, NamesEachModeAndNothingElse)
{
    const std::pair<int32_t, const char*> cases[] = {{0, ""},
                                                     {1, "#UI_CameraFree"},
                                                     {2, "#UI_CameraFollow"},
                                                     {3, "#UI_CameraChase"},
                                                     {4, "#UI_CameraToEnemy"},
                                                     {5, "#UI_CameraView"},
                                                     {6, ""},
                                                     {7, ""},
                                                     {-1, ""}};
    for (const auto& [mode, name] : cases)
        EXPECT_STREQ(GetCameraModeName(mode), name) << mode;
    EXPECT_FLOAT_EQ(DirectionAzimuth({-1.0f, 0.0f, 0.0f}), 4.712389f);
    EXPECT_FLOAT_EQ(DirectionElevation({0.0f, 1.5f, 0.0f}), 0.0f);
}

TEST_F(CameraModeTest, ModeSwitchesMakeTheirControllers)
{
    LookAlong(0.0f);
    // A target mode without a live target becomes the free mode.
    Modes().SetCameraMode(kCameraFollow, 0.0f, false, Quaternion::kIdentity);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    EXPECT_EQ(ControllerType(), CameraController::kMap);
    // Mode 6 is the map's own.
    Modes().SetCameraMode(kCameraMap, 0.0f, false, Quaternion::kIdentity);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);

    BaseCarcass* hull = Hull({0.0f, 0.0f, 60.0f});
    Modes().SetTarget(hull, 0.0f, false, Quaternion::kIdentity);
    EXPECT_EQ(Modes().GetMode(), kCameraFollow);
    EXPECT_EQ(ControllerType(), CameraController::kAsimuth);
    // The cycle, each with its controller.
    const std::pair<int32_t, int32_t> cycle[] = {{kCameraChase, CameraController::kChase},
                                                 {kCameraView, CameraController::kTarget},
                                                 {kCameraFollow, CameraController::kAsimuth}};
    for (const auto& [mode, type] : cycle)
    {
        Modes().NextMode(0.0f);
        EXPECT_EQ(Modes().GetMode(), mode);
        EXPECT_EQ(ControllerType(), type);
    }
    // A new target in chase stays in chase.
    Modes().NextMode(0.0f);
    Modes().SetTarget(Hull({30.0f, 0.0f, 60.0f}), 0.0f, false, Quaternion::kIdentity);
    EXPECT_EQ(Modes().GetMode(), kCameraChase);
    EXPECT_EQ(Modes().GetTargetCount(), 1);
    EXPECT_EQ(Modes().IndexOfTarget(hull), -1);

    // To-enemy has no controller; the empty mode drops the targets too.
    Modes().SetCameraMode(kCameraToEnemy, 0.0f, false, Quaternion::kIdentity);
    EXPECT_EQ(ControllerType(), -1);
    EXPECT_EQ(Modes().GetTargetCount(), 1);
    Modes().SetCameraMode(kCameraNone, 0.0f, false, Quaternion::kIdentity);
    EXPECT_EQ(Modes().GetMode(), kCameraNone);
    EXPECT_EQ(Modes().GetTargetCount(), 0);
    EXPECT_EQ(ControllerType(), -1);

    // From the free mode and without targets the cycle does nothing; toggling follows and frees.
    LookAlong(0.0f);
    Modes().SetFreeMode(0.0f);
    Modes().NextMode(0.0f);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    Modes().SetTarget(hull, 0.0f, false, Quaternion::kIdentity);
    Modes().ToggleFocus(0.0f);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    Modes().ToggleFocus(0.0f);
    EXPECT_EQ(Modes().GetMode(), kCameraFollow);
}

TEST_F(CameraModeTest, RemovingTheLastTargetFallsBackToFreeAtOnce)
{
    LookAlong(0.0f);
    BaseCarcass* first = Hull({0.0f, 0.0f, 60.0f});
    BaseCarcass* second = Hull({20.0f, 0.0f, 60.0f});
    IndexedList<GameObject> both;
    both.Append(first);
    both.Append(second);
    Modes().SetTargets(both, 0.8f, false, Quaternion::kIdentity);
    EXPECT_EQ(Modes().GetMode(), kCameraFollow);
    EXPECT_EQ(Modes().GetFirstTarget(), first);

    EXPECT_FALSE(Modes().RemoveTarget(nullptr));
    EXPECT_TRUE(Modes().RemoveTarget(first));
    EXPECT_EQ(Modes().GetMode(), kCameraFollow);
    EXPECT_EQ(Modes().GetFirstTarget(), second);
    EXPECT_FALSE(Modes().RemoveTarget(first));
    EXPECT_TRUE(Modes().RemoveTarget(second));
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    EXPECT_TRUE(m_cameras->IsBlending());
    EXPECT_FLOAT_EQ(m_cameras->GetBlendDuration(), 0.001f);

    // In the free mode a removal keeps the mode.
    Modes().SetTarget(first, 0.0f, false, Quaternion::kIdentity);
    Modes().SetFreeMode(0.0f);
    EXPECT_TRUE(Modes().RemoveTarget(first));
    EXPECT_EQ(Modes().GetMode(), kCameraFree);

    // A hull going to the trash leaves the targets by itself.
    Modes().SetTarget(second, 0.0f, false, Quaternion::kIdentity);
    second->Kill();
    EXPECT_EQ(Modes().GetTargetCount(), 0);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
}

TEST_F(CameraModeTest, SwappedFocusBoundsStillHoldTheDistance)
{
    MainINI& ini = *Root::GetMainINI();
    ini.m_minCameraFocus = 300.0f;
    ini.m_maxCameraFocus = 100.0f;
    const std::pair<float, float> cases[] = {{50.0f, 100.0f}, {200.0f, 200.0f}, {900.0f, 300.0f}};
    for (const auto& [distance, expected] : cases)
    {
        BaseCarcass* hull = Hull({0.0f, 0.0f, distance});
        Modes().SetTarget(hull, 0.0f, false, Quaternion::kIdentity);
        // The focus distance is the camera's distance to its camera target when the mode switches.
        m_cameras->AttachController(CameraManager::CreateTargetController(
                                        CameraManager::CreateObjectTarget(hull), {0.0f, 0.0f, 0.0f}),
                                    0.0f);
        Modes().SetCameraMode(kCameraChase, 0.0f, false, Quaternion::kIdentity);
        EXPECT_NEAR(Modes().GetFocusDistance(), expected, 0.01f) << distance;
    }
}

TEST_F(CameraModeTest, EdgesTurnTheCameraUntilTheTurnStops)
{
    ASSERT_EQ(Root::GetConsole()->Execute(String("mouse_scrolling 1"), 0, 1), 1);
    ASSERT_TRUE(m_face->IsMouseScrolling());
    LookAlong(1.03f);
    Modes().SetFreeMode(0.0f);

    // The top left corner turns horizontally.
    SetCursor(0.0f, 0.0f);
    EXPECT_EQ(Steer(), std::make_pair(-1.0f, 0.0f));
    EXPECT_EQ(ScrollCell(), 2);
    // The turn stops once the azimuth has come 0.1 round from where it began.
    LookAlong(0.95f);
    EXPECT_EQ(Steer().first, -1.0f);
    EXPECT_EQ(Steer().first, 0.0f);
    // Leaving the edges and coming back starts a new turn.
    SetCursor(80.0f, 60.0f);
    EXPECT_EQ(Steer().first, 0.0f);
    EXPECT_EQ(ScrollCell(), -1);
    SetCursor(0.0f, 60.0f);
    EXPECT_EQ(Steer().first, -1.0f);

    // The other edges, each with its arrow.
    const struct
    {
        float x, y;
        int32_t cell;
        float turn, tilt;
    } edges[] = {
        {159.0f, 60.0f, 3, 1.0f, 0.0f}, {80.0f, 0.0f, 0, 0.0f, 1.0f}, {80.0f, 119.0f, 1, 0.0f, -1.0f}};
    for (const auto& edge : edges)
    {
        SetCursor(80.0f, 60.0f);
        Steer();
        SetCursor(edge.x, edge.y);
        EXPECT_EQ(Steer(), std::make_pair(edge.turn, edge.tilt)) << edge.x << "," << edge.y;
        EXPECT_EQ(ScrollCell(), edge.cell);
    }

    // The map keeps turning, twice as fast, after the stop.
    SetCursor(80.0f, 60.0f);
    Steer();
    LookAlong(1.03f);
    SetCursor(0.0f, 60.0f);
    Modes().EnterMapMode();
    EXPECT_EQ(Steer().first, -2.0f);
    LookAlong(0.95f);
    Steer();
    EXPECT_EQ(Steer().first, -2.0f);
    Modes().SetFreeMode(0.0f);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
}

TEST_F(CameraModeTest, ArrowsTurnWithoutEdgeScrolling)
{
    ASSERT_FALSE(m_face->IsMouseScrolling());
    LookAlong(0.0f);
    Modes().SetFreeMode(0.0f);
    SetCursor(0.0f, 0.0f);
    EXPECT_EQ(Steer(), std::make_pair(0.0f, 0.0f));
    Modes().SetSpeeds(1.0f, 1.0f);
    EXPECT_EQ(Steer(), std::make_pair(1.0f, -1.0f));
    // The speeds hold for one Update.
    EXPECT_EQ(Steer(), std::make_pair(0.0f, 0.0f));
    // Following, they turn the orbit instead.
    Modes().SetTarget(Hull({0.0f, 0.0f, 60.0f}), 0.0f, false, Quaternion::kIdentity);
    const auto* orbit = static_cast<const AsimuthCameraController*>(m_cameras->GetController());
    const float azimuth = orbit->GetAzimuth();
    Modes().SetSpeeds(-1.0f, 0.0f);
    Modes().Update();
    EXPECT_NEAR(orbit->GetAzimuth(), azimuth + 0.01f, 1e-5f);
}

TEST_F(CameraModeTest, ALostTargetFreesTheCameraAndAPeekComesBack)
{
    LookAlong(0.0f);
    BaseCarcass* hull = Hull({0.0f, 0.0f, 60.0f});
    Modes().SetTarget(hull, 0.0f, false, Quaternion::kIdentity);
    ASSERT_EQ(Modes().GetMode(), kCameraFollow);
    // A hull out of play leaves the follow camera's target empty.
    hull->SetActive(false, true);
    Modes().NextMode(0.0f);
    ASSERT_EQ(Modes().GetMode(), kCameraChase);
    Modes().Update();
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    EXPECT_FLOAT_EQ(m_cameras->GetBlendDuration(), 0.8f);

    hull->SetActive(true, true);
    const CameraController* own = m_cameras->GetController();
    IndexedList<GameObject> look;
    look.Append(hull);
    Modes().PeekAt(look, 0.0f);
    EXPECT_TRUE(Modes().IsPeeking());
    EXPECT_EQ(ControllerType(), CameraController::kTarget);
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    Modes().EndPeek(0.0f, false);
    EXPECT_FALSE(Modes().IsPeeking());
    EXPECT_EQ(m_cameras->GetController(), own);
    // Clearing the targets ends a peek too.
    Modes().PeekAt(look, 0.0f);
    Modes().ClearTargets();
    EXPECT_EQ(m_cameras->GetController(), own);
}

TEST_F(CameraModeTest, TheSavedCameraComesBackWithItsTargets)
{
    LookAlong(0.5f);
    BaseCarcass* first = Hull({0.0f, 0.0f, 60.0f});
    BaseCarcass* second = Hull({20.0f, 0.0f, 60.0f});
    IndexedList<GameObject> both;
    both.Append(first);
    both.Append(second);
    Modes().SetTargets(both, 0.0f, false, Quaternion::kIdentity);
    Modes().NextMode(0.0f);
    m_cameras->Update(0.0f);
    MemoryStream saved(0);
    ASSERT_TRUE(Modes().Save(saved));
    const std::vector<unsigned char> record = StreamBytes(saved);
    // Position, rotation, mode, count and two ids.
    ASSERT_EQ(record.size(), 12u + 16u + 4u + 4u + 8u);

    Modes().SetCameraMode(kCameraNone, 0.0f, false, Quaternion::kIdentity);
    ObjectLinkResolver resolver;
    MemoryStream load(0);
    load.Write(record.data(), static_cast<unsigned>(record.size()));
    ASSERT_TRUE(Modes().Load(load));
    EXPECT_EQ(Modes().GetMode(), kCameraFree);
    EXPECT_EQ(Modes().GetPendingMode(), kCameraChase);
    EXPECT_EQ(ControllerType(), CameraController::kFree);
    resolver.ResolveAll();
    EXPECT_TRUE(Modes().RestoreAfterLoad());
    EXPECT_EQ(Modes().GetMode(), kCameraChase);
    EXPECT_EQ(Modes().IndexOfTarget(second), 1);

    // The chase camera places itself anew; mode and targets are saved as they were.
    MemoryStream again(0);
    ASSERT_TRUE(Modes().Save(again));
    const std::vector<unsigned char> resaved = StreamBytes(again);
    ASSERT_EQ(resaved.size(), record.size());
    EXPECT_TRUE(std::equal(record.begin() + 28, record.end(), resaved.begin() + 28));

    // A negative count fails; the free camera stays where the record put it, with no mode pending.
    MemoryStream bad(0);
    bad.WriteVector3({1.0f, 2.0f, 3.0f});
    for (const float value : {0.0f, 0.0f, 0.0f, 1.0f})
        bad.WriteFloat(value);
    bad.WriteInt32(kCameraFollow);
    bad.WriteInt32(-1);
    EXPECT_FALSE(Modes().Load(bad));
    EXPECT_EQ(Modes().GetPendingMode(), kCameraNone);
    EXPECT_EQ(Modes().GetTargetCount(), 0);
    EXPECT_EQ(m_cameras->GetController()->GetPosition().y, 2.0f);
}
TEST_F(CameraModeTest, AScriptsFocusFollowsAlongItsDirection)
{
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(),
                             "function focus_test(h) FocusOn({h}, Vector3(2, 0, 0), 40) end\n"),
              Lua4::kStatusOk);
    LookAlong(0.0f);
    // The scripts' ship handles come with their class; a portal's handle is focused the same way.
    BaseCarcass* hull = Root::GetModuleManager()->CreateCarcass("gate_a");
    ASSERT_NE(hull, nullptr);
    m_hulls.push_back(hull);
    hull->SetPosition({0.0f, 0.0f, 60.0f}, true);
    ScriptParam call("focus_test", 1, 0);
    call.PushHandle(kScriptClassPortal, hull->GetUniqID());
    call.Execute();
    EXPECT_EQ(Modes().GetMode(), kCameraFollow);
    EXPECT_TRUE(Modes().HasTarget(hull));
    ASSERT_EQ(ControllerType(), CameraController::kAsimuth);
    const auto* orbit = static_cast<const AsimuthCameraController*>(m_cameras->GetController());
    EXPECT_FLOAT_EQ(orbit->GetAzimuth(), 1.5707964f);
    EXPECT_FLOAT_EQ(orbit->GetDistance(), 40.0f);
}
} // namespace
