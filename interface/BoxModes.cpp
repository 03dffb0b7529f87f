/*
 * Follows a left-button gesture from tick to tick and, when the mode is destroyed, acts on the
 * click or box it became. FollowLeftButton adds up the movement, starts the box once it passes the
 * slack and pops the mode at the end. The derived destructors then read the result through
 * IsBoxDrawn and CollectBox, which works because they run before the base destructor and the box
 * member's own.
 */
#include "interface/BoxModes.h"

#include "core/IndexedList.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceModeStack.h"
#include "interface/ModeInput.h"
#include "interface/ObjSelector.h"
#include "ships/hulls/BaseCarcass.h"

#include <cmath>

namespace
{
// A gesture that moved no more than this many pixels in either direction is a click.
constexpr float kClickSlack = 2.0f;
} // namespace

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
    // A waiting mode that has drawn nothing yet ends only on the tick of the release; otherwise a
    // button that is simply up would end it at once.
    const bool ends = (m_dragState == 0 && m_waitsForPress) ? button == kKeyWentUp : IsKeyStateUp(button);
    if (ends)
    {
        ModeInput::ClearButton(ModeInput::kLeftButton);
        // The pop may destroy this object, so no member is touched after it.
        if (InterfaceModeStack* stack = GetStack())
            stack->PopIfTop(GetKind());
        return true;
    }
    if (m_dragState == 1)
    {
        m_box.Update(ModeInput::GetMousePixels());
        return false;
    }
    // Only a waiting mode gets here, as the other kind has already ended on a button that is up.
    if (IsKeyStateUp(button))
    {
        m_movedX = 0.0f;
        m_movedY = 0.0f;
        return false;
    }
    float dx = 0.0f;
    float dy = 0.0f;
    ModeInput::GetMouseMovement(dx, dy);
    // The sums are signed: 2 pixels right and 2 back count as none. Exactly 2 is still a click,
    // 2.5 starts the box.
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
    // A box that no selector accepted leaves the list empty.
    if (selector != nullptr && m_boxRegistered)
        selector->SelectBox(objects, range);
    // Cleared so that the base destructor does not take the box back a second time.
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
    // Takes back the cursor cell HandleInput set when the box first appeared.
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
    // A box without warships leaves the camera where it is.
    GameInterface::KeepWarships(objects);
    if (objects.GetCount() != 0)
        face->FocusCameraOnList(objects, true);
}
