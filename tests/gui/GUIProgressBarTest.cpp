// Progress bars: the widths of the three parts of the plain bar, the steps of the step
// bar, clamping into the range, and what a bar without pictures or range draws.
#include "gui/GUIProgressBar.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUITextureRect.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A 10 x 10 step picture over the white square.
constexpr const char* kStepDef =
    "[FileHeader]\nFileDesc=TextureFile\n[Images]\ncount=0\n[Textures]\ncount=1\n"
    "[Texture1]\nname=Step10\nrect=1\nRect1Tex=gui_white\nRect1Size=0 0 10 10\n"
    "Rect1LT=RBH_LEFT|RBV_TOP\nRect1RB=RBH_RIGHT|RBV_BOTTOM\n";

class GUIProgressBarTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        // StartDevice puts the data tree on the search path, so it has to run before system.def is
        // read. The pictures White and Step10 that the bars name come from the two texture files
        // and must be known before a window is loaded.
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
        m_folder.WriteFile("steps.def", kStepDef);
        ASSERT_EQ(Textures().ReadTextureFile("steps.def"), 1);
    }

    // A window at (0, 0) holding the bars of the text, shown and updated once.
    GUIWindow* Bars(const std::string& bars, int count)
    {
        // The bars have fixed names: a count of 2 gives "Object1=bar1" and "Object2=bar2", so the
        // text must hold the sections [bar1] and [bar2].
        std::string objects;
        for (int i = 1; i <= count; ++i)
            objects += "Object" + std::to_string(i) + "=bar" + std::to_string(i) + "\n";
        // The object keys have to come before the bars' text, because its first section header
        // ends the [Bars] section.
        GUIWindow* window = LoadShown(
            "[Bars]\nWidth=320\nHeight=240\nChild=" + std::to_string(count) + "\n" + objects + bars, "Bars");
        if (window != nullptr)
            m_gui->Update(0.0f, -1.0f);
        return window;
    }

    static int32_t Width(GUITextureRect* picture)
    {
        int32_t w = 0;
        int32_t h = 0;
        picture->GetSize(w, h);
        return w;
    }
};

// The bar's left edge is at 10 and it is 104 wide, so its parts must end at 114. Both numbers go
// into the expected values below.
constexpr const char* kPlainBar = "[bar1]\nClass=GUIProgressBar\nLeft=10\nTop=20\nWidth=104\nHeight=12\n"
                                  "active_tex=White\nslider_tex=White\nfon_tex=White\n";

TEST_F(GUIProgressBarTest, ThePlainBarsPartsAlwaysAddUpToItsWidth)
{
    GUIWindow* window = Bars(kPlainBar, 1);
    ASSERT_NE(window, nullptr);
    auto* bar = Find<GUIProgressBar>(window, "bar1");
    // The filled part is 2 + 100 * (value - min) / (max - min), where 100 is the width less 4. A
    // value of 50 in 0 to 100 gives 52, then the slider's 10, and 42 remain: 104 in all. At the
    // maximum it is 102, the slider no longer fits and is left out, and the background keeps 2. An
    // empty or reversed range draws like the minimum and stores the minimum.
    const struct
    {
        int32_t min, max, value;
        int32_t active, slider, background, stored;
    } cases[] = {
        {0, 100, 0, 2, 10, 92, 0},      {0, 100, 50, 52, 10, 42, 50}, {0, 100, 100, 102, 0, 2, 100},
        {0, 100, 150, 102, 0, 2, 100},  {0, 100, -5, 2, 10, 92, 0},   {50, 100, 50, 2, 10, 92, 50},
        {50, 100, 100, 102, 0, 2, 100}, {40, 40, 40, 2, 10, 92, 40},  {60, 40, 50, 2, 10, 92, 60},
    };
    for (const auto& c : cases)
    {
        // Range and value are plain fields, so assigning them checks nothing. The clamping happens
        // in Draw, which is why the stored value is compared only afterwards: 150 becomes 100 and
        // -5 becomes 0.
        bar->minvalue = c.min;
        bar->maxvalue = c.max;
        bar->value = c.value;
        // A slider left at an old size must not pass for a drawn one.
        bar->GetSliderPicture()->SetSize(77, 12);
        bar->Draw();
        EXPECT_EQ(bar->value, c.stored) << c.value;
        EXPECT_EQ(Width(bar->GetActivePicture()), c.active) << c.value;
        // An expected slider of 0 means that Draw did not touch the picture, so the 77 set
        // beforehand must still be there.
        EXPECT_EQ(Width(bar->GetSliderPicture()), c.slider == 0 ? 77 : c.slider) << c.value;
        EXPECT_EQ(Width(bar->GetBackgroundPicture()), c.background) << c.value;
        EXPECT_EQ(bar->GetActivePicture()->GetX(), 10) << c.value;
        // The background follows directly after the other two parts: for the value 50 it starts at
        // 10 + 52 + 10 = 72 and ends at 72 + 42 = 114.
        EXPECT_EQ(bar->GetBackgroundPicture()->GetX(), 10 + c.active + c.slider) << c.value;
    }
}

