/*
 * Checks where screen markers place their quads, in pixels. The plain frame marker is tested on
 * its own, by comparing its bars with hand-worked rectangles. The markers that follow an object
 * need more: a projection, a camera and a target in a scene, which the second fixture builds in
 * that order. Those tests move the target, call Render directly and read back the placed quads, so
 * no image is compared.
 */
#include "effects/FrameMarker.h"
#include "effects/ObjectSymbols.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/RootScene.h"
#include "tests/engine/EngineFixture.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
using FrameMarkerTest = EngineFixture;

struct Bar
{
    float x, y, w, h;
};

// Compares the quads in order, so the order of the expected bars matters. The count is asserted
// first: a mismatch leaves this helper before the loop can ask for a quad that does not exist, but
// the calling test goes on.
void ExpectBars(const FrameMarker& marker, const Bar* bars, int32_t count)
{
    ASSERT_EQ(marker.GetQuadCount(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        const PlaneSymbolQuad& quad = marker.GetQuad(i);
        EXPECT_NEAR(quad.x, bars[i].x, 1e-4f) << "bar " << i;
        EXPECT_NEAR(quad.y, bars[i].y, 1e-4f) << "bar " << i;
        EXPECT_NEAR(quad.w, bars[i].w, 1e-4f) << "bar " << i;
        EXPECT_NEAR(quad.h, bars[i].h, 1e-4f) << "bar " << i;
    }
}

TEST_F(FrameMarkerTest, ClosedFrameAndBracketsSurroundTheRectangle)
{
    FrameMarker marker;
    EXPECT_EQ(marker.GetBlendMode(), 0);
    marker.SetThickness(2);
    // Corners in the wrong order give the same frame: inner (10, 20)-(50, 40), outer 44 x 24.
    marker.SetRect(50, 40, 10, 20);
    // The outer frame runs from (8, 18) to (52, 42). Horizontal and vertical bars both take its
    // full length, so they overlap in the corners.
    const Bar closed[4] = {{8, 18, 44, 2}, {8, 18, 2, 24}, {8, 40, 44, 2}, {50, 18, 2, 24}};
    ExpectBars(marker, closed, 4);

    marker.SetColor(0xFF00FF00);
    marker.SetStyle(1);
    // Arms of 0.3 x 44 = 13.2 and 0.3 x 24 = 7.2.
    const Bar brackets[8] = {
        {8, 18, 13.2f, 2},   {8, 18, 2, 7.2f},     {8, 40, 13.2f, 2},     {50, 18, 2, 7.2f},
        {8, 34.8f, 2, 7.2f}, {50, 34.8f, 2, 7.2f}, {38.8f, 18, 13.2f, 2}, {38.8f, 40, 13.2f, 2},
    };
    // The arms at the far ends stop at the outer edge: 8 + 44 - 13.2 = 38.8 across and 18 + 24 -
    // 7.2 = 34.8 down.
    ExpectBars(marker, brackets, 8);
    // The colour was set while the marker had four bars. Quad 7 exists only in the bracket style,
    // so this shows that the colour carries over to the added bars.
    EXPECT_EQ(marker.GetCornerColor(3, 7), 0xFF00FF00u);

    marker.SetStyle(0);
    ExpectBars(marker, closed, 4);
}

TEST_F(FrameMarkerTest, NewMarkerIsASmallFrame)
{
    FrameMarker marker;
    // An inner square of 10 at the origin with bars 1 thick outside it, which makes the outer side
    // 12.
    const Bar closed[4] = {{-1, -1, 12, 1}, {-1, -1, 1, 12}, {-1, 10, 12, 1}, {10, -1, 1, 12}};
    ExpectBars(marker, closed, 4);
}

// A scene whose camera stands at the origin looking along +z, on an 800 x 600 screen, and a
// target hanging in it.
class ObjectSymbolTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        g_Root->Set(std::make_unique<Engine3D>())->SetProjection(60.0f, 0.1f, 1000.0f);
        m_scene = std::make_unique<RootScene>();
        Camera& camera = *m_scene->GetCamera();
        camera.SetPosition(Vector3::kZero);
        camera.SetRotation(Quaternion());
        camera.UpdateView(0.0f);
        m_target = new SceneObject();
        m_scene->GetWorld().AttachChild(m_target, 1);
    }
    void TearDown() override
    {
        // The scene, and the target attached in it, goes before the engine state that the base
        // fixture takes down.
        m_scene.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<RootScene> m_scene;
    // A plain pointer to an object attached to the world; the tests do not delete it.
    SceneObject* m_target = nullptr;
};

