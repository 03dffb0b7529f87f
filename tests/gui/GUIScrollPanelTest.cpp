// Scroll panels: the items shown through the panel's height from the bar's
// position, the bar's range and visibility, a list shrinking below the position,
// the variable panel's refusal to scroll past its last item, and the bar kept
// over a second reading and over deleted items.
#include "gui/GUIScrollPanel.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUIScrollBar.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Tests build a window from INI text with LoadList, run a frame and compare the string from
// Layout, which holds both the visibility and the top of an item, so one comparison covers the
// whole list. SetUp starts the device and reads system.def before a test loads a window.
class GUIScrollPanelTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        // An ASSERT in a called function returns from that function alone; the wrapper makes SetUp
        // stop as well, so nothing goes on without a device.
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
    }

    // A window with the panel "list" of the class and keys holding items of the
    // heights.
    template <class Panel>
    Panel* LoadList(const char* className, const std::string& keys, const std::vector<int>& heights,
                    const char* section = "S")
    {
        std::string objects;
        std::string items;
        // Object keys count from 1 and item names from 0: two items give Object1=item0 and
        // Object2=item1. Red grows by 0.08 an item, reaching 0.92 at the tenth; from the twelfth
        // on it would pass 1.
        for (size_t i = 0; i < heights.size(); ++i)
        {
            const std::string name = "item" + std::to_string(i);
            objects += "Object" + std::to_string(i + 1) + "=" + name + "\n";
            items +=
                "[" + name + "]\nClass=GUIPanel\nWidth=80\nHeight=" + std::to_string(heights[i]) +
                "\nTexture=White\nStretch=1\nColor=" + std::to_string(0.2 + 0.08 * static_cast<double>(i)) +
                " 0.4 0.7 1\nCaption=" + std::to_string(i) + "\nFontColor=1 1 1 1\n";
        }
        // The keys are pasted in front of "Child=", so they have to end with a line break, or
        // Child would become part of their last value.
        GUIWindow* window =
            LoadShown(std::string("[") + section + "]\nWidth=320\nHeight=240\nChild=1\nObject1=list\n" +
                          "[list]\nClass=" + className + "\nLeft=20\nTop=20\nWidth=100\n" + keys +
                          "Child=" + std::to_string(heights.size()) + "\n" + objects + items,
                      section);
        // A window that did not load gives a null panel, which the tests assert on before using
        // it.
        return window != nullptr ? Find<Panel>(window, "list") : nullptr;
    }

    // "1" for each shown item (the bar is not one), with the tops of the shown
    // ones.
    static std::string Layout(const GUIComponent& panel, const GUIComponent* bar)
    {
        // A shown item adds its top and a blank, a hidden one a dash and a blank, in child order:
        // five items with the first one hidden read "- 0 25 50 75 ".
        std::string layout;
        for (int32_t i = 0; i < panel.GetChildCount(); ++i)
        {
            // The cast is unchecked, so the children have to be visuals. The bar is a child too
            // and is left out by its address.
            const auto* item = static_cast<const GUIVisual*>(panel.GetChild(i));
            if (item == bar)
                continue;
            layout += item->IsVisible() ? std::to_string(item->GetTop()) + " " : "- ";
        }
        return layout;
    }
};

TEST_F(GUIScrollPanelTest, EqualSlotsShowTheItemsFromTheBarsPosition)
{
    // A slot is 20 + 5 = 25 high, so 100 / 25 = 4 of the ten items fit, and the bar's maximum is
    // 10 - 4 = 6.
    auto* panel = LoadList<GUIScrollPanel>("GUIScrollPanel", "Height=100\nitem_height=20\nitem_spacing=5\n",
                                           std::vector<int>(10, 20));
    ASSERT_NE(panel, nullptr);
    GUIScrollBar* bar = panel->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    // The bar's name is the panel's name with SCROLL_BAR appended, and it starts where the panel's
    // width of 100 ends.
    EXPECT_STREQ(bar->GetName().c_str(), "listSCROLL_BAR");
    EXPECT_EQ(bar->GetLeft(), 100);
    Frame();
    EXPECT_EQ(panel->GetVisibleCount(), 4);
    EXPECT_EQ(bar->GetMax(), 6);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(Layout(*panel, bar), "0 25 50 75 - - - - - - ");
    // Position 6 is the end of the range: items 6 to 9 take the four slots, with tops counted from
    // 0 again.
    bar->SetPosition(6);
    Frame();
    EXPECT_EQ(Layout(*panel, bar), "- - - - - - 0 25 50 75 ");
    EXPECT_EQ(bar->GetHeight(), 100);
    // A list that shrinks below the position is shown from the clamped position in the same frame.
    for (const char* name : {"item9", "item8", "item7", "item6", "item5"})
        ASSERT_TRUE(GUIComponent::DeleteComponent(panel->FindChild(name, false)));
    // Five items are left for four slots, so the maximum drops to 5 - 4 = 1 and the position goes
    // from 6 to 1.
    Frame();
    EXPECT_EQ(bar->GetMax(), 1);
    EXPECT_EQ(bar->GetPosition(), 1);
    EXPECT_EQ(Layout(*panel, bar), "- 0 25 50 75 ");
}

