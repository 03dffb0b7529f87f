/*
 * Holds a group's flights as a list of counted references it owns, and links them to the team
 * above and to the group's two controls. Messages from a flight pass through the controls, may
 * mark the group as changed and then climb to the team; the update drops flights without members
 * and ages that mark. Sight and radar calls are forwarded to the AI control, with neutral answers
 * once it is gone. A group and its flights, like a group and its team, hold references to each
 * other, so the side that ends a link first makes the other forget it. Changes of sides move a
 * shared stamp, on which the kept answer about visible enemies depends.
 */
#include "forces/ShipGroup.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Console.h"
#include "core/Stream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "forces/DiplomacyManager.h"
#include "forces/GameTeam.h"
#include "forces/GroupControls.h"
#include "forces/ShipFlight.h"
#include "forces/WellKnownNames.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "game/Root.h"
#include "interface/MapRadarInterface.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace
{
// These three objects are built from top to bottom, and the last one reads the second, so their
// order matters. The number 52 must be the same in the registrar and in the class id.
const ClassRegistrar kShipGroupRow(52, "ShipGroup", 0);
const ClassID CLSID_ShipGroup(52);
const ClassFactoryRegistrar kShipGroupCreator(CLSID_ShipGroup, &CreateNew<ShipGroup>);

// The fewest bytes a flight takes in either record: its UniqID, or the separator its minimal
// record begins with.
constexpr int64_t kMinFlightBytes = 4;

// The flight of an entry while it lives. Entries are read without letting go of dead flights:
// the group and its flights tell each other when either goes, so an entry keeps its flight until
// the group removes it.
ShipFlight* FlightOf(const GameObjectRef* reference)
{
    // The cast is unchecked, so every list read through here, the visible list included, may refer
    // to nothing but ShipFlight objects.
    GameObject* flight = reference->Peek();
    return flight != nullptr && !flight->IsDead() ? static_cast<ShipFlight*>(flight) : nullptr;
}

// Returned by reference when there is no AI control; being static, it outlives the caller's use of
// that reference.
const IndexedList<GameObjectRef>& EmptyVisibleList()
{
    static const IndexedList<GameObjectRef> empty;
    return empty;
}
} // namespace

ShipGroup* AsShipGroup(ClassInfoSource* object)
{
    return RTTI_cast<ShipGroup>(object);
}

ShipFlight* AsShipFlight(ClassInfoSource* object)
{
    return RTTI_cast<ShipFlight>(object);
}

ShipGroup::ShipGroup(GameTeam* team) : ControlPair(new GroupAIControl(), new GroupUIControl()), m_team(team)
{
    // The controls are built for the base class before the group's own members exist, so they
    // learn their owner only here.
    GetAIControl()->SetOwner(this);
    GetUIControl()->SetOwner(this);
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_SHIPGROUPS, *this);
    AddVariable(*GetAIControl(), "");
    AddVariable(*GetUIControl(), "");
}

// Repeats the steps of MoveToTrash for a group deleted without it. After MoveToTrash they do
// nothing more to flights, controls or team: the list is empty, the control pointers are checked
// for null and the team reference is released.
ShipGroup::~ShipGroup()
{
    DeleteAllFlights();
    DropControls();
    LeaveTeam();
}

const ClassID& ShipGroup::GetStaticClassID()
{
    return CLSID_ShipGroup;
}

bool ShipGroup::IsKindOf(const ClassID& id) const
{
    return id == CLSID_ShipGroup || GameObject::IsKindOf(id);
}

GroupAIControl* ShipGroup::GetAIControl() const
{
    return static_cast<GroupAIControl*>(GetPrimaryControl());
}

GroupUIControl* ShipGroup::GetUIControl() const
{
    return static_cast<GroupUIControl*>(GetSecondaryControl());
}

