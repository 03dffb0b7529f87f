// The hint window's timing and placement, the markup stripped from hints and console
// files, and the splash picture with its fade.
#include "core/Console.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "gui/StripTextTags.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Each row pairs a marked-up text with its plain form. A tag from "</" to "/>" goes without a
// trace, so the words around it join: "red</color:255,0,0,255/>word" gives "redword". The "|"
// stays, even doubled, because texts use it as their line break. A tab character and the word
// "@tab@" each become one space, while carriage returns and line feeds vanish with no space in
// their place.
TEST(StripTextTagsTest, KeepsTheWordsAndLineBreaksOfMarkedUpText)
{
    const struct
    {
        const char* text;
        const char* plain;
    } cases[] = {
        {"red</color:255,0,0,255/>word", "redword"},
        {"</font:big/>", ""},
        {"one|two", "one|two"},
        {"a||b", "a||b"},
        {"one\ttwo", "one two"},
        {"one@tab@two", "one two"},
        {"line\r\nend\rnext\nlast", "lineendnextlast"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(StripTextTags(c.text).c_str()), c.plain) << c.text;
}

class GUIMarkupStripperTest : public GUITest
{
};

// The fixture has already started the GUI without a console in the root. The GUI is therefore
// released and started again once the console is there, so that its start can reach it.
TEST_F(GUIMarkupStripperTest, TheGUIsStartMakesTheConsolesOutputFilesPlain)
{
    Console* console = g_Root->Set(std::make_unique<Console>());
    console->RegisterBuiltins();
    m_gui->Release();
    ASSERT_EQ(m_gui->Init(nullptr), 1);
    // The ">>" sends the output to a file in the test folder. While the GUI runs, "a@tab@b|c"
    // arrives there as "a b|c" with a line end.
    console->Execute(String("echo a@tab@b|c >> out.txt"), 0, 0);
    const std::string plain = m_folder.ReadFile("out.txt");
    EXPECT_NE(plain.find("a b|c\r\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("</"), std::string::npos) << plain;
    // After the release the console writes its files unchanged again: "@tab@" is still found in
    // the second file.
    m_gui->Release();
    console->Execute(String("echo d@tab@e >> kept.txt"), 0, 0);
    EXPECT_NE(m_folder.ReadFile("kept.txt").find("d@tab@e"), std::string::npos);
}

// Starts a 640 by 480 device with the hint window and one screen split in two: the upper half asks
// for its hint, the lower half has a hint text but ShowHint=0. The tests move the pointer with
// Rest() and let time pass only through its step.
class GUIHintTest : public GUIScreenTest
{
protected:
    static constexpr int32_t kScreenWidth = 640;
    static constexpr int32_t kScreenHeight = 480;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice(kScreenWidth, kScreenHeight));
        ASSERT_EQ(m_gui->CreateHintWindow(), 1);
        m_window = LoadShown("[Screen]\nWidth=640\nHeight=480\nChild=2\nObject1=pHinted\nObject2=pSilent\n"
                             "[pHinted]\nClass=GUIPanel\nLeft=0\nTop=0\nWidth=640\nHeight=240\nShowHint=1\n"
                             "Hint=Fire</color:255,0,0,255/>power|second line\n"
                             "[pSilent]\nClass=GUIPanel\nLeft=0\nTop=240\nWidth=640\nHeight=240\nShowHint=0\n"
                             "Hint=Never shown\n",
                             "Screen");
        ASSERT_NE(m_window, nullptr);
        m_hint = m_gui->GetHintWindow();
        m_panel = Find<GUIPanel>(m_hint, "pHint");
        m_label = Find<GUIText>(m_hint, "lbText");
        // A step of zero puts the pointer over pHinted without using up any of the pause, so each
        // test counts its time from nothing.
        Rest(100.0f, 100.0f);
    }

    // The pointer resting at a point through frames of the step.
    void Rest(float x, float y, float step = 0.0f, int frames = 1, float dx = 0.0f)
    {
        // The state is written directly instead of coming from input events, so the position and
        // the movement are independent: a new x or y with dx at 0 does not report a movement.
        MouseState& mouse = m_input->GetMouseState();
        mouse.x = x;
        mouse.y = y;
        mouse.dx = dx;
        mouse.dy = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            m_gui->Update(step, -1.0f);
            // The movement belongs to the first frame only; the frames after it are at rest.
            mouse.dx = 0.0f;
        }
    }

    bool HintShown() const { return m_hint->IsVisible(); }

    GUIWindow* m_window = nullptr;
    GUIWindow* m_hint = nullptr;
    GUIPanel* m_panel = nullptr;
    GUIText* m_label = nullptr;
};