TEST_F(GUIScrollPanelTest, FewItemsHideTheBarAndDeletingKeepsIt)
{
    // Three slots need 75 of the 100, so there is nothing to scroll and the bar hides.
    auto* panel = LoadList<GUIScrollPanel>("GUIScrollPanel", "Height=100\nitem_height=20\nitem_spacing=5\n",
                                           std::vector<int>(3, 20));
    ASSERT_NE(panel, nullptr);
    GUIScrollBar* bar = panel->GetScrollBar();
    Frame();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(Layout(*panel, bar), "0 25 50 ");
    // A second reading keeps the bar of the first.
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, "[again]\nHeight=100\nitem_height=20\n"));
    // Init runs on a panel that already has its bar and items. The count of 4 below is the three
    // items and the one bar, so a second bar would show up there.
    ASSERT_GE(panel->Init(&ini, "again", 1), 0);
    EXPECT_EQ(panel->GetScrollBar(), bar);
    EXPECT_EQ(panel->GetChildCount(), 4);
    // DeleteChildren spares the bar, so the pointer taken before it stays valid and the next frame
    // can still set its range.
    panel->DeleteChildren();
    ASSERT_EQ(panel->GetChildCount(), 1);
    EXPECT_EQ(panel->GetChild(0), bar);
    Frame();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetMax(), 0);
}