void ShipGroup::DropControls()
{
    // The variable list refers to the controls themselves, so their entries must come out before
    // the controls are destroyed.
    if (GetAIControl() != nullptr)
        RemoveVariable(*GetAIControl());
    if (GetUIControl() != nullptr)
        RemoveVariable(*GetUIControl());
    DestroyControls();
}

void ShipGroup::MoveToTrash()
{
    GameTeam::NoteSidesChanged();
    DeleteAllFlights();
    DropControls();
    LeaveTeam();
    GameObject::MoveToTrash();
}

// Called when the team is letting go of the group. Unlike LeaveTeam it does not call back into the
// team, which may be in the middle of changing its own list.
void ShipGroup::ForgetTeam()
{
    GameTeam::NoteSidesChanged();
    m_team.Release();
}

void ShipGroup::LeaveTeam()
{
    GameTeam::NoteSidesChanged();
    // Peek also reaches a team that is dead but still referenced, so that it drops its entry for
    // this group too.
    if (GameTeam* team = RTTI_cast<GameTeam>(m_team.Peek()))
        team->ForgetGroup(this);
    m_team.Release();
}

// Messages.

int ShipGroup::ProcessMessage(ForceMessage* message)
{
    // A 0 from the controls ends the message here: no flag changes and the team does not hear of
    // it.
    if (ControlPair::ProcessMessage(message) == 0)
        return 0;
    if (message->kind == ForceMessage::MSG_FORCE_CHANGED)
    {
        SetFlagBits(kChanged);
        // Clearing the seen bit restarts the count of updates, so a change arriving while an
        // earlier one is being reported gets its full time.
        ClearFlagBits(kChangeSeen);
    }
    DispatchMessage(message);
    return 1;
}

int ShipGroup::DispatchMessage(ForceMessage* message)
{
    GameTeam* team = GetTeam();
    if (team == nullptr)
        return 0;
    // Each level puts itself in as sender, so the team sees the group here and not the flight the
    // message came from. The result tells only whether there was a team, not what the team
    // answered.
    message->sender = this;
    team->ProcessMessage(message);
    return 1;
}

// Tries the numbers upward from first and returns the first free name: with Flight1 and Flight3
// taken and first 1, it gives Flight2. Names of dead flights count as free. The format must take
// the number, or a taken name would be tried forever.
String ShipGroup::MakeChildName(const char* format, int32_t first)
{
    // The names taken are gathered once: a group can gather thousands of flights (each placing of
    // the player's team gives every ship a new one), and a walk over them for every name tried
    // would make each new flight cost the square of their number.
    std::unordered_set<HashString> taken;
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
        if (const ShipFlight* flight = FlightOf(*it))
            taken.insert(flight->GetName());
    String name;
    for (int32_t n = first;; ++n)
    {
        name.Format(format, static_cast<int>(n));
        if (taken.count(HashString(name)) == 0)
            return name;
    }
}

String ShipGroup::GetFullName()
{
    // A group whose team is gone is known by its own name.
    GameTeam* team = GetTeam();
    if (team == nullptr)
        return GetName().GetString();
    String name;
    name.Format("%s/%s", team->GetFullName().c_str(), GetName().GetString().c_str());
    return name;
}

void ShipGroup::SetName(const char* name)
{
    // Relations are looked up by group name, so a new name can turn friends into enemies just as a
    // change of team can.
    GameTeam::NoteSidesChanged();
    GameObject::SetName(name);
}

// Flights.

ShipFlight* ShipGroup::GetOrCreateFlight(const HashString& name)
{
    // An empty name asks for a new flight: the name made here is free among the live flights, so
    // the lookup below finds nothing.
    const HashString flightName = name.IsEmpty() ? HashString(MakeChildName("Flight%d", 1)) : name;
    if (ShipFlight* flight = FindFlight(flightName))
        return flight;
    auto* flight = new ShipFlight(this, NextFreeColourIndex());
    flight->AssignUID();
    flight->SetName(flightName.GetString().c_str());
    m_flights.Append(new GameObjectRef(flight));
    SetFlagBits(kChanged);
    return flight;
}

