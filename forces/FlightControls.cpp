/*
 * Turns orders for a flight into command objects for its ships, works out where each ship belongs
 * in the formation, and tracks whether the flight is selected. Single-leader orders build a
 * command on the stack and hand it to the leader's ship, which must exist for anything to be sent.
 * Formation places are computed around the leader from its position and flattened heading, and are
 * kept while a bitwise key of those inputs stays the same. Selection works in two steps: selecting
 * or deselecting only changes flag bits, and a later update turns them into rings and one message.
 */
#include "forces/FlightControls.h"

#include "ai/CommandKinds.h"
#include "core/Log.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/BigCarcass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The frame of a formation: the leader's forward axis, flattened, and the places around it.
struct FormationFrame
{
    Vector3 position;
    Vector3 forward;
};

// The leader's forward axis without its vertical part; +X when it is shorter than minLength (or
// zero).
Vector3 FlatForward(const ShipCarcass& leader, float minLength)
{
    // A leader climbing with the axis (0.6, 0.8, 0) flattens to (0.6, 0, 0) and is scaled back to
    // (1, 0, 0), so the formation stays level however the leader pitches.
    Vector3 forward = leader.GetOrientation().GetAxisZ();
    forward.y = 0.0f;
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // The zero test is needed besides minLength because UpdateFormation passes 0, and 0 < 0 would
    // let the division by zero through. A NaN length fails both comparisons, so only isfinite
    // catches it.
    if (length == 0.0f || length < minLength || !std::isfinite(length))
        return Vector3(1.0f, 0.0f, 0.0f);
    return forward * (1.0f / length);
}

// The places of a flight whose formation object is missing.
DefaultShipFormation& FallbackFormation()
{
    // One instance, made on first use, serves every flight that has no formation object of its
    // own.
    static DefaultShipFormation formation;
    return formation;
}
} // namespace

// FlightAIControl.

FlightAIControl::FlightAIControl()
{
    AddVariable(m_formationName, "");
}

FlightAIControl::~FlightAIControl() = default;

bool FlightAIControl::Load(StreamIn& in)
{
    if (!VarStruct::Load(in))
        return false;
    // The load must force: the name passed is the stored one, so an unforced call would return at
    // once and leave no formation made from it. Update is off, so loading sends no orders to
    // ships. The result is not checked, and an empty name still counts as a good load.
    SetFormation(m_formationName.Get().c_str(), false, true);
    return true;
}

ShipFlight* FlightAIControl::GetFlight() const
{
    // The cast is unchecked, so this control may only be owned by a ShipFlight; a null owner stays
    // null.
    return static_cast<ShipFlight*>(GetOwner());
}

int FlightAIControl::SendToLeader(Command& command)
{
    ShipFlight* flight = GetFlight();
    ShipCarcass* leader = flight != nullptr ? flight->GetLeaderShip() : nullptr;
    if (leader == nullptr)
        return 0;
    // The command is a local of the calling order, so this pointer is valid only until that order
    // returns. The answer 1 means that a leader was handed the command, not that it obeyed.
    leader->OnCommand(&command);
    return 1;
}

template <class Order> int FlightAIControl::OrderLeader(BaseCarcass* target)
{
    // Order can be any command class that is constructed from a target alone. The target is not
    // tested here, so a null one is passed on to the command's constructor.
    Order command(target);
    return SendToLeader(command);
}

int FlightAIControl::MoveTo(const Vector3& position, int32_t engage)
{
    CommandManeuver command(position, engage);
    return SendToLeader(command);
}

int FlightAIControl::MoveToObject(BaseCarcass* target)
{
    ShipFlight* flight = GetFlight();
    ShipCarcass* leader = flight != nullptr && target != nullptr ? flight->GetLeaderShip() : nullptr;
    if (leader == nullptr)
        return 0;
    const Vector3 from = leader->GetPosition();
    const Vector3 offset = target->GetPosition() - from;
    const float length = offset.Length();
    // Besides having no direction to fly in, a zero length would be the divisor of the scaling
    // below.
    if (length == 0.0f)
        return 0;
    // The stopping gap is half the target's size plus 1.45 leader sizes. With a length of 1000, a
    // target of 200 and a leader of 40 it is 100 + 58, so the leader flies 842 along the line.
    // When it is already inside the gap the distance is clamped to 0 and it is sent to its own
    // position instead of backwards.
    const float distance = std::max(
        length - 0.5f * target->GetSize() - (0.95f * leader->GetSize() + 0.5f * leader->GetSize()), 0.0f);
    // A ship of a group at war with the player's group is fought on the way; pilots stand in no
    // relation until groups and diplomacy exist.
    int32_t engage = 0;
    if (target->IsKindOf(ShipCarcass::GetStaticClassID()))
    {
        GamePilot* pilot = static_cast<ShipCarcass*>(target)->GetPilot();
        // Only relation 1 (war) sets engage; a neutral or friendly ship, a ship without a pilot
        // and a target that is no ship all leave it at 0.
        engage = pilot != nullptr && pilot->GetRelationToPlayerGroup() == 1 ? 1 : 0;
    }
    CommandManeuver command(from + offset * (distance / length), engage);
    leader->OnCommand(&command);
    return 1;
}

