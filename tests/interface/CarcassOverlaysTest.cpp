// The hover label and the selection frame over the demo's ships in the running game's root,
// seen by a camera at the origin looking along +Z on a 160 x 120 screen.
#include "tests/game/ShipWorldFixture.h"

#include "ai/AIParameters.h"
#include "effects/ObjectSymbols.h"
#include "engine/Camera.h"
#include "game/CameraManager.h"
#include "interface/GameInterface.h"
#include "interface/battle/CarcassOverlays.h"
#include "ships/hulls/ObjectTextLabel.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
class CarcassOverlaysTest : public ShipWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld(160, 120, 3);
        ASSERT_FALSE(HasFatalFailure());
        LoadDatabases(true);
        CameraManager& cameras = *Root::GetCameraManager();
        cameras.SetCamera(m_world->GetCamera());
        cameras.AttachController(
            CameraManager::CreateFreeController({0.0f, 0.0f, 0.0f}, Quaternion::kIdentity), 0.0f);
        cameras.Update(0.0f);
        m_world->GetCamera()->UpdateView(1.0f);
    }
    void TearDown() override
    {
        Root::GetCameraManager()->AttachController(nullptr, 0.0f);
        Root::GetCameraManager()->SetCamera(nullptr);
        ShipWorldFixture::TearDown();
    }

    ShipCarcass* Fighter(float distance)
    {
        auto* ship =
            static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        ship->SetPosition({0.0f, 0.0f, distance}, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot("Hero"));
        m_hulls.push_back(ship);
        return ship;
    }
};

TEST(OverlayPlacementTest, TheDeadBandsHoldSmallMoves)
{
    struct Case
    {
        float x, y, edgeX;
        bool closed;
        float expectedX, expectedSize;
        float lastX;
    };
    // From the last place (100, 50) and radius 10.
    const Case cases[] = {
        {100.5f, 50.5f, 110.5f, false, 100.0f, 10.0f, 100.0f}, // under a pixel: nothing moves
        {101.0f, 50.0f, 111.0f, false, 101.0f, 10.0f, 101.0f}, // one pixel moves the label
        {101.0f, 50.0f, 111.0f, true, 100.0f, 10.0f, 100.0f},  // but not the frame
        {130.0f, 50.0f, 150.0f, false, 130.0f, 20.0f, 130.0f}, // a real move and a new radius
        {100.0f, 50.0f, 111.0f, true, 100.0f, 10.0f, 100.0f},  // the radius changes by one: kept
    };
    for (const Case& c : cases)
    {
        OverlayPlacement placement{100.0f, 50.0f, 10.0f};
        float x = c.x;
        float y = c.y;
        EXPECT_FLOAT_EQ(SettlePlacement(placement, x, y, c.edgeX, c.closed), c.expectedSize) << c.x;
        EXPECT_FLOAT_EQ(x, c.expectedX) << c.x;
        EXPECT_FLOAT_EQ(placement.lastX, c.lastX) << c.x;
    }
}

TEST_F(CarcassOverlaysTest, LabelsAndFramesKeepWithinTheirLimits)
{
    ShipCarcass* far = Fighter(5000.0f);
    ShipCarcass* near = Fighter(1.0f);
    far->SetHoverLabel(true);
    near->SetHoverLabel(true);
    far->SetSelectionMarker(true);
    near->SetSelectionMarker(true);
    ASSERT_NE(far->GetHoverLabel(), nullptr);
    ASSERT_NE(far->GetSelectionMarker(), nullptr);
    // A far label is 40 pixels across, a near one 0.8 of the screen's height.
    EXPECT_EQ(far->GetHoverLabel()->GetLabel()->GetSize(), 40.0f);
    EXPECT_EQ(near->GetHoverLabel()->GetLabel()->GetSize(), 96.0f);
    // A frame is never smaller than twice the smallest frame size; a near one shrinks the same way.
    ASSERT_EQ(SelectionFrame::GetMinimumSize(), g_AIParameters->m_frameWidthMin);
    EXPECT_EQ(far->GetSelectionMarker()->GetMarker()->GetSize(),
              2.0f * std::trunc(g_AIParameters->m_frameWidthMin));
    EXPECT_EQ(near->GetSelectionMarker()->GetMarker()->GetSize(), 96.0f);
    const ScreenRect rect = far->GetSelectionMarker()->GetScreenRect();
    EXPECT_EQ(rect.left, 80 - 12);
    EXPECT_EQ(rect.width, 2 * 12 + 1);

    // The interface's switch takes new overlays away.
    Root::GetGameInterface()->SetShowObjectOverlays(false);
    far->SetSelectionMarker(true);
    far->SetHoverLabel(true);
    EXPECT_EQ(far->GetSelectionMarker(), nullptr);
    EXPECT_EQ(far->GetHoverLabel(), nullptr);
    Root::GetGameInterface()->SetShowObjectOverlays(true);
}

TEST_F(CarcassOverlaysTest, FramesFollowPilotsColoursAndTheHullsLife)
{
    ShipCarcass* ship = Fighter(200.0f);
    ship->SetSelectionMarker(true);
    ship->SetHoverLabel(true);
    ship->SetSelectionMarkerState(0.5f);
    SelectionFrame* frame = ship->GetSelectionMarker();
    frame->Tick();
    // Without a flight the frame is white, at the stored opacity.
    EXPECT_EQ(frame->GetMarker()->GetQuad(0).colors[0], 0x7FFFFFFFu);
    EXPECT_TRUE(frame->GetMarker()->GetVisible());

    // A ship whose pilot left loses its frame at the next tick but keeps its label.
    ship->SetPilot(nullptr);
    Tick();
    EXPECT_FALSE(frame->IsActive());
    EXPECT_FALSE(frame->GetMarker()->GetVisible());
    EXPECT_TRUE(ship->GetHoverLabel()->IsActive());

    // Something that is no ship gets no frame.
    BaseCarcass* rock = Root::GetModuleManager()->CreateCarcass("asteroid_a");
    m_hulls.push_back(rock);
    rock->SetPosition({0.0f, 0.0f, 100.0f}, true);
    rock->SetSelectionMarker(true);
    EXPECT_FALSE(rock->GetSelectionMarker()->IsActive());

    // A hull that dies takes both away.
    ship->Kill();
    EXPECT_EQ(ship->GetHoverLabel(), nullptr);
    EXPECT_EQ(ship->GetSelectionMarker(), nullptr);
}
} // namespace
