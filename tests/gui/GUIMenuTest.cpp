// Menus: items built from one section and named from 0, their actions, keys and
// disabled state, the height and the drawn places, messages to the items, and
// the animated menu's delayed, one-by-one reveal.
#include "gui/GUIMenu.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUIButton.h"
#include "gui/GUIText.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The log is one string for the whole run, so names left by an earlier test would stay in it.
// SetUp clears it before each test.
std::string& MenuCalls()
{
    static std::string calls;
    return calls;
}

// The text has no section header because LoadMenu puts it after the "[menu]" lines, and it ends in
// a newline so that tests can append keys such as "Caption=Title\n". The items differ on purpose:
// the first has a registered action, the second an unregistered one and is disabled, the third has
// no action and is checked.
constexpr const char* kMenuSection =
    "Item_Count=3\nItem_Height=20\nItem_Spacing=4\nTexture=White\nWidth=120\n"
    "Item_Aligment=ALH_CENTER|ALV_CENTER\nFontColor=1 1 1 1\n"
    "Item0_Caption=First\nItem0_Action=A_MENU\nItem0_Key=F1\nItem0_Hint=One\n"
    "Item1_Caption=Second\nItem1_Enabled=0\nItem1_Action=A_UNKNOWN\n"
    "Item2_Caption=Third\nItem2_Checked=1\n";

class GUIMenuTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function only leaves that function. The macro makes
        // SetUp stop as well, so no later step runs on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
        MenuCalls().clear();
        // Names are appended without a separator, so a click reported twice gives
        // "menu_MenuItem0menu_MenuItem0" and fails the comparison. The action is registered before
        // a test loads its menu, since the items' callbacks are checked right after loading.
        m_gui->RegisterAction([](void*, GUIVisual* item) { MenuCalls() += item->GetName().c_str(); },
                              "A_MENU");
    }

    // A window holding one component "menu" of the class with the keys.
    template <class Menu>
    Menu* LoadMenu(const char* className, const std::string& keys, const char* section = "M")
    {
        // The section name is also the window's name, so a test that loads a second menu passes
        // another one to keep the two windows apart. Left=10 and Top=20 are the origin of the item
        // positions checked later.
        GUIWindow* window =
            LoadShown(std::string("[") + section + "]\nWidth=320\nHeight=240\nChild=1\nObject1=menu\n" +
                          "[menu]\nClass=" + className + "\nLeft=10\nTop=20\n" + keys,
                      section);
        return window != nullptr ? Find<Menu>(window, "menu") : nullptr;
    }

    // One digit per item in index order: "110" means that the first two of three items are
    // visible. A menu without items gives an empty string.
    static std::string Shown(const GUIMenu& menu)
    {
        std::string shown;
        for (int32_t i = 0; i < menu.GetItemCount(); ++i)
            shown += menu.GetItem(i)->IsVisible() ? "1" : "0";
        return shown;
    }
};

TEST_F(GUIMenuTest, ItemsAreButtonsNamedAndKeyedFromZero)
{
    auto* menu = LoadMenu<GUIMenu>("GUIMenu", kMenuSection);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 3);
    EXPECT_EQ(menu->GetTexture(), nullptr);
    // An item without a key reports -1. An action name that nobody registered leaves the click
    // callback null, just as a missing action does.
    const struct
    {
        const char* name;
        const char* caption;
        bool callback;
        int32_t key;
        bool checked;
    } cases[] = {{"menu_MenuItem0", "First", true, Platform::DIK_F1, false},
                 {"menu_MenuItem1", "Second", false, -1, false},
                 {"menu_MenuItem2", "Third", false, -1, true}};
    for (int32_t i = 0; i < 3; ++i)
    {
        GUIButton* item = menu->GetItem(i);
        EXPECT_STREQ(item->GetName().c_str(), cases[i].name);
        EXPECT_STREQ(item->GetCaption()->GetCaption().c_str(), cases[i].caption);
        EXPECT_EQ(item->GetCallbacks().click != nullptr, cases[i].callback) << i;
        EXPECT_EQ(item->GetKeyCode(), cases[i].key) << i;
        EXPECT_EQ(item->IsChecked(), cases[i].checked) << i;
        EXPECT_EQ(item->GetCaption()->GetTextAlign(), ALH_CENTER | ALV_CENTER) << i;
        // The section's "Texture" is every item's normal picture.
        EXPECT_NE(item->GetTexture(), nullptr) << i;
        // Items do not point back to their menu, so code that climbs from an item through
        // GetParent() will not reach it.
        EXPECT_EQ(item->GetParent(), nullptr) << i;
    }
    EXPECT_STREQ(menu->GetItem(0)->GetHint().c_str(), "One");
    Frame();
    // Spacing counts only between items: three heights of 20 and two gaps of 4 make 68, with no
    // gap after the last item.
    EXPECT_EQ(menu->GetHeight(), 3 * 20 + 2 * 4);
    EXPECT_EQ(menu->GetItem(1)->GetState(), GUIButton::kDisabled);
    EXPECT_FALSE(menu->IsKindOf(kClassGUIAnimatedMenu));
}

