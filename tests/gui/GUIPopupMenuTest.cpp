// Pop-up menus: items of every kind built from ".scr" sections, placement at
// the point and at the screen edges, closing by choice, outside click and
// Escape, check and radio items, submenus opening on hover beside or over their
// parent, and the close-submenus message.
#include "gui/GUIPopupMenu.h"
#include "engine/InputEvents.h"
#include "engine/render/RenderDevice.h"
#include "gui/GUIText.h"
#include "platform/dinput/DirectInputKeys.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// Collects the names of the items whose A_POPUP action ran. It is a function-local static because
// the action is a lambda without captures, which can only reach static storage. The text outlives
// a single test, so SetUp clears it. Names are appended without a separator, so two calls for item
// 0 would read "popup_MenuItem0popup_MenuItem0".
std::string& PopupCalls()
{
    static std::string calls;
    return calls;
}

// Indicators of the item height: the signs shrunk to 12 x 12.
constexpr const char* kPopupSignsDef =
    "[FileHeader]\nFileDesc=TextureFile\n[Images]\ncount=0\n[Textures]\ncount=2\n"
    "[Texture1]\nname=Tick12\nrect=1\nRect1Tex=gui_signs\nRect1Index=1\nRect1Size=0 0 12 12\n"
    "Rect1LT=RBH_LEFT|RBV_TOP\nRect1RB=RBH_RIGHT|RBV_BOTTOM\n"
    "[Texture2]\nname=Arrow12\nrect=1\nRect1Tex=gui_signs\nRect1Index=0\nRect1Size=0 0 12 12\n"
    "Rect1LT=RBH_LEFT|RBV_TOP\nRect1RB=RBH_RIGHT|RBV_BOTTOM\n";

// The look ends in a line break, so more keys of the same section can be appended directly. It
// names Tick12 and Arrow12, so signs12.def has to be read before a menu with this look is loaded.
constexpr const char* kPopupLook =
    "Menu_Texture=SystemFrame\nStretch=1\nBorder_Size=6 6 6 6\nItem_Height=20\n"
    "Item_Spacing=2\nitem_wspace=10\nTexture_Rect=White\nTexture_CB=Tick12\n"
    "Texture_RB=Tick12\nTexture_Arrow=Arrow12\nTexture_Separator=White\n"
    "FontColor=1 1 1 1\n";

// Item 4 has no style: its caption "-" alone makes it a separator. Item 2 starts checked and item
// 3 does not, which the radio test relies on. Item 6 names the section "more", which LoadPopup
// adds after the menu's own section.
constexpr const char* kPopupItems = "Item_Count=7\nItem0_Caption=Command\nItem0_Action=A_POPUP\nItem0_Hint="
                                    "Does it\n"
                                    "Item1_Caption=Check\nItem1_Style=CHECKBOX\n"
                                    "Item2_Caption=Radio A\nItem2_Style=RADIOBUTTON\nItem2_Checked=1\n"
                                    "Item3_Caption=Radio B\nItem3_Style=RADIOBUTTON\n"
                                    "Item4_Caption=-\n"
                                    "Item5_Caption=Value\nItem5_Style=ENUM\nItem5_Value=3\nItem5_MaxValue=7\n"
                                    "Item6_Caption=More\nItem6_Style=SUBMENU\nItem6_Submenu=more\n";

class GUIPopupMenuTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so each nested setup is wrapped
        // to stop this one as well. StartDevice has to come before the texture files, because it
        // adds the data tree to the search path and creates the engine with its device.
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\system.def"), 1);
        m_folder.WriteFile("signs12.def", kPopupSignsDef);
        ASSERT_EQ(Textures().ReadTextureFile("signs12.def"), 1);
        PopupCalls().clear();
        // The action receives the chosen item itself, so the recorded name tells which item called
        // it and not just that some item did.
        m_gui->RegisterAction([](void*, GUIVisual* item) { PopupCalls() += item->GetName().c_str(); },
                              "A_POPUP");
    }

    // A screen window with the pop-up "popup" (hidden) of the extra keys.
    GUIPopupMenu* LoadPopup(const std::string& keys, const char* section = "P")
    {
        // The section name also becomes the file name and the window name, so a test that loads
        // several menus must pass a different one each time. The keys land at the end of [popup],
        // right before [more], and therefore must end in a line break.
        m_window =
            LoadShown(std::string("[") + section + "]\nWidth=320\nHeight=240\nChild=1\nObject1=popup\n" +
                          "[popup]\nClass=GUIPopupMenu\nVisible=0\n" + kPopupLook + keys +
                          "[more]\nItem_Count=2\nItem0_Caption=Inner "
                          "one\nItem0_Action=A_POPUP\n"
                          "Item1_Caption=Inner two\n",
                      section);
        GUIPopupMenu* popup = m_window != nullptr ? Find<GUIPopupMenu>(m_window, "popup") : nullptr;
        // A zero-length update runs before the menu is handed out; the placement test reads its
        // width and height straight afterwards, while it is still hidden.
        if (popup != nullptr)
            m_gui->Update(0.0f, -1.0f);
        return popup;
    }

    // The pointer resting on the middle of an item for a frame.
    void PointAt(GUIPopupMenuItem& item, int32_t left = kKeyUp)
    {
        // Item coordinates are used as screen coordinates here. The point is 20 to the right of
        // the item's left edge and halfway down: for an item 20 high with its top at 40, y is 50.
        MouseTick(static_cast<float>(item.GetLeft() + 20),
                  static_cast<float>(item.GetTop() + item.GetHeight() / 2), left);
    }

    // Null until LoadPopup runs. LoadShown gives this window the focus, which is why the tests
    // expect the mouse capture to return to it once a menu has closed.
    GUIWindow* m_window = nullptr;
};

TEST_F(GUIPopupMenuTest, ItemsOfEveryKindAreBuiltFromTheSection)
{
    GUIPopupMenu* popup = LoadPopup(kPopupItems);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetItemCount(), 7);
    // In the order of the sections' items. An item without a style is kNone, unless its caption
    // makes it a separator.
    const int32_t kinds[] = {GUIPopupMenuItem::kNone,        GUIPopupMenuItem::kCheckBox,
                             GUIPopupMenuItem::kRadioButton, GUIPopupMenuItem::kRadioButton,
                             GUIPopupMenuItem::kSeparator,   GUIPopupMenuItem::kEnum,
                             GUIPopupMenuItem::kSubmenu};
    for (int32_t i = 0; i < 7; ++i)
    {
        GUIPopupMenuItem* item = popup->GetItem(i);
        EXPECT_EQ(item->GetKind(), kinds[i]) << i;
        EXPECT_EQ(std::string(item->GetName().c_str()), "popup_MenuItem" + std::to_string(i));
        EXPECT_EQ(item->GetPopup(), popup) << i;
        // The separator is the one item that reports itself as not visible, although the menu
        // itself is hidden at this point too.
        EXPECT_EQ(item->IsVisible(), i != 4) << i;
    }
    // The menu's check mark and the checked state inherited from the button side are separate:
    // Item2_Checked=1 sets the first and leaves the second false.
    EXPECT_TRUE(popup->GetItem(2)->IsItemChecked());
    EXPECT_FALSE(popup->GetItem(2)->IsChecked());
    ASSERT_NE(popup->GetItem(5)->GetValueText(), nullptr);
    EXPECT_EQ(popup->GetItem(5)->GetValueText()->GetParent(), popup->GetItem(5));
    GUIPopupMenu* submenu = popup->GetItem(6)->GetSubmenu();
    ASSERT_NE(submenu, nullptr);
    // The submenu is a child of the menu and not of the item that opens it, so its position is
    // relative to the menu.
    EXPECT_EQ(submenu->GetParent(), popup);
    EXPECT_EQ(submenu->GetParentPopup(), popup);
    EXPECT_FALSE(submenu->IsVisible());
    EXPECT_EQ(submenu->GetItemCount(), 2);
    // The submenu takes its parent's look but no frame picture.
    EXPECT_EQ(submenu->GetTexture(), nullptr);
    EXPECT_EQ(submenu->GetItemHeight(), 20);
    // A look read with the no-children flag builds no items.
    INIFile ini;
    // This is the same item text that gave seven items above, so a count of 0 can only come from
    // the flag passed to Init.
    ASSERT_TRUE(ParseINI(ini, std::string("[look]\n") + kPopupLook + kPopupItems));
    GUIPopupMenu look{String("look")};
    look.Init(&ini, "look", 1);
    EXPECT_EQ(look.GetItemCount(), 0);
}

