// Check boxes and radio buttons: the box and caption layout by the text
// alignment, flipping by click and by the bound key, and radio groups among
// siblings only.
#include "gui/GUICheckBox.h"
#include "engine/InputEvents.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Returned by reference so that SetUp can reset the count and the registered action can raise it.
int& CheckClicks()
{
    static int clicks = 0;
    return clicks;
}

// A 28-pixel white box for the golden image.
constexpr const char* kCheckBoxDef =
    "[FileHeader]\nFileDesc=TextureFile\n[Images]\ncount=0\n[Textures]\ncount=1\n"
    "[Texture1]\nname=Box28\nrect=1\nRect1Tex=gui_white\nRect1Size=0 0 28 28\n"
    "Rect1LT=RBH_LEFT|RBV_TOP\nRect1RB=RBH_RIGHT|RBV_BOTTOM\n";

class GUICheckBoxTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        // The device is started before the texture files are read, and each step is asserted
        // because the later ones build on it.
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
        // The definition is written into the test's folder first and then read by its bare name.
        m_folder.WriteFile("box28.def", kCheckBoxDef);
        ASSERT_EQ(Textures().ReadTextureFile("box28.def"), 1);
        CheckClicks() = 0;
        // Screens refer to this action by name through Action=A_COUNT, so it is registered before
        // a test loads one.
        m_gui->RegisterAction([](void*, GUIVisual*) { ++CheckClicks(); }, "A_COUNT");
    }
};

TEST_F(GUICheckBoxTest, TheTextAlignmentPlacesBoxAndCaption)
{
    // The box is the 8-pixel white square.
    const struct
    {
        const char* keys;
        int32_t alignment, boxX, captionX, captionWidth, captionTop, captionHeight;
    } cases[] = {
        {"", 1, 20, 33, 87, 30, 24},
        {"text_aligment=right\n", 1, 20, 33, 87, 30, 24},
        {"text_aligment=LEFT\n", 0, 112, 20, 87, 30, 24},
        {"text_aligment=nonsense\nh_spacing=4\nw_spacing=2\n", 1, 20, 30, 90, 34, 20},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // Each case its own file: a parsed screen stays cached by its name.
        const std::string section = "CB" + std::to_string(index++);
        GUIWindow* window = LoadShown("[" + section + "]\nWidth=320\nHeight=240\nChild=1\nObject1=box\n" +
                                          "[box]\nClass=GUICheckBox\nLeft=20\nTop=30\nWidth=100\nHeight=24\n"
                                          "Texture=White\nCheck_Texture=SignTick\nCaption=Box\n" +
                                          c.keys,
                                      section.c_str());
        ASSERT_NE(window, nullptr) << c.keys;
        auto* box = Find<GUICheckBox>(window, "box");
        // Positions are read only after a Frame has run on the shown window.
        Frame();
        EXPECT_EQ(box->GetTextAlignment(), c.alignment) << c.keys;
        EXPECT_EQ(box->GetTexture()->GetX(), c.boxX) << c.keys;
        GUIText* caption = box->GetCaption();
        EXPECT_EQ(caption->GetLeft(), c.captionX) << c.keys;
        EXPECT_EQ(caption->GetWidth(), c.captionWidth) << c.keys;
        EXPECT_EQ(caption->GetTop(), c.captionTop) << c.keys;
        EXPECT_EQ(caption->GetHeight(), c.captionHeight) << c.keys;
        if (c.alignment == 0)
        {
            // A caption to the left of the box is aligned right, so its text ends next to the box.
            EXPECT_EQ(caption->GetTextAlign(), ALH_RIGHT | ALV_TOP);
        }
        // The window is hidden before the next case shows its own, so that one is on screen at a
        // time.
        m_gui->HideWindow(window, 1);
        Frame();
    }
}

