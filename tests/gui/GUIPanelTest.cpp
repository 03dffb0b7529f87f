// Panels with their own caption and picture effect, and the picture effects: the
// kinds and their runs on a panel's picture.
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUITextureFX.h"
#include "gui/GUITextureRect.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class GUIPanelTest : public GUIScreenTest
{
protected:
    void TearDown() override
    {
        // The panel goes before the base class takes down its part. Left to the fixture's
        // destructor, it would outlive everything that TearDown releases.
        m_panel.reset();
        GUIScreenTest::TearDown();
    }
    // A panel read from the keys of section [P] (the text may hold other sections).
    GUIPanel& Panel(const std::string& text)
    {
        // A second call in one test reads the new text into the same panel, which is how replacing
        // a description is tested. A test that wants a fresh panel resets m_panel first. The
        // INIFile lives only for this call.
        if (!m_panel)
            m_panel = std::make_unique<GUIPanel>(String("P"));
        INIFile ini;
        EXPECT_TRUE(ParseINI(ini, "[P]\n" + text));
        EXPECT_EQ(m_panel->Init(&ini, "P", 0), 1);
        return *m_panel;
    }
    // The pointer belongs to the panel and ends with the next description, so tests fetch it again
    // after each call of Panel().
    GUITextureFX* Effect() { return m_panel->GetEffect(); }
    // Updates the effect n times by the step.
    void Run(int n, float step)
    {
        // The number of updates matters, not just their total time: some effects move once per
        // update even when the step is 0.
        for (int i = 0; i < n; ++i)
            Effect()->Update(step);
    }

    std::unique_ptr<GUIPanel> m_panel;
};

// Counting by name among the live rectangles shows whether a replaced effect has released its
// picture.
size_t LiveRectanglesNamed(const std::string& name)
{
    const auto& live = GUITextureRect::GetLiveRectangles();
    return static_cast<size_t>(std::count(live.begin(), live.end(), name));
}

TEST_F(GUIPanelTest, TheCaptionBelongsToThePanelAloneAndIsAlwaysShownUnaligned)
{
    GUIPanel& panel =
        Panel("Caption=Hello\nVisible=0\nAlign=ALH_CENTER\nChild=1\nObject1=C\n[C]\nClass=GUIVisual\n");
    GUIText* caption = panel.GetCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::string(caption->GetName().c_str()), "P_COMPONENT_CAPTION");
    EXPECT_EQ(std::string(caption->GetCaption().c_str()), "Hello");
    EXPECT_TRUE(caption->IsVisible());
    EXPECT_EQ(caption->GetAlign(), AL_NONE);
    // The one child is C. The caption is neither counted nor found by name, so code that walks the
    // children has to handle it separately.
    EXPECT_EQ(panel.GetChildCount(), 1);
    EXPECT_EQ(panel.FindChild("P_COMPONENT_CAPTION", true), nullptr);
    panel.SetWidth(120);
    EXPECT_EQ(caption->GetWidth(), 120);

    // A panel that never ran Init has no caption to size.
    GUIPanel bare{String("bare")};
    // Both calls must cope with the null caption. The clone below does get a caption, although its
    // source has none.
    bare.SetWidth(10);
    bare.Update(0.1f);
    EXPECT_EQ(bare.GetCaption(), nullptr);
    std::unique_ptr<GUIComponent> clone(bare.Clone(String("clone")));
    EXPECT_NE(static_cast<GUIPanel*>(clone.get())->GetCaption(), nullptr);
}

TEST_F(GUIPanelTest, TextureFXNamesTheSectionOfTheEffect)
{
    // An empty name, a section that does not exist and a class in lower case all leave the panel
    // without an effect. "MY_BLINK" works because the kind only has to occur somewhere in the
    // text.
    const struct
    {
        const char* text;
        bool hasEffect;
    } cases[] = {
        {"TextureFX=\n", false},
        {"TextureFX=FX\n[FX]\nclass=crossfade\n", false},
        {"TextureFX=Missing\n", false},
        {"TextureFX=FX\n[FX]\nclass=MY_BLINK\n", true},
    };
    for (const auto& c : cases)
    {
        m_panel.reset();
        Panel(c.text);
        EXPECT_EQ(Effect() != nullptr, c.hasEffect) << c.text;
    }
}

