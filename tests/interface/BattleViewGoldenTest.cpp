// What the battle view shows of the player's pointing and looking, drawn offscreen: hover labels
// far and near, selection frames in the colours of the four relations, the battle camera's target
// modes over one scene, and the scroll arrows of the screen edges.
#include "tests/interface/PickingWorldFixture.h"

#include "engine/MouseControl.h"
#include "interface/CameraModeController.h"

namespace
{
class BattleViewGoldenTest : public PickingWorldTest
{
protected:
    // One fighter of each relation to the player, in view, with its selection frame; the
    // friendly one's half faded. The player's own flies nearest, below the others.
    std::vector<ShipCarcass*> FramedFlights()
    {
        ShipGroup* friends = NewTeam("Allies")->GetOrCreateGroup(HashString("AllyGroup"));
        const int32_t friendship = kRelationFriend;
        Root::GetDiplomacyManager()->SetTeamRelation(GetPlayerTeamName(), HashString("Allies"), &friendship,
                                                     true);
        const std::vector<ShipCarcass*> ships{
            Fighter({0.0f, -8.0f, 40.0f}, m_ownGroup),
            Fighter({-14.0f, 0.0f, 70.0f}, friends),
            Fighter({0.0f, 6.0f, 80.0f}, m_neutrals),
            Fighter({14.0f, 0.0f, 70.0f}, m_enemies),
        };
        for (ShipCarcass* ship : ships)
        {
            ship->SetSelectionMarker(true);
            ship->SetSelectionMarkerState(ship == ships[1] ? 0.5f : 1.0f);
        }
        return ships;
    }
};

TEST_F(BattleViewGoldenTest, HoverLabelsFarAndNear)
{
    Fighter({-30.0f, 10.0f, 900.0f}, m_enemies)->SetHoverLabel(true);
    Fighter({2.0f, -1.0f, 9.0f}, m_ownGroup)->SetHoverLabel(true);
    Tick();
    EXPECT_TRUE(FrameMatches("battle_hover_labels_far_and_near"));
}

TEST_F(BattleViewGoldenTest, SelectionFramesOfEachRelationOneHalfFaded)
{
    FramedFlights();
    Tick();
    EXPECT_TRUE(FrameMatches("battle_selection_frames_by_relation"));
}

TEST_F(BattleViewGoldenTest, OneSceneInTheCameraTargetModes)
{
    const std::vector<ShipCarcass*> ships = FramedFlights();
    CameraModeController& modes = m_face->GetCameraModes();
    CameraManager& cameras = *Root::GetCameraManager();
    const std::pair<int32_t, const char*> cases[] = {
        {kCameraFollow, "battle_camera_follow"},
        {kCameraChase, "battle_camera_chase"},
        {kCameraView, "battle_camera_view"},
    };
    // Each mode starts from the free camera at the origin, focused on the player's ship.
    for (const auto& [mode, golden] : cases)
    {
        cameras.AttachController(CameraManager::CreateFreeController(Vector3::kZero, Quaternion::kIdentity),
                                 0.0f);
        modes.SetFreeMode(0.0f);
        modes.SetTarget(ships[0], 0.0f, false, Quaternion::kIdentity);
        modes.SetCameraMode(mode, 0.0f, false, Quaternion::kIdentity);
        ASSERT_EQ(modes.GetMode(), mode);
        for (int32_t i = 0; i < 10; ++i)
        {
            modes.Update();
            cameras.Update(1.0f / 30.0f);
            m_world->GetCamera()->UpdateView(1.0f);
            Tick();
        }
        EXPECT_TRUE(FrameMatches(golden)) << golden;
    }
    modes.ClearTargets();
}

TEST_F(BattleViewGoldenTest, TheFourScrollArrows)
{
    MouseCursor& cursor = *Root::GetMouseControl()->GetCursor();
    cursor.Show();
    cursor.SetPosition(80.0f, 60.0f);
    const char* goldens[] = {"battle_scroll_arrow_up", "battle_scroll_arrow_down", "battle_scroll_arrow_left",
                             "battle_scroll_arrow_right"};
    for (int32_t cell = 0; cell < 4; ++cell)
    {
        cursor.SetScrollCursor(cell);
        EXPECT_TRUE(FrameMatches(goldens[cell])) << goldens[cell];
    }
    cursor.SetScrollCursor(-1);
}
} // namespace