TEST_F(GUICheckBoxTest, EveryClickFlipsTheCheckDrawnOverTheBox)
{
    GUIWindow* window = LoadShown("[CB]\nWidth=320\nHeight=240\nChild=2\nObject1=box\nObject2=bare\n"
                                  "[box]\nClass=GUICheckBox\nLeft=20\nTop=30\nWidth=100\nHeight=24\n"
                                  "Texture=White\nCheck_Texture=SignTick\nCaption=Box\nAction=A_COUNT\n"
                                  "[bare]\nClass=GUICheckBox\nLeft=20\nTop=80\nWidth=100\nHeight="
                                  "24\nCaption=Bare\n",
                                  "CB");
    ASSERT_NE(window, nullptr);
    auto* box = Find<GUICheckBox>(window, "box");
    Frame();
    // The point (60, 40) is over the caption part, not the 8-pixel box at x = 20, so the whole
    // control takes the click.
    LeftClick(60.0f, 40.0f);
    EXPECT_TRUE(box->IsChecked());
    Frame();
    // The tick lies two pixels in from the corner of the control at (20, 30).
    EXPECT_EQ(box->GetCheckedTexture()->GetX(), 22);
    EXPECT_EQ(box->GetCheckedTexture()->GetY(), 32);
    m_gui->Update(1.0f, -1.0f);
    LeftClick(60.0f, 40.0f);
    m_gui->Update(1.0f, -1.0f);
    EXPECT_FALSE(box->IsChecked());
    // The action ran for both clicks, the one that set the check and the one that cleared it.
    EXPECT_EQ(CheckClicks(), 2);
    // Without a normal picture there is no box and the caption starts at the left
    // edge.
    auto* bare = Find<GUICheckBox>(window, "bare");
    // Compare 33 for a control with a box: neither the box width nor the gap is kept free here.
    EXPECT_EQ(bare->GetCaption()->GetLeft(), 20);
}

TEST_F(GUICheckBoxTest, TheBoundKeysReleaseFlipsItToo)
{
    ASSERT_TRUE(m_input->Init(nullptr, nullptr));
    ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
    // The check box has no pictures and no caption, so the flip is shown not to depend on them.
    GUIWindow* window = LoadShown("[CB]\nWidth=320\nHeight=240\nChild=1\nObject1=box\n"
                                  "[box]\nClass=GUICheckBox\nWidth=100\nHeight=24\nKey="
                                  "SPACE\nAction=A_COUNT\n",
                                  "CB");
    ASSERT_NE(window, nullptr);
    auto* box = Find<GUICheckBox>(window, "box");
    Frame();
    // Press and release are two separate ticks, each with Update before ProcessKeyboard, so the
    // GUI sees the key go down and then come up.
    InputEvents::Key(SDL_SCANCODE_SPACE, true);
    m_input->Update(Input::kKeyboard, InputEvents::kTick);
    m_gui->ProcessKeyboard();
    InputEvents::Key(SDL_SCANCODE_SPACE, false);
    m_input->Update(Input::kKeyboard, InputEvents::kTick);
    m_gui->ProcessKeyboard();
    // If the press flipped the check as well as the release, the two flips would cancel out and
    // the box would end up unchecked.
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(CheckClicks(), 1);
}

