// Golden image of the GUI's controls read from one screen description and drawn
// by the GUI's frame: buttons in their five looks with caption and image, scroll
// bars at their minimum, middle and maximum, an edit with its cursor, a spin edit,
// rich text in colours, sizes and two fonts with tabs, wrap and a scrolled view,
// and a screen log with shadowed messages.
#include "engine/render/RenderDevice.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIButton.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUIScrollBar.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class GUIControlsGoldenTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
    }
};

// A button section at x in the first row; every state has its own colour of the white picture.
std::string ButtonSection(int index)
{
    const std::string name = "b" + std::to_string(index);
    return "[" + name + "]\nClass=GUIButton\nLeft=" + std::to_string(8 + index * 62) +
           "\nTop=8\nWidth=56\nHeight=32\nStretch=1\nCaption=" + name +
           "\nAligment=ALH_LEFT|ALV_CENTER\nTexture=White\nColor=0.2 0.3 0.6 1\n"
           "HiLight_Texture=White\nHiLight_Color=0.3 0.5 0.9 1\nDown_Texture=White\nDown_Color=0.1 0.15 0.3 "
           "1\n"
           "Gray_Texture=White\nGray_Color=0.3 0.3 0.3 1\nCheck_Texture=White\nCheck_Color=0.6 0.4 0.1 1\n"
           "Image_Texture=SignTick\nimage_dx=30\nimage_dy=4\n";
}

TEST_F(GUIControlsGoldenTest, ButtonsScrollBarsEditsRichTextAndTheScreenLog)
{
    std::string screen = "[Controls]\nWidth=320\nHeight=240\nChild=13\n";
    const char* children[] = {"b0", "b1", "b2",   "b3",   "b4",    "s0", "s1",
                              "s2", "e",  "spin", "rich", "frame", "log"};
    for (int i = 0; i < 13; ++i)
        screen += "Object" + std::to_string(i + 1) + "=" + children[i] + "\n";
    for (int i = 0; i < 5; ++i)
        screen += ButtonSection(i);
    for (int i = 0; i < 3; ++i)
        screen += "[s" + std::to_string(i) + "]\nClass=GUIScrollBar\nLeft=" + std::to_string(8 + i * 26) +
                  "\nTop=50\nWidth=20\nHeight=110\nMax_Value=100\nPosition=" + std::to_string(i * 50) + "\n";
    screen +=
        "[e]\nClass=GUIEdit\nLeft=90\nTop=52\nWidth=120\nCaption=Edit me\nCursorFlashDelay=0\n"
        "FontColor=1 1 1 1\n"
        "[spin]\nClass=GUISpinEdit\nLeft=220\nTop=50\nWidth=60\nHeight=20\nTexture=White\nStretch=1\n"
        "Color=0.2 0.2 0.25 1\nvalue=42\nAligment=ALH_CENTER|ALV_CENTER\nFontColor=1 1 0 1\n"
        "[rich]\nClass=GUIAdvText\nLeft=90\nTop=80\nWidth=220\nHeight=64\nword_wrap=1\nTabSize=40\n"
        "FontColor=1 1 1 1\n"
        "[log]\nClass=GUIScreenLog\nLeft=90\nTop=160\nWidth=220\nHeight=70\nFontColor=1 0.9 0.3 1\n"
        "Spacing=2\n"
        "[frame]\nClass=GUIPanel\nLeft=86\nTop=156\nWidth=228\nHeight=78\nTexture=SystemFrame\nStretch=1\n";
    GUIWindow* window = LoadShown(screen, "Controls");
    ASSERT_NE(window, nullptr);
    Find<GUIButton>(window, "b1")->SetState(GUIButton::kHighlighted);
    Find<GUIButton>(window, "b2")->SetState(GUIButton::kPressed);
    Find<GUIButton>(window, "b3")->SetInputEnabled(0);
    Find<GUIButton>(window, "b4")->SetChecked(true);
    auto* rich = Find<GUIAdvText>(window, "rich");
    rich->AddText(String("A first line</color:1 .3 .3/> in red|</size:14/>bigger</size:10, color:.4 1 .4/> "
                         "and green|@tab@tabbed@tab@twice|</font:system/>the system font over a line long "
                         "enough to wrap|last line"));
    auto* log = Find<GUIScreenLog>(window, "log");
    log->AddMessage(String("A message|and a newer one"), 0.0f);
    Frame();
    Find<GUIScrollBar>(rich, "richSCROLL_BAR")->SetPosition(1);

    m_gui->Update(0.0f, -1.0f);
    RenderDevice& device = *m_engine->GetDevice();
    for (int draw = 0; draw < 2; ++draw)
    {
        device.Clear(0xFF283040);
        device.BeginScene();
        m_gui->Draw();
        device.EndScene();
    }
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_controls"));
}
} // namespace
