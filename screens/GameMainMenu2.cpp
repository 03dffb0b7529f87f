/*
 * Puts the main menu on screen and ties its items to actions. Load finds the widgets and binds the
 * callbacks, Refresh then fills the profile caption and decides from the profile and the save list
 * which items can be used, and Done forgets the widgets again. Clicks come back through the bound
 * callbacks, which either open another window over this one or call a method here that drives the
 * save manager or the game.
 */
#include "screens/GameMainMenu2.h"

#include "audio/SoundManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/SaveManager.h"
#include "game/UserProfileManager.h"
#include "game/states/GameState.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"
#include "gui/GUIText.h"

#include <algorithm>

namespace
{
// Longer profile names are cut to this many characters and "...".
constexpr int32_t kLongestShownName = 20;

// Null when the game, its profile manager or a chosen profile is missing; Refresh treats all three
// as "no profile".
const UserProfile* CurrentProfile()
{
    const Game* game = Root::GetGame();
    const UserProfileManager* profiles = game != nullptr ? game->GetUserProfileManager() : nullptr;
    return profiles != nullptr ? profiles->GetCurrent() : nullptr;
}

// Reads the current profile's save list afresh.
bool ProfileHasSaves()
{
    SaveManager* saves = Root::GetSaveManager();
    return saves != nullptr && saves->ReadSaveList().GetCount() > 0;
}

// The widest line of the text, in pixels; 0 without it.
int32_t WidestLine(GUIText* text)
{
    return text != nullptr ? text->GetTextWidth() : 0;
}

// Every item gets the hover sound and, where the table has one, its click. A button calls its
// focus-gained callback, not the mouse-enter one, when the pointer enters it.
void BindMenu(GUIMenu* menu, std::initializer_list<GUIVisualCallback> clicks)
{
    // A menu the screen does not have is null and binds nothing.
    for (int32_t i = 0; menu != nullptr && i < menu->GetItemCount(); ++i)
    {
        GUIButton* item = menu->GetItem(i);
        item->GetCallbacks().focusGained = GameMainMenu2::PlayHoverSound;
        // A null entry in the table is assigned too and so clears the item's click, while items
        // past the table's end keep the click they had.
        if (static_cast<size_t>(i) < clicks.size())
            item->GetCallbacks().click = clicks.begin()[i];
    }
}
} // namespace

bool GameMainMenu2::Load()
{
    if (!LoadScreen({"DATA\\GUI\\InGameMenu.def", "DATA\\GUI\\game_menus.def"}, "DATA\\GUI\\MainMenu2.scr",
                    "MainMenu2"))
        return false;
    if (Game* game = Root::GetGame())
        game->GetMissionResults().m_info.missionEnded = 0;

    m_menu = Find<GUIMenu>("pMenuMM");
    m_settings = Find<GUIMenu>("pMenuSetting");
    // The sixth item has no action of the menu's own.
    BindMenu(m_menu, {CallOwner<GameMainMenu2, &GameMainMenu2::LoadNewestSave>,
                      CallOwner<GameMainMenu2, &GameMainMenu2::StartNewGame>,
                      CallOwner<GameMainMenu2, &GameMainMenu2::StartTutorial>, OpenOverOwner<GW_WINDOWLOAD>,
                      OpenOverOwner<GW_CREDITSWINDOW>, nullptr});
    BindMenu(m_settings, {OpenOverOwner<GW_USERPROFILEWINDOW>, OpenOverOwner<GW_OPTIONSWINDOW>,
                          OpenOverOwner<GW_HELPSCREEN>});

    // The panels follow the widths of their texts.
    if (auto* panel = Find<GUIVisual>("pPanelMM"))
        panel->SetWidth(WidestLine(Find<GUIText>("pText1")) - 20);
    auto* label = Find<GUIText>("pText2");
    // The panel's right edge stays at 560 whatever the text: a 200 pixel text gives a panel from
    // 380, 180 wide, and a label at 400. A 50 pixel text counts as 80, giving a panel from 500, 60
    // wide, and a label at 520.
    const int32_t width = std::max(WidestLine(label), 80);
    if (auto* panel = Find<GUIVisual>("pPanelUser"))
    {
        panel->SetWidth(width - 20);
        panel->SetLeft(580 - width);
    }
    if (label != nullptr)
        label->SetLeft(600 - width);
    m_user = Find<GUIText>("pTextUser");
    return true;
}

