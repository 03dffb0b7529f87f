#include "effects/LineEffects.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "tests/effects/EffectsGoldenTest.h"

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
};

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
