#include "interface/OrderModes.h"

#include "core/Color.h"
#include "core/IndexedList.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "engine/LayerManager.h"
#include "engine/RootScene.h"
#include "forces/DiplomacyManager.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/HullKinds.h"
#include "interface/InterfaceModeStack.h"
#include "interface/ModeInput.h"
#include "interface/ObjSelector.h"
#include "interface/ShipSelection.h"
#include "pilots/BaseSpecialAction.h"
#include "pilots/GamePilot.h"
#include "platform/dinput/DirectInputKeys.h"
#include "ships/hulls/ShipCarcass.h"

#include <cmath>

namespace
{
// The cursor symbols of the modes.
constexpr int32_t kAttackCell = 4;
constexpr int32_t kMissileCell = 6;
constexpr int32_t kMoveCell = 7;
constexpr int32_t kSpecialCell = 10;
constexpr int32_t kEscortCell = 14;
// The battle screen's button of the two move modes.
constexpr const char* kMoveButton = "btMove";
// How far from the selection's centre the first point of a height move may lie.
constexpr float kHeightMoveReach = 300.0f;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The range ring and the cursor of the move modes: red while Ctrl is down.
constexpr Color kMoveGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kMoveRed{1.0f, 0.0f, 0.0f, 1.0f};

// The target rings of the orders: red for an order that fights its way there, else green.
constexpr Color kRingGreen{0.0f, 0.7f, 0.0f, 1.0f};
constexpr Color kRingRed{0.7f, 0.0f, 0.0f, 1.0f};

// A ring marker at the point; it lives in the line layer until its rings have faded.
void ShowRing(const Vector3& at, bool red)
{
    if (Root::Find<LayerManager>() == nullptr)
        return;
    auto* ring = new RingMarker(red ? kRingRed : kRingGreen);
    ring->Start();
    ring->SetPosition(at.x, at.y, at.z);
}

// The height marker of a move, hung under the world; the mode that makes it releases it.
MoveTargetMarker* MakeHeightMarker(const Vector3& offset)
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    auto* marker = new MoveTargetMarker(mouse != nullptr ? mouse->GetCursor() : nullptr);
    marker->SetOwnedByParent(false);
    if (g_RootScene != nullptr)
        g_RootScene->GetWorld().AttachChild(marker, 1);
    marker->SetOffset(offset);
    return marker;
}

// A marker in a layer goes at the layer's next sweep, so that no pass over the layer meets it
// deleted; one in no layer goes at once.
void ReleaseHeightMarker(MoveTargetMarker*& marker)
{
    if (marker == nullptr)
        return;
    if (marker->GetLayerCount() == 0)
        delete marker;
    else
    {
        marker->Clear();
        marker->SetDeleteFlag(1);
    }
    marker = nullptr;
}

void SetCursorColor(const Color& color)
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->SetColor(color);
}

// A ship whose pilot's group is at war with the player's group.
bool IsHostileShip(BaseCarcass& object)
{
    const auto* ship = dynamic_cast<ShipCarcass*>(&object);
    GamePilot* pilot = ship != nullptr ? ship->GetPilot() : nullptr;
    return pilot != nullptr && pilot->GetRelationToPlayerGroup() == kRelationWar;
}

ShipSelection* FindSelection()
{
    GameInterface* face = Root::Find<GameInterface>();
    return face != nullptr ? &face->GetSelection() : nullptr;
}

// The attack targets among the picked objects, given the list order when there is one.
void AttackTargets(IndexedList<GameObject>& objects, void (ShipSelection::*order)(IndexedList<BaseCarcass>&))
{
    GameInterface::KeepAttackTargets(objects);
    IndexedList<BaseCarcass> targets;
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        if (auto* carcass = dynamic_cast<BaseCarcass*>(*it))
            targets.Append(carcass);
    }
    ShipSelection* selection = FindSelection();
    if (selection != nullptr && targets.GetCount() != 0)
        (selection->*order)(targets);
}