int FlightAIControl::ComeToHangar(BaseCarcass* carrier)
{
    if (GetFlight() == nullptr || carrier == nullptr)
        return 0;
    // The helper's answer is dropped, so 1 here says only that the flight and the carrier exist.
    OrderLeader<CommandComeToHangar>(carrier);
    return 1;
}

int FlightAIControl::Stop(int32_t engage)
{
    CommandStop command(engage);
    return SendToLeader(command);
}

int FlightAIControl::RoundPatrol(const DynamicArray<Vector3>& points, int32_t loop, int32_t engage)
{
    CommandRoundPatrol command(points, loop, engage);
    return SendToLeader(command);
}

int FlightAIControl::Attack(BaseCarcass* target)
{
    return OrderLeader<CommandAttack>(target);
}

int FlightAIControl::OrderEach(IndexedList<BaseCarcass>& targets, int (FlightAIControl::*order)(BaseCarcass*))
{
    ShipFlight* flight = GetFlight();
    if (flight == nullptr || flight->GetMemberCount() == 0)
        return 0;
    // The leader receives one command per target, in list order. The single answers are ignored,
    // so a flight with members but no leader still answers 1.
    for (int32_t i = 0; i < targets.GetCount(); ++i)
        (this->*order)(targets.GetItem(i));
    return 1;
}

int FlightAIControl::AttackList(IndexedList<BaseCarcass>& targets)
{
    return OrderEach(targets, &FlightAIControl::Attack);
}

int FlightAIControl::AttackMissile(BaseCarcass* target)
{
    return OrderLeader<CommandAttackMissle>(target);
}

int FlightAIControl::AttackMissileList(IndexedList<BaseCarcass>& targets)
{
    return OrderEach(targets, &FlightAIControl::AttackMissile);
}

int FlightAIControl::Escort(BaseCarcass* target)
{
    return OrderLeader<CommandEscort>(target);
}

int FlightAIControl::ComeToPortal(BaseCarcass* portal)
{
    if (GetFlight() == nullptr || portal == nullptr)
        return 0;
    // A big ship leader goes through the portal itself; every other leader flies to it.
    ShipFlight* flight = GetFlight();
    // A missing leader falls through to MoveToObject, which looks the leader up again and answers
    // 0.
    ShipCarcass* leader = flight->GetLeaderShip();
    if (leader != nullptr && leader->IsKindOf(BigShip::GetStaticClassID()))
        return OrderLeader<CommandComeToPortal>(portal);
    return MoveToObject(portal);
}

