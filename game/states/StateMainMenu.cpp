#include "game/states/StateMainMenu.h"

#include "game/Game.h"
#include "game/Root.h"

void StateMainMenu::Enter()
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    game->m_leaveLevelRequested = 0;
    game->m_tutorial = 0;
    if (game->m_levelNamedDirectly)
    {
        game->SetNextLevel(game->GetLevelName(), 1);
        game->GetStateManager().SetState(kStateLoadLevel);
    }
}

void StateMainMenu::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (game && game->m_savedGameChosen)
        game->GetStateManager().SetState(kStateLeaveLevel);
}