TEST_F(GUICheckBoxTest, RadioButtonsSwitchOffTheirGroupUnderTheSameParentOnly)
{
    // Under left, a, b and c share group 1, d is alone in group 2 and free names no group. Under
    // right, e is also in group 1 but has another parent.
    GUIWindow* window = LoadShown("[RB]\nWidth=320\nHeight=240\nChild=2\nObject1=left\nObject2=right\n"
                                  "[left]\nClass=GUIPanel\nWidth=100\nHeight=200\nChild=5\nObject1="
                                  "a\nObject2=b\nObject3=c\nObject4=d\n"
                                  "Object5=free\n"
                                  "[right]\nClass=GUIPanel\nLeft=150\nWidth=100\nHeight=200\nChild="
                                  "1\nObject1=e\n"
                                  "[a]\nClass=GUIRadioButton\nradio_group=1\nChecked=1\nAction=A_COUNT\n"
                                  "[b]\nClass=GUIRadioButton\nradio_group=1\nAction=A_COUNT\n"
                                  "[c]\nClass=GUIRadioButton\nradio_group=1\n"
                                  "[d]\nClass=GUIRadioButton\nradio_group=2\nChecked=1\n"
                                  "[free]\nClass=GUIRadioButton\n"
                                  "[e]\nClass=GUIRadioButton\nradio_group=1\nChecked=1\n",
                                  "RB");
    ASSERT_NE(window, nullptr);
    // One digit for each button, in the order a, b, c, d, free, e, so a single comparison covers
    // the whole set.
    const auto checked = [&]
    {
        std::string marks;
        for (const char* name : {"a", "b", "c", "d", "free", "e"})
            marks += Find<GUIRadioButton>(window, name)->IsChecked() ? "1" : "0";
        return marks;
    };
    EXPECT_EQ(checked(), "100101");
    Find<GUIRadioButton>(window, "b")->Click();
    // b goes on and a goes off. d stays on because of its group, and e because of its parent.
    EXPECT_EQ(checked(), "010101");
    Find<GUIRadioButton>(window, "b")->Click();
    // Clicking the checked button again does not clear it, unlike a plain check box.
    EXPECT_EQ(checked(), "010101");
    // Both clicks on b ran its action, even the one that changed nothing. a has the same action,
    // but being switched off by b did not run it.
    EXPECT_EQ(CheckClicks(), 2);
    Find<GUIRadioButton>(window, "free")->Click();
    Find<GUIRadioButton>(window, "free")->Click();
    // free came on with the first click and stayed on with the second, and it cleared no other
    // button.
    EXPECT_EQ(checked(), "010111");
    EXPECT_TRUE(Find<GUIRadioButton>(window, "a")->IsKindOf(kClassGUICheckBox));
    EXPECT_FALSE(Find<GUICheckBox>(window, "a")->IsKindOf(kClassGUIMenu));
}

TEST_F(GUICheckBoxTest, CheckBoxesAndARadioGroup)
{
    // Two check boxes (one checked, one with its caption at the left) and a radio group of three.
    const auto control = [](const char* name, const char* className, int32_t left, int32_t top,
                            const char* check, const char* extra)
    {
        // The extra text is added at the end of the control's own section, so it must consist of
        // whole key lines.
        return std::string("[") + name + "]\nClass=" + className + "\nLeft=" + std::to_string(left) +
               "\nTop=" + std::to_string(top) +
               "\nWidth=130\nHeight=32\nTexture=Box28\nCheck_Texture=" + check +
               "\nFontColor=1 1 1 1\nCheck_FColor=1 0.8 0.2 1\n" + extra;
    };
    // The columns start at 20 and 170 and the rows are 44 apart, so controls of 130 x 32 do not
    // overlap in the image.
    GUIWindow* window = LoadShown(
        "[Boxes]\nWidth=320\nHeight=240\nChild=5\nObject1=on\nObject2=off\nObject3=r1\nObject4=r2\nObject5="
        "r3\n" +
            control("on", "GUICheckBox", 20, 20, "SignTick", "Caption=Checked\nChecked=1\n") +
            control("off", "GUICheckBox", 20, 64, "SignTick", "Caption=Left caption\ntext_aligment=LEFT\n") +
            control("r1", "GUIRadioButton", 170, 20, "SignArrow", "Caption=One\nradio_group=3\n") +
            control("r2", "GUIRadioButton", 170, 64, "SignArrow", "Caption=Two\nradio_group=3\n") +
            control("r3", "GUIRadioButton", 170, 108, "SignArrow", "Caption=Three\nradio_group=3\n"),
        "Boxes");
    ASSERT_NE(window, nullptr);
    // No radio button starts checked; the click makes r2 the one that shows its sign in the image.
    Find<GUIRadioButton>(window, "r2")->Click();
    // A step of zero runs an update after the click without letting time pass.
    m_gui->Update(0.0f, -1.0f);
    RenderDevice& device = *m_engine->GetDevice();
    // Clearing to a fixed opaque colour keeps the image independent of what was drawn before.
    device.Clear(0xFF283040);
    device.BeginScene();
    m_gui->Draw();
    device.EndScene();
    // The picture is compared only after EndScene, when the drawing is complete.
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_check_boxes_and_radio_group"));
}
} // namespace
