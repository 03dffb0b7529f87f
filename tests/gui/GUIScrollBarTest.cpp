// Scroll bars: clamping and the change callback, the slider's place on the track,
// the wheel, the arrows, track clicks and dragging the slider, an empty range.
#include "gui/GUIScrollBar.h"
#include "gui/GUIButton.h"
#include "gui/GUITextureRect.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int g_changes = 0;

int32_t CountChange(GUIScrollBar*)
{
    ++g_changes;
    return 7;
}

// A window with the bar "s" at (10, 20), 200 high; the extra keys go into the bar's section.
std::string BarScreen(const std::string& keys)
{
    return "[W]\nWidth=400\nHeight=300\nChild=1\nObject1=s\n"
           "[s]\nClass=GUIScrollBar\nLeft=10\nTop=20\nHeight=200\n" +
           keys;
}

class GUIScrollBarTest : public GUIScreenTest
{
protected:
    // The bar with arrows of 16 pixels and a slider of 20 (its picture 10 wide): a track of 168
    // from y 36 to 204.
    GUIScrollBar* Load(const std::string& keys = "Max_Value=10\nPosition=5\n")
    {
        g_changes = 0;
        GUIWindow* window = LoadShown(BarScreen(keys), "W");
        if (window == nullptr)
            return nullptr;
        auto* bar = Find<GUIScrollBar>(window, "s");
        for (GUIButton* arrow : {bar->GetUpArrow(), bar->GetDownArrow()})
        {
            arrow->GetTexture()->SetSize(16, 16);
            arrow->Autosize();
        }
        bar->SetSliderHeight(20);
        bar->SetChangeCallback(&CountChange);
        Frame();
        return bar;
    }
};

TEST_F(GUIScrollBarTest, ThePositionIsClampedAndOnlySetPositionCallsBack)
{
    GUIScrollBar* bar = Load("");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->SetPosition(150), 7);
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(g_changes, 1);
    // The callback hears an unchanged position too.
    bar->SetPosition(100);
    EXPECT_EQ(g_changes, 2);
    bar->SetMax(50);
    EXPECT_EQ(bar->GetPosition(), 50);
    bar->SetMin(60);
    // Raised to the minimum first, then lowered to the maximum.
    EXPECT_EQ(bar->GetPosition(), 50);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->GetPosition(), 50);
    EXPECT_EQ(g_changes, 3);
}

TEST_F(GUIScrollBarTest, TheSliderSitsInProportionOnTheTrack)
{
    GUIScrollBar* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTrackLength(), 168);
    const struct
    {
        int32_t position;
        int32_t offset;
    } cases[] = {{0, 0}, {5, 74}, {10, 148}, {3, 44}};
    for (const auto& c : cases)
    {
        bar->SetPosition(c.position);
        Frame();
        EXPECT_EQ(bar->GetSliderOffset(), c.offset) << c.position;
        EXPECT_EQ(bar->GetSlider()->GetY(), 36 + c.offset) << c.position;
        EXPECT_EQ(bar->GetSlider()->GetX(), 13);
    }
    // The arrows are at the ends of the bar.
    EXPECT_EQ(bar->GetUpArrow()->GetScreenPosition().y, 20);
    EXPECT_EQ(bar->GetDownArrow()->GetScreenPosition().y, 204);
}

TEST_F(GUIScrollBarTest, TheWheelStepsTheBarAndIsTakenAway)
{
    GUIScrollBar* bar = Load("Max_Value=10\nPosition=5\nStep=2\n");
    ASSERT_NE(bar, nullptr);
    const struct
    {
        float wheel;
        int32_t position;
    } cases[] = {{120.0f, 3}, {120.0f, 1}, {120.0f, 0}, {-240.0f, 2}, {0.0f, 2}};
    for (const auto& c : cases)
    {
        m_input->GetMouseState().wheel = c.wheel;
        MouseTick(300.0f, 250.0f, kKeyUp);
        EXPECT_EQ(bar->GetPosition(), c.position) << c.wheel;
        EXPECT_EQ(m_input->GetMouseState().wheel, 0.0f);
    }
}

