/*
 * Pushes an input lock on entry and asks for the quit on each tick; Leave pops without naming a
 * mode, so the lock must be on top.
 */
#include "game/states/StateQuit.h"

#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"

void StateQuit::Enter()
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetModes().Push(kModeInputLock);
}

void StateQuit::OnProcessState(float)
{
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetQuit();
}

void StateQuit::Leave()
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetModes().Pop();
}