// The selection's centre in the active view's space.
Vector3 SelectionCentre(GameInterface& face)
{
    const Vector3 centre = face.GetSelection().GetCenter();
    const ObjSelector* selector = ModeInput::GetSelector();
    return selector != nullptr ? selector->ToViewSpace(centre) : centre;
}

// The horizontal way from the centre to the point under the cursor in the centre's plane.
Vector3 PlaneOffset(GameInterface& face, const Vector3& centre)
{
    float x = 0.0f;
    float y = 0.0f;
    ModeInput::GetMouseViewport(x, y);
    const Vector3 ground = face.GetMousePlanePoint(x, y, centre.y, kHeightMoveReach);
    return {ground.x - centre.x, 0.0f, ground.z - centre.z};
}

// The target above (or below) the ground point at the offset, at the height the cursor points at.
Vector3 RaisedTarget(GameInterface& face, const Vector3& centre, const Vector3& offset)
{
    float x = 0.0f;
    float y = 0.0f;
    ModeInput::GetMouseViewport(x, y);
    const Vector3 ground = centre + offset;
    const Vector3 pointed = face.GetMouseHeightPoint(x, y, ground, face.GetMoveRangeH());
    return {ground.x, pointed.y, ground.z};
}

// The formation move to the target of the view, marked by its ring; flag 1 fights on the way.
void GiveMove(GameInterface& face, const Vector3& target, int32_t flag)
{
    ShowRing(target, flag != 0);
    const ObjSelector* selector = ModeInput::GetSelector();
    face.GetSelection().FormationMoveTo(selector != nullptr ? selector->FromViewSpace(target) : target, flag);
}
} // namespace

// BoxOrderMode.

BoxOrderMode::BoxOrderMode(int32_t kind, int32_t cursorCell, const char* button, int32_t boxKind,
                           bool startedByPress)
    : BoxMode(kind, boxKind, !startedByPress), m_cursorCell(cursorCell), m_button(button),
      m_startedByPress(startedByPress)
{
}

void BoxOrderMode::Init()
{
    if (!m_startedByPress)
        ModeInput::SetCursorCell(m_cursorCell);
    if (m_button != nullptr)
        ModeInput::ShowButtonPressed(m_button, true);
}

void BoxOrderMode::HandleInput(float, PassBits* bits)
{
    if (!m_startedByPress)
    {
        if (!(*bits & kPassGame))
            return;
        if (ModeInput::WasKeyReleased(Platform::DIK_ESCAPE))
        {
            ModeInput::ClearKey(Platform::DIK_ESCAPE);
            m_cancelled = 1;
            GetStack()->PopIfTop(GetKind());
            return;
        }
        // The camera turns above the mode, which goes on after it.
        if (ModeInput::IsRightDrag())
        {
            GetStack()->Push(kModeCameraRotate);
            ModeInput::ClearButton(ModeInput::kRightButton);
        }
    }
    if (FollowLeftButton())
        return;
    if (!m_startedByPress)
        ModeInput::SetCursorCell(m_cursorCell);
    *bits &= ~(kPassGUI | kPassGame);
}

void BoxOrderMode::End()
{
    if (!m_startedByPress)
        ModeInput::SetCursorCell(-1);
    if (m_button != nullptr)
        ModeInput::ShowButtonPressed(m_button, false);
    GameInterface* face = Root::Find<GameInterface>();
    if (m_cancelled || face == nullptr)
        return;
    if (!IsBoxDrawn())
    {
        if (BaseCarcass* object = ModeInput::PickUnderCursor())
            OrderObject(*object);
        return;
    }
    IndexedList<GameObject> objects;
    CollectBox(objects, face->GetFocusRange());
    OrderBox(objects);
}

// AttackMode and AttackBoxMode.

AttackMode::AttackMode() : AttackMode(kModeAttack, kAttackCell, "btAttack", DragBox::kOrder, false) {}

AttackMode::AttackMode(int32_t kind, int32_t cursorCell, const char* button, int32_t boxKind, bool startedByPress)
    : BoxOrderMode(kind, cursorCell, button, boxKind, startedByPress)
{
}

AttackMode::~AttackMode()
{
    End();
}

