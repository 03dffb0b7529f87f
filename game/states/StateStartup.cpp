#include "game/states/StateStartup.h"

#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"

void StateStartup::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    const MainINI* ini = Root::Find<MainINI>();
    GameStateKind next = kStateLoadLevel;
    if (ini && ini->m_startGame)
        next = kStateMainMenu;
    else if (ini && ini->m_editEnv)
        next = kStateEditEnvironment;
    else if (ini && ini->m_editClouds)
        next = kStateEditClouds;
    game->GetStateManager().SetState(next);
}
