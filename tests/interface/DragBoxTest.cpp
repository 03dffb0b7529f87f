// The rubber-band box of the box modes: its layout in pixels, its viewport corners, and which of
// the hulls inside it get highlighted by each kind of box.
#include "tests/interface/PickingWorldFixture.h"

#include "effects/PlaneSymbol.h"
#include "interface/DragBox.h"
#include "interface/battle/CarcassOverlays.h"

#include <algorithm>
#include <cmath>

namespace
{
using DragBoxTest = PickingWorldTest;

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kClearWhite = 0x00FFFFFF;

// The pixel the world point shows at.
Vector3 PixelOf(const Vector3& point)
{
    Vector3 screen;
    Root::GetCameraManager()->GetCamera()->WorldToScreen(point, screen);
    return {screen.x * 160.0f, screen.y * 120.0f, 0.0f};
}

// Within a millionth, component by component.
::testing::AssertionResult NearPoint(const Vector3& a, const Vector3& b)
{
    if (std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

std::vector<BaseCarcass*> Labelled(const std::vector<BaseCarcass*>& hulls)
{
    std::vector<BaseCarcass*> out;
    std::copy_if(hulls.begin(), hulls.end(), std::back_inserter(out),
                 [](BaseCarcass* hull) { return hull->GetHoverLabel() != nullptr; });
    return out;
}

TEST_F(DragBoxTest, EitherDragDirectionLaysOutTheSameFadingEdges)
{
    struct Drag
    {
        Vector3 anchor, corner;
    };
    const Drag drags[] = {
        {{40, 30, 0}, {120, 90, 0}}, // top left to bottom right
        {{120, 90, 0}, {40, 30, 0}}, // bottom right to top left
        {{120, 30, 0}, {40, 90, 0}}, // top right to bottom left
        {{40, 90, 0}, {120, 30, 0}}, // bottom left to top right
    };
    struct Quad
    {
        float x, y, w, h;
        uint32_t colors[4]; // top left, top right, bottom left, bottom right
    };
    const Quad expected[DragBox::kQuadCount] = {
        {40,
         30,
         40,
         1,
         {kOpaqueWhite, kClearWhite, kOpaqueWhite, kClearWhite}}, // top edge, fading to its middle
        {80, 30, 40, 1, {kClearWhite, kOpaqueWhite, kClearWhite, kOpaqueWhite}},
        {120, 30, 1, 30, {kOpaqueWhite, kOpaqueWhite, kClearWhite, kClearWhite}}, // right edge
        {120, 60, 1, 30, {kClearWhite, kClearWhite, kOpaqueWhite, kOpaqueWhite}},
        {40, 30, 1, 30, {kOpaqueWhite, kOpaqueWhite, kClearWhite, kClearWhite}}, // left edge
        {40, 60, 1, 30, {kClearWhite, kClearWhite, kOpaqueWhite, kOpaqueWhite}},
        {40, 90, 40, 1, {kOpaqueWhite, kClearWhite, kOpaqueWhite, kClearWhite}}, // bottom edge
        {80, 90, 40, 1, {kClearWhite, kOpaqueWhite, kClearWhite, kOpaqueWhite}},
    };
    for (const Drag& drag : drags)
    {
        SCOPED_TRACE(testing::Message() << "from " << drag.anchor.x << "," << drag.anchor.y);
        DragBox box;
        box.Start(DragBox::kCamera);
        const PlaneSymbol* symbol = box.GetSymbol();
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->GetVisible(), 0) << "made hidden";
        EXPECT_EQ(symbol->GetTexture(), nullptr);
        EXPECT_EQ(symbol->GetBlendMode(), 1);
        box.SetCorners(drag.anchor, drag.anchor);
        box.Update(drag.corner);
        EXPECT_EQ(box.GetLeft(), 40.0f);
        EXPECT_EQ(box.GetTop(), 30.0f);
        EXPECT_EQ(box.GetRight(), 120.0f);
        EXPECT_EQ(box.GetBottom(), 90.0f);
        ASSERT_EQ(symbol->GetQuadCount(), DragBox::kQuadCount);
        for (int32_t i = 0; i < DragBox::kQuadCount; ++i)
        {
            const PlaneSymbolQuad& quad = symbol->GetQuad(i);
            EXPECT_EQ(quad.x, expected[i].x) << "quad " << i;
            EXPECT_EQ(quad.y, expected[i].y) << "quad " << i;
            EXPECT_EQ(quad.w, expected[i].w) << "quad " << i;
            EXPECT_EQ(quad.h, expected[i].h) << "quad " << i;
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(quad.colors[k], expected[i].colors[k]) << "quad " << i << " corner " << k;
        }
        // The viewport runs from -1 to 1 across the 160 x 120 screen, y up.
        Vector3 topLeft;
        Vector3 bottomRight;
        box.GetViewportCorners(topLeft, bottomRight);
        EXPECT_TRUE(NearPoint(topLeft, {-0.5f, 0.5f, 0.0f}));
        EXPECT_TRUE(NearPoint(bottomRight, {0.5f, -0.5f, 0.0f}));
        box.Show(true);
        EXPECT_EQ(symbol->GetVisible(), 1);
        box.Hide();
        EXPECT_EQ(box.GetSymbol(), nullptr);
    }
    // The screen's corners are the viewport's.
    DragBox whole;
    whole.SetCorners({160, 120, 0}, {0, 0, 0});
    Vector3 topLeft;
    Vector3 bottomRight;
    whole.GetViewportCorners(topLeft, bottomRight);
    EXPECT_TRUE(NearPoint(topLeft, {-1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(NearPoint(bottomRight, {1.0f, -1.0f, 0.0f}));
}

TEST_F(DragBoxTest, EachKindHighlightsItsOwnShips)
{
    ShipCarcass* own = Fighter({-10.0f, 0.0f, 60.0f}, m_ownGroup);
    ShipCarcass* enemy = Fighter({0.0f, 5.0f, 60.0f}, m_enemies);
    ShipCarcass* neutral = Fighter({10.0f, 0.0f, 60.0f}, m_neutrals);
    BaseCarcass* rock = Hull("asteroid_a", {0.0f, -8.0f, 80.0f});
    ShipCarcass* outside = Fighter({0.0f, 60.0f, 60.0f}, m_ownGroup);
    const std::vector<BaseCarcass*> hulls{own, enemy, neutral, rock, outside};
    using Hulls = std::vector<BaseCarcass*>;
    struct Case
    {
        int32_t kind;
        Hulls labelled;
        size_t highlighted;
    };
    const Case cases[] = {
        {DragBox::kSelection, {own}, 1},              // the player's own ships only, never an enemy
        {DragBox::kAttack, {enemy}, 1},               // what an attack would take
        {DragBox::kCamera, {own, enemy, neutral}, 4}, // every ship; the rock is held without a label
        {DragBox::kOrder, {own, enemy, neutral}, 4},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (reversed ? ", reversed" : ""));
            DragBox box;
            box.Start(c.kind);
            const Vector3 a{20.0f, 20.0f, 0.0f};
            const Vector3 b{140.0f, 100.0f, 0.0f};
            box.SetCorners(reversed ? b : a, reversed ? b : a);
            box.Update(reversed ? a : b);
            EXPECT_EQ(Labelled(hulls), c.labelled);
            EXPECT_EQ(box.GetHighlighted().size(), c.highlighted);
            box.Clear();
            EXPECT_EQ(Labelled(hulls), Hulls{}) << "the box's end takes its highlights";
            EXPECT_EQ(box.GetSymbol(), nullptr);
        }
}

TEST_F(DragBoxTest, HighlightsFollowTheBoxAndDeadHullsAreDropped)
{
    ShipCarcass* left = Fighter({-10.0f, 0.0f, 60.0f}, m_ownGroup);
    ShipCarcass* right = Fighter({10.0f, 0.0f, 60.0f}, m_ownGroup);
    const Vector3 leftPixel = PixelOf(left->GetPosition());
    const Vector3 rightPixel = PixelOf(right->GetPosition());
    DragBox box;
    box.Start(DragBox::kSelection);
    box.SetCorners({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    box.Update({rightPixel.x + 5.0f, 119.0f, 0.0f});
    EXPECT_NE(left->GetHoverLabel(), nullptr);
    EXPECT_NE(right->GetHoverLabel(), nullptr);
    // The box shrinks past the right ship: its label goes, the left one's stays.
    box.Update({leftPixel.x + 5.0f, 119.0f, 0.0f});
    EXPECT_NE(left->GetHoverLabel(), nullptr);
    EXPECT_EQ(right->GetHoverLabel(), nullptr);
    ASSERT_EQ(box.GetHighlighted().size(), 1u);
    // A highlighted ship that dies is let go at the next update, and nothing is asked of it.
    left->Kill();
    box.Update({rightPixel.x + 5.0f, 119.0f, 0.0f});
    ASSERT_EQ(box.GetHighlighted().size(), 1u);
    EXPECT_EQ(box.GetHighlighted()[0].Get(), right);
    left = Fighter({-10.0f, 0.0f, 60.0f}, m_ownGroup);
    box.Update({rightPixel.x + 5.0f, 119.0f, 0.0f});
    ASSERT_EQ(box.GetHighlighted().size(), 2u);
    right->Kill();
    box.Clear();
    EXPECT_EQ(left->GetHoverLabel(), nullptr);
    EXPECT_TRUE(box.GetHighlighted().empty());
}

TEST_F(DragBoxTest, ASelectionBoxMidDragWithItsHighlights)
{
    Fighter({-12.0f, 4.0f, 60.0f}, m_ownGroup);
    Fighter({12.0f, -4.0f, 60.0f}, m_enemies);
    DragBox box;
    box.Start(DragBox::kSelection);
    box.SetCorners({130.0f, 100.0f, 0.0f}, {130.0f, 100.0f, 0.0f});
    box.Show(true);
    box.Update({20.0f, 25.0f, 0.0f});
    Tick();
    EXPECT_TRUE(FrameMatches("drag_box_selection_highlights"));
}
} // namespace
