/*
 * Puts the game into an editor's interface mode with a free camera. The two editors differ here
 * only in the mode their constructors pass to the shared base, whose Enter and Leave take and
 * return it.
 */
#include "game/states/StateEditor.h"

#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Root.h"
#include "game/states/LevelStateSteps.h"
#include "interface/GameInterface.h"

namespace
{
// Seconds the camera takes to blend into the editor's free view.
constexpr float kCameraBlend = 0.8f;
} // namespace

StateEditEnvironment::StateEditEnvironment() : StateEditor(kModeEnvironmentEditor) {}

StateEditClouds::StateEditClouds() : StateEditor(kModeCloudEditor) {}

void StateEditor::Enter()
{
    if (GameInterface* face = Root::GetGameInterface())
        face->GetCameraModes().SetFreeMode(kCameraBlend);
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->PopToOrPush(m_mode);
    const Input* input = Root::GetInput();
    const MouseControl* mouse = Root::GetMouseControl();
    if (MouseCursor* cursor = mouse ? mouse->GetCursor() : nullptr; cursor && input)
        cursor->SetPosition(input->GetMouseState());
}

void StateEditor::Leave()
{
    // With another mode above it the stack is left as it is. The camera's free mode is not undone
    // here.
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->PopIfTop(m_mode);
}