TEST_F(GUIProgressBarTest, TheStepBarShowsWholeStepsAndFillsTheRest)
{
    // A width of 102 leaves 100 after the offset of 2, room for ten pictures of Step10. No range
    // is given, and the cases below count on 0 to 100.
    GUIWindow* window = Bars("[bar1]\nClass=GUIStepProgressBar\nLeft=0\nTop=0\nWidth=102\nHeight=10\n"
                             "active_tex=White\nslider_tex=Step10\nfon_tex=White\n",
                             1);
    ASSERT_NE(window, nullptr);
    auto* bar = Find<GUIStepProgressBar>(window, "bar1");
    EXPECT_TRUE(bar->IsKindOf(kClassGUIProgressBar));
    const struct
    {
        // Steps are rounded down: 49 fills four of ten, and the fifth appears only at 50.
        int32_t value, steps;
    } cases[] = {{0, 0}, {49, 4}, {50, 5}, {100, 10}};
    for (const auto& c : cases)
    {
        bar->value = c.value;
        bar->Draw();
        // For the value 49 the four steps take 40, so the background is 102 - 2 - 40 = 60 wide and
        // starts at 2 + 40 = 42.
        EXPECT_EQ(Width(bar->GetBackgroundPicture()), 102 - 2 - c.steps * 10) << c.value;
        EXPECT_EQ(bar->GetBackgroundPicture()->GetX(), 2 + c.steps * 10) << c.value;
        if (c.steps > 0)
        {
            // One picture is moved along and drawn for each step, so after Draw it stands at the
            // last one: 2 + 3 * 10 = 32 for four steps. Without steps its place means nothing and
            // is not checked.
            EXPECT_EQ(bar->GetSliderPicture()->GetX(), 2 + (c.steps - 1) * 10) << c.value;
        }
    }
}

TEST_F(GUIProgressBarTest, MissingPicturesAreSkippedAndReadingAgainFreesTheOldOnes)
{
    // The first bar has only its active picture and the second has none, so both kinds of bar have
    // to draw with null pictures.
    GUIWindow* window = Bars("[bar1]\nClass=GUIProgressBar\nWidth=50\nHeight=8\nactive_tex=White\n"
                             "[bar2]\nClass=GUIStepProgressBar\nWidth=50\nHeight=8\nvalue=70\n",
                             2);
    ASSERT_NE(window, nullptr);
    auto* plain = Find<GUIProgressBar>(window, "bar1");
    auto* steps = Find<GUIStepProgressBar>(window, "bar2");
    EXPECT_EQ(plain->GetSliderPicture(), nullptr);
    plain->value = 60;
    plain->Draw();
    steps->Draw();
    // A bar without pictures still keeps the value from its section.
    EXPECT_EQ(steps->value, 70);

    const auto whiteCount = []
    {
        // The list holds the pictures' names in lower case, so "White" in the text is counted as
        // "white". Rectangles of other components may be included, which is harmless because only
        // two counts are compared.
        const auto& live = GUITextureRect::GetLiveRectangles();
        return std::count(live.begin(), live.end(), std::string("white"));
    };
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, std::string(kPlainBar)));
    // The first reading replaces a single picture by three, so the count may change here. It
    // serves as the baseline: the second reading asks for the same three, and any old ones kept
    // alive would raise the count.
    ASSERT_GE(plain->Init(&ini, "bar1", 1), 0);
    const auto afterFirst = whiteCount();
    ASSERT_GE(plain->Init(&ini, "bar1", 1), 0);
    EXPECT_EQ(whiteCount(), afterFirst);
}

TEST_F(GUIProgressBarTest, DrawsNeitherCaptionNorPanelPictureAndKeepsItsWidth)
{
    GUIWindow* window = Bars("[bar1]\nClass=GUIProgressBar\nWidth=60\nHeight=8\nRBPoint=RBH_RIGHT\n"
                             "Caption=Never\nTexture=SystemFrame\n",
                             1);
    ASSERT_NE(window, nullptr);
    auto* bar = Find<GUIProgressBar>(window, "bar1");
    // The window grows by 80. A bar whose right edge followed it would become 140 wide, but the
    // expected width is still 60.
    window->SetWidth(400);
    m_gui->Update(0.0f, -1.0f);
    EXPECT_EQ(bar->GetWidth(), 60);
}

TEST_F(GUIProgressBarTest, BothBarsAtTheStartTheMiddleAndTheEnd)
{
    std::string bars;
    const int values[] = {0, 50, 100};
    // The first three bars are plain and the last three are step bars, each group with the values
    // 0, 50 and 100. They stand 30 apart, with tops from 20 to 170, so none overlap.
    for (int i = 0; i < 6; ++i)
    {
        const bool step = i >= 3;
        // A width of 202 leaves 200 after the offset of 2, which is twenty steps, so the middle
        // step bar shows ten. The step bars are 10 high to match the step picture.
        bars +=
            "[bar" + std::to_string(i + 1) + "]\nClass=" + (step ? "GUIStepProgressBar" : "GUIProgressBar") +
            "\nLeft=20\nTop=" + std::to_string(20 + i * 30) + "\nWidth=202\nHeight=" + (step ? "10" : "16") +
            "\nvalue=" + std::to_string(values[i % 3]) + "\nactive_tex=White\nActive_Color=0.1 0.3 0.9 1\n" +
            "slider_tex=" + (step ? "Step10" : "White") + "\nSlider_Color=1 0.9 0.2 1\n" +
            "fon_tex=White\nFon_Color=0.25 0.25 0.25 1\n";
    }
    ASSERT_NE(Bars(bars, 6), nullptr);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF283040);
    device.BeginScene();
    m_gui->Draw();
    // The scene must be closed before the comparison, so that the batched quads are in the
    // picture.
    device.EndScene();
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_progress_bars"));
}
} // namespace
