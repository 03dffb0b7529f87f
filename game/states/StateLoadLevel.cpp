#include "game/states/StateLoadLevel.h"

#include "core/Log.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/TestModeDispatcher.h"
#include "game/states/LevelStateSteps.h"
#include "game/states/StateMission.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "screens/LoadingScreen.h"
#include "script/ScriptDispatcher.h"

namespace
{
void LeaveLevel(void*, int32_t)
{
    if (Game* game = Root::GetGame())
        game->GetStateManager().SetState(kStateLeaveLevel);
}

// The level cannot be played (its reason is logged): back to the menu under the fatal box. A level
// named on the command line ends the run instead, with a failure status: it is all that was asked.
void FailLevel(Game& game)
{
    LevelStateSteps::ShowCursor();
    game.m_savedGameChosen = 0;
    game.m_backToBase = 0;
    game.m_newLevel = 0;
    // Else the main menu would name the level again at once, and fail again, for ever.
    game.m_levelNamedDirectly = 0;
    game.GetStateManager().SetState(kStateLeaveLevel);
    if (game.m_levelFromCommandLine)
    {
        game.m_levelFromCommandLine = 0;
        game.QuitWithFailure();
        return;
    }
    LevelStateSteps::ShowMessage("#SYS_FatalError", "#SYS_ErrorLoadingLevel", 1, LeaveLevel);
}
} // namespace

void StateLoadLevel::Enter()
{
    if (GameWindowManager* windows = LevelStateSteps::Windows())
        windows->CloseAll();
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui && !gui->ShowSplashScreen("init00"))
        LevelStateSteps::ShowMessage("#SYS_Loading", "#SYS_InitializingGame", 0, nullptr);
    m_phase = 1;
    LevelStateSteps::HideCursor();
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->Push(kModeInputLock);
}

void StateLoadLevel::OnProcessState(float)
{
    switch (m_phase)
    {
    case 1:
        // One tick passes, so that the splash is drawn.
        m_phase = 2;
        break;
    case 2:
        if (SetUpLevel())
            m_phase = 3;
        break;
    case 3:
        m_phase = 4;
        break;
    case 4:
        LoadScripts();
        break;
    default:
        break;
    }
}

bool StateLoadLevel::SetUpLevel()
{
    Game* game = Root::GetGame();
    if (!game)
        return false;
    if (!game->InitGame())
    {
        game->GetStateManager().SetState(kStateLeaveLevel);
        return false;
    }
    if (!game->HasDatabases())
    {
        LogErrorToStderr("StateLoadLevel: the level '%s' cannot be played without the game's databases\n",
                         game->GetLevelName().c_str());
        FailLevel(*game);
        return false;
    }
    if (ScriptDispatcher* scripts = Root::Find<ScriptDispatcher>())
    {
        scripts->Reset();
        scripts->LoadScriptFile("DATA\\Scripts\\MapInitialization.script");
    }
    GameWindowManager* windows = LevelStateSteps::Windows();
    if (windows)
        windows->CloseAll();
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui)
        gui->SetFocus(nullptr);
    if (GameWindow* loading = windows ? windows->OpenWindow(GW_LOADINGSCREEN, false) : nullptr)
    {
        // The developer start loads no named level, so there is no mission to show.
        auto* screen = dynamic_cast<LoadingScreen*>(loading);
        if (screen && !game->GetLevelName().IsEmpty())
        {
            screen->SetMission(game->GetLevelName());
            screen->Refresh();
        }
        loading->Show();
    }
    if (gui && !gui->ShowSplashScreen(game->GetLevelName().c_str()))
        LevelStateSteps::ShowMessage("#SYS_Loading", "#SYS_LoadingLevel", 0, nullptr);
    return true;
}

void StateLoadLevel::LoadScripts()
{
    Game* game = Root::GetGame();
    const MainINI* ini = Root::Find<MainINI>();
    if (!game)
        return;
    StateManager& states = game->GetStateManager();
    if (ini && !ini->m_startGame)
    {
        game->m_levelFromCommandLine = 0;
        RunTestModes();
        states.SetState(kStateDirectLevel);
        return;
    }
    if (MovieManager* movies = game->GetMovieManager())
        movies->SetMode(MovieManager::kMissionMovies);
    if (game->LoadLevelScripts())
    {
        game->m_levelFromCommandLine = 0;
        m_phase = 5;
        // This state is gone once the mission has entered.
        states.SetState(kStateMission);
        if (auto* mission = dynamic_cast<StateMission*>(states.GetCurrentState()))
            mission->SetStartFlags(1, 0);
        return;
    }
    FailLevel(*game);
}

void StateLoadLevel::Leave()
{
    LeaveLoading();
}

void StateLoadLevel::LeaveLoading()
{
    // A window the level's script opened while it loaded (a video) lies over the loading screen and
    // goes with it, before the GUI's windows are closed: left in the stack, it would keep a screen
    // the GUI deletes, and be opened on it again when the window above it closes.
    if (GameWindowManager* windows = LevelStateSteps::Windows())
        windows->CloseWindow(GW_LOADINGSCREEN, 1);
    if (GUIApplication* gui = Root::GetGUIApplication())
    {
        gui->CloseMessageBoxes();
        gui->HideAllWindows(1);
    }
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->PopIfTop(kModeInputLock);
}
