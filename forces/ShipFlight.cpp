/*
 * Runs a flight: an ordered list of pilot holders plus an AI control that takes the orders and a
 * UI control for rings, selection and colour. When m_hasLeader is set the leader sits at index 0,
 * and adding, removing, electing and purging all work around that rule. Membership changes end in
 * ReportMembersChanged, which drops the cached ship count and sends a message through the controls
 * up to the group; Update announces the change again later. Dead members stay listed until
 * RemoveDeadMembers runs, so queries that need a current leader or list call it first.
 */
#include "forces/ShipFlight.h"

#include "ai/AIParameters.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Console.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "forces/DiplomacyManager.h"
#include "forces/FlightControls.h"
#include "forces/GameTeam.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "gui/GUIStandartColors.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// These objects register the class and its creator during static initialisation; the row and the
// creator must carry the same id, 51.
const ClassRegistrar kShipFlightRow(51, "ShipFlight", 0);
const ClassID CLSID_ShipFlight(51);
const ClassFactoryRegistrar kShipFlightCreator(CLSID_ShipFlight, &CreateNew<ShipFlight>);

// The smallest record a member takes in either stream form: task, previous task and a pilot id
// or a name's length.
constexpr int64_t kMinHolderBytes = 12;

constexpr const char* kFlightColorNames[] = {"ColorGroupBase", "ColorGroup1", "ColorGroup2", "ColorGroup3",
                                             "ColorGroup4",    "ColorGroup5", "ColorGroup6"};

// The order in which a new leader is looked for among the members' tasks.
constexpr int32_t kElectionOrder[] = {PilotHolder::kTaskAttack,  PilotHolder::kTaskDefence,
                                      PilotHolder::kTaskStealth, PilotHolder::kTaskMissileDefence,
                                      PilotHolder::kTaskRepair,  PilotHolder::kTaskToBase};

bool HolderHasShip(PilotHolder* holder)
{
    return holder->GetShip() != nullptr;
}

bool HolderHasPilot(PilotHolder* holder)
{
    return holder->GetPilot() != nullptr;
}
} // namespace

Color GetFlightColor(int32_t colorIndex)
{
    // Index 3 gives "ColorGroup3"; -1 or 7 lies outside the seven names and gives
    // "ColorGroupNoSelect". Without the colour table the answer is white.
    const char* name =
        colorIndex >= 0 && colorIndex <= 6 ? kFlightColorNames[colorIndex] : "ColorGroupNoSelect";
    return g_StandartColors != nullptr ? g_StandartColors->GetColor(name) : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// The base builds both controls before the body runs, so they can be registered as variables and
// given their owner here. The owner is set before the formation and colour are passed to them.
ShipFlight::ShipFlight(GameObject* group, int32_t colorIndex)
    : ControlPair(new FlightAIControl(), new FlightUIControl()), m_group(group), m_colorIndex(colorIndex)
{
    AddVariable(m_colorIndex, "");
    AddVariable(m_hasLeader, "");
    AddVariable(m_ambush, "");
    AddVariable(m_flags, "");
    AddVariable(m_shipCount, "");
    AddVariable(*GetAIControl(), "");
    AddVariable(*GetUIControl(), "");
    GetAIControl()->SetOwner(this);
    GetUIControl()->SetOwner(this);
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_SHIPFLIGHTS, *this);
    GetAIControl()->SetFormation("DefaultShipFormation", false, false);
    GetUIControl()->SetColor(GetFlightColor(colorIndex));
}

ShipFlight::~ShipFlight()
{
    // MoveToTrash has already dropped the controls of a trashed flight. In that case DeleteHolders
    // lets go of any holders left without rings or messages; otherwise the members leave the full
    // way.
    if (GetUIControl() != nullptr)
        ClearMembers();
    else
        DeleteHolders();
    DropControls();
    // The group is told last, because the reports sent while members leave still travel to it as
    // the parent.
    if (ShipGroup* group = RTTI_cast<ShipGroup>(m_group.Peek()))
        group->ForgetFlight(this);
}

const ClassID& ShipFlight::GetStaticClassID()
{
    return CLSID_ShipFlight;
}

bool ShipFlight::IsKindOf(const ClassID& id) const
{
    return id == CLSID_ShipFlight || GameObject::IsKindOf(id);
}

FlightAIControl* ShipFlight::GetAIControl() const
{
    return static_cast<FlightAIControl*>(GetPrimaryControl());
}

FlightUIControl* ShipFlight::GetUIControl() const
{
    return static_cast<FlightUIControl*>(GetSecondaryControl());
}

void ShipFlight::DropControls()
{
    // The controls are registered variables of this flight, so each is unregistered before it is
    // destroyed and the variable list keeps no reference to a deleted control. The null tests let
    // the destructor call this again after MoveToTrash.
    if (GetAIControl() != nullptr)
        RemoveVariable(*GetAIControl());
    if (GetUIControl() != nullptr)
        RemoveVariable(*GetUIControl());
    DestroyControls();
}