void AttackMode::OrderObject(BaseCarcass& object)
{
    if (ShipSelection* selection = FindSelection())
        selection->Attack(&object);
}

void AttackMode::OrderBox(IndexedList<GameObject>& objects)
{
    AttackTargets(objects, &ShipSelection::AttackList);
}

AttackBoxMode::AttackBoxMode() : AttackMode(kModeAttackBox, -1, nullptr, DragBox::kAttack, true) {}

// MissileAttackMode.

MissileAttackMode::MissileAttackMode()
    : BoxOrderMode(kModeMissileAttack, kMissileCell, "btMissileAttack", DragBox::kOrder, false)
{
}

MissileAttackMode::~MissileAttackMode()
{
    End();
}

void MissileAttackMode::OrderObject(BaseCarcass& object)
{
    if (ShipSelection* selection = FindSelection())
        selection->AttackMissile(&object);
}

void MissileAttackMode::OrderBox(IndexedList<GameObject>& objects)
{
    AttackTargets(objects, &ShipSelection::AttackMissileList);
}

// EscortMode.

EscortMode::EscortMode() : BoxOrderMode(kModeEscort, kEscortCell, "btEscort", DragBox::kOrder, false) {}

EscortMode::~EscortMode()
{
    End();
}

void EscortMode::OrderObject(BaseCarcass& object)
{
    // The clicked object is filtered as a box of one.
    IndexedList<GameObject> objects;
    objects.Append(&object);
    OrderBox(objects);
}

void EscortMode::OrderBox(IndexedList<GameObject>& objects)
{
    GameInterface::KeepEscortTargets(objects);
    ShipSelection* selection = FindSelection();
    auto* first = objects.GetCount() != 0 ? dynamic_cast<BaseCarcass*>(objects.GetItem(0)) : nullptr;
    if (selection != nullptr && first != nullptr)
        selection->Escort(first);
}

// SpecialTargetMode.

SpecialTargetMode::SpecialTargetMode()
    : BoxOrderMode(kModeSpecialTarget, kSpecialCell, nullptr, DragBox::kAttack, false)
{
}

SpecialTargetMode::~SpecialTargetMode()
{
    End();
}

void SpecialTargetMode::SetSpecial(GamePilot* pilot, ComplexSpecialAction* special)
{
    m_pilot.Assign(pilot);
    m_special = special;
}

void SpecialTargetMode::OnLevelReleased()
{
    m_pilot.Release();
    m_special = nullptr;
}

void SpecialTargetMode::OrderObject(BaseCarcass& object)
{
    Use(&object);
}

void SpecialTargetMode::OrderBox(IndexedList<GameObject>& objects)
{
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        if (dynamic_cast<ShipCarcass*>(*it) != nullptr)
        {
            Use(*it);
            return;
        }
    }
}

void SpecialTargetMode::Use(GameObject* target)
{
    auto* ship = dynamic_cast<ShipCarcass*>(target);
    if (ship != nullptr && m_pilot.Get() != nullptr && m_special != nullptr)
        m_special->Use(ship);
}

// ContextOrderMode.

void ContextOrderMode::HandleInput(float, PassBits* bits)
{
    if (IsKeyStateDown(ModeInput::GetButton(ModeInput::kRightButton)))
    {
        *bits &= ~(kPassGUI | kPassGame);
        return;
    }
    ModeInput::ClearButton(ModeInput::kRightButton);
    GetStack()->PopIfTop(kModeContextOrder);
    GameInterface* face = Root::Find<GameInterface>();
    if (face == nullptr)
        return;
    ShipSelection& selection = face->GetSelection();
    BaseCarcass* object = ModeInput::PickUnderCursor();
    const bool alt = ModeInput::IsAltDown();
    const bool ctrl = ModeInput::IsCtrlDown();
    if (object != nullptr && !alt && ctrl)
    {
        ShowRing(object->GetPosition(), false);
        selection.Attack(object);
        return;
    }
    const bool hostile = object != nullptr && IsHostileShip(*object);
    if (object != nullptr && alt)
    {
        ShowRing(object->GetPosition(), hostile);
        if (object->IsKindOf(HullKinds::kPortal))
            selection.ComeToPortal(object);
        else
            selection.Approach(object);
        return;
    }
    const int32_t flag = ctrl || hostile ? 1 : 0;
    // The point of the strategic map's marker under the cursor, and the playing area the map's view
    // spans, come with the map: without it the target is the point in the selection's plane,
    // unclamped.
    const Vector3 centre = SelectionCentre(*face);
    float x = 0.0f;
    float y = 0.0f;
    ModeInput::GetMouseViewport(x, y);
    const Vector3 target = face->GetMousePlanePoint(x, y, centre.y, face->GetMoveRangeH());
    GiveMove(*face, target, flag);
}

