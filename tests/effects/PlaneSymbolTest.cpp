/*
 * Checks a symbol built from quads: creation from text or a count, layout, colours, texture
 * rectangles, visibility and the vertices made from them. Edits go to the quads, and Rebuild turns
 * the visible ones into vertices, so the vertex test rebuilds after editing and before reading. A
 * quad index of -1 addresses the whole symbol in SetSize, SetPosition, SetCornerColors and
 * FlipVertical. Corners run upper left, upper right, lower left, lower right, in colours, texture
 * coordinates and vertices alike. The screen scale is static and so shared between symbols.
 */
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "tests/engine/EngineFixture.h"

#include <cstdint>
#include <vector>

namespace
{
using PlaneSymbolTest = EngineFixture;

TEST_F(PlaneSymbolTest, StartsEmptyAndVisibleInItsLayer)
{
    PlaneSymbol symbol;
    EXPECT_EQ(symbol.GetVisible(), 1);
    EXPECT_EQ(symbol.GetBlendMode(), 0);
    EXPECT_EQ(symbol.GetQuadCount(), 0);
    EXPECT_EQ(symbol.GetTexture(), nullptr);
    EXPECT_TRUE(symbol.IsInLayer(*Layers().GetLayer(LAYER_PLANESYM)));
}

TEST_F(PlaneSymbolTest, TextMakesOneCellPerCharacterInARow)
{
    PlaneSymbol symbol;
    EXPECT_FALSE(symbol.SetText(nullptr, 32));
    ASSERT_TRUE(symbol.SetText("A b", 32));
    ASSERT_EQ(symbol.GetQuadCount(), 3);
    // The second argument of SetText is the character code of cell 0: 'A' is 65, so its cell is
    // 33, and a space still takes a quad, with cell 0.
    EXPECT_EQ(symbol.GetQuad(0).cell, 'A' - 32);
    EXPECT_EQ(symbol.GetQuad(1).cell, 0);
    // Without a texture each quad covers the virtual screen, so the row steps by 800.
    EXPECT_FLOAT_EQ(symbol.GetQuad(2).x, 1600.0f);
    EXPECT_FLOAT_EQ(symbol.GetQuad(2).h, 600.0f);

    // LayoutRow steps by the quads' own width, giving x = 0, 10, 20. Moving the symbol with index
    // -1 keeps that spacing, so quad 2 lands at 20 + 5 = 25; index 0 then moves the first quad
    // alone.
    symbol.SetSize(10, 20, -1);
    symbol.LayoutRow();
    symbol.SetPosition(5, 7, -1);
    float x = 0;
    float y = 0;
    symbol.GetPosition(2, x, y);
    EXPECT_FLOAT_EQ(x, 25.0f);
    EXPECT_FLOAT_EQ(y, 7.0f);
    symbol.SetPosition(1, 1, 0);
    symbol.GetPosition(0, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);

    symbol.SetColor(0x80FF0000, 1);
    EXPECT_EQ(symbol.GetCornerColor(3, 1), 0x80FF0000u);
    EXPECT_EQ(symbol.GetCornerColor(0, 0), 0xFFFFFFFFu);
    // The corner comes first and the quad second. A quad that does not exist reads as colour 0
    // instead of failing.
    EXPECT_EQ(symbol.GetCornerColor(0, 9), 0u);
}

TEST_F(PlaneSymbolTest, ShowRangeHidesTheRest)
{
    struct Case
    {
        int32_t first;
        int32_t count;
        bool visible;
        bool result;
        std::vector<int32_t> flags;
        int32_t drawn;
    };
    // The drawn count is the length of the range after cutting, even when the range is being
    // hidden: the third case leaves three quads visible but counts 1. A first index below 0 or at
    // the quad count is refused, and the symbol stays as it was, with four visible quads.
    const Case cases[] = {
        {1, 2, true, true, {0, 1, 1, 0}, 2},
        {2, 5, true, true, {0, 0, 1, 1}, 2},
        {0, 1, false, true, {0, 1, 1, 1}, 1},
        {-1, 1, true, false, {1, 1, 1, 1}, 4},
        {4, 1, true, false, {1, 1, 1, 1}, 4},
        // A range reaching past the largest count is cut at the last quad.
        {1, INT32_MAX, true, true, {0, 1, 1, 1}, 3},
    };
    for (const Case& c : cases)
    {
        PlaneSymbol symbol;
        symbol.SetQuadCount(4);
        EXPECT_EQ(symbol.ShowRange(c.first, c.count, c.visible), c.result) << c.first;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(symbol.GetQuad(i).visible, c.flags[static_cast<size_t>(i)]) << c.first << " quad " << i;
        // For the last case first + count does not fit in 32 bits, so the cut has to be worked out
        // without that sum: 4 - 1 = 3 quads.
        EXPECT_EQ(symbol.GetDrawnCount(), c.drawn);
    }
}

TEST_F(PlaneSymbolTest, VerticesCoverPixelsAndFollowTheVirtualScreen)
{
    PlaneSymbol symbol;
    symbol.SetQuadCount(2);
    symbol.SetSize(10, 20, -1);
    symbol.SetPosition(100, 50, 1);
    symbol.ShowRange(1, 1, true);
    symbol.Rebuild();
    ASSERT_EQ(symbol.GetDrawnCount(), 1);
    const std::vector<PlaneSymbolVertex>& v = symbol.GetVertices();
    // Quad 0 is hidden and takes no room in the vertices, so v[0] to v[3] belong to quad 1.
    // Positions are moved back by half a pixel: 100 - 0.5 = 99.5 on the left, and 100 + 10 - 0.5 =
    // 109.5 on the right.
    EXPECT_FLOAT_EQ(v[0].x, 99.5f);
    EXPECT_FLOAT_EQ(v[0].y, 49.5f);
    EXPECT_FLOAT_EQ(v[3].x, 109.5f);
    EXPECT_FLOAT_EQ(v[3].y, 69.5f);
    EXPECT_FLOAT_EQ(v[3].rhw, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);

    PlaneSymbol::s_screenScaleX = 2.0f;
    PlaneSymbol::s_screenScaleY = 0.5f;
    symbol.SetScreenScaling(true);
    symbol.Rebuild();
    // The scale is applied before the half pixel is taken off: 110 * 2 - 0.5 = 219.5 and 70 * 0.5
    // - 0.5 = 34.5.
    EXPECT_FLOAT_EQ(symbol.GetVertices()[3].x, 219.5f);
    EXPECT_FLOAT_EQ(symbol.GetVertices()[3].y, 34.5f);
    // Later tests in the same process read these statics, so they go back to 1. The checks above
    // are EXPECTs, which do not leave the test early, so a failed check cannot skip this.
    PlaneSymbol::s_screenScaleX = 1.0f;
    PlaneSymbol::s_screenScaleY = 1.0f;
}

TEST_F(PlaneSymbolTest, ResetLaysOutWholeTextureQuads)
{
    struct Case
    {
        bool row;
        bool column;
        float x3, y3, w, h;
    };
    // A row shares out the 800 units of width, 800 / 4 = 200, so quad 3 starts at 600. A column
    // shares out the height, 600 / 4 = 150, so it starts at 450. With neither, the four quads lie
    // on top of each other over the full screen.
    const Case cases[] = {
        {true, false, 600, 0, 200, 600},
        {false, true, 0, 450, 800, 150},
        {false, false, 0, 0, 800, 600},
    };
    for (const Case& c : cases)
    {
        PlaneSymbol symbol;
        ASSERT_TRUE(symbol.Reset(4, c.row, c.column));
        ASSERT_EQ(symbol.GetQuadCount(), 4);
        const PlaneSymbolQuad& last = symbol.GetQuad(3);
        EXPECT_EQ(last.cell, -1);
        EXPECT_FLOAT_EQ(last.x, c.x3) << c.row << c.column;
        EXPECT_FLOAT_EQ(last.y, c.y3) << c.row << c.column;
        EXPECT_FLOAT_EQ(last.w, c.w);
        EXPECT_FLOAT_EQ(last.h, c.h);
    }
    PlaneSymbol symbol;
    symbol.SetQuadCount(2);
    // A refused count must leave the existing quads in place.
    EXPECT_FALSE(symbol.Reset(0, true, false));
    EXPECT_EQ(symbol.GetQuadCount(), 2);
}

TEST_F(PlaneSymbolTest, CornerColorsFollowTheMask)
{
    PlaneSymbol symbol;
    symbol.SetQuadCount(2);
    // Right end and lower end of a bar fading out.
    symbol.SetCornerColors(10, 0x00FF0000, 0);
    // Bit n of the mask selects corner n. 10 is binary 1010, corners 1 and 3, the right edge; 12
    // is binary 1100, corners 2 and 3, the lower edge. Corner 3 of quad 0 is in both masks, so the
    // later call wins there.
    symbol.SetCornerColors(12, 0x11223344, -1);
    const uint32_t expected[2][4] = {
        {0xFFFFFFFF, 0x00FF0000, 0x11223344, 0x11223344},
        {0xFFFFFFFF, 0xFFFFFFFF, 0x11223344, 0x11223344},
    };
    for (int32_t q = 0; q < 2; ++q)
        for (int32_t corner = 0; corner < 4; ++corner)
            EXPECT_EQ(symbol.GetCornerColor(corner, q), expected[q][corner]) << q << " " << corner;
    symbol.SetCornerColors(15, 0, 2);
    EXPECT_EQ(symbol.GetCornerColor(0, 1), 0xFFFFFFFFu);
}

TEST_F(PlaneSymbolTest, TexCoordsAndFlipsMirrorTheRectangle)
{
    PlaneSymbol symbol;
    symbol.SetQuadCount(2);
    ASSERT_TRUE(symbol.SetTexCoords(1, 0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_TRUE(symbol.FlipHorizontal(1));
    // The array holds a u, v pair for each corner. A horizontal flip swaps the u values between
    // left and right and leaves v alone; the vertical flip below does the same for v.
    const float flipped[8] = {0.75f, 0.5f, 0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 1.0f};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(symbol.GetQuad(1).uv[k], flipped[k]) << k;
    EXPECT_TRUE(symbol.FlipVertical(1));
    const float both[8] = {0.75f, 1.0f, 0.25f, 1.0f, 0.75f, 0.5f, 0.25f, 0.5f};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(symbol.GetQuad(1).uv[k], both[k]) << k;
    // Quad 0 kept the default rectangle; a second flip undoes the first.
    EXPECT_FLOAT_EQ(symbol.GetQuad(0).uv[0], 0.0f);
    EXPECT_TRUE(symbol.FlipVertical(-1));
    EXPECT_FLOAT_EQ(symbol.GetQuad(1).uv[1], 0.5f);
    EXPECT_FLOAT_EQ(symbol.GetQuad(0).uv[1], 1.0f);

    // With two quads, 2 is just past the end and -2 just below the -1 that means the whole symbol.
    for (int32_t bad : {2, -2})
    {
        EXPECT_FALSE(symbol.SetTexCoords(bad, 0, 0, 1, 1));
        EXPECT_FALSE(symbol.FlipHorizontal(bad));
        EXPECT_FALSE(symbol.FlipVertical(bad));
    }
    EXPECT_FLOAT_EQ(symbol.GetQuad(1).uv[0], 0.75f);
}

TEST_F(PlaneSymbolTest, BoundsAndCentreCoverHiddenQuads)
{
    PlaneSymbol symbol;
    symbol.SetQuadCount(3);
    symbol.SetSize(10, 20, -1);
    symbol.SetSize(10, 30, 2);
    symbol.SetPosition(5, 7, 0);
    symbol.LayoutRow();
    symbol.ShowRange(0, 1, true);
    float w = 0;
    float h = 0;
    // The quads stand at x = 5, 15, 25 and y = 7. The width is 35 - 5 = 30, and the height is that
    // of the tallest quad, 30, although that quad is hidden.
    symbol.GetBounds(w, h);
    EXPECT_FLOAT_EQ(w, 30.0f);
    EXPECT_FLOAT_EQ(h, 30.0f);
    float x = 0;
    float y = 0;
    symbol.GetCenter(x, y);
    EXPECT_FLOAT_EQ(x, 20.0f);
    EXPECT_FLOAT_EQ(y, 22.0f);

    symbol.SetCenter(100, 100);
    // The centre moves from (20, 22) to (100, 100), so quad 2 shifts by 80 and 78, from (25, 7) to
    // (105, 85).
    symbol.GetPosition(2, x, y);
    EXPECT_FLOAT_EQ(x, 105.0f);
    EXPECT_FLOAT_EQ(y, 85.0f);

    // Twice as wide, still a row, still centred on (100, 100).
    symbol.ScaleAboutCenter(2, 1, true, false);
    symbol.GetBounds(w, h);
    EXPECT_FLOAT_EQ(w, 60.0f);
    symbol.GetCenter(x, y);
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, 100.0f);
    symbol.GetPosition(1, x, y);
    EXPECT_FLOAT_EQ(x, 90.0f);

    symbol.ScaleAboutCenter(1, 0.5f, false, true);
    // The flags now ask for a column. The halved heights are 10, 10 and 15, 35 in total, so the
    // column starts at 100 - 17.5 = 82.5 and quad 2 at 82.5 + 20 = 102.5.
    symbol.GetPosition(2, x, y);
    EXPECT_FLOAT_EQ(y, 102.5f);
}

TEST_F(PlaneSymbolTest, FindFirstVisibleGivesZeroWhenNoneMatches)
{
    PlaneSymbol symbol;
    symbol.SetQuadCount(4);
    EXPECT_EQ(symbol.FindFirstVisible(false), 0);
    symbol.ShowRange(2, 1, true);
    EXPECT_EQ(symbol.FindFirstVisible(true), 2);
    // Quad 0 really is hidden here, whereas the last check gets the same 0 because no quad is. A
    // caller has to look at quad 0 to tell the two apart.
    EXPECT_EQ(symbol.FindFirstVisible(false), 0);
    symbol.ShowRange(0, 4, true);
    EXPECT_EQ(symbol.FindFirstVisible(false), 0);
}

// A symbol's states are set when the engine's symbol batch draws its quads: hidden quads, or an
// engine without a device and so without a batch, leave them alone.
TEST_F(PlaneSymbolTest, SymbolsLeaveTheEngineStateAloneUntilTheirQuadsAreDrawn)
{
    Engine3D& engine = *g_Root->Set(std::make_unique<Engine3D>());
    PlaneSymbol symbol;
    symbol.SetQuadCount(2);
    symbol.SetBlendMode(3);
    symbol.ShowRange(0, 2, false);
    symbol.Render(0.0f);
    EXPECT_EQ(engine.GetBlendMode(), -1);
    symbol.ShowRange(1, 1, true);
    symbol.Render(0.0f);
    EXPECT_EQ(engine.GetBlendMode(), -1);
}

} // namespace