void ShipFlight::MoveToTrash()
{
    GameTeam::NoteSidesChanged();
    // The members must leave while the controls still exist: RemoveMember needs the UI control to
    // take off the rings, and its reports pass through the pair.
    ClearMembers();
    DropControls();
    GameObject::MoveToTrash();
}

void ShipFlight::InvalidateShipCount()
{
    // -1 means not counted; the next GetShipCount walks the members and stores the result.
    m_shipCount.Set(-1);
    NoteMembersChanged();
    GameTeam::NoteSidesChanged();
}

void ShipFlight::NoteMembersChanged()
{
    // One count for all flights: a stamp read from one flight never matches another's.
    static uint64_t lastStamp = 0;
    m_membersStamp = ++lastStamp;
}

void ShipFlight::ForgetGroup()
{
    GameTeam::NoteSidesChanged();
    m_group.Release();
}

bool ShipFlight::AssignUID()
{
    InvalidateShipCount();
    return GameObject::AssignUID();
}

// Messages.

int ShipFlight::ProcessMessage(ForceMessage* message)
{
    // A 0 from the pair ends the handling: no holder changes its task and the group does not get
    // the message.
    if (ControlPair::ProcessMessage(message) == 0)
        return 0;
    if (message->kind == ForceMessage::MSG_CMD_DOCK_CANCEL || message->kind == ForceMessage::MSG_CMD_DOCK)
    {
        const uint32_t shipID = static_cast<uint32_t>(message->words[0]);
        GameObject* object = FindGameObjectByUID(UniqID(shipID));
        auto* ship = object != nullptr && object->IsKindOf(ShipCarcass::GetStaticClassID())
                         ? static_cast<ShipCarcass*>(object)
                         : nullptr;
        // An unknown id, an object that is no ship and a ship of another flight all end as a null
        // holder, since FindHolderByShip answers null for a null ship.
        PilotHolder* holder = FindHolderByShip(ship);
        if (holder == nullptr)
            Log(" ShipFlight::ProcessMessage MSG_CMD_DOCK_CANCEL: flight = %s  shipUID = %d - ship not "
                "found\n",
                GetName().GetString().c_str(), static_cast<int>(shipID));
        else if (message->kind == ForceMessage::MSG_CMD_DOCK_CANCEL)
            holder->RestoreTask();
        else if (message->words[1] != 0)
        {
            // Reached only by a dock message whose words[1] is not 0. With 0 the member keeps its
            // task, and the message still goes up to the group.
            holder->SetToBase();
            if (FlightUIControl* ui = GetUIControl())
                ui->RingOff(ship);
        }
    }
    DispatchMessage(message);
    return 1;
}

ControlPair* ShipFlight::GetParent()
{
    return dynamic_cast<ControlPair*>(m_group.Get());
}

int ShipFlight::DispatchMessage(ForceMessage* message)
{
    ControlPair* parent = GetParent();
    if (parent == nullptr)
        return 0;
    // The sender is replaced on the way up, so the group sees this flight as the sender and not
    // whoever sent the message to the flight.
    message->sender = this;
    parent->ProcessMessage(message);
    return 1;
}

String ShipFlight::GetFullName()
{
    ControlPair* parent = GetParent();
    if (parent == nullptr)
        return GetName().GetString();
    String name;
    // Each level puts its parent's full name in front: a parent answering "Red/Wing" and a flight
    // named "One" give "Red/Wing/One".
    name.Format("%s/%s", parent->GetFullName().c_str(), GetName().GetString().c_str());
    return name;
}

void ShipFlight::ReportMembersChanged()
{
    // The flag makes Update announce the change later. The count is dropped before the message
    // goes out, so a listener asking for it during the message gets a fresh one.
    SetFlagBits(kMembersChanged);
    InvalidateShipCount();
    ForceMessage message(ForceMessage::MSG_MEMBERS_CHANGED, static_cast<GameObject*>(this));
    ProcessMessage(&message);
}

// Members.

int32_t ShipFlight::IndexOfPilot(const GamePilot* pilot)
{
    if (pilot == nullptr)
        return -1;
    for (int32_t i = 0; i < m_members.GetCount(); ++i)
    {
        // Compares with the pilot held, dead or not, so that RemoveMember can still find a member
        // that has just died.
        if (m_members.GetItem(i)->PeekPilot() == pilot)
            return i;
    }
    return -1;
}

