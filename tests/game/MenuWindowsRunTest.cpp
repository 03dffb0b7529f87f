// The main menu and the windows it opens, in the game started on the demo data at
// 800 x 600 and driven by real key events: the first start's profile window, the
// menu's items as profiles and saves come and go, the load window's list and its
// keys, the save window's overwrite question.
#include "MenuRunFixture.h"
#include "SaveFilesFixture.h"

#include "game/SaveManager.h"
#include "game/World.h"
#include "game/UserProfileManager.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIEdit.h"
#include "gui/GUIMenu.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "screens/GameMainMenu2.h"
#include "screens/InGameMenu.h"
#include "screens/UserProfileWindow.h"
#include "screens/WindowLoad.h"
#include "screens/WindowSave.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <filesystem>
#include <string>

using namespace InputEvents;

namespace
{
class MenuWindowsRunTest : public MenuRunFixture
{
protected:
    // Into the main menu at 800 x 600, with the profile of that name current (none for null).
    void StartMenu(const char* profile)
    {
        std::string config = "gr_init_resolution 800 600 32 0\n";
        if (profile != nullptr)
            config += std::string("g_current_profile \"") + profile + "\"\n";
        else
            std::filesystem::remove_all(m_folder.Path() / "Profiles");
        m_folder.WriteFile("default.cfg", config);
        ASSERT_EQ(TheGame().InitApplication(""), 1);
        // The sky's clear colour alone behind the windows, so the images show only them.
        TheGame().GetWorld()->InitSky("");
        ASSERT_NO_FATAL_FAILURE(Frames(3));
        ASSERT_EQ(State(), kStateMainMenu);
    }
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        Frames(1);
        Key(key, false);
        Frames(1);
    }
    void TypeText(const std::string& text)
    {
        for (char c : text)
        {
            const char typed[2] = {c, '\0'};
            Type(SDL_SCANCODE_A, typed);
            Frames(1);
            Key(SDL_SCANCODE_A, false);
            Frames(1);
        }
    }
    static GameWindowManager& Windows() { return Root::GetGameInterface()->GetWindows(); }
    static GameMainMenu2& Menu()
    {
        return *static_cast<GameMainMenu2*>(Windows().GetWindow(GW_GAMEMAINMENU2));
    }
    template <class Component> static Component* Part(const GameWindow& window, const char* name)
    {
        return dynamic_cast<Component*>(window.GetRoot()->FindChild(name, true));
    }
    static std::string Caption(const GameWindow& window, const char* name)
    {
        const auto* text = Part<GUIText>(window, name);
        return text != nullptr ? text->GetCaption().c_str() : "(none)";
    }
    // Which items of the game's menu and of the settings take input, as "01000 010".
    static std::string EnabledItems()
    {
        std::string items;
        for (const char* name : {"pMenuMM", "pMenuSetting"})
        {
            const auto* menu = Part<GUIMenu>(Menu(), name);
            items += items.empty() ? "" : " ";
            for (int32_t i = 0; i < menu->GetItemCount() && i < 5; ++i)
                items += menu->GetItem(i)->IsKeyInputEnabled() ? "1" : "0";
        }
        return items;
    }
    // The texts of the message boxes shown now.
    static std::vector<std::string> Questions()
    {
        std::vector<std::string> texts;
        const IndexedList<GUIWindow>& windows = Root::GetGUIApplication()->GetWindows();
        for (auto it = windows.Begin(); it != windows.End(); ++it)
        {
            const auto* text = dynamic_cast<GUIText*>((*it)->FindChild("lbText", true));
            if ((*it)->GetName().Find("MESSAGE_BOX_WND_") == 0 && (*it)->IsVisible() && text != nullptr)
                texts.push_back(text->GetCaption().c_str());
        }
        return texts;
    }
    UserProfileManager& Profiles() { return *TheGame().GetUserProfileManager(); }
    // The texts of the load window's panels, "name / system / " each, top first.
    static std::string LoadList(const WindowLoad& window)
    {
        std::string list;
        for (int32_t i = 0; i < window.GetPanelCount(); ++i)
        {
            GUIPanel& panel = *window.PanelAt(i);
            const auto text = [&panel](const char* name)
            { return std::string(static_cast<GUIText*>(panel.FindChild(name, true))->GetCaption().c_str()); };
            list += (i ? ", " : "") + text("pText01") + " / " + text("pText02");
        }
        return list;
    }
};

