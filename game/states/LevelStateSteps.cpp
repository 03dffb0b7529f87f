/*
 * Looks the managers up through Root on every call and keeps nothing between calls. Where a
 * manager is missing, a step does nothing and a lookup gives null, so the level states can call
 * these without checks of their own. LeaveBattleScreen strings the hiding steps together for
 * states that showed the battle window.
 */
#include "game/states/LevelStateSteps.h"

#include "audio/SoundManager.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "forces/GamePlayer.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "script/ScriptDispatcher.h"

namespace LevelStateSteps
{
namespace
{
MouseCursor* Cursor()
{
    const MouseControl* mouse = Root::GetMouseControl();
    return mouse != nullptr ? mouse->GetCursor() : nullptr;
}
} // namespace

void ShowCursor()
{
    const Input* input = Root::GetInput();
    // Both are needed: the cursor is placed from the input's mouse state, so without an input it
    // is not shown either.
    if (MouseCursor* cursor = Cursor(); cursor != nullptr && input != nullptr)
    {
        cursor->Show();
        cursor->SetPosition(input->GetMouseState());
    }
}

void HideCursor()
{
    if (MouseCursor* cursor = Cursor())
        cursor->Hide();
}

void HideGUI()
{
    if (GUIApplication* gui = Root::GetGUIApplication())
    {
        gui->HideAllWindows(1);
        gui->SetFocus(nullptr);
    }
}

// The battle window is closed through the window manager before HideGUI hides what the GUI still
// shows. The level is released last, after the screen that showed it has been taken down.
void LeaveBattleScreen(int32_t mode)
{
    HideCursor();
    if (GameWindowManager* windows = Windows())
        windows->CloseWindow(GW_GAMEWINDOW2, 1);
    HideGUI();
    if (InterfaceModeStack* modes = Modes())
        modes->PopIfTop(mode);
    if (Game* game = Root::GetGame())
        game->ReleaseLevel();
}

InterfaceModeStack* Modes()
{
    GameInterface* face = Root::GetGameInterface();
    return face != nullptr ? &face->GetModes() : nullptr;
}

GameWindowManager* Windows()
{
    GameInterface* face = Root::GetGameInterface();
    return face != nullptr ? &face->GetWindows() : nullptr;
}

MusicManager* Music()
{
    const SoundManager* sound = Root::Find<SoundManager>();
    return sound != nullptr ? sound->GetMusicManager() : nullptr;
}

GamePlayer* PlayerTeam()
{
    TeamManager* teams = Root::Find<TeamManager>();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// False too when there is no team or the player has no group.
bool PlayerSeesEnemy()
{
    GamePlayer* player = PlayerTeam();
    ShipGroup* group = player != nullptr ? player->GetGroup() : nullptr;
    return group != nullptr && group->SeesEnemy();
}

void RunStartScript()
{
    const Game* game = Root::GetGame();
    ScriptDispatcher* scripts = Root::Find<ScriptDispatcher>();
    // The function is looked up first, so scripts that do not define it run nothing.
    if (game != nullptr && !game->m_restoredFromSave && scripts != nullptr && IsScriptFunction("OnStartGame"))
        scripts->ExecuteScriptFunction("OnStartGame");
}

void ShowMessage(const char* titleKey, const char* textKey, int32_t kind, void (*onClose)(void*, int32_t))
{
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->ShowMessageBox(titleKey, textKey, kind, onClose, nullptr);
}
} // namespace LevelStateSteps
