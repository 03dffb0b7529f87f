#include "effects/PlaneSymbol.h"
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
    EXPECT_EQ(symbol.GetQuad(0).cell, 'A' - 32);
    EXPECT_EQ(symbol.GetQuad(1).cell, 0);
    // Without a texture each quad covers the virtual screen, so the row steps by 800.
    EXPECT_FLOAT_EQ(symbol.GetQuad(2).x, 1600.0f);
    EXPECT_FLOAT_EQ(symbol.GetQuad(2).h, 600.0f);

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
    EXPECT_EQ(symbol.GetColor(3, 1), 0x80FF0000u);
    EXPECT_EQ(symbol.GetColor(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(symbol.GetColor(0, 9), 0u);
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
    EXPECT_FLOAT_EQ(symbol.GetVertices()[3].x, 219.5f);
    EXPECT_FLOAT_EQ(symbol.GetVertices()[3].y, 34.5f);
    PlaneSymbol::s_screenScaleX = 1.0f;
    PlaneSymbol::s_screenScaleY = 1.0f;
}

} // namespace