TEST_F(MenuWindowsRunTest, AFirstStartOpensTheProfileWindowAndANameWithEnterTwiceMakesAndSelectsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartMenu(nullptr));
    // The profile window lies over the menu, waiting for a name; only the menu's settings that need
    // no profile work.
    ASSERT_EQ(Windows().GetTopKind(), GW_USERPROFILEWINDOW);
    auto& window = *static_cast<UserProfileWindow*>(Windows().GetTop());
    EXPECT_EQ(ModeKinds(), "2 3 6 20");
    EXPECT_EQ(Caption(Menu(), "pTextUser"), "No player profile");
    EXPECT_EQ(EnabledItems(), "00001 101");
    EXPECT_EQ(window.GetPanelCount(), 0);
    EXPECT_FALSE(window.IsListMode());
    EXPECT_FALSE(Part<GUIVisual>(window, "pButtonSave")->IsKeyInputEnabled()) << "nothing typed yet";
    EXPECT_FALSE(Part<GUIVisual>(window, "pButtonDelete")->IsKeyInputEnabled());
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "menu_profile_window_first_start"));

    ASSERT_NO_FATAL_FAILURE(TypeText("Ace"));
    EXPECT_EQ(window.GetEditText(), String("Ace"));
    EXPECT_TRUE(Part<GUIVisual>(window, "pButtonSave")->IsKeyInputEnabled());
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Create a new profile with this name?"});
    EXPECT_EQ(Profiles().Find("Ace"), nullptr) << "not before the answer";
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));

    // Made, selected through the console variable, the window closed and the menu refreshed.
    ASSERT_NE(Profiles().GetCurrent(), nullptr);
    EXPECT_STREQ(Profiles().GetCurrent()->GetKey().GetString().c_str(), "Ace");
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "Profiles" / "Ace" / "profile.info"));
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Windows().GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_EQ(ModeKinds(), "2 3 6");
    EXPECT_EQ(Caption(Menu(), "pTextUser"), "Player: Ace");
    EXPECT_EQ(EnabledItems(), "01101 111");
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "main_menu_with_profile"));

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

// Refresh follows the current profile and its saves; the profile window opens by itself only once.
TEST_F(MenuWindowsRunTest, TheItemsAndTheCaptionFollowTheProfileAndItsSaves)
{
    ASSERT_NO_FATAL_FAILURE(StartMenu(nullptr));
    Windows().GetTop()->Close();
    ASSERT_EQ(Windows().GetTopKind(), GW_GAMEMAINMENU2) << "the profile window does not come back";
    ASSERT_NE(Profiles().CreateProfile("Exactly20Characters_"), nullptr);
    ASSERT_NE(Profiles().CreateProfile("TwentyOneCharacters__"), nullptr);
    WriteSave(m_folder, "TwentyOneCharacters__", "Old.sav", SaveHeader("Old", kStateInterMission), 0);

    const struct
    {
        const char* profile;
        const char* caption;
        const char* items;
    } kCases[] = {
        {"", "No player profile", "00001 101"},
        {"Exactly20Characters_", "Player: Exactly20Characters_", "01101 111"},
        {"TwentyOneCharacters__", "Player: TwentyOneCharacters_...", "11111 111"},
        // Without a profile the caption keeps its text.
        {"", "Player: TwentyOneCharacters_...", "00001 101"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.profile);
        Profiles().SelectCurrent(c.profile);
        Menu().Refresh();
        EXPECT_EQ(Caption(Menu(), "pTextUser"), c.caption);
        EXPECT_EQ(EnabledItems(), c.items);
        EXPECT_EQ(Windows().GetCount(), 1);
    }
}

