#pragma once
// The order modes: how a click, a box, a right click or a drag becomes an order
// for the selected flights. The box-order modes (attack, missile attack, escort,
// a pilot's special action) follow the left-button gesture of the box modes and
// give their order when they end; the right click orders a move, an attack or an
// approach by the modifier keys; the move modes send the flights to a point in
// the plane of the selection or, in a second stage, at a height.

#include "core/GameObjectRef.h"
#include "core/Vector3.h"
#include "interface/BoxModes.h"
#include "interface/OrderVisuals.h"

#include <cstdint>

class ComplexSpecialAction;
class GamePilot;

// The box-order modes' gesture and end. A mode of the keys and buttons waits for the press, shows
// its cursor symbol, can be cancelled with Escape (no order then) and lets a right-button drag turn
// the camera meanwhile; AttackBoxMode lives only while the button that started it is held.
class BoxOrderMode : public BoxMode
{
public:
    void Init() override;
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;

protected:
    // The class's row: its cursor symbol (-1 none), the battle screen's button shown pressed while
    // it lives (null none) and its box kind; startedByPress for the mode a press starts, which has
    // neither symbol, button nor Escape.
    BoxOrderMode(int32_t kind, int32_t cursorCell, const char* button, int32_t boxKind, bool startedByPress);
    // The end of the mode: the click order for the object under the cursor, or the box order for
    // the objects in the box within "_ui_focus_range". Run by each class's destructor, where its
    // orders can still be called.
    void End();
    // The orders; the box's objects come unfiltered.
    virtual void OrderObject(BaseCarcass& object) = 0;
    virtual void OrderBox(IndexedList<GameObject>& objects) = 0;

private:
    int32_t m_cursorCell;
    const char* m_button;
    bool m_startedByPress;
    // Set when Escape ended the mode.
    int32_t m_cancelled = 0;
};

// Key "A": attacks the clicked object, or the attack targets in a box.
class AttackMode : public BoxOrderMode
{
public:
    AttackMode();
    ~AttackMode() override;

protected:
    AttackMode(int32_t kind, int32_t cursorCell, const char* button, int32_t boxKind, bool startedByPress);
    void OrderObject(BaseCarcass& object) override;
    void OrderBox(IndexedList<GameObject>& objects) override;
};

// Ctrl + left button with ships selected: the attack of the press that started it.
class AttackBoxMode final : public AttackMode
{
public:
    AttackBoxMode();
};

// Key "R": the missile attack on the clicked object, or on the attack targets in a box.
class MissileAttackMode final : public BoxOrderMode
{
public:
    MissileAttackMode();
    ~MissileAttackMode() override;

private:
    void OrderObject(BaseCarcass& object) override;
    void OrderBox(IndexedList<GameObject>& objects) override;
};

// Key "E": escorts the clicked object, or the first escort target in a box.
class EscortMode final : public BoxOrderMode
{
public:
    EscortMode();
    ~EscortMode() override;

private:
    void OrderObject(BaseCarcass& object) override;
    void OrderBox(IndexedList<GameObject>& objects) override;
};

// A special action of a pilot that needs a target: used on the clicked ship, or on the first ship
// in a box, while the pilot lives.
class SpecialTargetMode final : public BoxOrderMode
{
public:
    SpecialTargetMode();
    ~SpecialTargetMode() override;
    // The pilot whose action it is, and the action (not owned).
    void SetSpecial(GamePilot* pilot, ComplexSpecialAction* special);
    // A level change leaves no order behind.
    void OnLevelReleased() override;

private:
    void OrderObject(BaseCarcass& object) override;
    void OrderBox(IndexedList<GameObject>& objects) override;
    // Uses the action on the ship while the pilot lives and an action is set.
    void Use(GameObject* target);

    GameObjectRef m_pilot;
    ComplexSpecialAction* m_special = nullptr;
};

// The right click with ships selected, in the first tick the button is up: Ctrl on an object
// attacks it, Alt on an object approaches it (a portal is entered), anything else moves to the
// point under the cursor in the selection's plane.
class ContextOrderMode final : public InterfaceMode
{
public:
    ContextOrderMode() : InterfaceMode(kModeContextOrder) {}
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// Shift + right-button drag: the point in the plane under the cursor at the start stays, the drag
// sets the height; the move is given when the button comes up.
class MoveHeightDragMode final : public InterfaceMode
{
public:
    MoveHeightDragMode() : InterfaceMode(kModeMoveHeightDrag) {}
    ~MoveHeightDragMode() override;
    void Init() override;
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;

    const Vector3& GetOffset() const { return m_offset; }
    const MoveTargetMarker* GetMarker() const { return m_marker; }

private:
    // From the selection's centre to the point in its plane, y 0.
    Vector3 m_offset;
    MoveTargetMarker* m_marker = nullptr;
};

// Key "M", the first stage of the two-click move: a click picks the point in the plane of the
// selection, then the height mode follows.
class MoveMode final : public InterfaceMode
{
public:
    MoveMode() : InterfaceMode(kModeMove) {}
    ~MoveMode() override;
    void Init() override;
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;

    const CircleLine& GetCircle() const { return m_circle; }

private:
    // Removes the cursor symbol and colour and the range ring; once, before the height mode
    // starts or at the end.
    void End();

    // Handed to the height mode; never set.
    int32_t m_moveFlag = 0;
    bool m_ended = false;
    // The range ring around the selection, out to the point under the cursor.
    CircleLine m_circle;
};

// The second stage of the two-click move: the mouse sets the height above the point of the first
// click, and a click gives the move.
class MoveHeightMode final : public InterfaceMode
{
public:
    MoveHeightMode() : InterfaceMode(kModeMoveHeight) {}
    ~MoveHeightMode() override;
    void Init() override;
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;

    void SetMoveFlag(int32_t flag) { m_moveFlag = flag; }
    const Vector3& GetOffset() const { return m_offset; }
    const MoveTargetMarker* GetMarker() const { return m_marker; }
    const CircleLine& GetCircle() const { return m_circle; }

private:
    Vector3 m_offset;
    int32_t m_moveFlag = 0;
    MoveTargetMarker* m_marker = nullptr;
    // The ring around the selection through the point of the first click.
    CircleLine m_circle;
};

// The extents of the playing area, which the strategic map's view gives.
struct PlayingArea
{
    // "ExpandDistance" of "DATA\AI\AI.ini".
    float expandDistance = 0.0f;
    float viewWidth = 0.0f;
    float viewDepth = 0.0f;
    // The map's scale divisor while the map is shown, else 1.
    float scaleDivisor = 1.0f;
};

// A target beyond the playing area goes to the border point on the line from the centre to it;
// a target straight beyond the centre's own coordinate goes to the border along that axis.
Vector3 ClampToPlayingArea(const Vector3& target, const Vector3& centre, const PlayingArea& area);