Vector3 ClampToPlayingArea(const Vector3& target, const Vector3& centre, const PlayingArea& area)
{
    const float halfWidth = (2.0f * area.expandDistance + area.viewWidth) / (2.0f * area.scaleDivisor);
    const float halfDepth = (2.0f * area.expandDistance + area.viewDepth) / (2.0f * area.scaleDivisor);
    Vector3 clamped = target;
    // Along one axis: the border on the target's side; the way from the centre is cut there, or,
    // when the way has no length along the axis, the coordinate alone moves to the border.
    const auto clampAxis = [&clamped, &centre](float Vector3::*axis, float half)
    {
        if (std::fabs(clamped.*axis) <= half)
            return;
        const float border = clamped.*axis > 0.0f ? half : -half;
        const float way = std::fabs(clamped.*axis - centre.*axis);
        if (way == 0.0f)
        {
            clamped.*axis = border;
            return;
        }
        clamped = centre + (clamped - centre) * (std::fabs(border - centre.*axis) / way);
    };
    clampAxis(&Vector3::x, halfWidth);
    clampAxis(&Vector3::z, halfDepth);
    return clamped;
}

// MoveHeightDragMode.

void MoveHeightDragMode::Init()
{
    if (GameInterface* face = Root::Find<GameInterface>())
        m_offset = PlaneOffset(*face, SelectionCentre(*face));
    m_marker = MakeHeightMarker(m_offset);
}

MoveHeightDragMode::~MoveHeightDragMode()
{
    ReleaseHeightMarker(m_marker);
}

void MoveHeightDragMode::HandleInput(float, PassBits* bits)
{
    GameInterface* face = Root::Find<GameInterface>();
    if (face == nullptr)
        return;
    const Vector3 centre = SelectionCentre(*face);
    const Vector3 target = RaisedTarget(*face, centre, m_offset);
    m_marker->SetHeight(target.y - centre.y);
    if (IsKeyStateDown(ModeInput::GetButton(ModeInput::kRightButton)))
    {
        *bits &= ~(kPassGUI | kPassGame);
        return;
    }
    ModeInput::ClearButton(ModeInput::kRightButton);
    GetStack()->PopIfTop(kModeMoveHeightDrag);
    GiveMove(*face, target, ModeInput::IsCtrlDown() ? 1 : 0);
}

// MoveMode.

void MoveMode::Init()
{
    GameInterface* face = Root::Find<GameInterface>();
    if (face != nullptr && !face->GetSelection().IsEmpty())
        ModeInput::SetCursorCell(kMoveCell);
    ModeInput::ShowButtonPressed(kMoveButton, true);
    m_circle.Create();
}

MoveMode::~MoveMode()
{
    End();
}

void MoveMode::End()
{
    if (m_ended)
        return;
    m_ended = true;
    ModeInput::SetCursorCell(-1);
    ModeInput::ShowButtonPressed(kMoveButton, false);
    // The cursor takes its own colour back.
    SetCursorColor(kWhite);
    m_circle.Release();
}

