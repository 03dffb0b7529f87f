#include "interface/BoxModes.h"

#include "core/IndexedList.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Game.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceModeStack.h"
#include "interface/ObjSelector.h"
#include "platform/dinput/DirectInputKeys.h"
#include "ships/hulls/BaseCarcass.h"

#include <cmath>

namespace
{
// A gesture that moved no more than this many pixels in either direction is a click.
constexpr float kClickSlack = 2.0f;

bool IsEitherKeyDown(int32_t left, int32_t right)
{
    const Input* input = Root::Find<Input>();
    return input != nullptr &&
           (IsKeyStateDown(input->GetKeyState(left)) || IsKeyStateDown(input->GetKeyState(right)));
}
} // namespace

namespace ModeInput
{
bool IsShiftDown()
{
    return IsEitherKeyDown(Platform::DIK_LSHIFT, Platform::DIK_RSHIFT);
}

bool IsCtrlDown()
{
    return IsEitherKeyDown(Platform::DIK_LCONTROL, Platform::DIK_RCONTROL);
}

bool IsAltDown()
{
    return IsEitherKeyDown(Platform::DIK_LMENU, Platform::DIK_RMENU);
}

bool WasKeyReleased(int32_t code)
{
    const Input* input = Root::Find<Input>();
    return input != nullptr && input->GetKeyState(code) == kKeyWentUp;
}

void ClearKey(int32_t code)
{
    if (Input* input = Root::Find<Input>())
        input->ClearKey(code);
}

int32_t GetButton(int32_t button)
{
    const Input* input = Root::Find<Input>();
    return input != nullptr ? input->GetMouseState().buttons[button] : kKeyUp;
}

void ClearButton(int32_t button)
{
    if (Input* input = Root::Find<Input>())
        input->ClearMouseButton(button);
}

bool IsRightDrag()
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    return IsKeyStateDown(GetButton(kRightButton)) && mouse != nullptr && mouse->HasMovedMoreThan(2.0f);
}

Vector3 GetMousePixels()
{
    const Input* input = Root::Find<Input>();
    return input != nullptr ? Vector3(input->GetMouseState().x, input->GetMouseState().y, 0.0f) : Vector3::kZero;
}

void GetMouseViewport(float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    // Outside the view the position still counts: a box may be drawn past the screen's edge.
    if (const MouseControl* mouse = Root::Find<MouseControl>())
        mouse->GetViewportPosition(x, y);
}

void GetMouseMovement(float& dx, float& dy)
{
    const Input* input = Root::Find<Input>();
    dx = input != nullptr ? input->GetMouseState().dx : 0.0f;
    dy = input != nullptr ? input->GetMouseState().dy : 0.0f;
}

ObjSelector* GetSelector()
{
    const Game* game = Root::Find<Game>();
    return game != nullptr ? game->GetActiveSelector() : nullptr;
}

BaseCarcass* PickUnderCursor()
{
    ObjSelector* selector = GetSelector();
    return selector != nullptr ? selector->PickObject(false) : nullptr;
}

void SetCursorCell(int32_t cell)
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->SetAddition(cell);
}
} // namespace ModeInput

BoxMode::BoxMode(int32_t kind, int32_t boxKind, bool waitsForPress)
    : InterfaceMode(kind), m_boxKind(boxKind), m_waitsForPress(waitsForPress)
{
}

BoxMode::~BoxMode()
{
    // A box the mode's end did not query is taken back from the selector, which would otherwise
    // keep a box that no longer exists. The box itself goes with the mode, and with it the
    // highlights it set.
    if (m_boxRegistered)
    {
        if (ObjSelector* selector = ModeInput::GetSelector())
            selector->ClearDragBox();
    }
}

bool BoxMode::FollowLeftButton()
{
    const int32_t button = ModeInput::GetButton(ModeInput::kLeftButton);
    const bool ends = (m_dragState == 0 && m_waitsForPress) ? button == kKeyWentUp : IsKeyStateUp(button);
    if (ends)
    {
        ModeInput::ClearButton(ModeInput::kLeftButton);
        if (InterfaceModeStack* stack = GetStack())
            stack->PopIfTop(GetKind());
        return true;
    }
    if (m_dragState == 1)
    {
        m_box.Update(ModeInput::GetMousePixels());
        return false;
    }
    if (IsKeyStateUp(button))
    {
        m_movedX = 0.0f;
        m_movedY = 0.0f;
        return false;
    }
    float dx = 0.0f;
    float dy = 0.0f;
    ModeInput::GetMouseMovement(dx, dy);
    m_movedX += dx;
    m_movedY += dy;
    if (std::fabs(m_movedX) > kClickSlack || std::fabs(m_movedY) > kClickSlack)
        StartBox();
    return false;
}

void BoxMode::StartBox()
{
    m_dragState = 1;
    m_box.Start(m_boxKind);
    const Vector3 corner = ModeInput::GetMousePixels();
    m_box.SetCorners(corner, corner);
    m_box.Show(true);
    if (ObjSelector* selector = ModeInput::GetSelector())
        m_boxRegistered = selector->SetDragBox(&m_box);
}

void BoxMode::CollectBox(IndexedList<GameObject>& objects, float range)
{
    ObjSelector* selector = ModeInput::GetSelector();
    if (selector != nullptr && m_boxRegistered)
        selector->SelectBox(objects, range);
    m_boxRegistered = false;
    m_box.Hide();
}

SelectBoxMode::SelectBoxMode() : BoxMode(kModeSelectBox, DragBox::kSelection, false) {}

void SelectBoxMode::HandleInput(float, PassBits* bits)
{
    const bool wasDrawn = IsBoxDrawn();
    if (FollowLeftButton())
        return;
    // The symbol beside the cursor tells that a box is being drawn.
    if (!wasDrawn && IsBoxDrawn())
        ModeInput::SetCursorCell(1);
    *bits &= ~(kPassGUI | kPassGame);
}

SelectBoxMode::~SelectBoxMode()
{
    GameInterface* face = Root::Find<GameInterface>();
    if (face == nullptr)
        return;
    const bool toggle = ModeInput::IsShiftDown();
    if (!IsBoxDrawn())
    {
        BaseCarcass* object = ModeInput::PickUnderCursor();
        if (toggle)
            face->ToggleObject(object);
        else
            face->SelectObject(object);
        return;
    }
    IndexedList<GameObject> objects;
    CollectBox(objects, face->GetSelectionRange());
    if (toggle)
        face->ToggleObjects(objects);
    else
        face->SelectObjects(objects);
    ModeInput::SetCursorCell(-1);
}

CameraBoxMode::CameraBoxMode() : BoxMode(kModeCameraBox, DragBox::kCamera, false) {}

void CameraBoxMode::HandleInput(float, PassBits* bits)
{
    if (FollowLeftButton())
        return;
    *bits &= ~(kPassGUI | kPassGame);
}

CameraBoxMode::~CameraBoxMode()
{
    GameInterface* face = Root::Find<GameInterface>();
    if (face == nullptr)
        return;
    if (!IsBoxDrawn())
    {
        face->FocusCameraOn(ModeInput::PickUnderCursor(), true);
        return;
    }
    IndexedList<GameObject> objects;
    CollectBox(objects, face->GetAttackRange());
    GameInterface::KeepWarships(objects);
    if (objects.GetCount() != 0)
        face->FocusCameraOnList(objects, true);
}