ShipFlight* ShipGroup::FindFlight(const HashString& name) const
{
    if (name.IsEmpty())
        return nullptr;
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        ShipFlight* flight = FlightOf(*it);
        if (flight != nullptr && flight->GetName() == name)
            return flight;
    }
    return nullptr;
}

int32_t ShipGroup::GetFlightIndex(const ShipFlight* flight) const
{
    // Without this test, null would match an entry whose reference has become empty.
    if (flight == nullptr)
        return -1;
    for (int32_t i = 0; i < m_flights.GetCount(); ++i)
    {
        if (m_flights.GetItem(i)->Peek() == flight)
            return i;
    }
    return -1;
}

// Gives the lowest index no live flight uses. With three flights coloured 0, 1 and 5 the table has
// four places; 5 lies outside it and is skipped, 0 and 1 are marked, and the result is 2. Dead
// flights count as -1 and free their colour.
int32_t ShipGroup::NextFreeColourIndex() const
{
    // As for the names, one walk: of the first count + 1 indices at least one is free.
    std::vector<bool> used(static_cast<size_t>(m_flights.GetCount()) + 1, false);
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        const ShipFlight* flight = FlightOf(*it);
        const int32_t index = flight != nullptr ? flight->GetColorIndex() : -1;
        if (index >= 0 && static_cast<size_t>(index) < used.size())
            used[static_cast<size_t>(index)] = true;
    }
    return static_cast<int32_t>(std::find(used.begin(), used.end(), false) - used.begin());
}

void ShipGroup::CollectFlights(IndexedList<ShipFlight>& list)
{
    // Makes the collecting change the group: flights without members are killed first, so those
    // listed have members. ForEachLiveFlight leaves the list as it is and may therefore pass on a
    // flight that is already empty.
    RemoveEmptyFlights();
    list.Clear();
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        if (ShipFlight* flight = FlightOf(*it))
            list.Append(flight);
    }
}

void ShipGroup::ForEachLiveFlight(const std::function<void(ShipFlight&)>& fn) const
{
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        if (ShipFlight* flight = FlightOf(*it))
            fn(*flight);
    }
}

// The flight must forget the group before it dies. Otherwise it would tell the group, and
// ForgetFlight would delete the entry that RemoveEmptyFlights is about to remove by index.
void ShipGroup::KillFlight(ShipFlight* flight)
{
    flight->ForgetGroup();
    flight->Kill();
}

void ShipGroup::DeleteAllFlights()
{
    // Each entry leaves the list before its flight is killed, so the loop does not depend on what
    // the kill does to the list. It ends when RemoveAt returns null on an empty list.
    while (GameObjectRef* reference = m_flights.RemoveAt(0))
    {
        if (auto* flight = static_cast<ShipFlight*>(reference->Peek()))
            KillFlight(flight);
        delete reference;
    }
    SetFlagBits(kChanged);
}

// Empties the list but leaves the flights alive, unlike DeleteAllFlights; a load uses it before it
// reads the new entries.
void ShipGroup::ReleaseFlights()
{
    while (GameObjectRef* reference = m_flights.RemoveAt(0))
    {
        if (auto* flight = static_cast<ShipFlight*>(reference->Peek()))
            flight->ForgetGroup();
        delete reference;
    }
}

void ShipGroup::ForgetFlight(const ShipFlight* flight)
{
    for (int32_t i = 0; i < m_flights.GetCount(); ++i)
    {
        if (m_flights.GetItem(i)->Peek() == flight)
        {
            delete m_flights.RemoveAt(i);
            return;
        }
    }
}

