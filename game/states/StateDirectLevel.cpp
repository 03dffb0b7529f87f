/*
 * Runs a level's battle screen and picks its music by polling. Enter sets the movie mode,
 * interface mode, cursor and window before it runs the start script. After that OnProcessState
 * acts on a timer and calls SwitchMusic when enemy contact differs from the list chosen last.
 * Leave hands the teardown to LevelStateSteps.
 */
#include "game/states/StateDirectLevel.h"

#include "audio/MusicManager.h"
#include "game/Game.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/states/LevelStateSteps.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"

namespace
{
constexpr float kMusicCheckPeriod = 2.0f;
constexpr float kMusicFade = 10.0f;

// Fades over to the looping play list of the name, made with its first track on first use.
void SwitchMusic(const char* name)
{
    MusicManager* music = LevelStateSteps::Music();
    if (!music)
        return;
    music->StopPlayList(kMusicFade);
    // True means the list is new and still needs its loop flag and track: "Battle" gets
    // "Battle_1". Later switches reuse the list.
    if (music->CreatePlayList(name))
    {
        music->SetPlayListLoop(name, 1);
        music->AddToPlayList(name, (String(name) + "_1").c_str());
    }
    music->SelectPlayList(name);
    music->PlayPlayList(name, kMusicFade, kMusicFade);
}
} // namespace

void StateDirectLevel::Enter()
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    if (MovieManager* movies = game->GetMovieManager())
        movies->SetMode(MovieManager::kMissionMovies);
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->Push(kModeDirectLevel);
    LevelStateSteps::ShowCursor();
    if (GameWindowManager* windows = LevelStateSteps::Windows())
        windows->OpenWindow(GW_GAMEWINDOW2, false);
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetSplashTime(1.0f);
    LevelStateSteps::RunStartScript();
}

void StateDirectLevel::OnProcessState(float tickStep)
{
    m_musicTimer += tickStep;
    // The sum must pass 2 s: with ticks of 0.5 s, 2.0 still returns and 2.5 runs the check.
    if (m_musicTimer <= kMusicCheckPeriod)
        return;
    m_musicTimer = 0.0f;
    const bool contact = LevelStateSteps::PlayerSeesEnemy();
    // As the flag starts at 1, early contact switches nothing; the first check without contact
    // starts "Ambient".
    if (contact == (m_battleMusic != 0))
        return;
    m_battleMusic = contact ? 1 : 0;
    SwitchMusic(contact ? "Battle" : "Ambient");
}

void StateDirectLevel::Leave()
{
    // The mode pushed for a direct level carries the battle mode's kind.
    LevelStateSteps::LeaveBattleScreen(kModeBattle);
}