int ShipFlight::AddMember(GamePilot* pilot)
{
    if (pilot == nullptr || pilot->IsDead() || IndexOfPilot(pilot) >= 0)
        return 0;
    auto* holder = new PilotHolder(this, pilot);
    holder->SetTask(PilotHolder::kTaskNone);
    ShipCarcass* ship = pilot->GetShip();
    // The flight the pilot flew for may still hold it and is no longer told when it dies.
    if (ShipFlight* previous = pilot->GetFlight(); previous != nullptr && previous != this)
        previous->m_membersUnchecked = true;
    pilot->SetFlight(this);
    if (ship != nullptr)
    {
        // A ship joining a led flight goes to the end as an attacker. Without a live leader it is
        // put in front and leads: a list holding only shipless C becomes B, C when B joins with a
        // ship.
        if (GetLeaderPilot() != nullptr)
        {
            holder->SetTask(PilotHolder::kTaskAttack);
            m_members.Append(holder);
        }
        else
        {
            holder->SetTask(PilotHolder::kTaskLeader);
            m_members.InsertBefore(0, holder);
            m_hasLeader.Set(true);
        }
        if (FlightUIControl* ui = GetUIControl())
            ui->ApplyRing(ship);
    }
    else
    {
        // A pilot without a ship keeps task 0, which is not in kElectionOrder, so it is not
        // elected while it has that task.
        m_members.Append(holder);
    }
    // Done after the task is given, so that task is the one remembered: a new leader in base gets
    // task 4 with 1 to return to.
    if (pilot->GetLocationState() == GamePilot::kLocationInBase)
        holder->SetToBase();
    ReportMembersChanged();
    return 1;
}

int ShipFlight::AddShip(ShipCarcass* ship)
{
    return ship != nullptr ? AddMember(ship->GetPilot()) : 0;
}

int ShipFlight::RemoveMember(GamePilot* pilot)
{
    // Also for a pilot that is no member: a pilot leaving its flight lets go of it after this.
    GameTeam::NoteSidesChanged();
    m_cloakFlag = 0;
    const int32_t index = IndexOfPilot(pilot);
    if (index < 0)
        return 0;
    // Only the flag is cleared here. The next RemoveDeadMembers elects a successor, and until then
    // GetLeaderPilot answers null.
    if (index == 0 && m_hasLeader.Get())
        m_hasLeader.Set(false);
    // The ship is fetched while the pilot is certainly still in memory: deleting the holder below
    // drops a reference that may be the last, so the pilot must not be used after that.
    ShipCarcass* ship = pilot->IsDead() ? nullptr : pilot->GetShip();
    pilot->ForgetFlight(this);
    if (ship != nullptr)
    {
        if (FlightUIControl* ui = GetUIControl())
            ui->RingOff(ship);
    }
    delete m_members.RemoveAt(index);
    ReportMembersChanged();
    return 1;
}

int ShipFlight::RemoveShip(ShipCarcass* ship)
{
    if (ship == nullptr)
        return 0;
    m_cloakFlag = 0;
    return RemoveMember(ship->GetPilot());
}

// The quiet way to empty the flight: pilots are told to forget it, but no ring is removed and no
// message is sent. m_hasLeader is left as it was. The destructor uses it once the controls are
// gone, and both loaders use it before they read new members.
void ShipFlight::DeleteHolders()
{
    NoteMembersChanged();
    GameTeam::NoteSidesChanged();
    while (PilotHolder* holder = m_members.RemoveAt(0))
    {
        if (GamePilot* pilot = holder->PeekPilot())
            pilot->ForgetFlight(this);
        delete holder;
    }
}

void ShipFlight::ClearMembers()
{
    m_cloakFlag = 0;
    // While this flag is set, Update sends no MSG_FORCE_CHANGED. The single removals still report
    // themselves, and one more report follows at the end.
    SetFlagBits(kClearing);
    while (PilotHolder* holder = m_members.GetItem(0))
    {
        if (GamePilot* pilot = holder->PeekPilot())
        {
            // RemoveMember deletes the holder itself. The pilot of item 0 is its own first match
            // in the list, so the holder removed is the one just looked at. Item 0 is fetched anew
            // on every pass because the list shifts.
            RemoveMember(pilot);
        }
        else
        {
            delete m_members.RemoveAt(0);
        }
    }
    ClearFlagBits(kClearing);
    ReportMembersChanged();
}

void ShipFlight::KillAll()
{
    SetFlagBits(kClearing);
    while (PilotHolder* holder = m_members.GetItem(0))
    {
        GamePilot* pilot = holder->PeekPilot();
        if (pilot == nullptr)
        {
            delete m_members.RemoveAt(0);
            continue;
        }
        ShipCarcass* ship = pilot->IsDead() ? nullptr : pilot->GetShip();
        // The holder's reference goes with it: the pilot stays in memory for the kills below.
        GameObjectRef keep(pilot);
        // The pilot leaves the flight before anything is killed, so the flight no longer lists it
        // when the ship dies. The ship was fetched above because the holder is gone after this.
        RemoveMember(pilot);
        if (ship != nullptr && !ship->IsDead())
            ship->Kill();
        // Tested again because killing the ship may already have killed the pilot.
        if (!pilot->IsDead())
            pilot->Kill();
    }
    ClearFlagBits(kClearing);
    ReportMembersChanged();
}

void ShipFlight::RemoveDeadMembers()
{
    // The walk over the members is skipped while the last purge found them sound and nothing has
    // set the mark since. The election below does not depend on this: it is tried at every call
    // while there is no leader.
    if (m_membersUnchecked || IsDead())
        PurgeMembers();
    if (!m_hasLeader.Get())
        ElectLeader();
}