int FlightAIControl::SendCommandToAll(Command* command, bool skipLeader)
{
    ShipFlight* flight = GetFlight();
    if (flight == nullptr)
        return 0;
    // With the flag set but no leader, this is null and no ship is left out. All ships receive the
    // same command object, one after another.
    ShipCarcass* leader = skipLeader ? flight->GetLeaderShip() : nullptr;
    for (auto it = flight->ShipsBegin(); it != flight->ShipsEnd(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        if (ship != leader || !skipLeader)
            ship->OnCommand(command);
    }
    return 1;
}

std::unique_ptr<Formation> FlightAIControl::CreateFormation(const char* name)
{
    // A null name is treated as the empty one, which matches neither built-in name and so ends in
    // a script-driven formation. SetFormation turns both away before it gets here.
    const String formationName(name != nullptr ? name : "");
    if (formationName == "DefaultShipFormation" || formationName == "shipFormation")
        return std::make_unique<DefaultShipFormation>();
    LogWarn("FlightAIControl::CreateFormation(\"%s\") results in creation of ScriptDrivenFormation instance, "
            "which "
            "dramatically decreases performance\n",
            formationName.c_str());
    return std::make_unique<ScriptDrivenFormation>(formationName.c_str());
}

int FlightAIControl::SetFormation(const char* name, bool update, bool force)
{
    if (!force && name != nullptr && m_formationName.Get() == name)
        return 1;
    m_formation.reset();
    // The formation is not part of the places' key, so without this reset a leader that has not
    // moved would go on getting the old formation's places.
    m_placesKept = false;
    // This also holds when no formation follows, because the fallback that then stands in is a
    // built-in one.
    m_builtInFormation = true;
    if (name == nullptr || *name == '\0')
        return 0;
    m_formation = CreateFormation(name);
    m_builtInFormation = dynamic_cast<DefaultShipFormation*>(m_formation.get()) != nullptr;
    if (m_formation == nullptr)
        return 0;
    // The name is stored last: Load passes a pointer into this very variable, so the text must not
    // change while it is still being read.
    m_formationName.Set(String(name));
    if (update)
        UpdateFormation();
    return 1;
}

bool FlightAIControl::PlacesKey::operator==(const PlacesKey& other) const
{
    // Bits, not values: -0 and 0 or two NaNs could give other places.
    return count == other.count && std::memcmp(values, other.values, sizeof(values)) == 0;
}

const Vector3Array& FlightAIControl::GetWorldPlaces(ShipCarcass& leader, float minLength, float size)
{
    // The flight is used without a test; callers must have made sure that the control has an
    // owner.
    const int32_t count = GetFlight()->GetShipCount();
    const Vector3 position = leader.GetPosition();
    const Quaternion orientation = leader.GetOrientation();
    // Everything the built-in places depend on must be in this key: three position, four
    // orientation and two parameter values fill the nine floats. As minLength is among them,
    // UpdateFormation (0) and WhereIsMyPosition (0.001) never share kept places.
    const PlacesKey key{count,
                        {position.x, position.y, position.z, orientation.x, orientation.y, orientation.z,
                         orientation.w, minLength, size}};
    if (m_placesKept && key == m_placesKey)
        return m_places;
    const Vector3 forward = FlatForward(leader, minLength);
    // The heading becomes a turn about the vertical axis measured from +Z: forward (0, 0, 1) gives
    // 0 and (1, 0, 0) gives a quarter turn.
    const Quaternion rotation = Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(forward.x, forward.z));
    Formation& formation = m_formation != nullptr ? *m_formation : FallbackFormation();
    // The places are written into the member array, so the reference returned is overwritten by
    // the next call that has to compute them anew.
    formation.GetWorldSlots(size, count, position, rotation, m_places);
    // Any other formation (a script's) is asked every time: it may answer differently.
    m_placesKept = m_builtInFormation;
    m_placesKey = key;
    return m_places;
}

void FlightAIControl::UpdateFormation()
{
    ShipFlight* flight = GetFlight();
    // Unlike WhereIsMyPosition, this does nothing without a formation object; the fallback places
    // are never sent out as orders.
    ShipCarcass* leader = flight != nullptr && m_formation != nullptr ? flight->GetLeaderShip() : nullptr;
    if (leader == nullptr)
        return;
    const Vector3Array& places = GetWorldPlaces(*leader, 0.0f, flight->GetMaxShipSize());
    int32_t i = 0;
    // Ships and places are paired by position in the member order, and ships beyond the last place
    // get no order.
    for (auto it = flight->ShipsBegin(); it != flight->ShipsEnd() && i < places.GetCount(); ++it, ++i)
    {
        CommandManeuver command(places[i], 0);
        (*it)->GetShip()->OnCommand(&command);
    }
}

void FlightAIControl::WhereIsMyPosition(ShipCarcass* ship, Vector3* position, Vector3* velocity)
{
    ShipFlight* flight = GetFlight();
    // Both output pointers must be valid, as they are written on every path, this one included.
    if (flight == nullptr || ship == nullptr)
    {
        *position = ship != nullptr ? ship->GetPosition() : Vector3();
        *velocity = Vector3();
        return;
    }
    float size = 0.0f;
    const int32_t index = flight->GetShipIndex(ship, size);
    ShipCarcass* leader = flight->GetLeaderShip();
    if (leader == nullptr)
    {
        LogError("FlightAIControl(flight=%s)::WhereIsMyPosition(%s) - нет лидера в звене!\n",
                 flight->GetName().GetString().c_str(), ship->GetName().GetString().c_str());
        // The ship then stands in as its own leader, so the caller still gets places around a real
        // position.
        leader = ship;
    }
    *velocity = leader->GetPhysicsVelocity();
    const Vector3 leaderPosition = leader->GetPosition();
    if (index < 0)
    {
        *position = leaderPosition;
        return;
    }
    const Vector3Array& places = GetWorldPlaces(*leader, 0.001f, size);
    *position = places[index % Formation::kSlotCount];
    // Member 8 with six places takes place 2 (8 mod 6) in row 1 (8 div 6); members 0 to 5 are in
    // row 0 and are done.
    const int32_t row = index / Formation::kSlotCount;
    if (row == 0)
        return;
    // Members beyond the six places fly further rows of the formation, each one the formation's
    // depth and two ship sizes further back.
    const Vector3 forward = FlatForward(*leader, 0.001f);
    // Depth is how far the rearmost place lies behind the leader along its heading, and stays 0
    // when none is behind. With a place 80 behind and a largest ship of 30, each row is 80 + 60 =
    // 140 further back, so row 2 is moved by 280.
    float depth = 0.0f;
    for (int32_t k = 0; k < places.GetCount(); ++k)
        depth = std::max(depth, -(places[k] - leaderPosition).Dot(forward));
    *position -= forward * (static_cast<float>(row) * (depth + 2.0f * flight->GetMaxShipSize()));
}

