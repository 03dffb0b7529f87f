#include "interface/SceneModes.h"

#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Root.h"
#include "interface/BattleInput.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceModeStack.h"

namespace
{
MouseCursor* SceneCursor()
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    return mouse != nullptr ? mouse->GetCursor() : nullptr;
}
} // namespace

void CameraRotateMode::Init()
{
    if (const Input* input = Root::GetInput())
    {
        m_savedX = input->GetMouseState().x;
        m_savedY = input->GetMouseState().y;
    }
    if (MouseCursor* cursor = SceneCursor())
        cursor->Hide();
}

CameraRotateMode::~CameraRotateMode()
{
    if (MouseCursor* cursor = SceneCursor())
        cursor->Show();
}

void CameraRotateMode::HandleInput(float, PassBits* bits)
{
    Input* input = Root::GetInput();
    GameInterface* face = Root::GetGameInterface();
    if (input == nullptr || face == nullptr)
        return;
    const MouseState& mouse = input->GetMouseState();
    if (BattleInput::ButtonReleased(*input, BattleInput::kRightButton))
    {
        if (MouseControl* control = Root::GetMouseControl())
            control->SetCursorPosition(m_savedX, m_savedY);
        if (MouseCursor* cursor = SceneCursor())
            cursor->Show();
        input->ClearMouseButton(BattleInput::kRightButton);
        GetStack()->PopIfTop(kModeCameraRotate);
        return;
    }
    if (face->GetCamera() != nullptr && (mouse.dx != 0.0f || mouse.dy != 0.0f))
        face->RotateCamera(mouse.dx, mouse.dy);
    const MouseControl* control = Root::GetMouseControl();
    if (const float wheel = control != nullptr ? control->GetScrollAmount() : 0.0f; wheel != 0.0f)
        face->ZoomCamera(wheel);
    *bits &= ~(kPassGUI | kPassGame);
}
