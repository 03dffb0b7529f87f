/*
 * Runs the menu opened over a game in progress. Load binds the items by their position, Refresh
 * and OnGameState both set whether the load item can be used, and leaving goes through a question
 * whose answer arrives in a static callback.
 */
#include "screens/InGameMenu.h"

#include "core/Console.h"
#include "game/Root.h"
#include "game/SaveManager.h"
#include "game/states/GameState.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"

// Static, so it outlives the menu window and can be read when no menu exists.
int32_t InGameMenu::WasShown = 0;

bool InGameMenu::Load()
{
    if (!LoadScreen({"DATA\\GUI\\InGameMenu.def"}, "DATA\\GUI\\InGameMenu.scr", "InGameMenu"))
        return false;
    m_menu = Find<GUIMenu>("pMenu");
    OnClick(MenuItem(m_menu, 0), CloseOwner);
    // The save item has no action and stays disabled: the game saves by itself.
    OnClick(MenuItem(m_menu, 1), nullptr);
    SetEnabled(MenuItem(m_menu, 1), false);
    OnClick(MenuItem(m_menu, 2), OpenOverOwner<GW_WINDOWLOAD>);
    OnClick(MenuItem(m_menu, 3), OpenOverOwner<GW_OPTIONSWINDOW>);
    OnClick(MenuItem(m_menu, 4), CallOwner<InGameMenu, &InGameMenu::AskReturnToMainMenu>);
    return true;
}

int32_t InGameMenu::Refresh()
{
    SaveManager* saves = Root::GetSaveManager();
    // Without a save manager the item is disabled, just as with an empty list.
    SetEnabled(MenuItem(m_menu, 2), saves != nullptr && saves->ReadSaveList().GetCount() > 0);
    return 0;
}

void InGameMenu::Done()
{
    m_menu = nullptr;
    MenuWindow::Done();
}

bool InGameMenu::Show()
{
    if (!ShowOrLog("InGameMenu", "cannot load in-game menu!!!"))
        return false;
    // Not reached when the screen cannot be shown, so the flag marks only a menu that really
    // appeared.
    WasShown = 1;
    return true;
}

void InGameMenu::OnGameState(int32_t stateKind)
{
    // In a mission the load item keeps what Refresh gave it.
    if (stateKind != kStateMission)
        SetEnabled(MenuItem(m_menu, 2), true);
}

void InGameMenu::AskReturnToMainMenu()
{
    // Returns without leaving; the decision is made in OnReturnAnswer.
    AskYesNo("#UI_DialogRetToMainMenu", OnReturnAnswer, AsOwner());
}

void InGameMenu::OnReturnAnswer(void*, int32_t answer)
{
    // Only 1 means yes; any other answer keeps the menu and the game as they are.
    if (answer != 1)
        return;
    if (Console* console = Root::GetConsole())
        console->Execute(String("exit_to_menu"), 1, 0);
}
