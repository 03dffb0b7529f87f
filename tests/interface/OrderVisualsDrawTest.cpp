// The order visuals in a level: the height marker over the selection with the cursor it pins and
// its colour by the camera's side, and the drawn range ring, target ring and height marker.
#include "tests/interface/PickingWorldFixture.h"

#include "engine/MouseControl.h"
#include "effects/PlaneSymbol.h"
#include "engine/RootScene.h"
#include "interface/OrderVisuals.h"

namespace
{
class OrderVisualsDrawTest : public PickingWorldTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PickingWorldTest::SetUp());
        m_cursor = Root::GetMouseControl()->GetCursor();
        ASSERT_NE(m_cursor, nullptr);
        m_own = Fighter({0.0f, -10.0f, 60.0f}, m_ownGroup);
        Select(m_own);
    }

    // A marker of the offset over the selection, hung under the world as the modes hang it.
    MoveTargetMarker* NewMarker(const Vector3& offset)
    {
        auto* marker = new MoveTargetMarker(m_cursor);
        m_world->GetWorld().AttachChild(marker, 1);
        marker->SetOffset(offset);
        return marker;
    }
    static void Draw() { Root::Find<Engine3D>()->RenderFrame(1.0f); }
    static uint32_t FirstColor(const MoveTargetMarker& marker) { return marker.GetVertices()[0].color; }
    // Where the cursor's sprite stands, as a cursor position.
    Vector3 CursorSpot() const
    {
        float x = 0.0f;
        float y = 0.0f;
        m_cursor->GetSprite()->GetPosition(0, x, y);
        return {x - m_spriteOffsetX, y - m_spriteOffsetY, 0.0f};
    }
    // Learns the sprite's offset from the cursor position.
    void MeasureSprite()
    {
        m_cursor->SetPosition(0.0f, 0.0f);
        m_cursor->GetSprite()->GetPosition(0, m_spriteOffsetX, m_spriteOffsetY);
    }

    MouseCursor* m_cursor = nullptr;
    ShipCarcass* m_own = nullptr;
    float m_spriteOffsetX = 0.0f;
    float m_spriteOffsetY = 0.0f;
};

TEST_F(OrderVisualsDrawTest, TheHeightMarkerDrawsItsThreeLinesFromTheSelection)
{
    MoveTargetMarker* marker = NewMarker({10.0f, 0.0f, 0.0f});
    EXPECT_EQ((marker->GetWorldPosition() - m_own->GetPosition()).Length(), 0.0f)
        << "at the selection's centre";
    marker->SetHeight(5.0f);
    marker->UpdatePass2(0.0f);
    ASSERT_EQ(marker->GetSegmentCount(), 3);
    const Vector3 points[3][2] = {
        {{10.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 0.0f}}, // up from the ground target
        {{0.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 0.0f}},  // straight to the raised target
        {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}},  // along the ground
    };
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t end = 0; end < 2; ++end)
        {
            const LineObjectVertex& vertex = marker->GetVertices()[2 * i + end];
            EXPECT_EQ((vertex.position - points[i][end]).Length(), 0.0f) << i << "," << end;
            EXPECT_EQ(vertex.color, MoveTargetMarker::kNormalColor.ToARGB());
        }
    // A new offset starts again from the ground.
    marker->SetOffset({0.0f, 0.0f, 4.0f});
    EXPECT_EQ(marker->GetHeight(), 0.0f);
    marker->UpdatePass2(0.0f);
    EXPECT_EQ(marker->GetSegmentCount(), 3);
    EXPECT_EQ((marker->GetVertices()[0].position - Vector3(0.0f, 0.0f, 4.0f)).Length(), 0.0f);
    delete marker;
}

