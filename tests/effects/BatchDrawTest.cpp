/*
 * Tests how plane symbols are batched and whether batching keeps the order of the picture. The
 * counting tests call Render on symbols directly and read the number of quads and groups waiting
 * in the symbol batch, up to a flush or to an event that has to draw them. The picture tests only
 * create layer items, draw one frame and compare single pixels where the rectangles overlap. One
 * test works on the bounds alone, since overlap decides which group a symbol may join.
 */
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"
#include "tests/effects/EffectsGoldenTest.h"

#include <cmath>
#include <vector>

namespace
{
class BatchDrawTest : public EffectsGoldenTest
{
protected:
    // A symbol of n quads side by side, each 10 x 10 pixels, in the colour.
    static PlaneSymbol* MakeSymbol(SymbolTexture* texture, int32_t blendMode, int32_t n, uint32_t color)
    {
        auto* symbol = new PlaneSymbol();
        symbol->SetTexture(texture);
        symbol->SetQuadCount(n);
        // The index -1 applies a value to all quads, 0 to the first one. With widths of 10 the row
        // of n quads spans 10 * n pixels from the symbol's position, which the overlap cases below
        // count on.
        symbol->SetSize(10.0f, 10.0f, -1);
        symbol->LayoutRow();
        symbol->SetColor(color, -1);
        symbol->SetBlendMode(blendMode);
        return symbol;
    }
    // An untextured symbol covering the pixels from (x0, y0) to (x1, y1).
    static PlaneSymbol* Cover(float x0, float y0, float x1, float y1, int32_t blendMode, uint32_t color)
    {
        PlaneSymbol* symbol = MakeSymbol(nullptr, blendMode, 1, color);
        // Replaces the 10 x 10 size and the row position that MakeSymbol gave the single quad.
        symbol->SetSize(x1 - x0, y1 - y0, 0);
        symbol->SetPosition(x0, y0, 0);
        return symbol;
    }
    // The caller holds a reference and gives it back with Release, after deleting the symbols that
    // use the texture.
    SymbolTexture* LineTexture()
    {
        return Root::Find<TextureManager>()->GetSymbollTextureWithCoords("demo/lines.dds", "demo/lines.tuv",
                                                                         -1);
    }
};

// An item of the symbols' layer that draws a quad over the whole picture straight through the
// engine's symbol buffer, with whatever states are current.
class DirectCover final : public LayerItem
{
public:
    explicit DirectCover(uint32_t color) : LayerItem(LAYER_PLANESYM)
    {
        // The corners run top left, top right, bottom left, bottom right and span the 160 x 120
        // frame of the fixture.
        const float xs[4] = {0, 160, 0, 160};
        const float ys[4] = {0, 0, 120, 120};
        for (int i = 0; i < 4; ++i)
            m_vertices[i] = {xs[i], ys[i], 0.0f, 0.5f, color, 0.0f, 0.0f};
    }
    void Render(float) override
    {
        Engine3D& engine = *Root::Find<Engine3D>();
        // Four vertices and six indices make the two triangles of one quad. The call goes past the
        // symbol batch, so nothing here queues or groups it.
        engine.GetSymbolVertices()->Draw(PRIMITIVE_TRIANGLELIST, m_vertices, 4, engine.GetQuadIndices(), 6,
                                         0);
    }

private:
    PlaneSymbolVertex m_vertices[4];
};

// Red, green and blue as PixelAt returns them, without alpha.
const std::vector<int> kRedPixels{255, 0, 0};
const std::vector<int> kGreenPixels{0, 255, 0};
const std::vector<int> kBluePixels{0, 0, 255};

// A symbol joins the group of its states at the level of what lies under it; symbols that do not
// overlap join across others, overlapping ones of other states stack up a level.
TEST_F(BatchDrawTest, SymbolsJoinTheirStatesAtTheLevelOfWhatLiesUnderThem)
{
    enum Kind
    {
        kSymbol,
        kWorldMatrix,
        kCameraQuad,
    };
    // One action of a case. Without a texture a symbol has other states than a textured one even
    // at the same blend mode; x is its left edge. A world matrix step uses none of the other
    // fields.
    struct Step
    {
        Kind kind;
        bool textured = true;
        int32_t blendMode = 1;
        int32_t quads = 1;
        float x = 0.0f;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // Both counts are taken after the last step, before the flush, so quads that a step forced
        // out are not in them.
        int32_t waitingQuads;
        int32_t waitingGroups;
    };
    // In the stack the symbols span 0 to 20, 15 to 35 and 30 to 50. The third has the first one's
    // states and does not touch it, but it lies over the second and must draw after it, which
    // makes three groups. Side by side they span 0 to 20, 40 to 60 and 80 to 100, so the third
    // joins the first and two groups are enough. In the last two cases the step between draws the
    // first 2 quads, and 3 of the 5 are left.
    const Case cases[] = {
        {"same states", {{kSymbol, true, 1, 2, 0.0f}, {kSymbol, true, 1, 3, 0.0f}}, 5, 1},
        {"another blend mode over it", {{kSymbol, true, 1, 2, 0.0f}, {kSymbol, true, 3, 3, 0.0f}}, 5, 2},
        {"another texture over it", {{kSymbol, true, 1, 2, 0.0f}, {kSymbol, false, 1, 3, 0.0f}}, 5, 2},
        {"states alternating side by side",
         {{kSymbol, true, 1, 2, 0.0f}, {kSymbol, false, 1, 2, 40.0f}, {kSymbol, true, 1, 2, 80.0f}},
         6,
         2},
        {"states alternating in a stack",
         {{kSymbol, true, 1, 2, 0.0f}, {kSymbol, false, 1, 2, 15.0f}, {kSymbol, true, 1, 2, 30.0f}},
         6,
         3},
        {"a symbol beside the stack joins its bottom",
         {{kSymbol, true, 1, 2, 0.0f}, {kSymbol, false, 1, 2, 15.0f}, {kSymbol, true, 1, 1, 100.0f}},
         5,
         2},
        {"edges that touch count as overlapping",
         {{kSymbol, true, 1, 1, 0.0f}, {kSymbol, false, 1, 1, 10.0f}},
         2,
         2},
        {"a world matrix between",
         {{kSymbol, true, 1, 2, 0.0f}, {kWorldMatrix, true, 1, 1, 0.0f}, {kSymbol, true, 1, 3, 0.0f}},
         3,
         1},
        {"camera-facing quads of the same states between",
         {{kSymbol, true, 1, 2, 0.0f}, {kCameraQuad, true, 1, 1, 0.0f}, {kSymbol, true, 1, 3, 0.0f}},
         3,
         1},
    };
    Engine3D& engine = *Root::Find<Engine3D>();
    SymbolTexture* texture = LineTexture();
    ASSERT_NE(texture, nullptr);
    SymbolBatch& symbols = *engine.GetSymbolBatch();
    QuadBatch& quads = *engine.GetQuadBatch();
    for (const Case& test : cases)
    {
        std::vector<PlaneSymbol*> made;
        for (const Step& step : test.steps)
        {
            SymbolTexture* stepTexture = step.textured ? texture : nullptr;
            if (step.kind == kSymbol)
            {
                made.push_back(MakeSymbol(stepTexture, step.blendMode, step.quads, 0xFFFFFFFF));
                made.back()->SetPosition(step.x, 0.0f, -1);
                // Called directly rather than through a frame, so the quads stay in the batch to
                // be counted.
                made.back()->Render(1.0f);
            }
            else if (step.kind == kWorldMatrix)
            {
                engine.SetWorldMatrix(Matrix4::kIdentity);
            }
            else
            {
                engine.SetBlendMode(step.blendMode);
                engine.SetTexture(stepTexture, 0);
                // This quad waits in the other batch. The symbols must leave theirs first, or they
                // would be drawn over a quad that came later.
                quads.NextQuad();
                EXPECT_EQ(symbols.GetCount(), 0) << test.name << ": the symbols waiting are drawn first";
            }
        }
        EXPECT_EQ(symbols.GetCount(), test.waitingQuads) << test.name;
        EXPECT_EQ(symbols.GetGroupCount(), test.waitingGroups) << test.name;
        // The reverse holds too: the symbol after a camera-facing quad has pushed that quad out.
        EXPECT_EQ(quads.GetCount(), 0) << test.name;
        engine.FlushBatches();
        EXPECT_EQ(symbols.GetCount(), 0) << test.name;
        // This works even where the last symbol joined the bottom group, because the group drawn
        // last in that case has the same blend mode.
        EXPECT_EQ(engine.GetBlendMode(), test.steps.back().blendMode)
            << test.name << ": the last group's states";
        for (PlaneSymbol* symbol : made)
            delete symbol;
    }
    texture->Release();
}

TEST_F(BatchDrawTest, ATextureLosingItsDeviceTextureDrawsTheQuadsWaitingForIt)
{
    Engine3D& engine = *Root::Find<Engine3D>();
    SymbolTexture* texture = LineTexture();
    ASSERT_NE(texture, nullptr);
    PlaneSymbol* symbol = MakeSymbol(texture, 1, 2, 0xFFFFFFFF);
    symbol->Render(1.0f);
    EXPECT_EQ(engine.GetSymbolBatch()->GetCount(), 2);
    // The two waiting quads still need the device texture, so they have to be drawn before it
    // goes; no flush is called here.
    texture->ReleaseDeviceObjects();
    EXPECT_EQ(engine.GetSymbolBatch()->GetCount(), 0);
    texture->RestoreDeviceObjects();
    delete symbol;
    texture->Release();
}

TEST_F(BatchDrawTest, SymbolBoundsCoverEveryCornerAndEndlesslyForACornerThatIsNoNumber)
{
    // Each of the four extremes comes from a different corner, so skipping any corner would spoil
    // one of the expectations.
    const PlaneSymbolVertex corners[4] = {{5, 7}, {-2, 9}, {4, 30}, {12, 8}};
    const SymbolBounds bounds = SymbolBounds::Of(corners, 4);
    EXPECT_EQ(bounds.x0, -2.0f);
    EXPECT_EQ(bounds.y0, 7.0f);
    EXPECT_EQ(bounds.x1, 12.0f);
    EXPECT_EQ(bounds.y1, 30.0f);
    PlaneSymbolVertex broken[4] = {{5, 7}, {6, 7}, {5, 8}, {6, 8}};
    // Comparisons with NaN are false, so a plain minimum and maximum could pass over this corner
    // and give bounds that are too small. Endless bounds overlap everything, which keeps such a
    // symbol in order.
    broken[2].y = std::nanf("");
    const SymbolBounds endless = SymbolBounds::Of(broken, 4);
    EXPECT_TRUE(endless.Overlaps(SymbolBounds{1e30f, -1e30f, 1e30f, -1e30f}));
    EXPECT_TRUE(endless.Overlaps(bounds));
}

// The layer draws its newest item first, so each picture is made from its top down.
TEST_F(BatchDrawTest, SymbolsKeepTheirOrderAroundAnotherBlendMode)
{
    // Red and blue share blend mode 0, but green lies between them. If blue joined the red group,
    // green would cover it at (80, 60), where all three overlap.
    Cover(60, 40, 100, 80, 0, 0xFF0000FF);
    Cover(0, 0, 100, 120, 1, 0xFF00FF00);
    Cover(0, 0, 160, 120, 0, 0xFFFF0000);
    RenderFrame();
    EXPECT_EQ(PixelAt(80, 60), kBluePixels);
    EXPECT_EQ(PixelAt(30, 60), kGreenPixels);
    EXPECT_EQ(PixelAt(130, 60), kRedPixels);
}

// Red and blue share their states; the blue one lies over the green one, which lies over the red one,
// and a red one beside them joins the bottom red one.
TEST_F(BatchDrawTest, SymbolsOverOthersOfOtherStatesDrawAfterThemWhileOnesBesideThemJoinEarlier)
{
    // This red one is drawn last and touches none of the others. The pixels prove only the order,
    // as the picture is the same whether or not it joins the bottom group; the joining is counted
    // in the first test.
    Cover(120, 0, 160, 40, 0, 0xFFFF0000);
    Cover(70, 70, 110, 110, 0, 0xFF0000FF);
    Cover(40, 40, 90, 90, 1, 0xFF00FF00);
    Cover(0, 0, 60, 60, 0, 0xFFFF0000);
    RenderFrame();
    EXPECT_EQ(PixelAt(20, 20), kRedPixels);
    EXPECT_EQ(PixelAt(50, 50), kGreenPixels);
    EXPECT_EQ(PixelAt(80, 80), kBluePixels);
    EXPECT_EQ(PixelAt(140, 20), kRedPixels);
}

TEST_F(BatchDrawTest, SymbolsKeepTheirOrderAroundAnItemDrawingOtherwise)
{
    // Red has to leave the batch before the direct quad is drawn. If it were still waiting, it
    // would land on top of the green at (30, 60).
    Cover(60, 40, 100, 80, 0, 0xFF0000FF);
    new DirectCover(0xFF00FF00);
    Cover(0, 0, 160, 120, 0, 0xFFFF0000);
    RenderFrame();
    EXPECT_EQ(PixelAt(80, 60), kBluePixels);
    EXPECT_EQ(PixelAt(30, 60), kGreenPixels);
}

} // namespace