TEST_F(GUIMenuTest, ItemsAreDrawnBelowEachOtherAndTakeClicks)
{
    auto* menu = LoadMenu<GUIMenu>("GUIMenu", kMenuSection);
    ASSERT_NE(menu, nullptr);
    Frame();
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(menu->GetItem(i)->GetLeft(), 10) << i;
        // The step from one item to the next is the height plus the spacing, 20 + 4, so the tops
        // are 20, 44 and 68.
        EXPECT_EQ(menu->GetItem(i)->GetTop(), 20 + 24 * i) << i;
        EXPECT_EQ(menu->GetItem(i)->GetWidth(), 120) << i;
        EXPECT_EQ(menu->GetItem(i)->GetHeight(), 20) << i;
    }
    // Item 1 covers the rows 44 to 63, so y = 50 falls in it. It is found although it is disabled.
    EXPECT_EQ(menu->HitTest(IntPoint{50, 50}), menu->GetItem(1));
    // Row 25 lies in item 0, which covers 20 to 39 and is the one item with a callback.
    LeftClick(50.0f, 25.0f);
    m_gui->Update(1.0f, -1.0f);
    EXPECT_EQ(MenuCalls(), "menu_MenuItem0");
    // A caption moves the items down by its line and two spacings.
    auto* titled = LoadMenu<GUIMenu>("GUIMenu", std::string(kMenuSection) + "Caption=Title\n", "T");
    ASSERT_NE(titled, nullptr);
    Frame();
    const int32_t line = titled->GetCaption()->GetLineHeight();
    EXPECT_GT(line, 0);
    EXPECT_EQ(titled->GetItem(0)->GetTop(), 20 + line + 8);
}

TEST_F(GUIMenuTest, ItemCountsFromNoneToTooMany)
{
    // Without Item_Count there are no items, and the height must be a plain 0: counting one gap
    // fewer than the items would give a negative value here. The width still comes from the
    // section.
    auto* none = LoadMenu<GUIMenu>("GUIMenu", "Item_Height=20\nWidth=50\n", "N");
    ASSERT_NE(none, nullptr);
    Frame();
    EXPECT_EQ(none->GetItemCount(), 0);
    EXPECT_EQ(none->GetHeight(), 0);
    EXPECT_EQ(none->GetWidth(), 50);
    // A count above the limit is cut down to kMaxMenuItems instead of failing the load, and the
    // log line gives the refused count with the class and name of the menu.
    auto* many = LoadMenu<GUIMenu>("GUIMenu", "Item_Count=5000\n", "X");
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->GetItemCount(), kMaxMenuItems);
    EXPECT_NE(LinesWith("Item_Count 5000").find("GUIMenu(class='GUIMenu' name='menu')"), std::string::npos);
}

