#include "game/states/StateStartup.h"

#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"

void StateStartup::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    GameStateKind next = kStateLoadLevel;
    if (g_MainINIPtr && g_MainINIPtr->m_startGame)
        next = kStateMainMenu;
    else if (g_MainINIPtr && g_MainINIPtr->m_editEnv)
        next = kStateEditEnvironment;
    else if (g_MainINIPtr && g_MainINIPtr->m_editClouds)
        next = kStateEditClouds;
    game->GetStateManager().SetState(next);
}
