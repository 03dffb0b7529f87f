/*
 * Decides, mode by mode, who gets the input of a frame. The modes share the pass bits: one mode
 * tests a bit before acting and clears it to keep that input from the modes handled after it.
 * VideoMode also changes the interface and the sound in Init and gives them back in its
 * destructor, so removing the mode is what restores them.
 */
#include "interface/SystemModes.h"

#include "audio/SoundManager.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "interface/InterfaceModeStack.h"
#include "interface/ModeInput.h"
#include "platform/dinput/DirectInputKeys.h"

using ModeInput::EnableGroups;
using ModeInput::GuiPass;

void GuiMode::HandleInput(float, PassBits* bits)
{
    if (*bits & kPassGUI)
        GuiPass();
}

void SystemKeysMode::HandleInput(float, PassBits* bits)
{
    if (*bits & kPassSystem)
        EnableGroups(kKeyGroupSystem);
}

void InputLockMode::HandleInput(float, PassBits* bits)
{
    *bits = 0;
}

void ConsoleMode::HandleInput(float, PassBits* bits)
{
    GUIApplication* gui = Root::GetGUIApplication();
    // Tested before the GUI takes the mouse and the keyboard below.
    if (gui != nullptr && ModeInput::IsShiftDown() && ModeInput::WasKeyReleased(Platform::DIK_GRAVE))
        gui->ToggleConsole(false);
    if (gui != nullptr)
    {
        gui->ProcessMouse();
        gui->ProcessKeyboard();
    }
    *bits = 0;
}

void MainMenuMode::HandleInput(float, PassBits* bits)
{
    // The bit is tested first, so while the GUI is blocked the action is neither tested nor
    // cleared.
    if ((*bits & kPassGUI) && TestAndClearAction(String("Quit")))
        AskQuitGame();
    *bits &= ~kPassGame;
}

void WindowMode::HandleInput(float, PassBits* bits)
{
    *bits &= ~kPassGame;
    const MouseControl* mouse = Root::GetMouseControl();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->SetScrollCursor(-1);
    // The game bit is already cleared above, so this early return still keeps input from the
    // world.
    if (!ModeInput::WasKeyReleased(Platform::DIK_B))
        return;
    // With another window on top, the key closes nothing.
    if (GameInterface* face = Root::GetGameInterface();
        face != nullptr && face->GetWindows().GetTopKind() == GW_BASEWINDOW2)
        face->GetWindows().CloseWindow(GW_BASEWINDOW2, 0);
}

void ModalWindowMode::HandleInput(float, PassBits* bits)
{
    // The GUI is fed here and its bit then cleared, so GuiMode further down does not feed it a
    // second time.
    if (*bits & kPassGUI)
        GuiPass();
    *bits &= ~(kPassGUI | kPassGame);
}

void GuiDragMode::HandleInput(float, PassBits* bits)
{
    if (*bits & kPassGUI)
    {
        GuiPass();
        // Asked after GuiPass, so a drag that ends in this very pass ends the mode at once. A
        // missing GUI counts as an ended drag.
        const GUIApplication* gui = Root::GetGUIApplication();
        if (gui == nullptr || !gui->IsDragging())
        {
            GetStack()->PopIfTop(kModeGuiDrag);
            return;
        }
    }
    *bits &= ~(kPassGUI | kPassGame);
}

void VideoMode::Init()
{
    // The pointer lines and the floating modules join with their subsystems.
    if (GameInterface* face = Root::GetGameInterface())
    {
        face->HideInterface();
        face->SetShowObjectOverlays(false);
        face->SetSelectionShown(false);
        face->GetWindows().OpenWindow(GW_GAMEVIDEOWINDOW, false);
    }
    if (SoundManager* sound = Root::Find<SoundManager>())
        sound->SetPaused(1);
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->HideConsole(false);
}

VideoMode::~VideoMode()
{
    // The interface may be going itself, at the end of the run.
    if (GameInterface* face = Root::Find<GameInterface>())
    {
        face->GetWindows().CloseWindow(GW_GAMEVIDEOWINDOW, 0);
        face->ShowInterface();
        face->SetShowObjectOverlays(true);
        face->SetSelectionShown(true);
    }
    if (SoundManager* sound = Root::Find<SoundManager>())
        sound->SetPaused(0);
    // Sets speed 1 whatever the speed was before the video.
    if (Game* game = Root::Find<Game>())
        game->SetTimeSpeed(1);
}

void VideoMode::HandleInput(float, PassBits* bits)
{
    Game* game = Root::GetGame();
    // Stops only the titles; the interface and the sounds return when the mode is destroyed.
    if (game != nullptr && ModeInput::WasKeyReleased(Platform::DIK_ESCAPE))
        game->GetVideoTitles().Stop();
    *bits &= ~(kPassGUI | kPassGame);
}