TEST_F(ObjectSymbolTest, FrameMarkerBracketsTheProjectedTarget)
{
    auto* marker = new ObjectFrameMarker();
    EXPECT_EQ(marker->GetBlendMode(), 6);
    EXPECT_EQ(marker->GetStyle(), 1);
    // Not attached: nothing placed.
    marker->Render(0.0f);
    // -1 is the left edge of a newly made marker's frame, so the marker has not moved.
    EXPECT_FLOAT_EQ(marker->GetQuad(0).x, -1.0f);

    m_target->AttachChild(marker, 1);
    m_target->SetPosition({0.0f, 0.0f, 50.0f});
    marker->Render(0.0f);
    // A 40 pixel frame on the screen centre, 1 pixel bars outside it.
    EXPECT_FLOAT_EQ(marker->GetQuad(0).x, 379.0f);
    // Half the frame and one bar come off the centre: 400 - 20 - 1 = 379 and 300 - 20 - 1 = 279.
    EXPECT_FLOAT_EQ(marker->GetQuad(0).y, 279.0f);

    // Behind the camera the frame stays where it was.
    m_target->SetPosition({0.0f, 0.0f, -50.0f});
    // The size changes so that a placement would show: a 10 pixel frame on the centre would start
    // at 400 - 5 - 1 = 394, not 379.
    marker->SetSize(10.0f);
    marker->Render(0.0f);
    EXPECT_FLOAT_EQ(marker->GetQuad(0).x, 379.0f);
}

TEST_F(ObjectSymbolTest, AttachedSymbolShrinksWithDistanceAndGoesAtTheFarEnd)
{
    auto* symbol = new AttachedSymbol();
    symbol->SetQuadCount(1);
    symbol->SetSize(20, 10, 0);
    symbol->SetOffset(0, -30);
    // The scale falls evenly from 1 at distance 10 to 0.2 at 200. Distance 105 is half way, giving
    // 1 - 0.8 * 95 / 190 = 0.6.
    symbol->SetDistanceScale(10.0f, 200.0f, 0.2f);
    symbol->SetFlags(AttachedSymbol::kCentered | AttachedSymbol::kScaleWithDistance);
    m_target->AttachChild(symbol, 1);

    struct Case
    {
        float distance;
        int32_t flags;
        float scale;
        bool placed;
    };
    // The projected depth is the view depth to within the near plane's share.
    const Case cases[] = {
        {5.0f, 0, 1.0f, true},
        {105.0f, 0, 0.6f, true},
        {200.5f, 0, 0.6f, false},
        {500.0f, 0, 0.6f, false},
        {500.0f, AttachedSymbol::kDrawWhenFar, 0.2f, true},
    };
    // The cases share one symbol and their order matters: the two that are not placed expect the
    // scale of 0.6 left by the case at 105.
    for (const Case& c : cases)
    {
        symbol->SetFlags(AttachedSymbol::kCentered | AttachedSymbol::kScaleWithDistance | c.flags);
        // A centre off the screen marks the symbol as unplaced, so a Render that skips placement
        // leaves -100 to be found.
        symbol->SetCenter(-100.0f, -100.0f);
        m_target->SetPosition({0.0f, 0.0f, c.distance});
        symbol->Render(0.0f);
        EXPECT_NEAR(symbol->GetScale(), c.scale, 0.01f) << c.distance;
        // The depth is recorded even when the symbol is too far away to be placed.
        EXPECT_NEAR(symbol->GetLastDepth(), c.distance, 0.1f) << c.distance;
        float x = 0;
        float y = 0;
        symbol->GetCenter(x, y);
        if (c.placed)
        {
            EXPECT_NEAR(x, 400.0f, 1e-3f) << c.distance;
            // The offset shrinks with the symbol and the result is a whole pixel: at scale 0.6 it
            // is 300 - 18 = 282. The symbol's own scale is used because the table's value is only
            // good to 0.01.
            EXPECT_NEAR(y, std::round(300.0f - 30.0f * symbol->GetScale()), 1e-3f) << c.distance;
            EXPECT_NEAR(symbol->GetQuad(0).w, 20.0f * c.scale, 0.2f) << c.distance;
        }
        else
        {
            EXPECT_FLOAT_EQ(x, -100.0f) << c.distance;
        }
    }

    m_target->SetPosition({0.0f, 0.0f, -5.0f});
    symbol->Render(0.0f);
    // Behind the camera the depth becomes the largest float, which no real distance reaches.
    EXPECT_EQ(symbol->GetLastDepth(), FLT_MAX);
}

} // namespace
