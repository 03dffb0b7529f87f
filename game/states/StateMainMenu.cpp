#include "game/states/StateMainMenu.h"

#include "audio/MusicManager.h"
#include "audio/SoundControlActive.h"
#include "audio/SoundManager.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "script/ScriptDispatcher.h"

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

// The menu's scripted background: the first script of every load, then, when main.ini shows the
// movie in the menu, the scripts of the menu's folder and their start, whose movies are the menu's.
void SetUpBackground(const Game& game)
{
    ScriptDispatcher* scripts = Root::GetScriptDispatcher();
    if (scripts)
        scripts->LoadScriptFile("DATA\\Scripts\\MapInitialization.script");
    if (MovieManager* movies = game.GetMovieManager())
        movies->SetMode(MovieManager::kMenuMovies);
    const MainINI* ini = Root::GetMainINI();
    if (!scripts || !ini || !ini->m_showMovieInMenu)
        return;
    scripts->LoadLevel("DATA\\Scripts\\Menu\\");
    if (IsScriptFunction("OnStartGame"))
        scripts->ExecuteScriptFunction("OnStartGame");
}

MouseCursor* Cursor()
{
    const MouseControl* mouse = Root::GetMouseControl();
    return mouse != nullptr ? mouse->GetCursor() : nullptr;
}

// Every GUI window hidden (and closed where it may be) and no focus.
void HideGUI()
{
    if (GUIApplication* gui = Root::GetGUIApplication())
    {
        gui->HideAllWindows(1);
        gui->SetFocus(nullptr);
    }
}
} // namespace

void StateMainMenu::Enter()
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui)
        gui->ShowSplashScreen("init00");
    // The menu's background is a level of its own.
    if (game->InitGame())
    {
        SetUpBackground(*game);
        if (gui)
            gui->SetSplashTime(0.0f);
    }
    game->m_leaveLevelRequested = 0;
    game->m_tutorial = 0;
    // The world's sounds are silent in the menu.
    if (SoundControlActive* channels = Root::GetSoundControlActive())
    {
        channels->DisableChannel(0, 1);
        channels->DisableChannel(1, 1);
    }
    HideGUI();
    const SoundManager* sound = Root::GetSoundManager();
    if (MusicManager* music = sound ? sound->GetMusicManager() : nullptr)
        PlayMenuMusic(*music);
    // The menu's modes go first: the windows the menu opens (the profile window at a first start)
    // then hold their modal mode above them, and take it away again when they close.
    if (GameInterface* face = Root::GetGameInterface())
    {
        face->GetModes().PopToOrPush(kModeSystemKeys);
        face->GetModes().Push(kModeMainMenu);
        face->GetWindows().OpenWindow(GW_GAMEMAINMENU2, true);
    }
    const Input* input = Root::GetInput();
    if (MouseCursor* cursor = Cursor(); cursor != nullptr && input != nullptr)
    {
        cursor->Show();
        cursor->SetPosition(input->GetMouseState());
    }
    if (game->m_levelNamedDirectly)
    {
        game->SetNextLevel(game->GetLevelName(), 1);
        game->GetStateManager().SetState(kStateLoadLevel);
    }
}

void StateMainMenu::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (!game || !game->m_savedGameChosen)
        return;
    // Without the states that load it, the chosen save is dropped once, not asked for every tick.
    if (!game->GetStateManager().SetState(kStateLeaveLevel))
        game->DropChosenSave();
}

void StateMainMenu::Leave()
{
    if (GameInterface* face = Root::GetGameInterface())
    {
        face->GetModes().PopThrough(kModeMainMenu);
        face->GetWindows().CloseWindow(GW_GAMEMAINMENU2, 1);
    }
    HideGUI();
    if (MouseCursor* cursor = Cursor())
        cursor->Hide();
    if (Game* game = Root::GetGame())
        game->ReleaseLevel();
}