void ShipGroup::RemoveEmptyFlights()
{
    // The index moves on only past a flight that is kept. With members 2, 0 and 1, the first
    // stays, the second is killed and removed at index 1, and the third slides into index 1 and is
    // tested next.
    for (int32_t i = 0; i < m_flights.GetCount();)
    {
        auto* flight = static_cast<ShipFlight*>(m_flights.GetItem(i)->Peek());
        if (flight != nullptr && !flight->IsDead())
        {
            flight->RemoveDeadMembers();
            if (flight->GetMemberCount() > 0)
            {
                ++i;
                continue;
            }
            KillFlight(flight);
        }
        else if (flight != nullptr)
        {
            // Already dead, so it is not killed again; it only has to drop its reference to this
            // group.
            flight->ForgetGroup();
        }
        delete m_flights.RemoveAt(i);
        SetFlagBits(kChanged);
    }
}

bool ShipGroup::HasPilotWithPerk(const char* perkName)
{
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        ShipFlight* flight = FlightOf(*it);
        if (flight != nullptr && flight->HasPilotWithPerk(perkName))
            return true;
    }
    return false;
}

// Team and relations.

GameTeam* ShipGroup::GetTeam()
{
    return RTTI_cast<GameTeam>(m_team.Get());
}

HashString ShipGroup::GetTeamName()
{
    GameTeam* team = GetTeam();
    return team != nullptr ? team->GetName() : HashString();
}

Color ShipGroup::GetTeamColor()
{
    GameTeam* team = GetTeam();
    return team != nullptr ? team->GetColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// The ship's group comes first in the lookup and this group second. The answer is -1 when the ship
// is null, has no group or there is no diplomacy manager.
int32_t ShipGroup::RelationOfShip(ShipCarcass* ship)
{
    ShipGroup* group = ship != nullptr ? ship->GetGroup() : nullptr;
    DiplomacyManager* diplomacy = group != nullptr ? Root::GetDiplomacyManager() : nullptr;
    return diplomacy != nullptr ? diplomacy->GetRelation(group->GetName(), GetName()) : -1;
}

bool ShipGroup::IsNeutralShip(ShipCarcass* ship)
{
    return RelationOfShip(ship) == kRelationNeutral;
}

bool ShipGroup::IsEnemyShip(ShipCarcass* ship)
{
    return RelationOfShip(ship) == kRelationWar;
}

// Returns the first flight in the visible list whose group is at war with this one. The answer,
// null included, is kept until a stamp moves. The kept pointer is returned without another look at
// the flight, so whatever ends a flight's place in that answer must move one of the three stamps.
ShipFlight* ShipGroup::FindVisibleEnemy()
{
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (diplomacy == nullptr)
        return nullptr;
    const IndexedList<GameObjectRef>& visible = GetVisibleList();
    const GroupAIControl* ai = GetAIControl();
    // References of a load still waiting to be bound may find their flights or groups without any
    // stamp moving, so nothing is kept meanwhile.
    const bool keep =
        ai != nullptr && (g_ObjectLinkResolver == nullptr || g_ObjectLinkResolver->GetPendingCount() == 0);
    // Read after the list is fetched and before it is walked: a change during the walk leaves the
    // stored stamps behind, and the next call searches again.
    const SeenEnemy stamps{keep ? ai->GetVisibleStamp() : 0, GameTeam::GetSidesStamp(),
                           DiplomacyManager::GetRelationsStamp()};
    if (keep && m_seenEnemyKept && m_seenEnemyStamps.visible == stamps.visible &&
        m_seenEnemyStamps.sides == stamps.sides && m_seenEnemyStamps.relations == stamps.relations)
        return m_seenEnemy;
    ShipFlight* found = nullptr;
    for (auto it = visible.Begin(); it != visible.End(); ++it)
    {
        ShipFlight* flight = FlightOf(*it);
        ShipGroup* group = flight != nullptr ? flight->GetGroup() : nullptr;
        if (group != nullptr && diplomacy->GetRelation(group->GetName(), GetName()) == kRelationWar)
        {
            found = flight;
            break;
        }
    }
    // Stored even when false, so an answer found while references are pending is not reused,
    // whatever its stamps say.
    m_seenEnemyKept = keep;
    m_seenEnemyStamps = stamps;
    m_seenEnemy = found;
    return found;
}

bool ShipGroup::SeesEnemy()
{
    return FindVisibleEnemy() != nullptr;
}

void ShipGroup::UpdatePlayerRelation()
{
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (diplomacy == nullptr)
        return;
    const int32_t relation = diplomacy->GetRelation(GetName(), GetPlayerGroupName());
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        ShipFlight* flight = FlightOf(*it);
        if (flight == nullptr)
            continue;
        // Every ship of both groups is refreshed at each attack report: the members are read in place.
        for (auto member = flight->MembersBegin(); member != flight->MembersEnd(); ++member)
        {
            if (ShipCarcass* ship = (*member)->GetShip())
                ship->UpdateTrailColor();
        }
        // Sent once per flight, after its ships' trails are refreshed. A flight passes messages
        // upward, so this group and its team may receive the same relation several times.
        ForceMessage message(ForceMessage::MSG_RELATION_CHANGED, relation);
        flight->ProcessMessage(&message);
    }
}