TEST_F(MenuWindowsRunTest, TheLoadWindowListsNewestFirstAndItsKeysStopAtTheEnds)
{
    for (const auto& [name, kind, age] :
         {std::tuple{"Oldest", kStateInterMission, 0}, std::tuple{"Newest", kStateMission, 2},
          std::tuple{"Middle", kStateInterMission, 1}})
        WriteSave(m_folder, "Tester", (std::string(name) + ".sav").c_str(), SaveHeader(name, kind), age);
    ASSERT_NO_FATAL_FAILURE(StartMenu("Tester"));
    EXPECT_EQ(EnabledItems(), "11111 111");

    // The menu's load item opens the window on the newest save.
    Part<GUIMenu>(Menu(), "pMenuMM")->GetItem(3)->Click();
    ASSERT_EQ(Windows().GetTopKind(), GW_WINDOWLOAD);
    auto& window = *static_cast<WindowLoad*>(Windows().GetTop());
    EXPECT_EQ(LoadList(window), "Newest / Training grounds, Middle / Base, Oldest / Base");
    EXPECT_EQ(window.GetSelected(), 0);
    EXPECT_STREQ(window.PanelAt(1)->GetName().c_str(), "pPanel_1");
    EXPECT_STREQ(window.PanelAt(1)->GetHint().c_str(), "Middle");
    EXPECT_FALSE(Part<GUIVisual>(window, "pButtonGoMenu")->IsVisible());
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "load_window_three_saves"));

    for (const auto& [key, selected] :
         {std::pair{SDL_SCANCODE_DOWN, 1}, std::pair{SDL_SCANCODE_DOWN, 2}, std::pair{SDL_SCANCODE_DOWN, 2},
          std::pair{SDL_SCANCODE_UP, 1}, std::pair{SDL_SCANCODE_DOWN, 2}})
    {
        ASSERT_NO_FATAL_FAILURE(Tap(key));
        EXPECT_EQ(window.GetSelected(), selected);
    }
    EXPECT_NE(window.PanelAt(2)->GetTexture(), nullptr) << "the chosen panel is highlighted";
    EXPECT_EQ(window.PanelAt(0)->GetTexture(), nullptr);

    // Deleting the last save chooses the new last; a "no" deletes nothing.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_DELETE));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Delete this saved game?"});
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(window.GetPanelCount(), 3);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_DELETE));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "Profiles/Tester/Save/Oldest.sav"));
    EXPECT_EQ(LoadList(window), "Newest / Training grounds, Middle / Base");
    EXPECT_EQ(window.GetSelected(), 1);

    // Enter loads the chosen save through the leaving state; without the saved-game state that
    // reads it, the flow comes back to the main menu.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_EQ(State(), kStateLeaveLevel);
    for (int i = 0; i < 3 && State() != kStateMainMenu; ++i)
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_EQ(State(), kStateMainMenu);
    EXPECT_NE(Entries().find("no game state of kind 9"), std::string::npos);

    // The load window again; the last save gone takes both load items with it.
    Part<GUIMenu>(Menu(), "pMenuMM")->GetItem(3)->Click();
    ASSERT_EQ(Windows().GetTopKind(), GW_WINDOWLOAD);
    auto& again = *static_cast<WindowLoad*>(Windows().GetTop());
    EXPECT_EQ(LoadList(again), "Newest / Training grounds, Middle / Base");
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_DELETE));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Delete this saved game?"});
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    ASSERT_EQ(Windows().GetTopKind(), GW_WINDOWLOAD);
    EXPECT_EQ(LoadList(again), "Middle / Base");
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_DELETE));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Delete this saved game?"});
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_EQ(again.GetPanelCount(), 0);
    EXPECT_EQ(again.GetSelected(), -1);
    Part<GUIVisual>(again, "pButtonBack")->Click();
    ASSERT_EQ(Windows().GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_EQ(EnabledItems(), "01101 111");
}