TEST_F(GUIHintTest, AppearsAfterThePauseWithTheStrippedText)
{
    // Three steps of 0.25 make 0.75 seconds, short of the pause of 1 second; the fourth completes
    // it.
    Rest(100.0f, 100.0f, 0.25f, 3);
    EXPECT_FALSE(HintShown());
    Rest(100.0f, 100.0f, 0.25f, 1);
    ASSERT_TRUE(HintShown());
    EXPECT_STREQ(m_label->GetCaption().c_str(), "Firepower|second line");
    EXPECT_EQ(m_label->GetLineCount(), 2);
    // The panel is sized from its label after the text is set: 20 pixels wider than the text and
    // 10 higher than the label.
    EXPECT_EQ(m_panel->GetWidth(), m_label->GetTextWidth() + 20);
    EXPECT_EQ(m_panel->GetHeight(), m_label->GetHeight() + 10);
}

TEST_F(GUIHintTest, AComponentWithoutShowHintGetsNone)
{
    // The point lies in pSilent, which begins at y=240. Five seconds at rest are far beyond the
    // pause, so time is not what keeps the hint away.
    Rest(100.0f, 300.0f, 0.5f, 10);
    EXPECT_FALSE(HintShown());
}

TEST_F(GUIHintTest, HidesAfterTheDelayUntilTheMouseMoves)
{
    Rest(100.0f, 100.0f, 1.0f, 1);
    ASSERT_TRUE(HintShown());
    // Seven seconds after it appeared the hint is still shown; the eighth hides it and sets the
    // block, which keeps a resting pointer from bringing it back.
    Rest(100.0f, 100.0f, 1.0f, 7);
    EXPECT_TRUE(HintShown());
    Rest(100.0f, 100.0f, 1.0f, 1);
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(m_gui->IsHintBlocked());
    Rest(100.0f, 100.0f, 1.0f, 5);
    EXPECT_FALSE(HintShown());
    // One pixel of movement starts the pause again.
    Rest(101.0f, 100.0f, 0.0f, 1, 1.0f);
    EXPECT_FALSE(m_gui->IsHintBlocked());
    Rest(101.0f, 100.0f, 1.0f, 1);
    EXPECT_TRUE(HintShown());
}

TEST_F(GUIHintTest, AButtonGoingDownHidesItAndClearsTheBlock)
{
    Rest(100.0f, 100.0f, 1.0f, 1);
    ASSERT_TRUE(HintShown());
    // Unlike the end of the delay, a button press hides the hint without leaving the block set.
    MouseTick(100.0f, 100.0f, kKeyWentDown);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(m_gui->IsHintBlocked());
}

TEST_F(GUIHintTest, IsPlacedBelowTheCursorOrInsideTheScreenEdges)
{
    int32_t cursorWidth = 0;
    int32_t cursorHeight = 0;
    Root::Find<MouseControl>()->GetCursor()->GetSize(cursorWidth, cursorHeight);
    const struct
    {
        int32_t x, y;
        bool right, bottom;
    } cases[] = {
        {100, 100, false, false}, {630, 100, true, false}, {100, 470, false, true}, {635, 460, true, true}};
    // ShowHint() is called directly, so no pause is involved. At (630, 100) the hint would cross
    // the right edge, so its left becomes 640 - w - 1 while its top stays at 100 plus the cursor's
    // height. Near the bottom it goes above the point instead, at y - h.
    for (const auto& c : cases)
    {
        m_gui->ShowHint(IntPoint{c.x, c.y}, cursorWidth, cursorHeight, String("A hint|of two lines"));
        const int32_t w = m_panel->GetWidth();
        const int32_t h = m_panel->GetHeight();
        EXPECT_EQ(m_panel->GetLeft(), c.right ? kScreenWidth - w - 1 : c.x) << c.x << "," << c.y;
        EXPECT_EQ(m_panel->GetTop(), c.bottom ? c.y - h : c.y + cursorHeight) << c.x << "," << c.y;
        // A second hint does not move a shown one: it is hidden and placed afresh.
        EXPECT_TRUE(HintShown());
    }
}