// Visibility and radars.

const IndexedList<GameObjectRef>& ShipGroup::GetVisibleList()
{
    GroupAIControl* ai = GetAIControl();
    return ai != nullptr ? ai->GetVisibleList() : EmptyVisibleList();
}

bool ShipGroup::SeesObject(GameObject* object)
{
    GroupAIControl* ai = GetAIControl();
    return ai != nullptr && ai->SeesObject(object);
}

void ShipGroup::CollectVisible(IndexedList<ShipFlight>& list)
{
    if (GroupAIControl* ai = GetAIControl())
        ai->CollectVisible(list);
    else
        list.Clear();
}

// Takes ownership of the radar. Without an AI control the result is 0 and the radar is destroyed
// with the parameter.
int32_t ShipGroup::RegisterRadar(std::unique_ptr<MapRadarInterface> radar)
{
    GroupAIControl* ai = GetAIControl();
    return ai != nullptr ? ai->RegisterRadar(std::move(radar)) : 0;
}

void ShipGroup::UnregisterRadar(int32_t id)
{
    if (GroupAIControl* ai = GetAIControl())
        ai->UnregisterRadar(id);
}

void ShipGroup::ClearRadars()
{
    if (GroupAIControl* ai = GetAIControl())
        ai->ClearRadars();
}

// Group-wide effects.

void ShipGroup::SetGroupEffect(std::unique_ptr<BaseSpecialImplementation> implementation)
{
    m_effects.Add(std::move(implementation));
}

float ShipGroup::ApplyLucky(float value)
{
    BaseSpecialImplementation* lucky = m_effects.FindByType(kActionLucky);
    return lucky != nullptr ? lucky->FilterDamage(value) : value;
}

bool ShipGroup::IsFearless() const
{
    return m_effects.FindByType(kActionInspire) != nullptr;
}

// Adds a flat 5 while the inspire effect is present, so 10 becomes 15; the same effect makes the
// group fearless.
float ShipGroup::AddInspireBonus(float value) const
{
    return IsFearless() ? value + 5.0f : value;
}

// Lookups.

ShipGroup* ShipGroup::FindByUID(UniqID id)
{
    return RTTI_cast<ShipGroup>(FindGameObjectByUID(id));
}

HashString ShipGroup::GetTeamNameOfGroup(const HashString& name)
{
    ShipGroup* group = RTTI_cast<ShipGroup>(FindGameObjectByName(name));
    return group != nullptr ? group->GetTeamName() : HashString();
}

// The update.