TEST_F(GUIPopupMenuTest, APopupIsPlacedByItsHotPointInsideTheScreen)
{
    // The screen is 320 x 240. At 310, 230 a menu growing right and down would not fit, so the
    // point becomes its bottom right corner instead. At 5, 5 a menu ending at the point would
    // start at negative coordinates, so it is moved to 0, 0.
    const struct
    {
        const char* hotPoint;
        int32_t x, y;
        const char* where; // which corner the point becomes, or a clamp
    } cases[] = {
        {"", 50, 40, "top-left"},
        {"ALH_RIGHT|ALV_BOTTOM", 200, 200, "bottom-right"},
        {"ALH_CENTER|ALV_CENTER", 150, 120, "centre"},
        {"", 310, 230, "flipped"},
        {"ALH_RIGHT|ALV_BOTTOM", 5, 5, "zero"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // The sections H0 to H4 give each round its own file and window, since the windows of
        // earlier rounds are still loaded.
        const std::string section = "H" + std::to_string(index++);
        GUIPopupMenu* popup = LoadPopup(std::string("Hot_Point=") + c.hotPoint +
                                            "\nItem_Count=2\nItem0_Caption=A\n"
                                            "Item1_Caption=B\n",
                                        section.c_str());
        ASSERT_NE(popup, nullptr);
        // The size is read from the menu rather than written into the table, so the expected
        // corners stay right if the look changes.
        const int32_t w = popup->GetWidth();
        const int32_t h = popup->GetHeight();
        popup->Popup(c.x, c.y);
        const std::string where = c.where;
        // With a width of 100, for example, the left edges would be 50, 100, 100, 210 and 0 in the
        // order of the cases. The halving is an integer division, so for an odd width the rounding
        // has to match as well.
        const int32_t left = where == "top-left"       ? c.x
                             : where == "bottom-right" ? c.x - w
                             : where == "centre"       ? c.x - w / 2
                             : where == "flipped"      ? c.x - w
                                                       : 0;
        const int32_t top = where == "top-left"       ? c.y
                            : where == "bottom-right" ? c.y - h
                            : where == "centre"       ? c.y - h / 2
                            : where == "flipped"      ? c.y - h
                                                      : 0;
        EXPECT_EQ(popup->GetLeft(), left) << where;
        EXPECT_EQ(popup->GetTop(), top) << where;
        EXPECT_TRUE(popup->IsVisible());
        // An open menu holds the mouse capture, and closing it hands the capture back to the
        // focused window. Checking both in each round shows that no placement leaves the capture
        // behind.
        EXPECT_EQ(m_gui->GetMouseCapture(), popup);
        popup->ClosePopup();
        EXPECT_EQ(m_gui->GetMouseCapture(), m_window);
    }
}

TEST_F(GUIPopupMenuTest, ChoosingCheckingAndClosingFromOutside)
{
    GUIPopupMenu* popup = LoadPopup(kPopupItems);
    ASSERT_NE(popup, nullptr);
    popup->Popup(10, 10);
    // The menu has just moved to 10, 10; a whole frame passes before PointAt reads the coordinates
    // of its items.
    Frame();
    // A command calls its action and closes the menu.
    PointAt(*popup->GetItem(0));
    // A click takes separate ticks: the pointer rests on the item, the button goes down, then it
    // goes up. The exact comparison below also proves that the action ran once and not on both
    // button ticks.
    PointAt(*popup->GetItem(0), kKeyWentDown);
    PointAt(*popup->GetItem(0), kKeyWentUp);
    EXPECT_EQ(PopupCalls(), "popup_MenuItem0");
    EXPECT_FALSE(popup->IsVisible());
    // A check item flips; a radio item leaves only itself checked.
    popup->GetItem(1)->Click();
    // Item 1 has no Checked key and starts unchecked, so one click must set it. Click is called
    // directly and needs no pointer, even though the command has already closed the menu.
    EXPECT_TRUE(popup->GetItem(1)->IsItemChecked());
    // The menu is opened again so that the radio item's click has something to close.
    popup->Popup(10, 10);
    popup->GetItem(3)->Click();
    // Item 2 was checked by its section, so this proves that the click on item 3 cleared its
    // neighbour and did not merely set itself.
    EXPECT_FALSE(popup->GetItem(2)->IsItemChecked());
    EXPECT_TRUE(popup->GetItem(3)->IsItemChecked());
    EXPECT_FALSE(popup->IsVisible());
    // The separator and a submenu item do not close it.
    popup->Popup(10, 10);
    popup->GetItem(4)->Click();
    EXPECT_TRUE(popup->IsVisible());
    // A button going down outside it closes it.
    // (The capture goes back to the focus while no button is down; the pointer leaves it first.)
    Frame();
    MouseTick(300.0f, 230.0f, kKeyUp);
    MouseTick(300.0f, 230.0f, kKeyUp);
    MouseTick(300.0f, 230.0f, kKeyWentDown);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(m_gui->GetMouseCapture(), m_window);
}

TEST_F(GUIPopupMenuTest, EscapeClosesItAndIsConsumed)
{
    // The other tests write the mouse state by hand, but Escape travels through the real input
    // path, so the input and its keyboard device have to be created first.
    ASSERT_TRUE(m_input->Init(nullptr, nullptr));
    ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
    GUIPopupMenu* popup = LoadPopup(kPopupItems);
    ASSERT_NE(popup, nullptr);
    popup->Popup(10, 10);
    // LoadShown left the focus on the window; the menu gets it here before the key is processed.
    m_gui->SetFocus(popup);
    // A key event takes two steps to arrive: the input's Update turns it into a key state, then
    // ProcessKeyboard lets the GUI read that state. Pressing the key leaves the menu open; it
    // closes on the release.
    InputEvents::Key(SDL_SCANCODE_ESCAPE, true);
    m_input->Update(Input::kKeyboard, InputEvents::kTick);
    m_gui->ProcessKeyboard();
    EXPECT_TRUE(popup->IsVisible());
    InputEvents::Key(SDL_SCANCODE_ESCAPE, false);
    m_input->Update(Input::kKeyboard, InputEvents::kTick);
    m_gui->ProcessKeyboard();
    EXPECT_FALSE(popup->IsVisible());
    // Right after a release the state would normally be kKeyWentUp. Reading kKeyUp shows that the
    // menu took the key, so code that asks later in the same tick does not react to it as well.
    EXPECT_EQ(m_input->GetKeyState(Platform::DIK_ESCAPE), kKeyUp);
}

TEST_F(GUIPopupMenuTest, SubmenusOpenOnHoverBesideOrOverTheirParent)
{
    GUIPopupMenu* popup = LoadPopup(kPopupItems);
    ASSERT_NE(popup, nullptr);
    GUIPopupMenu* submenu = popup->GetItem(6)->GetSubmenu();
    ASSERT_NE(submenu, nullptr);
    popup->Popup(10, 10);
    Frame();
    // No button is involved: resting the pointer on the item is enough to open its submenu.
    PointAt(*popup->GetItem(6));
    ASSERT_TRUE(submenu->IsVisible());
    EXPECT_TRUE(popup->IsSubmenuOpen());
    // The position is relative to the parent menu, so a left of exactly the parent's width means
    // that the submenu starts at its right edge.
    EXPECT_EQ(submenu->GetLeft(), popup->GetWidth());
    // The item's screen position is made relative to the menu, then raised by the submenu's top
    // border. With an item at 130, the menu at 10 and a border of 6, the top is 130 - 10 - 6 =
    // 114. An item near the top could give a negative result, which is held at 0.
    EXPECT_EQ(submenu->GetTop(),
              std::max(0, popup->GetItem(6)->GetTop() - popup->GetTop() - submenu->GetBorderTop()));
    // With a submenu open, clicks outside leave the parent.
    Frame();
    MouseTick(300.0f, 230.0f, kKeyWentDown);
    // The same press closes a menu that has no open submenu, as the outside click test shows.
    EXPECT_TRUE(popup->IsVisible());
    // Entering another item of the root closes the submenu everywhere.
    PointAt(*popup->GetItem(0));
    EXPECT_FALSE(submenu->IsVisible());
    EXPECT_FALSE(popup->IsSubmenuOpen());
    // The close-submenus message closes it too.
    popup->OpenSubmenu(popup->GetItem(6));
    // OpenSubmenu is called without the pointer, so the message is tested apart from hovering. The
    // assertion keeps the later check from passing on a submenu that never opened.
    ASSERT_TRUE(submenu->IsVisible());
    GUIMessage close;
    close.kind = kGUIMessageCloseSubmenus;
    m_gui->BroadcastMessage(close);
    EXPECT_FALSE(submenu->IsVisible());
    popup->ClosePopup();

    // Without room at the right the submenu opens at offset 0, over its parent's
    // left edge.
    popup->Popup(320 - popup->GetWidth() - 2, 10);
    // The menu now ends 2 pixels short of the right screen edge at 320, so the submenu has no room
    // beside it.
    Frame();
    popup->OpenSubmenu(popup->GetItem(6));
    EXPECT_EQ(submenu->GetLeft(), 0);
    // Closing the root takes its submenu with it.
    popup->ClosePopup();
    EXPECT_FALSE(submenu->IsVisible());
}

TEST_F(GUIPopupMenuTest, TheHintOfTheItemUnderTheMouseIsTheCaption)
{
    // The extra key still falls into [popup], because the keys follow the look in the same
    // section. It gives the menu a caption line, where the hint is shown.
    GUIPopupMenu* popup = LoadPopup(std::string("caption_height=14\n") + kPopupItems);
    ASSERT_NE(popup, nullptr);
    popup->Popup(10, 10);
    Frame();
    PointAt(*popup->GetItem(0));
    // The text comes from Item0_Hint and not from the item's own caption, which is "Command".
    EXPECT_STREQ(popup->GetCaption()->GetCaption().c_str(), "Does it");
}

TEST_F(GUIPopupMenuTest, AShownPopupUpdatesItsItemsTwicePerFrame)
{
    GUIPopupMenu* popup = LoadPopup(kPopupItems);
    ASSERT_NE(popup, nullptr);
    int updates = 0;
    static int* counter = nullptr;
    counter = &updates;
    popup->GetItem(0)->SetMessageCallback(
        [](void*, GUIComponent*, const GUIMessage* message)
        {
            // Other kinds of message reach the callback too and must not be counted.
            if (message->kind == kGUIMessageUpdate)
                ++*counter;
        });
    m_gui->Update(0.1f, -1.0f);
    // While the menu is hidden its items still get one update per frame.
    EXPECT_EQ(updates, 1);
    popup->Popup(10, 10);
    // The count restarts after Popup, so updates sent while opening are left out and only the next
    // frame is measured.
    updates = 0;
    m_gui->Update(0.1f, -1.0f);
    EXPECT_EQ(updates, 2);
}

TEST_F(GUIPopupMenuTest, APopupWithEveryItemKindAndAnOpenSubmenu)
{
    // The added key checks item 1, so the picture shows a ticked check item beside the radio item
    // that is already checked.
    GUIPopupMenu* popup = LoadPopup(std::string(kPopupItems) + "Item1_Checked=1\n");
    ASSERT_NE(popup, nullptr);
    popup->Popup(10, 10);
    Frame();
    popup->OpenSubmenu(popup->GetItem(6));
    // Lays out the freshly opened submenu before drawing; the zero step lets no time pass, which
    // keeps the picture repeatable.
    m_gui->Update(0.0f, -1.0f);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF283040);
    device.BeginScene();
    m_gui->Draw();
    // The end of the scene draws what still waits in the engine's batches, so it must come before
    // the comparison.
    device.EndScene();
    EXPECT_TRUE(MatchesGolden(*m_engine, "gui_popup_menu_every_kind"));
}
} // namespace