int32_t GameMainMenu2::Refresh()
{
    const UserProfile* profile = CurrentProfile();
    if (profile != nullptr)
    {
        const String& name = profile->GetKey().GetString();
        // A name of exactly 20 characters is shown whole; one of 25 becomes its first 20 and the
        // dots, 23 in all.
        const String shown =
            name.GetLength() > kLongestShownName ? name.Left(kLongestShownName) + "..." : name;
        SetLabelText(m_user, LocalisedText("#UI_UserProfileChange") + " " + shown);
    }
    else if (m_firstShow)
    {
        SetLabelText(m_user, "#UI_UserProfileNone");
        // Cleared before the window is opened, so a Refresh that happens meanwhile cannot open it
        // a second time. While a profile exists the flag stays set, so the profile window can
        // still open by itself later if the profile goes.
        m_firstShow = 0;
        OpenOver(GW_USERPROFILEWINDOW);
    }
    const bool current = profile != nullptr;
    // Loading the newest save asks for saves alone; the load window further down needs a current
    // profile as well.
    SetEnabled(MenuItem(m_menu, 0), ProfileHasSaves());
    SetEnabled(MenuItem(m_menu, 1), current);
    SetEnabled(MenuItem(m_menu, 2), current);
    SetEnabled(MenuItem(m_settings, 1), current);
    SetEnabled(MenuItem(m_menu, 3), current && ProfileHasSaves());
    return 0;
}

void GameMainMenu2::Done()
{
    // The widgets belong to the loaded screen, so the pointers are dropped before the base class
    // finishes with it.
    m_menu = nullptr;
    m_settings = nullptr;
    m_user = nullptr;
    MenuWindow::Done();
}

bool GameMainMenu2::Show()
{
    Game* game = Root::GetGame();
    // The depth is zeroed before the window is shown and one pause is popped only after that
    // succeeded. When showing fails the depth is left at zero and nothing is popped.
    if (game != nullptr)
        game->SetPauseDepth(0);
    if (!ShowOrLog("GameMainMenu2", "cannot load inter mission menu!!!"))
        return false;
    if (game != nullptr)
        game->PopPause();
    return true;
}

void GameMainMenu2::Hide(bool done)
{
    // Must come before the base Hide: it takes back the pause that Show popped, so the count is
    // even again when the base class closes the window.
    RetakeGivenBackPause();
    MenuWindow::Hide(done);
}

void GameMainMenu2::LoadNewestSave()
{
    SaveManager* saves = Root::GetSaveManager();
    if (saves == nullptr)
        return;
    // The list is newest first.
    const IndexedList<SaveFileHeader>& list = saves->ReadSaveList();
    // A copy, so the name does not depend on the list once loading starts. With no saves it is
    // empty and is still passed on; a refusal then ends in the load error like any other.
    const String name = list.GetCount() > 0 ? list.GetItem(0)->GetName() : String();
    if (!saves->StartLoadGame(name))
    {
        ShowLoadError();
        return;
    }
    // Set only once the load was accepted, so a failed one leaves the game's flag alone.
    if (Game* game = Root::GetGame())
        game->m_savedGameChosen = 1;
}

void GameMainMenu2::StartNewGame()
{
    if (Game* game = Root::GetGame())
        game->StartNewGame();
}

void GameMainMenu2::StartTutorial()
{
    Game* game = Root::GetGame();
    if (game == nullptr)
        return;
    // The flag and the level's name have to be in place before the state changes, because the
    // load-level state is entered for that level.
    game->m_levelNamedDirectly = 1;
    game->SetNextLevel("level_0_01", 1);
    game->GetStateManager().SetState(kStateLoadLevel);
}

// Static and with both parameters unused, so that one function serves as the focus callback of all
// items.
void GameMainMenu2::PlayHoverSound(void*, GUIVisual*)
{
    if (SoundManager* sound = Root::GetSoundManager())
        sound->PlaySound("GUI\\Touch.wav", 1.0f, 1);
}
