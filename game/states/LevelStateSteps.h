#pragma once
// Steps the states of a level share: the mouse cursor, the GUI's windows and
// focus, the interface's modes and windows, the level's start script, the
// music manager and the player's enemy contact.

#include "core/String.h"

#include <cstdint>

class GamePlayer;
class GameWindowManager;
class InterfaceModeStack;
class MusicManager;

namespace LevelStateSteps
{
// Shows the mouse cursor where the mouse is, or hides it.
void ShowCursor();
void HideCursor();
// Hides (closing where it may) every GUI window and takes the focus away.
void HideGUI();
// The end of a level state that showed the battle screen: hides the cursor, closes the battle
// window and every GUI window, pops the state's own mode when on top and releases the level.
void LeaveBattleScreen(int32_t mode);
// The interface's modes and windows; null without the game interface.
InterfaceModeStack* Modes();
GameWindowManager* Windows();
// The music manager of the sound manager; null without either.
MusicManager* Music();
// Runs the level scripts' "OnStartGame", unless the level came from a saved game.
void RunStartScript();
// The player's team; null without a level.
GamePlayer* PlayerTeam();
// The player's group sees a flight of a group at war with it.
bool PlayerSeesEnemy();
// Shows the message box with the localised title and text keys; kind 1 has a Close button, 0
// none.
void ShowMessage(const char* titleKey, const char* textKey, int32_t kind, void (*onClose)(void*, int32_t));
} // namespace LevelStateSteps
