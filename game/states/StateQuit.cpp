#include "game/states/StateQuit.h"

#include "game/Game.h"
#include "game/Root.h"

void StateQuit::OnProcessState(float)
{
    if (Game* game = Root::GetGame())
        game->m_quitRequested = 1;
}