TEST_F(GUIScrollBarTest, ArrowsStepAndTheTrackJumps)
{
    GUIScrollBar* bar = Load();
    ASSERT_NE(bar, nullptr);
    const struct
    {
        float y;
        int32_t position;
    } clicks[] = {
        {25.0f, 4},  // the upper arrow
        {210.0f, 5}, // the lower arrow
        {180.0f, 9}, // the track below the slider: (180 - 36) / 148 * 10
        {40.0f, 0},  // the track's top
        {45.0f, 0},  // on the slider (now at 36..56): nothing
    };
    bar->SetPosition(5);
    Frame();
    for (const auto& c : clicks)
    {
        LeftClick(15.0f, c.y);
        Frame();
        EXPECT_EQ(bar->GetPosition(), c.position) << c.y;
    }
}

TEST_F(GUIScrollBarTest, DraggingTheSliderRoundsUpAndItsReleaseIsNoTrackClick)
{
    GUIScrollBar* bar = Load();
    ASSERT_NE(bar, nullptr);
    // The slider is at y 110..130; a ratio of 14.8 pixels per unit.
    MouseTick(15.0f, 115.0f, kKeyWentDown);
    EXPECT_TRUE(bar->IsDragging());
    MouseTick(15.0f, 145.0f, kKeyHeld);
    EXPECT_EQ(bar->GetPosition(), 8);
    // Too far to the side the drag pauses.
    MouseTick(200.0f, 60.0f, kKeyHeld);
    EXPECT_EQ(bar->GetPosition(), 8);
    // While dragging, the arrows do nothing.
    GUIScrollBar::StepUp(nullptr, bar->GetUpArrow());
    EXPECT_EQ(bar->GetPosition(), 8);
    MouseTick(15.0f, 145.0f, kKeyWentUp);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->GetPosition(), 8);
}

TEST_F(GUIScrollBarTest, AnEmptyRangeKeepsTheSliderAtTheTopAndNothingMoves)
{
    GUIScrollBar* bar = Load("Min_Value=4\nMax_Value=4\nPosition=9\n");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPosition(), 4);
    EXPECT_EQ(bar->GetSliderOffset(), 0);
    m_input->GetMouseState().wheel = -120.0f;
    MouseTick(15.0f, 40.0f, kKeyUp);
    MouseTick(15.0f, 40.0f, kKeyWentDown);
    MouseTick(15.0f, 150.0f, kKeyHeld);
    MouseTick(15.0f, 150.0f, kKeyWentUp);
    LeftClick(15.0f, 150.0f);
    EXPECT_EQ(bar->GetPosition(), 4);

    // A slider as long as the track: a track click changes nothing.
    bar->SetMax(10);
    bar->SetSliderHeight(168);
    Frame();
    bar->SetPositionFromY(150);
    EXPECT_EQ(bar->GetPosition(), 4);
}

TEST_F(GUIScrollBarTest, OnlyTheFirstInitMakesArrowsAndForcesTheWidth)
{
    // The factory's clone has run the first Init: 20 wide, with its two arrows.
    std::unique_ptr<GUIComponent> fresh(m_gui->FindPrototype("GUIScrollBar")->Clone(String("f")));
    EXPECT_EQ(static_cast<GUIScrollBar*>(fresh.get())->GetWidth(), 20);
    EXPECT_EQ(fresh->GetChildCount(), 2);

    // The description's Init keeps its width and makes no more arrows.
    GUIScrollBar* bar = Load("Width=30\n");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetWidth(), 30);
    EXPECT_EQ(bar->GetChildCount(), 2);
    EXPECT_EQ(std::string(bar->GetUpArrow()->GetName().c_str()), "s_BT_UP");
    EXPECT_EQ(std::string(bar->GetDownArrow()->GetName().c_str()), "s_BT_DOWN");
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, "[s]\nWidth=40\nPosition=70\n"));
    EXPECT_EQ(bar->Init(&ini, "s", 0), 1);
    EXPECT_EQ(bar->GetWidth(), 40);
    EXPECT_EQ(bar->GetChildCount(), 2);
    EXPECT_EQ(bar->GetPosition(), 70);
}
} // namespace
