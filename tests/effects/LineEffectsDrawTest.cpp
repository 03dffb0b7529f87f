#include "effects/LineEffects.h"
#include "effects/PlaneSymbol.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "tests/effects/EffectsGoldenTest.h"

#include <cmath>
#include <vector>

namespace
{
// The demo line texture: strip 0 an arrowhead, strips 1 to 3 dashes, one cell per strip.
class LineEffectsDrawTest : public EffectsGoldenTest
{
protected:
    // Gives the line the texture and the arrowhead's cell.
    static void UseLineTexture(LineStripFX& line)
    {
        SymbolTexture* texture =
            Root::Find<TextureManager>()->GetSymbollTextureWithCoords("demo/lines.dds", "demo/lines.tuv", -1);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->GetCellCount(), 4);
        const TexRect& arrow = texture->Cells()[0];
        line.SetCapTexRect(arrow.u1, arrow.v1, arrow.u4, arrow.v4);
        line.SetTexture(texture);
        line.SetBlendMode(6);
    }

    // An untextured line across the middle of the picture at the angle, looked at from the side
    // of the scene away from the hull.
    PlainLineFX* CrossingLine(float angle, uint32_t color, int32_t blendMode)
    {
        m_camera->SetPosition({100.0f, 0.0f, 0.0f});
        m_camera->SetRotation(Quaternion::kIdentity);
        m_camera->UpdateView(1.0f);
        auto* line = new PlainLineFX();
        const Vector3 half{3.0f * std::cos(angle), 3.0f * std::sin(angle), 0.0f};
        line->SetStart(Vector3{100.0f, 0.0f, 5.0f} - half);
        line->SetEnd(Vector3{100.0f, 0.0f, 5.0f} + half);
        line->SetWidth(0.3f);
        line->SetColor(color);
        line->SetBlendMode(blendMode);
        return line;
    }
};

const std::vector<int> kRedPixel{255, 0, 0};
const std::vector<int> kGreenPixel{0, 255, 0};
const std::vector<int> kBluePixel{0, 0, 255};
// A pixel on the horizontal line only, and the middle, where all lines cross.
constexpr int kOnHorizontalX = 50;
constexpr int kMiddleX = 80;
constexpr int kMiddleY = 60;

// The layer draws its newest item first, so each scene is made last to first. Lines of one
// texture and blend mode are drawn together, but never across a line of another blend mode...
TEST_F(LineEffectsDrawTest, BatchedLinesDrawInTheirPlaceAroundAnotherBlendMode)
{
    CrossingLine(1.5708f, 0xFF0000FF, 6);
    CrossingLine(0.7854f, 0xFF00FF00, 3);
    CrossingLine(0.0f, 0xFFFF0000, 6);
    RenderFrame();
    EXPECT_EQ(PixelAt(kMiddleX, kMiddleY), kBluePixel);
    EXPECT_EQ(PixelAt(kOnHorizontalX, kMiddleY), kRedPixel);
    // The rising diagonal alone, added to the background.
    EXPECT_EQ(PixelAt(kMiddleX - 20, kMiddleY + 20), (std::vector<int>{0x18, 0xFF, 0x30}));
}

// ...nor across an item that draws in its own way: here a screen symbol covering the picture.
TEST_F(LineEffectsDrawTest, BatchedLinesDrawInTheirPlaceAroundAnotherItem)
{
    CrossingLine(1.5708f, 0xFF0000FF, 6);
    auto* cover = new PlaneSymbol();
    cover->SetSingleQuad();
    cover->SetColor(0xFF00FF00, -1);
    cover->SetBlendMode(1);
    cover->MoveToLayer(LAYER_PARTICLES);
    CrossingLine(0.0f, 0xFFFF0000, 6);
    RenderFrame();
    EXPECT_EQ(PixelAt(kMiddleX, kMiddleY), kBluePixel);
    EXPECT_EQ(PixelAt(kOnHorizontalX, kMiddleY), kGreenPixel);
}

TEST_F(LineEffectsDrawTest, TexturedBandWithBothArrowheads)
{
    auto* line = new PlainLineFX();
    UseLineTexture(*line);
    line->SetTexRect(0.0f, 0.25f, 1.0f, 0.5f);
    line->SetStart({-2.5f, 0.8f, -1.0f});
    line->SetEnd({2.5f, 0.8f, 1.0f});
    line->SetWidth(0.3f);
    line->SetCaps(true, true);
    line->SetCapFactor(2.0f);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("line_band_arrowheads"));
}

TEST_F(LineEffectsDrawTest, SegmentedLineAtThreeQuarterPhaseWithCells)
{
    auto* line = new SegmentedLineFX();
    UseLineTexture(*line);
    line->SetStart({-3.0f, 0.8f, 0.0f});
    line->SetEnd({3.0f, 0.8f, 0.0f});
    line->SetWidth(0.4f);
    line->SetSegments(0.6f, 0.3f);
    line->SetTextureSegments(4, 1, 3);
    line->SetTexturePhase(0.75f);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("line_segmented_phase"));
}

TEST_F(LineEffectsDrawTest, PointerGradientHalfFaded)
{
    auto* pointer = new PointerLineFX();
    pointer->SetBlendMode(6);
    pointer->SetStart({-2.5f, 1.0f, -0.5f});
    pointer->SetEnd({2.5f, 0.5f, 0.5f});
    pointer->SetWidth(0.4f);
    pointer->SetCaps(false, true);
    pointer->SetScrollSpeed(0.0f);
    pointer->SetColors(0xFFFF4020, 0xFF20A0FF);
    pointer->SetCapColor(0xFFFFFF00);
    pointer->StartFade(2.0f);
    pointer->UpdatePass2(1.0f);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("line_pointer_half_faded"));
}

} // namespace