TEST_F(GUIHintTest, DrawnAtTheRightAndBottomEdges)
{
    // A fixed cursor size of 16 by 16 keeps the golden image independent of the cursor's real
    // picture.
    m_gui->ShowHint(IntPoint{630, 470}, 16, 16, String("Edge hint|second line"));
    m_gui->Update(0.0f, -1.0f);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF283040);
    device.BeginScene();
    m_gui->Draw();
    device.EndScene();
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_hint_at_edges"));
}

class GUISplashTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice(320, 240));
    }
};

TEST_F(GUISplashTest, ShowsTheNamedPictureOverTheScreenOrNothing)
{
    EXPECT_EQ(m_gui->ShowSplashScreen(nullptr), 0);
    EXPECT_EQ(m_gui->ShowSplashScreen("missing"), 0);
    EXPECT_EQ(m_gui->GetSplash(), nullptr);
    std::filesystem::create_directories(m_folder.Path() / "DATA/TEXTURE/Interface/Splash");
    // This file exists but cannot be decoded, which is a different failure from a missing name:
    // both return 0, but only this one is logged.
    m_folder.WriteFile("DATA/TEXTURE/Interface/Splash/broken.dds", "not a picture");
    EXPECT_EQ(m_gui->ShowSplashScreen("broken"), 0);
    ASSERT_EQ(m_gui->ShowSplashScreen("init00"), 1);
    ASSERT_NE(m_gui->GetSplash(), nullptr);
    int32_t w = 0;
    int32_t h = 0;
    // The splash takes the size of the 320 by 240 screen.
    m_gui->GetSplash()->GetSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Without a fade it stays, opaque.
    m_gui->Update(5.0f, -1.0f);
    ASSERT_NE(m_gui->GetSplash(), nullptr);
    EXPECT_FLOAT_EQ(m_gui->GetSplash()->GetColor().a, 1.0f);
    // A time of zero removes the picture at once, without waiting for an update.
    m_gui->SetSplashTime(0.0f);
    EXPECT_EQ(m_gui->GetSplash(), nullptr);
    // Comparing the whole result also proves that the null and the missing name logged no such
    // line.
    const std::string log = LinesWith("ShowSplashScreen");
    EXPECT_EQ(log, "(ERROR) GUIApplication::ShowSplashScreen: cannot load texture: 'broken'\n");
}

TEST_F(GUISplashTest, FadesLinearlyAndGoesWhenTheTimeIsUp)
{
    ASSERT_EQ(m_gui->ShowSplashScreen("init00"), 1);
    m_gui->SetSplashTime(2.0f);
    // The opacity is the remaining time over the whole: 1.5 of 2 seconds gives 0.75, and 1 of 2
    // gives 0.5.
    m_gui->Update(0.5f, -1.0f);
    EXPECT_FLOAT_EQ(m_gui->GetSplash()->GetColor().a, 0.75f);
    m_gui->Update(0.5f, -1.0f);
    EXPECT_FLOAT_EQ(m_gui->GetSplash()->GetColor().a, 0.5f);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF000000);
    device.BeginScene();
    m_gui->Draw();
    device.EndScene();
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_splash_half_faded"));
    // The last second brings the remaining time to 0, and the same update removes the picture.
    m_gui->Update(1.0f, -1.0f);
    EXPECT_EQ(m_gui->GetSplash(), nullptr);
    EXPECT_FLOAT_EQ(m_gui->GetSplashRemaining(), 0.0f);
}
} // namespace