bool FlightAIControl::IsSeenByTeam(GameTeam* team)
{
    ShipFlight* flight = GetFlight();
    if (team == nullptr || flight == nullptr)
        return false;
    for (auto it = team->GroupsBegin(); it != team->GroupsEnd(); ++it)
    {
        GameObject* group = (*it)->Peek();
        // The dead test comes before the cast and the question, and the first group that sees the
        // flight settles the answer.
        if (group != nullptr && !group->IsDead() && static_cast<ShipGroup*>(group)->SeesObject(flight))
            return true;
    }
    return false;
}

// FlightUIControl.

FlightUIControl::FlightUIControl()
{
    AddVariable(m_flags, "");
    AddVariable(m_color, "");
}

ShipFlight* FlightUIControl::GetFlight() const
{
    return static_cast<ShipFlight*>(GetOwner());
}

int FlightUIControl::Select()
{
    ShipFlight* flight = GetFlight();
    if (flight == nullptr || IsSelected())
        return 0;
    // Counts the ships not heading for the base; one is enough to make the flight selectable.
    int32_t count = 0;
    for (auto it = flight->ShipsBegin(); it != flight->ShipsEnd(); ++it)
    {
        if ((*it)->GetTask() != PilotHolder::kTaskToBase)
            ++count;
    }
    if (count == 0)
    {
        // Every ship heads for the base: the interface's ship selection lets the flight go.
        if (GameInterface* face = Root::GetGameInterface())
            face->GetSelection().Remove(flight);
        return 0;
    }
    // Flags 0 become 3. No ring changes until UpdateSelection finds the changed bit.
    SetFlags(GetFlags() | kSelected | kSelectionChanged);
    return 1;
}

void FlightUIControl::Deselect()
{
    // Flags 1 or 3 become 2, so a flight selected and deselected between two updates reports only
    // its final state.
    if (IsSelected())
        SetFlags((GetFlags() & ~kSelected) | kSelectionChanged);
}

void FlightUIControl::UpdateSelection()
{
    ShipFlight* flight = GetFlight();
    if (flight == nullptr || (GetFlags() & kSelectionChanged) == 0)
        return;
    // This walks members, not ships, so a member may have no ship and is skipped.
    for (auto it = flight->MembersBegin(); it != flight->MembersEnd(); ++it)
    {
        PilotHolder* holder = *it;
        ShipCarcass* ship = holder->GetShip();
        if (ship == nullptr)
            continue;
        if (holder->GetTask() == PilotHolder::kTaskToBase)
            RingOff(ship);
        else
            ApplyRing(ship);
    }
    // The message carries 1 for selected and 0 for not. The changed bit is still set while it is
    // dispatched and is cleared afterwards, so 3 becomes 1 and 2 becomes 0.
    ForceMessage message(ForceMessage::MSG_SELECTION_CHANGED, GetFlags() & kSelected);
    DispatchMessage(&message);
    SetFlags(GetFlags() & ~kSelectionChanged);
}

void FlightUIControl::ApplyRing(ShipCarcass* ship)
{
    // In a selected flight a homebound ship without a ring passes this test, and the task check
    // below then keeps its ring off.
    if (ship == nullptr || ship->IsRingWanted() == IsSelected())
        return;
    ShipFlight* flight = GetFlight();
    PilotHolder* holder = flight != nullptr ? flight->FindHolderByShip(ship) : nullptr;
    // A ship that is no member, or a control without a flight, has no holder and so gets no ring.
    const bool on = IsSelected() && holder != nullptr && holder->GetTask() != PilotHolder::kTaskToBase;
    ship->SetSelectionRing(on, false);
}

void FlightUIControl::RingOff(ShipCarcass* ship)
{
    if (ship != nullptr)
        ship->SetSelectionRing(false, false);
}