TEST_F(GUIMenuTest, TheAnimatedMenuRevealsOneItemPerStepAndStartsAgainAfterHide)
{
    auto* menu = LoadMenu<GUIAnimatedMenu>("GUIAnimatedMenu", kMenuSection);
    ASSERT_NE(menu, nullptr);
    // IsKindOf does not follow C++ inheritance: the object is passed to Shown() as a GUIMenu, yet
    // it does not report that class.
    EXPECT_FALSE(menu->IsKindOf(kClassGUIMenu));
    // The menu's own visibility and that of its items are separate. The menu is already visible
    // while all three items are still hidden.
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(Shown(*menu), "000");
    menu->Show();
    // Each update of 0.1 reveals one more item. The fourth finds nothing left to reveal, and by
    // then the timer has stopped.
    const char* expected[] = {"100", "110", "111", "111"};
    for (const char* shown : expected)
    {
        m_gui->Update(0.1f, -1.0f);
        EXPECT_EQ(Shown(*menu), shown);
    }
    EXPECT_FALSE(menu->GetRevealTimer().IsRunning());
    menu->Hide();
    EXPECT_EQ(Shown(*menu), "000");
    menu->Show();
    m_gui->Update(0.1f, -1.0f);
    m_gui->Update(0.1f, -1.0f);
    // Hiding after two of three items must stop the timer and forget the progress. Otherwise the
    // next Show would go on towards "111" instead of starting again at "100".
    menu->Hide();
    EXPECT_FALSE(menu->GetRevealTimer().IsRunning());
    menu->Show();
    m_gui->Update(0.1f, -1.0f);
    EXPECT_EQ(Shown(*menu), "100");
}

TEST_F(GUIMenuTest, TheAnimatedMenuWaitsItsDelayOrShowsAllAtOnce)
{
    auto* delayed =
        LoadMenu<GUIAnimatedMenu>("GUIAnimatedMenu", std::string(kMenuSection) + "ShowDelay=0.5\n");
    ASSERT_NE(delayed, nullptr);
    EXPECT_FALSE(delayed->IsVisible());
    // Two steps of 0.25 add up to exactly 0.5 in floating point, so the second one reaches the
    // delay without rounding trouble. That same update shows the menu and reveals its first item.
    m_gui->Update(0.25f, -1.0f);
    EXPECT_FALSE(delayed->IsVisible());
    m_gui->Update(0.25f, -1.0f);
    EXPECT_TRUE(delayed->IsVisible());
    EXPECT_EQ(Shown(*delayed), "100");

    auto* all = LoadMenu<GUIAnimatedMenu>("GUIAnimatedMenu",
                                          std::string(kMenuSection) + "FXEffect=ShowUpDown\n", "A");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetEffect(), GUIAnimatedMenu::kRevealAll);
    all->Show();
    // No update runs between Show and this check, so this effect reveals every item within Show
    // itself.
    EXPECT_EQ(Shown(*all), "111");
}

TEST_F(GUIMenuTest, AMenuAndAnAnimatedMenuMidReveal)
{
    // Both menus share these keys, so in the picture they differ only by position, caption and how
    // far the reveal has come.
    const std::string look = "Item_Height=22\nItem_Spacing=6\nTexture="
                             "SystemFrame\nStretch=1\nWidth=130\n"
                             "FontColor=1 1 1 1\nDisabled_FColor=0.5 0.5 0.5 "
                             "1\nItem_Aligment=ALH_CENTER|ALV_CENTER\n"
                             "Item_Count=4\nItem0_Caption=New "
                             "game\nItem1_Caption=Load\nItem2_Caption=Options\n"
                             "Item2_Enabled=0\nItem3_Caption=Quit\n";
    GUIWindow* window = LoadShown("[Menus]\nWidth=320\nHeight=240\nChild=2\nObject1=plain\nObject2="
                                  "animated\n"
                                  "[plain]\nClass=GUIMenu\nLeft=20\nTop=20\nCaption=Menu\n" +
                                      look + "[animated]\nClass=GUIAnimatedMenu\nLeft=170\nTop=20\n" + look,
                                  "Menus");
    ASSERT_NE(window, nullptr);
    auto* animated = Find<GUIAnimatedMenu>(window, "animated");
    animated->Show();
    m_gui->Update(0.1f, -1.0f);
    // Two steps reveal two of the four items, which leaves the animated menu half open in the
    // picture. No further update runs before drawing, so the state stays the same from run to run.
    m_gui->Update(0.1f, -1.0f);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF283040);
    device.BeginScene();
    m_gui->Draw();
    device.EndScene();
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_menu_and_animated_menu"));
}
} // namespace
