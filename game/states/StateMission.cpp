#include "game/states/StateMission.h"

#include "audio/MusicManager.h"
#include "audio/SoundControlActive.h"
#include "game/Game.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/states/LevelStateSteps.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"

namespace
{
void SetWorldChannels(bool enabled)
{
    SoundControlActive* channels = Root::GetSoundControlActive();
    if (!channels)
        return;
    for (const int32_t channel : {0, 1})
    {
        if (enabled)
            channels->EnableChannel(channel, 1);
        else
            channels->DisableChannel(channel, 1);
    }
}
} // namespace

void StateMission::Enter()
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    m_autosavePending = 1;
    if (MovieManager* movies = game->GetMovieManager())
        movies->SetMode(MovieManager::kMissionMovies);
    SetWorldChannels(true);
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->Push(kModeBattle);
    // The hangar's ships, the rockets, the one-ship flights and the battle camera belong to the
    // ships, the forces and the battle interface, which set them up when they join.
    game->m_levelNamedDirectly = 0;
    LevelStateSteps::ShowCursor();
    if (GameWindowManager* windows = LevelStateSteps::Windows())
        windows->OpenWindow(GW_GAMEWINDOW2, false);
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetSplashTime(1.0f);
    LevelStateSteps::RunStartScript();
    game->SetTimeSpeed(1);
    if (MovieManager* movies = game->GetMovieManager())
        movies->SetPaused(false);
    game->SetPauseDepth(0);
}

void StateMission::SetStartFlags(int32_t autosavePending, int32_t shipsLaunched)
{
    m_autosavePending = autosavePending;
    m_shipsLaunched = shipsLaunched;
}

void StateMission::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (game && (game->m_leaveLevelRequested || game->m_savedGameChosen))
        game->GetStateManager().SetState(kStateLeaveLevel);
}

void StateMission::Leave()
{
    SetWorldChannels(false);
    if (MusicManager* music = LevelStateSteps::Music())
        music->StopMusic(-1.0f);
    LevelStateSteps::LeaveBattleScreen(kModeBattle);
}