void MoveMode::HandleInput(float, PassBits* bits)
{
    InterfaceModeStack* stack = GetStack();
    GameInterface* face = Root::Find<GameInterface>();
    if (face == nullptr || face->GetSelection().IsEmpty())
    {
        stack->PopIfTop(kModeMove);
        return;
    }
    if (!(*bits & kPassGame))
        return;
    const Vector3 centre = SelectionCentre(*face);
    float x = 0.0f;
    float y = 0.0f;
    ModeInput::GetMouseViewport(x, y);
    const Vector3 point = face->GetMousePlanePoint(x, y, centre.y, face->GetMoveRangeH());
    m_circle.SetRadius(std::hypot(point.x - centre.x, point.z - centre.z));
    m_circle.SetPosition(centre);
    if (ModeInput::WasKeyReleased(Platform::DIK_ESCAPE))
    {
        ModeInput::ClearKey(Platform::DIK_ESCAPE);
        stack->PopIfTop(kModeMove);
        return;
    }
    const Color& colour = ModeInput::IsCtrlDown() ? kMoveRed : kMoveGreen;
    m_circle.SetColor(colour);
    SetCursorColor(colour);
    if (ModeInput::IsRightDrag())
    {
        stack->Push(kModeCameraRotate);
        ModeInput::ClearButton(ModeInput::kRightButton);
    }
    if (ModeInput::GetButton(ModeInput::kLeftButton) == kKeyWentUp)
    {
        ModeInput::ClearButton(ModeInput::kLeftButton);
        stack->PopIfTop(kModeMove);
        // This mode is deleted only once the dispatch returns: its end runs now, before the height
        // mode shows its own cursor.
        End();
        if (stack->Push(kModeMoveHeight))
        {
            if (auto* next = dynamic_cast<MoveHeightMode*>(stack->GetTop()))
                next->SetMoveFlag(m_moveFlag);
        }
        return;
    }
    *bits &= ~(kPassGUI | kPassGame);
}

// MoveHeightMode.

void MoveHeightMode::Init()
{
    ModeInput::SetCursorCell(kMoveCell);
    ModeInput::ShowButtonPressed(kMoveButton, true);
    if (GameInterface* face = Root::Find<GameInterface>())
        m_offset = PlaneOffset(*face, SelectionCentre(*face));
    m_marker = MakeHeightMarker(m_offset);
    m_circle.Create();
}

MoveHeightMode::~MoveHeightMode()
{
    ModeInput::SetCursorCell(-1);
    ModeInput::ShowButtonPressed(kMoveButton, false);
    SetCursorColor(kWhite);
    ReleaseHeightMarker(m_marker);
}

void MoveHeightMode::HandleInput(float, PassBits* bits)
{
    GameInterface* face = Root::Find<GameInterface>();
    if (face == nullptr || !(*bits & kPassGame))
        return;
    const Vector3 centre = SelectionCentre(*face);
    const Vector3 target = RaisedTarget(*face, centre, m_offset);
    m_marker->SetHeight(target.y - centre.y);
    m_circle.SetRadius(m_offset.Length());
    m_circle.SetPosition(centre);
    const Color& colour = ModeInput::IsCtrlDown() ? kMoveRed : kMoveGreen;
    m_circle.SetColor(colour);
    SetCursorColor(colour);
    if (ModeInput::WasKeyReleased(Platform::DIK_ESCAPE))
    {
        ModeInput::ClearKey(Platform::DIK_ESCAPE);
        GetStack()->PopIfTop(kModeMoveHeight);
        // The height marker drew the cursor at the raised target; it goes back to the mouse.
        if (MouseControl* mouse = Root::Find<MouseControl>())
        {
            const Vector3 pixels = ModeInput::GetMousePixels();
            mouse->SetCursorPosition(pixels.x, pixels.y);
        }
        return;
    }
    if (ModeInput::IsRightDrag())
    {
        GetStack()->Push(kModeCameraRotate);
        ModeInput::ClearButton(ModeInput::kRightButton);
    }
    if (ModeInput::GetButton(ModeInput::kLeftButton) == kKeyWentUp)
    {
        ModeInput::ClearButton(ModeInput::kLeftButton);
        GetStack()->PopIfTop(kModeMoveHeight);
        // The flag handed on by the move mode is 0: a green ring.
        GiveMove(*face, target, m_moveFlag);
        return;
    }
    *bits &= ~(kPassGUI | kPassGame);
}