// The save window: a chosen existing name asks before it overwrites and the window closes two ticks
// after "yes", a new name saves and closes at once. Outside a mission or the base every save is
// refused, and the old file stays as it was.
TEST_F(MenuWindowsRunTest, TheSaveWindowAsksBeforeOverwritingAndClosesAfterTwoTicks)
{
    WriteSave(m_folder, "Tester", "Alpha.sav", SaveHeader("Alpha", kStateInterMission), 0);
    const std::string before = m_folder.ReadFile("Profiles/Tester/Save/Alpha.sav");
    ASSERT_NO_FATAL_FAILURE(StartMenu("Tester"));
    ASSERT_NE(Windows().OpenWindow(GW_WINDOWSAVE, false), nullptr);
    auto& window = *static_cast<WindowSave*>(Windows().GetTop());
    EXPECT_EQ(window.GetPanelCount(), 1);
    EXPECT_FALSE(window.IsListMode());
    EXPECT_FALSE(Part<GUIVisual>(window, "pButtonGoMenu")->IsVisible());

    // Tab goes to the list and back; the panel left for the edit keeps its picture.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_TAB));
    EXPECT_TRUE(window.IsListMode());
    EXPECT_EQ(window.GetEditText(), String("Alpha"));
    EXPECT_FALSE(Part<GUIVisual>(window, "pEdit")->IsKeyInputEnabled());
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_TAB));
    EXPECT_FALSE(window.IsListMode());
    EXPECT_TRUE(Part<GUIVisual>(window, "pEdit")->IsKeyInputEnabled());
    EXPECT_NE(window.PanelAt(0)->GetTexture(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_TAB));

    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Overwrite this saved game?"});
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(Windows().GetTopKind(), GW_WINDOWSAVE) << "no keeps the window";
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_EQ(Windows().GetTopKind(), GW_WINDOWSAVE) << "the answer's tick and one more";
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(Windows().GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_EQ(m_folder.ReadFile("Profiles/Tester/Save/Alpha.sav"), before);

    ASSERT_NE(Windows().OpenWindow(GW_WINDOWSAVE, false), nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeText("Beta"));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Windows().GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_EQ(FileNamesIn(m_folder, "Profiles/Tester/Save"), "Alpha.sav");
}

// The in-game menu's items by the game state: saving never, loading outside a mission always and in
// a mission when saves exist; "no" to leaving keeps the menu and the pause, resuming ends both.
TEST_F(MenuWindowsRunTest, TheInGameMenuEnablesLoadingByStateAndSaves)
{
    ASSERT_NO_FATAL_FAILURE(StartMenu("Tester"));
    InGameMenu::WasShown = 0;
    ASSERT_NE(Windows().OpenWindow(GW_INGAMEMENU, false), nullptr);
    auto& menu = *static_cast<InGameMenu*>(Windows().GetTop());
    EXPECT_EQ(InGameMenu::WasShown, 1);
    const auto items = [&menu]
    {
        std::string text;
        for (int32_t i = 0; i < 5; ++i)
            text += Part<GUIMenu>(menu, "pMenu")->GetItem(i)->IsKeyInputEnabled() ? "1" : "0";
        return text;
    };
    EXPECT_EQ(items(), "10111") << "outside a mission";
    const struct
    {
        bool saves;
        int32_t state;
        const char* items;
    } kCases[] = {
        {false, kStateMission, "10011"},
        {false, kStateInterMission, "10111"},
        {true, kStateMission, "10111"},
    };
    for (const auto& c : kCases)
    {
        if (c.saves)
            WriteSave(m_folder, "Tester", "Alpha.sav", SaveHeader("Alpha", kStateMission), 0);
        menu.Refresh();
        menu.OnGameState(c.state);
        EXPECT_EQ(items(), c.items) << c.saves << " " << c.state;
    }

    EXPECT_TRUE(TheGame().IsPaused());
    Part<GUIMenu>(menu, "pMenu")->GetItem(4)->Click();
    EXPECT_EQ(Questions(), std::vector<std::string>{"Leave the mission for the main menu?"});
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(Windows().GetTopKind(), GW_INGAMEMENU);
    EXPECT_TRUE(TheGame().IsPaused());
    Part<GUIMenu>(menu, "pMenu")->GetItem(0)->Click();
    EXPECT_EQ(Windows().GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_FALSE(TheGame().IsPaused());
}
} // namespace
