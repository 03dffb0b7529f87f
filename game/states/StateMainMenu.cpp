#include "game/states/StateMainMenu.h"

#include "audio/MusicManager.h"
#include "audio/SoundControlActive.h"
#include "audio/SoundManager.h"
#include "game/Game.h"
#include "game/Root.h"

namespace
{
constexpr const char* kMenuPlayList = "Menu_PlayList";

// The menu's music loops through its play list, made on the first visit.
void PlayMenuMusic(MusicManager& music)
{
    music.StopPlayList(-1.0f);
    if (music.CreatePlayList(kMenuPlayList))
    {
        music.AddToPlayList(kMenuPlayList, "Menu");
        music.SetPlayListLoop(kMenuPlayList, 1);
        music.SelectPlayList(kMenuPlayList);
    }
    music.PlayPlayList(kMenuPlayList, -1.0f, -1.0f);
}
} // namespace

void StateMainMenu::Enter()
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    game->m_leaveLevelRequested = 0;
    game->m_tutorial = 0;
    // The world's sounds are silent in the menu.
    if (SoundControlActive* channels = Root::GetSoundControlActive())
    {
        channels->DisableChannel(0, 1);
        channels->DisableChannel(1, 1);
    }
    const SoundManager* sound = Root::GetSoundManager();
    if (MusicManager* music = sound ? sound->GetMusicManager() : nullptr)
        PlayMenuMusic(*music);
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
