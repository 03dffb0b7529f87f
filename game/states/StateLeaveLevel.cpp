#include "game/states/StateLeaveLevel.h"

#include "core/LocalizationManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"

void StateLeaveLevel::Enter()
{
    if (LocalizationManager* localization = Root::GetLocalizationManager())
        localization->ClearDynamic();
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetSplashTime(0.0f);
    if (GameInterface* face = Root::GetGameInterface())
        face->FreezeInput();
}

void StateLeaveLevel::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    game->EndLevel();
    GameStateKind next = kStateMainMenu;
    if (game->m_savedGameChosen)
        next = kStateLoadSavedGame;
    else if (game->m_backToBase)
        next = kStateInterMission;
    // Until the base and the saved game's loading exist, their kinds are refused: the menu then
    // takes the player, who would otherwise stay in this state with no level, and a save that
    // cannot be loaded is forgotten, or the menu would leave for it again at once.
    if (!game->GetStateManager().SetState(next))
    {
        if (next == kStateLoadSavedGame)
            game->DropChosenSave();
        game->GetStateManager().SetState(kStateMainMenu);
    }
}

void StateLeaveLevel::Leave()
{
    if (GameInterface* face = Root::GetGameInterface())
        face->UnfreezeInput();
}