TEST_F(GUIPanelTest, ASecondDescriptionReplacesTheFirstEffect)
{
    const std::string text = "TextureFX=FX\n[FX]\nclass=CROSSFADE\nFX_Texture=second\n";
    Panel(text);
    GUITextureFX* first = Effect();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LiveRectanglesNamed("second.dds_texture"), 1u);
    Panel(text);
    // Only the new effect may be used from here on; the pointer "first" is no longer valid.
    EXPECT_NE(Effect(), nullptr);
    // The first effect went with its picture.
    EXPECT_EQ(LiveRectanglesNamed("second.dds_texture"), 1u);
}

TEST(GUITextureFXKindTest, KindsAreFoundCaseSensitivelyInTableOrder)
{
    // The order of the kinds decides, not the order in the text: "FLASH BLINK" gives 4 because
    // BLINK is tried before FLASH, and "NONE_FLASH" gives 0 because NONE comes before both.
    const struct
    {
        const char* text;
        int32_t kind;
    } cases[] = {
        {"", 0},           {"CROSSFADE", 1}, {"MY_CROSSFADE_2", 1}, {"crossfade", 0},  {"HILIGHT", 2},
        {"LINEARSHOW", 3}, {"BLINK", 4},     {"FLASH", 5},          {"NONE_FLASH", 0}, {"FLASH BLINK", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTextureFXKind(c.text), c.kind) << c.text;
    // The last kind is 5, so 6 is the first number out of range and creates nothing.
    EXPECT_EQ(CreateTextureFX(6, nullptr), nullptr);
    EXPECT_EQ(LoadTextureFX(nullptr, "FX", nullptr), nullptr);
}

TEST_F(GUIPanelTest, ACrossFadeHandsItsPictureToTheTargetOnItsLastStep)
{
    Panel("Texture=first\nTextureFX=FX\n[FX]\nclass=CROSSFADE\nFX_Texture=second\nFX_Delta=0.25\nFX_Delay=0."
          "1\n");
    auto* fade = static_cast<GUITextureFX_CF*>(Effect());
    ASSERT_NE(fade, nullptr);
    GUITextureRect* second = fade->GetSecondTexture();
    ASSERT_NE(second, nullptr);
    fade->Start();
    EXPECT_EQ(second->GetColor().a, 0.0f);
    // Each 0.1 of delay adds 0.25 to the alpha, so three updates give 0.75 and the fourth ends the
    // fade at 1. Multiples of 0.25 are exact in floating point, which allows the exact comparison.
    Run(3, 0.1f);
    EXPECT_EQ(second->GetColor().a, 0.75f);
    EXPECT_TRUE(fade->IsRunning());
    Run(1, 0.1f);
    EXPECT_FALSE(fade->IsRunning());
    // The picture moves from the effect to the panel: the panel now shows it, and the effect's own
    // pointer becomes null.
    EXPECT_EQ(m_panel->GetTexture(), second);
    EXPECT_EQ(second->GetColor().a, 1.0f);
    EXPECT_EQ(fade->GetSecondTexture(), nullptr);
    // Nothing left to fade: another start runs without a picture.
    fade->Start();
    Run(10, 0.1f);
    EXPECT_EQ(m_panel->GetTexture(), second);
}

TEST_F(GUIPanelTest, AHighlightWindowMovesByItsOffsetUntilBothAxesArrive)
{
    // The size ranges 20 to 21 and 8 to 9 leave only 20 and 8 to be picked, which keeps the random
    // size predictable.
    Panel("Texture=plate\nTextureFX=FX\n[FX]\nclass=HILIGHT\nStartPos=0 10\nEndPos=12 0\nOffset=5 0\n"
          "RandomSize=1\nRectSize=20 8 21 9\n");
    auto* light = static_cast<GUITextureFX_Hilight*>(Effect());
    light->Start();
    EXPECT_EQ(light->GetW(), 20);
    EXPECT_EQ(light->GetH(), 8);
    Run(1, 0.0f);
    EXPECT_EQ(light->GetX(), 5);
    EXPECT_EQ(light->GetY(), 10);
    light->Draw(0, 0);
    EXPECT_NE(m_panel->GetTexture()->GetFlags() & GUITextureRect::kClipping, 0u);
    // The x position goes 5, 10, 12: the last step is cut at the end position instead of reaching
    // 15. The y axis has an offset of 0 and counts as arrived, although its start and end differ;
    // otherwise the effect would never stop.
    Run(2, 0.0f);
    EXPECT_EQ(light->GetX(), 12);
    EXPECT_FALSE(light->IsRunning());

    // With no offset on either axis the window could never move, so the first update must end the
    // effect.
    Panel("TextureFX=FX\n[FX]\nclass=HILIGHT\nOffset=0 0\n");
    Effect()->Start();
    Run(1, 0.0f);
    EXPECT_FALSE(Effect()->IsRunning());
}

TEST_F(GUIPanelTest, AReversedWipeHidesTheTargetWhenItEnds)
{
    Panel("Texture=plate\nTextureFX=FX\n[FX]\nclass=LINEARSHOW\nStartPos=0 0\nEndPos=100 50\nOffset=10 0\n");
    auto* wipe = static_cast<GUITextureFX_LinearShow*>(Effect());
    wipe->Start();
    Run(3, 0.0f);
    // The x position gains 10 per update, while y has no offset and goes straight to its end at
    // 50.
    EXPECT_EQ(wipe->GetCurrent().x, 30);
    EXPECT_EQ(wipe->GetCurrent().y, 50);
    Run(7, 0.0f);
    EXPECT_FALSE(wipe->IsRunning());
    EXPECT_TRUE(m_panel->IsVisible());

    // In reverse the wipe runs from 100 back to 0 and hides the panel at the end. The forward run
    // leaves it visible.
    wipe->SetReverse(true);
    wipe->Start();
    EXPECT_EQ(wipe->GetCurrent().x, 100);
    Run(10, 0.0f);
    EXPECT_EQ(wipe->GetCurrent().x, 0);
    EXPECT_FALSE(m_panel->IsVisible());
}

TEST_F(GUIPanelTest, AFlashPeaksAtAQuarterOfItsTimeAndRestoresTheColour)
{
    Panel("Texture=plate\nColor=0 0 0 1\nTextureFX=FX\n[FX]\nclass=FLASH\nend_color=1 1 1 1\nplay_time=2\n");
    GUITextureRect* picture = m_panel->GetTexture();
    Effect()->Start();
    // Of the 2 seconds, the first 0.5 is the rise, so 0.25 gives half the colour. The fall takes
    // the other 1.5: one second into it, 1 - 1 / 1.5 leaves about 0.333. The last two updates pass
    // the end, and the starting colour returns.
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(picture->GetColor().r, 0.5f);
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(picture->GetColor().r, 1.0f);
    Run(2, 0.5f);
    EXPECT_NEAR(picture->GetColor().r, 1.0f - 1.0f / 1.5f, 1e-5f);
    Run(2, 0.5f);
    EXPECT_FALSE(Effect()->IsRunning());
    EXPECT_EQ(picture->GetColor().r, 0.0f);
}

TEST_F(GUIPanelTest, ABlinkFlipsTheTargetEachCycleAndStopsShown)
{
    Panel("TextureFX=FX\n[FX]\nclass=BLINK\nFX_Repeat=CONSTANT\nFX_RepeatMin=1\nFX_Delay=0.5\n");
    GUITextureFX* blink = Effect();
    // Start is not called here; the constantly repeating effect runs from its first update. The
    // updates of 1.0 flip the panel, and those of 0.5 between them use up the delay.
    Run(1, 1.0f);
    EXPECT_FALSE(m_panel->IsVisible());
    Run(1, 0.5f);
    Run(1, 1.0f);
    EXPECT_TRUE(m_panel->IsVisible());
    Run(1, 0.5f);
    Run(1, 1.0f);
    EXPECT_FALSE(m_panel->IsVisible());
    // The blink is stopped while the panel is hidden, so this shows that Stop brings the target
    // back whatever the phase.
    blink->Stop();
    EXPECT_TRUE(m_panel->IsVisible());
}

TEST_F(GUIPanelTest, AnEffectMayTargetAComponentOfAnotherWindow)
{
    GUIWindow* window = LoadShown("[W]\nChild=1\nObject1=deep\n[deep]\nClass=GUIPanel\n", "W");
    Panel("TextureFX=FX\n[FX]\nclass=BLINK\nFX_ComponentWnd=W\nFX_Component=deep\n");
    EXPECT_EQ(Effect()->GetTarget(), window->FindChild("deep", true));
    // When the named window does not exist, the effect falls back to the panel that owns it
    // instead of having no target.
    Panel("TextureFX=FX\n[FX]\nclass=BLINK\nFX_ComponentWnd=Nowhere\nFX_Component=deep\n");
    EXPECT_EQ(Effect()->GetTarget(), m_panel.get());
}
} // namespace
