#include "game/states/StateQuit.h"

#include "game/Root.h"
#include "gui/GUIApplication.h"

void StateQuit::OnProcessState(float)
{
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetQuit();
}