TEST_F(OrderVisualsDrawTest, TheColourFlipsOnlyWhenTheCameraPassesToTheOtherSide)
{
    MoveTargetMarker* marker = NewMarker({10.0f, 0.0f, 0.0f});
    const uint32_t normal = MoveTargetMarker::kNormalColor.ToARGB();
    const uint32_t alternate = MoveTargetMarker::kAlternate.ToARGB();
    struct Step
    {
        float shipY;  // the camera is at height 0
        float height; // of the raised target
        uint32_t color;
        float side;
    };
    const Step steps[] = {
        {-10.0f, 5.0f, normal, 1.0f},      // camera above, target up: as made
        {-10.0f, -5.0f, alternate, -1.0f}, // target below the selection, seen from above
        {-10.0f, 0.0f, alternate, -1.0f},  // at height 0 nothing changes
        {10.0f, 0.0f, alternate, -1.0f},   // whatever the camera does
        {10.0f, -5.0f, normal, 1.0f},      // camera below, target down
        {10.0f, 5.0f, alternate, -1.0f},   //
        {0.0f, -5.0f, alternate, -1.0f},   // camera level with the selection
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "ship at " << step.shipY << ", height " << step.height);
        m_own->SetPosition({0.0f, step.shipY, 60.0f}, true);
        marker->SetHeight(step.height);
        Draw();
        EXPECT_EQ(FirstColor(*marker), step.color);
        EXPECT_EQ(marker->GetSideSign(), step.side);
    }
    delete marker;
}

TEST_F(OrderVisualsDrawTest, TheMarkerPinsTheShownCursorAndDrawsNothingWithoutASelection)
{
    ASSERT_NE(m_cursor->GetSprite(), nullptr);
    MeasureSprite();
    m_cursor->Show();
    MoveTargetMarker* marker = NewMarker({10.0f, 0.0f, 0.0f});
    marker->SetHeight(6.0f);
    Draw();
    Vector3 raised;
    m_world->GetCamera()->WorldToScreen(m_own->GetPosition() + Vector3(10.0f, 6.0f, 0.0f), raised);
    EXPECT_NEAR(CursorSpot().x, raised.x * 160.0f, 1e-3f);
    EXPECT_NEAR(CursorSpot().y, raised.y * 120.0f, 1e-3f);
    // A hidden cursor stays where it is.
    m_cursor->Hide();
    m_cursor->SetPosition(3.0f, 4.0f);
    Draw();
    EXPECT_EQ(CursorSpot().x, 3.0f);
    // Without a selection nothing is drawn, and the cursor is left alone.
    m_cursor->Show();
    m_face->ClearSelection();
    marker->SetHeight(9.0f);
    Draw();
    EXPECT_EQ(CursorSpot().x, 3.0f);
    EXPECT_EQ(CursorSpot().y, 4.0f);
    EXPECT_EQ(marker->GetDirtyFlags() & MoveTargetMarker::kDirtyGeometry, MoveTargetMarker::kDirtyGeometry);
    delete marker;
}

TEST_F(OrderVisualsDrawTest, RangeRingsInTheMoveColours)
{
    struct Case
    {
        Color color;
        const char* golden;
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f, 1.0f}, "order_range_ring_green"},
        {{1.0f, 0.0f, 0.0f, 1.0f}, "order_range_ring_red"},
    };
    for (const Case& c : cases)
    {
        CircleLine ring;
        ring.Create();
        ring.SetRadius(15.0f);
        ring.SetPosition(m_own->GetPosition());
        ring.SetColor(c.color);
        EXPECT_TRUE(FrameMatches(c.golden)) << c.golden;
    }
}

TEST_F(OrderVisualsDrawTest, ATargetRingMarkerMidFade)
{
    auto* marker = new RingMarker({0.0f, 0.7f, 0.0f, 1.0f});
    marker->Start();
    marker->SetPosition(0.0f, -10.0f, 60.0f);
    for (int32_t i = 0; i < 15; ++i)
        Tick();
    ASSERT_EQ(marker->GetSpawnedCount(), 3);
    EXPECT_TRUE(FrameMatches("order_target_ring_mid_fade"));
}

TEST_F(OrderVisualsDrawTest, TheHeightMarkerInBothColoursWithThePinnedCursor)
{
    m_cursor->Show();
    struct Case
    {
        float height;
        const char* golden;
    };
    // The camera looks from above the selection: a target above it keeps the normal colour.
    const Case cases[] = {{8.0f, "order_height_marker_normal"}, {-8.0f, "order_height_marker_alternate"}};
    for (const Case& c : cases)
    {
        MoveTargetMarker* marker = NewMarker({15.0f, 0.0f, 5.0f});
        marker->SetHeight(c.height);
        Draw();
        EXPECT_TRUE(FrameMatches(c.golden)) << c.golden;
        delete marker;
    }
}
} // namespace