void ShipFlight::PurgeMembers()
{
    bool removed = false;
    bool sound = true;
    // Goes backwards so that removing an entry does not shift those still to be visited.
    for (int32_t i = m_members.GetCount() - 1; i >= 0; --i)
    {
        PilotHolder* holder = m_members.GetItem(i);
        if (GamePilot* pilot = holder->GetPilot())
        {
            // A member is sound when its pilot flies for this flight and is listed once. A pilot
            // at 1 and 3 is unsound, because at i = 3 IndexOfPilot answers 1; the mark then stays
            // set and the next call walks the list again.
            sound = sound && pilot->GetFlight() == this && IndexOfPilot(pilot) == i;
            continue;
        }
        // Index 0 is the leader's place, so losing that entry leaves the flight without a leader
        // until ElectLeader runs.
        if (i == 0)
            m_hasLeader.Set(false);
        if (GamePilot* pilot = holder->PeekPilot())
            pilot->ForgetFlight(this);
        delete m_members.RemoveAt(i);
        removed = true;
    }
    // Before the report: a listener may hand a member to another flight.
    m_membersUnchecked = !sound;
    if (removed)
        ReportMembersChanged();
}

void ShipFlight::Disband()
{
    ShipGroup* group = GetGroup();
    while (group != nullptr && GetShipCount() >= 1)
    {
        ShipCarcass* ship = nullptr;
        // Takes the last ship first, so that the leader at index 0 is the last to go and needs no
        // successor in between. Members without a ship are passed over and stay in this flight.
        for (int32_t i = m_members.GetCount() - 1; i >= 0 && ship == nullptr; --i)
            ship = m_members.GetItem(i)->GetShip();
        // The count is cached and may promise a ship that no member has any longer. Leaving here
        // is what ends the loop then, since nothing would be removed and the count would stay.
        if (ship == nullptr)
        {
            LogError("Flight %s contains NULL pointer as flight->LastShip()\n", GetFullName().c_str());
            return;
        }
        // The ship leaves this flight before the other one takes it in, so AddMember there finds
        // no former flight to mark as unchecked.
        RemoveShip(ship);
        group->GetOrCreateFlight(HashString())->AddShip(ship);
    }
}

void ShipFlight::ElectLeader()
{
    // The task is the outer loop, so its rank counts before the place in the list: with a defender
    // at 0 and an attacker at 1 the attacker leads. Among equal tasks the first member with a live
    // ship wins. When none fits, the flight stays without a leader.
    for (const int32_t task : kElectionOrder)
    {
        for (int32_t i = 0; i < m_members.GetCount(); ++i)
        {
            PilotHolder* holder = m_members.GetItem(i);
            if (holder->GetTask() != task)
                continue;
            if (ShipCarcass* ship = holder->GetShip())
            {
                SetLeaderByShip(ship);
                return;
            }
        }
    }
}

void ShipFlight::SetLeader(GamePilot* pilot)
{
    // The old leader steps down before the new one is looked up. A null pilot or one that is no
    // member therefore leaves the flight without a leader, and the next RemoveDeadMembers holds an
    // election.
    if (m_hasLeader.Get())
    {
        if (PilotHolder* current = m_members.GetItem(0))
            current->SetTask(PilotHolder::kTaskAttack);
        m_hasLeader.Set(false);
    }
    const int32_t index = IndexOfPilot(pilot);
    if (index < 0)
        return;
    // Moves the holder to the front and keeps the order of the others: A, B, C with C chosen
    // becomes C, A, B.
    PilotHolder* holder = m_members.RemoveAt(index);
    m_members.InsertBefore(0, holder);
    if (holder->GetTask() == PilotHolder::kTaskToBase)
    {
        // Passing through the leader task makes it the remembered one. A member with task 4 and
        // previous 2 ends with task 4 and previous 1, so RestoreTask later brings it back as
        // leader.
        holder->SetTask(PilotHolder::kTaskLeader);
        holder->SetTask(PilotHolder::kTaskToBase);
    }
    else
    {
        holder->SetTask(PilotHolder::kTaskLeader);
    }
    m_hasLeader.Set(true);
    // No message is sent from here; the flag lets the next Update announce the new leader.
    SetFlagBits(kMembersChanged);
}

void ShipFlight::SetLeaderByShip(ShipCarcass* ship)
{
    SetLeader(ship != nullptr ? ship->GetPilot() : nullptr);
}

// Lookups.

ShipGroup* ShipFlight::GetGroup()
{
    return RTTI_cast<ShipGroup>(m_group.Get());
}

ShipFlight* ShipFlight::FindByUID(UniqID id)
{
    return RTTI_cast<ShipFlight>(FindGameObjectByUID(id));
}

HashString ShipFlight::GetTeamName()
{
    ShipGroup* group = GetGroup();
    return group != nullptr ? group->GetTeamName() : HashString();
}