void ShipGroup::Update(float dt)
{
    m_effects.Update(dt);
    // Done before the AI control's update, so that it works with flights that have members. A
    // removal here sets the changed bit in time for the test below.
    RemoveEmptyFlights();
    if (GroupAIControl* ai = GetAIControl())
        ai->Update(dt);
    if ((GetFlags() & kChanged) == 0)
        return;
    // The changed bit outlasts one update: the first one that finds it adds the seen bit, the next
    // clears both. Whoever polls the flags between the two still finds the change.
    if ((GetFlags() & kChangeSeen) != 0)
        ClearFlagBits(kChanged | kChangeSeen);
    else
        SetFlagBits(kChangeSeen);
}

void ShipGroup::Dump()
{
    Console* console = Root::GetConsole();
    if (console == nullptr)
        return;
    const char* name = GetName().GetString().c_str();
    const int id = static_cast<int>(GetUniqID().Get());
    console->Print("@tab@@tab@</color: 1 1 .1/>** group '</color: 1 1 1/>%s</color: 1 1 .1/>' UID(%d) **",
                   name, id);
    // Only live flights are written, while the closing line counts every entry, so the two numbers
    // can differ.
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
    {
        if (ShipFlight* flight = FlightOf(*it))
            flight->Dump();
    }
    console->Print(
        "@tab@@tab@</color: 1 1 .1/>** group '</color: 1 1 1/>%s</color: 1 1 .1/>' UID(%d) finished "
        "(%d items) **\n",
        name, id, static_cast<int>(m_flights.GetCount()));
}

// Records.

bool ShipGroup::SaveState(StreamOut& out)
{
    return SaveFlights(out, false);
}

bool ShipGroup::LoadState(StreamIn& in)
{
    return LoadFlights(in, false);
}

bool ShipGroup::MinimalSaveState(StreamOut& out)
{
    return SaveFlights(out, true);
}

bool ShipGroup::MinimalLoadState(StreamIn& in)
{
    return LoadFlights(in, true);
}

// Both records start with the game object's record. The in-mission one then holds the team, the
// flight count and a reference to each flight; the minimal one leaves out the team and holds the
// flights' own records after the count.
bool ShipGroup::SaveFlights(StreamOut& out, bool minimal)
{
    if (!GameObject::SaveState(out))
        return false;
    bool ok = minimal || m_team.Save(out);
    // Must come before the count is written: it leaves only live flights, so the count matches
    // what follows and FlightOf cannot give null in the minimal loop.
    RemoveEmptyFlights();
    ok = out.WriteInt32(m_flights.GetCount()) && ok;
    // The write stands before the running result, so a failure does not skip the later entries,
    // though the call still reports it.
    for (auto it = m_flights.Begin(); it != m_flights.End(); ++it)
        ok = (minimal ? FlightOf(*it)->MinimalSaveState(out) : (*it)->Save(out)) && ok;
    return ok;
}

bool ShipGroup::LoadFlights(StreamIn& in, bool minimal)
{
    GameTeam::NoteSidesChanged();
    if (!GameObject::LoadState(in))
        return false;
    bool ok = minimal || m_team.Load(in);
    // The old flights are let go and not killed, and only after the game object's record was read;
    // if that fails, the present list stays.
    ReleaseFlights();
    int32_t count = 0;
    if (!in.ReadCount(count, kMinFlightBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!minimal)
        {
            // Only the reference is read here; the flight it names may be bound later, when the
            // pending links are resolved, so the entry can be empty for a while.
            auto* reference = new GameObjectRef();
            ok = reference->Load(in) && ok;
            m_flights.Append(reference);
            continue;
        }
        // The colour 0 is a placeholder until the flight's own record brings the saved index.
        auto* flight = new ShipFlight(this, 0);
        if (!flight->MinimalLoadState(in))
        {
            // The failed flight is not in the list yet, so it has to be killed here. Flights read
            // before it stay in the group.
            KillFlight(flight);
            return false;
        }
        m_flights.Append(new GameObjectRef(flight));
    }
    return ok;
}