TEST_F(GUIScrollPanelTest, VariableItemsShowWhileTheyFitAndTheLastOneStopsTheBar)
{
    // An item takes 30 + 5 = 35, and the content height of 140 is 4 * 35, with the spacing after
    // the last item counted. The third item would end at 100, but with its spacing at 105, and it
    // stays hidden.
    auto* panel = LoadList<GUIVariableScrollPanel>("GUIVariableScrollPanel", "Height=100\nitem_spacing=5\n",
                                                   std::vector<int>(4, 30));
    ASSERT_NE(panel, nullptr);
    GUIScrollBar* bar = panel->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    Frame();
    EXPECT_EQ(panel->ContentHeight(), 140);
    EXPECT_EQ(bar->GetMax(), 2);
    EXPECT_EQ(Layout(*panel, bar), "0 35 - - ");
    // The variable panel lays its items out as soon as the position is set: no frame is run
    // between this call and the check.
    bar->SetPosition(2);
    EXPECT_EQ(Layout(*panel, bar), "- - 0 35 ");
    EXPECT_EQ(panel->GetLastIndex(), 3);
    // Once the last item shows, the bar is put back to the first item shown.
    bar->SetMax(3);
    // The maximum was raised by hand so that position 3 is within the range. Starting at item 2
    // already shows item 3, the last, so the position falls back to 2 instead of leaving an empty
    // slot.
    bar->SetPosition(3);
    EXPECT_EQ(bar->GetPosition(), 2);
    EXPECT_EQ(Layout(*panel, bar), "- - 0 35 ");
    bar->SetPosition(1);
    EXPECT_EQ(Layout(*panel, bar), "- 0 35 - ");
    // The first index was 1 before this; it must return to 0, as an index into the deleted items
    // would point at nothing.
    panel->DeleteChildren();
    EXPECT_EQ(panel->GetFirstIndex(), 0);
    Frame();
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(GUIScrollPanelTest, ItemsWithoutHeightGiveTheBarNoRange)
{
    // With no height and no spacing the content height is 0, so a range worked out from it has
    // nothing to divide by.
    auto* panel = LoadList<GUIVariableScrollPanel>("GUIVariableScrollPanel", "Height=100\nitem_spacing=0\n",
                                                   std::vector<int>(3, 0));
    ASSERT_NE(panel, nullptr);
    Frame();
    EXPECT_EQ(panel->ContentHeight(), 0);
    EXPECT_EQ(panel->GetScrollBar()->GetMax(), 0);
    // The same for equal slots, where a slot is 0 + 0 high. The section is called Z so that this
    // window does not share the name S with the first.
    auto* slots = LoadList<GUIScrollPanel>("GUIScrollPanel", "Height=100\nitem_height=0\nitem_spacing=0\n",
                                           std::vector<int>(3, 0), "Z");
    ASSERT_NE(slots, nullptr);
    Frame();
    EXPECT_EQ(slots->GetScrollBar()->GetMax(), 0);
}

TEST_F(GUIScrollPanelTest, BothPanelsScrolled)
{
    // Both panels use the sections a, c and e, and the variable one lists tall twice, so one
    // section serves several items.
    GUIWindow* window = LoadShown("[Lists]\nWidth=320\nHeight=240\nChild=2\nObject1=equal\nObject2="
                                  "variable\n"
                                  "[equal]\nClass=GUIScrollPanel\nLeft=20\nTop=20\nWidth=100\nHeight=100\n"
                                  "item_height=20\nitem_spacing=5\nChild=6\nObject1=a\nObject2=b\nObject3="
                                  "c\n"
                                  "Object4=d\nObject5=e\nObject6=f\n"
                                  "[variable]\nClass=GUIVariableScrollPanel\nLeft=170\nTop=20\nWidth=100\n"
                                  "Height=120\nitem_spacing=4\nChild=5\nObject1=a\nObject2=tall\nObject3="
                                  "c\n"
                                  "Object4=tall\nObject5=e\n"
                                  "[a]\nClass=GUIPanel\nWidth=90\nHeight=20\nTexture=White\nStretch=1\n"
                                  "Color=0.8 0.3 0.3 1\nCaption=a\nFontColor=1 1 1 1\n"
                                  "[b]\nClass=GUIPanel\nWidth=90\nHeight=20\nTexture=White\nStretch=1\n"
                                  "Color=0.3 0.8 0.3 1\nCaption=b\nFontColor=1 1 1 1\n"
                                  "[c]\nClass=GUIPanel\nWidth=90\nHeight=20\nTexture=White\nStretch=1\n"
                                  "Color=0.3 0.3 0.8 1\nCaption=c\nFontColor=1 1 1 1\n"
                                  "[d]\nClass=GUIPanel\nWidth=90\nHeight=20\nTexture=White\nStretch=1\n"
                                  "Color=0.8 0.8 0.3 1\nCaption=d\nFontColor=0 0 0 1\n"
                                  "[e]\nClass=GUIPanel\nWidth=90\nHeight=20\nTexture=White\nStretch=1\n"
                                  "Color=0.3 0.8 0.8 1\nCaption=e\nFontColor=0 0 0 1\n"
                                  "[f]\nClass=GUIPanel\nWidth=90\nHeight=20\nTexture=White\nStretch=1\n"
                                  "Color=0.8 0.3 0.8 1\nCaption=f\nFontColor=1 1 1 1\n"
                                  "[tall]\nClass=GUIPanel\nWidth=90\nHeight=44\nTexture=White\nStretch=1\n"
                                  "Color=0.5 0.5 0.5 1\nCaption=tall\nFontColor=1 1 1 1\n",
                                  "Lists");
    ASSERT_NE(window, nullptr);
    Frame();
    // Six slots of 25 in a height of 100 make 2 the last position, which puts c, d, e and f in
    // view.
    Find<GUIScrollPanel>(window, "equal")->GetScrollBar()->SetPosition(2);
    // From position 1 the items tall, c and tall need 48 + 24 + 48 = 120 with their spacing,
    // exactly the height of the panel.
    Find<GUIVariableScrollPanel>(window, "variable")->GetScrollBar()->SetPosition(1);
    // The new positions go through an update before the drawing. The scene is then drawn by hand
    // over a fixed background, so that the picture can be compared with the stored one.
    m_gui->Update(0.0f, -1.0f);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF283040);
    device.BeginScene();
    m_gui->Draw();
    device.EndScene();
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_scroll_panels_scrolled"));
}
} // namespace