Color ShipFlight::GetGroupColor()
{
    ShipGroup* group = GetGroup();
    return group != nullptr ? group->GetTeamColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

Color ShipFlight::GetRelationColor()
{
    ShipGroup* group = GetGroup();
    DiplomacyManager* diplomacy = group != nullptr ? Root::GetDiplomacyManager() : nullptr;
    return diplomacy != nullptr ? diplomacy->GetRelationColor(group->GetName())
                                : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

Color ShipFlight::GetColor() const
{
    const FlightUIControl* ui = GetUIControl();
    return ui != nullptr ? ui->GetColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

GamePilot* ShipFlight::GetLeaderPilot()
{
    if (!m_hasLeader.Get())
        return nullptr;
    // The flag can outlive the leader: if the pilot at index 0 has died and no purge has run yet,
    // the answer is null although m_hasLeader is true.
    PilotHolder* holder = m_members.GetItem(0);
    return holder != nullptr ? holder->GetPilot() : nullptr;
}

ShipCarcass* ShipFlight::GetLeaderShip()
{
    GamePilot* pilot = GetLeaderPilot();
    return pilot != nullptr ? pilot->GetShip() : nullptr;
}

String ShipFlight::GetLeaderPictureName()
{
    GamePilot* pilot = GetLeaderPilot();
    return pilot != nullptr ? pilot->GetFaceTexture() : String();
}

PilotHolder* ShipFlight::FindHolderByShip(const ShipCarcass* ship)
{
    if (ship == nullptr)
        return nullptr;
    for (int32_t i = 0; i < m_members.GetCount(); ++i)
    {
        PilotHolder* holder = m_members.GetItem(i);
        if (holder->GetShip() == ship)
            return holder;
    }
    return nullptr;
}

PilotHolder* ShipFlight::FindHolderByPilot(const GamePilot* pilot)
{
    const int32_t index = IndexOfPilot(pilot);
    return index >= 0 ? m_members.GetItem(index) : nullptr;
}

FilteredListIterator<PilotHolder> ShipFlight::ShipsBegin() const
{
    return m_members.Begin(&HolderHasShip);
}

FilteredListIterator<PilotHolder> ShipFlight::PilotsBegin() const
{
    return m_members.Begin(&HolderHasPilot);
}

GamePilot* ShipFlight::GetPilotByNumber(int32_t n)
{
    for (auto it = PilotsBegin(); it != PilotsEnd(); ++it)
    {
        // n counts live pilots from 0, not places in the list: with a dead pilot in the middle of
        // three, 1 gives the third member. A number past the end gives null.
        if (n-- == 0)
            return (*it)->GetPilot();
    }
    return nullptr;
}

ShipCarcass* ShipFlight::GetShipByNumber(int32_t n)
{
    for (auto it = ShipsBegin(); it != ShipsEnd(); ++it)
    {
        if (n-- == 0)
            return (*it)->GetShip();
    }
    return nullptr;
}

// Visits the members' live ships in list order and skips members without one. The callback answers
// false to stop the walk.
template <class Fn> void ShipFlight::ForEachShip(Fn fn)
{
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        if (ship != nullptr && !fn(*ship))
            return;
    }
}

int32_t ShipFlight::GetShipIndex(const ShipCarcass* ship)
{
    if (ship == nullptr)
        return -1;
    // Counts ships only, which is the numbering GetShipByNumber uses: if the second of three
    // members has no ship, the third has index 1.
    int32_t index = 0;
    int32_t found = -1;
    ForEachShip(
        [&](ShipCarcass& member)
        {
            if (&member == ship)
                found = index;
            ++index;
            return found < 0;
        });
    return found;
}

int32_t ShipFlight::GetShipIndex(const ShipCarcass* ship, float& maxShipSize)
{
    int32_t index = 0;
    int32_t found = -1;
    // Unlike the other overload, this one goes on after the match, because the largest size must
    // cover every ship. It is filled in even when the ship is not found and -1 is returned.
    maxShipSize = 0.0f;
    ForEachShip(
        [&](ShipCarcass& member)
        {
            if (found < 0 && &member == ship)
                found = index;
            ++index;
            maxShipSize = std::max(maxShipSize, member.GetSize());
            return true;
        });
    return found;
}

int32_t ShipFlight::GetShipCount()
{
    // Counts only after InvalidateShipCount has set -1; otherwise the stored number is returned
    // without looking at the members.
    if (m_shipCount.Get() == -1)
    {
        int32_t count = 0;
        ForEachShip(
            [&count](ShipCarcass&)
            {
                ++count;
                return true;
            });
        m_shipCount.Set(count);
    }
    return m_shipCount.Get();
}

Vector3 ShipFlight::GetCenter()
{
    Vector3 sum;
    int32_t count = 0;
    ForEachShip(
        [&](ShipCarcass& ship)
        {
            sum += ship.GetPosition();
            ++count;
            return true;
        });
    // The mean of the ships' positions: two ships at x = 0 and x = 10 give 5. The test avoids
    // dividing by 0 in a flight without ships.
    return count > 0 ? sum * (1.0f / static_cast<float>(count)) : Vector3();
}

template <class Fn> float ShipFlight::MaxOverShips(Fn fn)
{
    // Starting at 0 makes 0 the answer for a flight without ships.
    float best = 0.0f;
    ForEachShip(
        [&](ShipCarcass& ship)
        {
            best = std::max(best, fn(ship));
            return true;
        });
    return best;
}

float ShipFlight::GetMaxShipSize()
{
    return MaxOverShips([](ShipCarcass& ship) { return ship.GetSize(); });
}

float ShipFlight::GetMaxSensorLength()
{
    return MaxOverShips([](ShipCarcass& ship) { return ship.GetSensorLength(); });
}

float ShipFlight::GetMinMaxSpeed()
{
    RemoveDeadMembers();
    // Without ships this value is returned unchanged, so a caller must be ready for the largest
    // float.
    float slowest = std::numeric_limits<float>::max();
    ForEachShip(
        [&slowest](ShipCarcass& ship)
        {
            slowest = std::min(slowest, ship.GetMaxSpeed());
            return true;
        });
    return slowest;
}

float ShipFlight::GetFormationRadius()
{
    // The places hang on the leader: one lost since the last update is replaced first, and without
    // one each ship stands for its own place.
    RemoveDeadMembers();
    ShipCarcass* leader = GetLeaderShip();
    const Vector3 center = leader != nullptr ? leader->GetPosition() : GetCenter();
    float radius = 0.0f;
    for (auto it = ShipsBegin(); it != ShipsEnd(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        Vector3 place;
        Vector3 velocity;
        if (leader != nullptr)
            WhereIsMyPosition(ship, &place, &velocity);
        else
            place = ship->GetPosition();
        // Half the ship's size is added so that the whole hull fits inside: a place 300 from the
        // centre and a size of 40 give 320.
        radius = std::max(radius, (place - center).Length() + 0.5f * ship->GetSize());
    }
    return radius;
}

float ShipFlight::GetCollisionRadius()
{
    const AIParameters* parameters = g_AIParameters;
    ShipCarcass* leader = GetLeaderShip();
    // A lone ship uses half its own size enlarged by a percentage: size 50 and an addition of 20
    // give 1.2 * 50 * 0.5 = 30. Any other case, including a single ship that does not lead, uses
    // the assumed flight size.
    if (GetShipCount() == 1 && leader != nullptr)
    {
        const float additional = parameters != nullptr ? parameters->m_assumedAdditionalRadius : 0.0f;
        return (additional * 0.01f + 1.0f) * leader->GetSize() * 0.5f;
    }
    return parameters != nullptr ? parameters->m_assumedFlightSize : 0.0f;
}

bool ShipFlight::HasPilotWithPerk(const char* perkName)
{
    const HashString name(perkName);
    for (auto it = PilotsBegin(); it != PilotsEnd(); ++it)
    {
        if ((*it)->GetPilot()->GetPerkDefines().HasActivePerk(name))
            return true;
    }
    return false;
}

bool ShipFlight::AnyPilotRocketReady()
{
    for (auto it = PilotsBegin(); it != PilotsEnd(); ++it)
    {
        if ((*it)->GetPilot()->IsRocketReady())
            return true;
    }
    return false;
}

float ShipFlight::GetBestRocketValue()
{
    return MaxOverShips([](ShipCarcass& ship)
                        { return ship.HasReadyLauncher() ? ship.GetBestLauncherRange() : 0.0f; });
}

bool ShipFlight::TryAMSModules(RocketTarget& rocket)
{
    bool shotDown = false;
    ForEachShip(
        [&](ShipCarcass& ship)
        {
            // The first ship that succeeds ends the walk, so the ships behind it are not asked.
            // shotDown holds the answer of the last ship asked.
            shotDown = ship.ShootDownWithAMS(rocket);
            return !shotDown;
        });
    return shotDown;
}

bool ShipFlight::IsVisibleToPlayer()
{
    if (g_ShowInvisible != 0)
        return true;
    TeamManager* teams = Root::Find<TeamManager>();
    FlightAIControl* ai = GetAIControl();
    return teams != nullptr && ai != nullptr && ai->IsSeenByTeam(teams->FindTeam(GetPlayerTeamName()));
}

void ShipFlight::CollectShips(IndexedList<ShipCarcass>& list)
{
    RemoveDeadMembers();
    // The caller's list is emptied, not added to, and the purge before it may elect a leader and
    // so change the order.
    list.Clear();
    for (auto it = ShipsBegin(); it != ShipsEnd(); ++it)
        list.Append((*it)->GetShip());
}

void ShipFlight::CollectPilots(IndexedList<GamePilot>& list)
{
    RemoveDeadMembers();
    list.Clear();
    for (auto it = PilotsBegin(); it != PilotsEnd(); ++it)
        list.Append((*it)->GetPilot());
}

void ShipFlight::Dump()
{
    Console* console = Root::GetConsole();
    if (console == nullptr)
        return;
    const char* name = GetName().GetString().c_str();
    const int id = static_cast<int>(GetUniqID().Get());
    console->Print(
        "@tab@@tab@@tab@</color: 1 1 .1/>*** flight '</color: 1 1 1/>%s</color: 1 1 .1/>' UID(%d) ***", name,
        id);
    for (int32_t i = 0; i < m_members.GetCount(); ++i)
    {
        PilotHolder* holder = m_members.GetItem(i);
        console->Print("@tab@@tab@@tab@@tab@</color: 1 1 .1/>--- begin pilot_holder --->");
        if (ShipCarcass* ship = holder->GetShip())
            console->Print(
                "@tab@@tab@@tab@@tab@@tab@</color: 0 .8 0/><ship '</color: 1 1 1/>%s</color: 0 .8 0/>' "
                "UID(%d)>",
                ship->GetName().GetString().c_str(), static_cast<int>(ship->GetUniqID().Get()));
        if (GamePilot* pilot = holder->GetPilot())
            console->Print(
                "@tab@@tab@@tab@@tab@@tab@</color: .8 .8 .8/><pilot '</color: 1 1 1/>%s</color: .8 .8 "
                ".8/>' UID(%d)>",
                pilot->GetName().GetString().c_str(), static_cast<int>(pilot->GetUniqID().Get()));
        console->Print("@tab@@tab@@tab@@tab@</color: 1 1 .1/><--- end pilot_holder ---||");
    }
    console->Print("@tab@@tab@@tab@</color: 1 1 .1/>*** flight '</color: 1 1 1/>%s</color: 1 1 .1/>' UID(%d) "
                   "finished (%d items) ***||",
                   name, id, static_cast<int>(m_members.GetCount()));
}

// The update.

void ShipFlight::Update(float)
{
    RemoveDeadMembers();
    if (FlightUIControl* ui = GetUIControl())
        ui->UpdateSelection();
    if ((GetFlags() & kMembersChanged) == 0)
        return;
    // A change is announced in two updates. The first finds only kMembersChanged, adds
    // kChangeReported and sends the message; the second clears both flags and sends it again; the
    // third returns above unless something has changed since.
    if ((GetFlags() & kChangeReported) != 0)
        ClearFlagBits(kMembersChanged | kChangeReported);
    else
        SetFlagBits(kChangeReported);
    if ((GetFlags() & kClearing) == 0)
    {
        // The flags above move on even while the flight is being cleared; only the message and the
        // recount are held back.
        ForceMessage message(ForceMessage::MSG_FORCE_CHANGED);
        ProcessMessage(&message);
        InvalidateShipCount();
    }
}

// Orders and selection, through the controls.

template <class... Parameters, class... Arguments>
int ShipFlight::AskAIControl(int (FlightAIControl::*order)(Parameters...), Arguments&&... arguments)
{
    // A flight whose controls were dropped by MoveToTrash answers 0 to every order sent through
    // here.
    FlightAIControl* ai = GetAIControl();
    return ai != nullptr ? (ai->*order)(std::forward<Arguments>(arguments)...) : 0;
}

int ShipFlight::MoveTo(const Vector3& position, int32_t engage)
{
    return AskAIControl(&FlightAIControl::MoveTo, position, engage);
}

int ShipFlight::MoveToObject(BaseCarcass* target)
{
    return AskAIControl(&FlightAIControl::MoveToObject, target);
}

int ShipFlight::Attack(BaseCarcass* target)
{
    return AskAIControl(&FlightAIControl::Attack, target);
}

int ShipFlight::AttackList(IndexedList<BaseCarcass>& targets)
{
    return AskAIControl(&FlightAIControl::AttackList, targets);
}

int ShipFlight::AttackMissile(BaseCarcass* target)
{
    return AskAIControl(&FlightAIControl::AttackMissile, target);
}

int ShipFlight::AttackMissileList(IndexedList<BaseCarcass>& targets)
{
    return AskAIControl(&FlightAIControl::AttackMissileList, targets);
}

int ShipFlight::Escort(BaseCarcass* target)
{
    return AskAIControl(&FlightAIControl::Escort, target);
}

int ShipFlight::ComeToHangar(BaseCarcass* carrier)
{
    return AskAIControl(&FlightAIControl::ComeToHangar, carrier);
}

int ShipFlight::ComeToPortal(BaseCarcass* portal)
{
    return AskAIControl(&FlightAIControl::ComeToPortal, portal);
}

int ShipFlight::Stop(int32_t engage)
{
    return AskAIControl(&FlightAIControl::Stop, engage);
}

int ShipFlight::RoundPatrol(const DynamicArray<Vector3>& points, int32_t loop, int32_t engage)
{
    return AskAIControl(&FlightAIControl::RoundPatrol, points, loop, engage);
}

int ShipFlight::SendCommandToAll(Command* command, bool skipLeader)
{
    return AskAIControl(&FlightAIControl::SendCommandToAll, command, skipLeader);
}

void ShipFlight::WhereIsMyPosition(ShipCarcass* ship, Vector3* position, Vector3* velocity)
{
    // Both pointers are written without a test, so callers must pass real ones;
    // GetFormationPosition is the form that accepts null for either.
    if (FlightAIControl* ai = GetAIControl())
    {
        ai->WhereIsMyPosition(ship, position, velocity);
        return;
    }
    *position = ship != nullptr ? ship->GetPosition() : Vector3();
    *velocity = Vector3();
}

void ShipFlight::GetFormationPosition(ShipCarcass* ship, Vector3* position, Vector3* velocity)
{
    // The flight asked is the ship's own, which need not be this one.
    ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
    // The places hang on the leader: one lost since the flight's last update is replaced first, and
    // a flight left without one answers as no flight does.
    if (flight != nullptr && flight->GetLeaderShip() == nullptr)
        flight->RemoveDeadMembers();
    if (flight != nullptr && flight->GetLeaderShip() == nullptr)
        flight = nullptr;
    Vector3 place;
    Vector3 leaderVelocity;
    // The flight's answer replaces the ship's own position, so that is read (from the ship's mesh,
    // which wingmen would otherwise load only for this) where it stands, or to report a ship
    // without a mesh as the read does.
    if (ship != nullptr && (flight == nullptr || ship->GetMesh() == nullptr))
        place = ship->GetPosition();
    if (flight != nullptr)
        flight->WhereIsMyPosition(ship, &place, &leaderVelocity);
    // Each result is optional. Without a usable flight the position is the ship's own, and the
    // velocity is that of a default Vector3.
    if (position != nullptr)
        *position = place;
    if (velocity != nullptr)
        *velocity = leaderVelocity;
}

int ShipFlight::Select()
{
    FlightUIControl* ui = GetUIControl();
    return ui != nullptr ? ui->Select() : 0;
}

void ShipFlight::Deselect()
{
    if (FlightUIControl* ui = GetUIControl())
        ui->Deselect();
}

bool ShipFlight::IsSelected() const
{
    const FlightUIControl* ui = GetUIControl();
    return ui != nullptr && ui->IsSelected();
}

// Records.

bool ShipFlight::SaveState(StreamOut& out)
{
    if (!GameObject::SaveState(out))
        return false;
    bool ok = m_group.Save(out);
    // Dead members go before the count is written, so that the count matches the holders that
    // follow.
    RemoveDeadMembers();
    ok = out.WriteInt32(m_cloakFlag) && ok;
    ok = out.WriteInt32(m_members.GetCount()) && ok;
    for (int32_t i = 0; i < m_members.GetCount(); ++i)
        ok = m_members.GetItem(i)->Save(out) && ok;
    return ok;
}

bool ShipFlight::LoadState(StreamIn& in)
{
    if (!GameObject::LoadState(in))
        return false;
    // The members read replace those held, so the old pilots are released before the new holders
    // are appended.
    DeleteHolders();
    // The holders read are not checked here, so the mark makes the next RemoveDeadMembers test
    // that each pilot is live, flies for this flight and is listed once.
    m_membersUnchecked = true;
    bool ok = m_group.Load(in);
    ok = in.ReadInt32(m_cloakFlag) && ok;
    int32_t count = 0;
    // Refuses a count the remaining bytes cannot hold before anything is allocated: 30 bytes allow
    // at most 2 holders of 12.
    if (!in.ReadCount(count, kMinHolderBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* holder = new PilotHolder(this);
        ok = holder->Load(in) && ok;
        m_members.Append(holder);
    }
    return ok;
}

bool ShipFlight::MinimalSaveState(StreamOut& out)
{
    Deselect();
    // Must come before the members are written: SaveWithPilot stops after the two tasks when a
    // holder has no live pilot, and the reader would then take the following bytes for a name.
    RemoveDeadMembers();
    if (FlightUIControl* ui = GetUIControl())
        ui->UpdateSelection();
    if (!GameObject::SaveState(out))
        return false;
    bool ok = m_group.Save(out);
    ok = out.WriteInt32(m_members.GetCount()) && ok;
    for (int32_t i = 0; i < m_members.GetCount(); ++i)
        ok = m_members.GetItem(i)->SaveWithPilot(out) && ok;
    return ok;
}

bool ShipFlight::MinimalLoadState(StreamIn& in)
{
    if (!GameObject::LoadState(in))
        return false;
    DeleteHolders();
    m_membersUnchecked = true;
    bool ok = m_group.Load(in);
    int32_t count = 0;
    if (!in.ReadCount(count, kMinHolderBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* holder = new PilotHolder(this);
        // LoadWithPilot makes the pilot and ties it to this flight. A holder whose pilot could not
        // be made is appended all the same and makes the result false; the next purge drops it.
        ok = holder->LoadWithPilot(in) && ok;
        m_members.Append(holder);
    }
    return ok;
}
