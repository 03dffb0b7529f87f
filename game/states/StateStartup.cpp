#include "game/states/StateStartup.h"

#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "interface/GameInterface.h"

void StateStartup::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    // They lie at the bottom of the mode stack for the whole run; the battle mode comes and goes
    // with the levels' states, so that no world input is read while no level runs.
    if (GameInterface* face = Root::GetGameInterface())
    {
        for (const int32_t kind : {kModeGui, kModeSystemKeys})
            face->GetModes().Push(kind);
    }
    const MainINI* ini = Root::Find<MainINI>();
    GameStateKind next = kStateLoadLevel;
    if (ini && ini->m_startGame)
        next = kStateMainMenu;
    else if (ini && ini->m_editEnv)
        next = kStateEditEnvironment;
    else if (ini && ini->m_editClouds)
        next = kStateEditClouds;
    // A start option whose state is not built leaves the player on the main menu, not on a
    // start-up state that would choose again every tick.
    if (!game->GetStateManager().SetState(next))
        game->GetStateManager().SetState(kStateMainMenu);
}
