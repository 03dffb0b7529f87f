#include "gui/GUITextFX.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUIFont.h"
#include "tests/gui/GUIFixture.h"

#include <string>
#include <vector>

namespace
{
constexpr Color kBlack(0, 0, 0, 1);
constexpr Color kRed(1, 0, 0, 1);
constexpr Color kWhite(1, 1, 1, 1);

// A text symbol of three characters and a font whose colour is the text's normal colour.
class GUITextFXTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        m_symbol.SetQuadCount(3);
    }

    // The packed colour of every character.
    std::vector<uint32_t> Colors() const
    {
        std::vector<uint32_t> colors;
        for (int32_t i = 0; i < m_symbol.GetQuadCount(); ++i)
            colors.push_back(m_symbol.GetCornerColor(0, i));
        return colors;
    }

    PlaneSymbol m_symbol;
    GUIFont m_font{String("middle"), kBlack, 10};
};

TEST_F(GUITextFXTest, AHighlightRunOverThreeCharactersTakesFiveSteps)
{
    std::unique_ptr<GUITextFX> effect = m_font.CreateFX(&m_symbol, GUIFont::kFXHilight);
    ASSERT_NE(effect, nullptr);
    effect->SetEffectColor(kWhite);
    effect->Start();
    const uint32_t n = kBlack.ToARGB();
    const uint32_t e = kWhite.ToARGB();
    const uint32_t b = Color(0.5f, 0.5f, 0.5f, 1).ToARGB();
    const std::vector<std::vector<uint32_t>> steps = {
        {b, e, b}, // the second character lit, its neighbours half
        {n, b, e}, // the third
        {n, n, b}, // none, the third half lit
        {n, n, n}, // none
        {n, n, n}, // the end: all in the font colour
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_TRUE(effect->IsRunning()) << i;
        EXPECT_TRUE(effect->Update(0.1f));
        EXPECT_EQ(Colors(), steps[i]) << i;
    }
    // No repeat: the run is over for good.
    EXPECT_EQ(effect->GetFlags(), 0u);
    // The first character is only ever half lit, and the next run starts from the beginning.
    effect->Start();
    effect->Update(0.1f);
    EXPECT_EQ(Colors(), steps[0]);
}

TEST_F(GUITextFXTest, AFlashFadesFromTheEffectColourToTheFontColour)
{
    std::unique_ptr<GUITextFX> effect = m_font.CreateFX(&m_symbol, GUIFont::kFXFlash);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetKind(), GUITextFX::kKindFlash);
    effect->Start();
    EXPECT_EQ(Colors(), std::vector<uint32_t>(3, kWhite.ToARGB()));
    int steps = 0;
    float expected = 1.0f;
    while (effect->IsRunning() && steps < 100)
    {
        effect->Update(0.0f);
        ++steps;
        expected -= 0.05f;
        const auto* flash = static_cast<const GUITextFX_Flash*>(effect.get());
        if (effect->IsRunning())
        {
            EXPECT_NEAR(flash->GetCurrentColor().g, expected, 1e-4f) << steps;
        }
    }
    // Twenty steps of 0.05, one more when rounding leaves the last a hair short.
    EXPECT_GE(steps, 20);
    EXPECT_LE(steps, 21);
    EXPECT_EQ(Colors(), std::vector<uint32_t>(3, kBlack.ToARGB()));
}

TEST_F(GUITextFXTest, AFlashThereAndBackReturnsToTheFontColour)
{
    m_font.SetColor(Color(0, 0, 0, 1));
    GUITextFX_Flash flash;
    flash.Bind(&m_symbol, &m_font);
    flash.SetEffectColor(Color(0.1f, 0, 0.1f, 1));
    flash.SetThereAndBack(true);
    flash.Start();
    EXPECT_EQ(m_symbol.GetCornerColor(0, 0), kBlack.ToARGB());
    // Red and blue climb to 0.1 in two steps; green is there at once.
    flash.Update(0.0f);
    flash.Update(0.0f);
    EXPECT_EQ(m_symbol.GetCornerColor(0, 1), Color(0.1f, 0, 0.1f, 1).ToARGB());
    EXPECT_TRUE(flash.IsRunning());
    flash.Update(0.0f);
    flash.Update(0.0f);
    EXPECT_EQ(m_symbol.GetCornerColor(0, 2), kBlack.ToARGB());
    EXPECT_FALSE(flash.IsRunning());
}

TEST_F(GUITextFXTest, EffectsReadTheirSectionAndCloneOntoTheSameText)
{
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, "[Text]\nFX_Color=1 0 0\nFX_Delay=0.2\nFX_Repeat=CONSTANT\nFX_RepeatMin=3\n"));
    for (const int32_t kind : {GUIFont::kFXHilight, GUIFont::kFXFlash})
    {
        std::unique_ptr<GUITextFX> effect = m_font.CreateFX(nullptr, kind);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetSymbol(), nullptr);
        EXPECT_FALSE(effect->LoadFromINI(&ini, ""));
        ASSERT_TRUE(effect->LoadFromINI(&ini, "Text"));
        EXPECT_EQ(effect->GetEffectColor().ToARGB(), kRed.ToARGB());
        EXPECT_TRUE(effect->IsWaiting());
        // Bound again with a symbol, the font kept.
        effect->Bind(&m_symbol, nullptr);
        EXPECT_EQ(effect->GetFont(), &m_font);
        const std::unique_ptr<GUITextFX> clone = effect->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetKind(), kind);
        EXPECT_EQ(clone->GetSymbol(), &m_symbol);
        EXPECT_EQ(clone->GetEffectColor().ToARGB(), kRed.ToARGB());
        EXPECT_FLOAT_EQ(clone->GetStepDelay(), 0.2f);
        EXPECT_EQ(clone->GetRepeatKind(), GUIFX::kRepeatConstant);
    }
    EXPECT_EQ(m_font.CreateFX(&m_symbol, GUIFont::kFXNone), nullptr);
    EXPECT_EQ(m_font.CreateFX(&m_symbol, 3), nullptr);
}

TEST_F(GUITextFXTest, AFontWithoutItsPictureMeasuresNothingAndMakesNoText)
{
    // Without a device no font picture loads.
    GUIFont font(String("middle"), kWhite, 10);
    EXPECT_EQ(font.GetTextWidth(String("abc")), 0);
    EXPECT_EQ(font.GetHeight(), 0);
    EXPECT_EQ(font.CreateText("abc", 0, 0, -1.0f), nullptr);
    EXPECT_EQ(font.GetTextWidth(String()), 0);
    const std::unique_ptr<GUIFont> made = m_gui->CreateFont("system", 0.5f, 0.25f, 1, 1, 20);
    EXPECT_STREQ(made->GetName().c_str(), "system");
    EXPECT_EQ(made->GetColor().ToARGB(), Color(0.5f, 0.25f, 1, 1).ToARGB());
    EXPECT_EQ(made->GetSize(), 20);
    EXPECT_EQ(made->GetFlags(), 0);
    font.SetFlags(GUIFont::ParseFontFlags("none|bold"));
    made->SetFrom(font);
    EXPECT_STREQ(made->GetName().c_str(), "middle");
    EXPECT_EQ(made->GetSize(), 10);
    EXPECT_EQ(made->GetFlags(), GUIFont::kBold);
}
} // namespace
