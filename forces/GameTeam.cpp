/*
 * Keeps a side's list of ship groups and answers questions about that side by walking it. The list
 * holds owned references, not the groups themselves, and most walks go through GroupOf, which
 * skips entries whose group is dead or not there. Ships belong to the side by name, while
 * neutrality and war are looked up group by group with the diplomacy manager. Teardown, whether by
 * trash or destructor, first cuts the groups loose and then drops the two controls. Saving and
 * loading share one routine each, with a flag choosing between group ids and whole group records.
 */
#include "forces/GameTeam.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Console.h"
#include "core/Stream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "forces/DiplomacyManager.h"
#include "forces/GroupControls.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/BigCarcass.h"

namespace
{
const ClassRegistrar kGameTeamRow(53, "GameTeam", 0);
const ClassID CLSID_GameTeam(53);
const ClassFactoryRegistrar kGameTeamCreator(CLSID_GameTeam, &CreateNew<GameTeam>);

// The fewest bytes a group takes in either record: its UniqID, or the separator its minimal
// record begins with.
constexpr int64_t kMinGroupBytes = 4;

// The group of an entry while it lives. As with a group's flights, a team and its groups tell
// each other when either goes, so entries are read without letting go of dead groups.
ShipGroup* GroupOf(const GameObjectRef* reference)
{
    GameObject* group = reference->Peek();
    return group != nullptr && !group->IsDead() ? static_cast<ShipGroup*>(group) : nullptr;
}

// The group of the ship's pilot; null for a ship without a pilot or group.
ShipGroup* GroupOfShip(ShipCarcass* ship)
{
    // The ship must not be null; both callers rule that out first.
    GamePilot* pilot = ship->GetPilot();
    return pilot != nullptr ? pilot->GetGroup() : nullptr;
}
} // namespace

GameTeam::GameTeam() : ControlPair(new TeamAIControl(), new TeamUIControl())
{
    GetAIControl()->SetOwner(this);
    GetUIControl()->SetOwner(this);
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_GAMETEAMS, *this);
    AddVariable(*GetAIControl(), "");
    AddVariable(*GetUIControl(), "");
}

GameTeam::~GameTeam()
{
    // After MoveToTrash the list is already empty and the controls are gone, so both steps then
    // find nothing to do.
    DetachGroups();
    DropControls();
}

const ClassID& GameTeam::GetStaticClassID()
{
    return CLSID_GameTeam;
}

bool GameTeam::IsKindOf(const ClassID& id) const
{
    return id == CLSID_GameTeam || GameObject::IsKindOf(id);
}

TeamAIControl* GameTeam::GetAIControl() const
{
    // The cast holds because the constructor hands over the TeamAIControl as the first of the pair
    // and the TeamUIControl as the second.
    return static_cast<TeamAIControl*>(GetPrimaryControl());
}

TeamUIControl* GameTeam::GetUIControl() const
{
    return static_cast<TeamUIControl*>(GetSecondaryControl());
}

void GameTeam::DropControls()
{
    // The constructor added the controls to the team's variables by reference, so they are taken
    // out before DestroyControls; otherwise the team would still list variables of deleted
    // objects. Either control may be null here, since both MoveToTrash and the destructor come
    // this way.
    if (GetAIControl() != nullptr)
        RemoveVariable(*GetAIControl());
    if (GetUIControl() != nullptr)
        RemoveVariable(*GetUIControl());
    DestroyControls();
}

void GameTeam::DetachGroups()
{
    // Taking entry 0 until none is left keeps the loop right even if the list changes while a
    // group is being killed.
    while (GameObjectRef* reference = m_groups.RemoveAt(0))
    {
        if (auto* group = static_cast<ShipGroup*>(reference->Peek()))
        {
            // The group loses its team before it is killed, so its death has no team to report
            // back to while this loop is emptying the list.
            group->ForgetTeam();
            if (!group->IsDead())
                group->Kill();
        }
        delete reference;
    }
}

void GameTeam::ForgetGroup(const ShipGroup* group)
{
    for (int32_t i = 0; i < m_groups.GetCount(); ++i)
    {
        // Compares the bare pointer and not GroupOf, because the group asking to be forgotten may
        // already count as dead.
        if (m_groups.GetItem(i)->Peek() == group)
        {
            delete m_groups.RemoveAt(i);
            return;
        }
    }
}

void GameTeam::ReleaseGroups()
{
    while (GameObjectRef* reference = m_groups.RemoveAt(0))
    {
        if (auto* group = static_cast<ShipGroup*>(reference->Peek()))
            group->ForgetTeam();
        delete reference;
    }
}

void GameTeam::PurgeGroups()
{
    // Walks from the end, so a removal shifts only entries already checked. With entries 0, 1, 2
    // and 1 dead, removing 1 moves the old 2 down to 1, and the walk goes on with 0.
    for (int32_t i = m_groups.GetCount() - 1; i >= 0; --i)
    {
        GameObjectRef* reference = m_groups.GetItem(i);
        GameObject* group = reference->Peek();
        if (group != nullptr && !group->IsDead())
            continue;
        if (group != nullptr)
            static_cast<ShipGroup*>(group)->ForgetTeam();
        delete m_groups.RemoveAt(i);
    }
}

namespace
{
uint64_t g_sidesStamp = 0;
} // namespace

uint64_t GameTeam::GetSidesStamp()
{
    return g_sidesStamp;
}

void GameTeam::NoteSidesChanged()
{
    // Readers compare the count for equality with one they kept, so an extra step only costs them
    // a rebuild, while a missed one would leave a stale list of ships in use.
    ++g_sidesStamp;
}

void GameTeam::SetName(const char* name)
{
    // OwnsShip compares a ship's side with the team's name, so a rename alone can change whose
    // ships these are.
    NoteSidesChanged();
    GameObject::SetName(name);
}

void GameTeam::MoveToTrash()
{
    NoteSidesChanged();
    DetachGroups();
    DropControls();
    GameObject::MoveToTrash();
}

// Messages.

int GameTeam::ProcessMessage(ForceMessage* message)
{
    // A 0 from the pair means a control stopped the message, and the team's own dispatch is
    // skipped. Otherwise the answer is 1 whatever the dispatch returns.
    if (ControlPair::ProcessMessage(message) == 0)
        return 0;
    DispatchMessage(message);
    return 1;
}

int GameTeam::DispatchMessage(ForceMessage*)
{
    return 1;
}

String GameTeam::MakeChildName(const char* format, int32_t first)
{
    String name;
    for (int32_t n = first;; ++n)
    {
        // With "Group%d", first 1, and Group1 and Group2 taken, the third try returns Group3. The
        // format needs a place for the number: a fixed text already in use would be tried without
        // end. Dead groups are not found, so their names are free again.
        name.Format(format, static_cast<int>(n));
        if (!IsGroupNameUsed(HashString(name)))
            return name;
    }
}

bool GameTeam::IsGroupNameUsed(const HashString& name)
{
    // Group names are unique over every team of the manager (and this team, which may be none of
    // them yet).
    if (FindGroup(name) != nullptr)
        return true;
    TeamManager* teams = Root::Find<TeamManager>();
    if (teams == nullptr)
        return false;
    for (auto it = teams->TeamsBegin(); it != teams->TeamsEnd(); ++it)
    {
        auto* team = static_cast<GameTeam*>((*it)->Get());
        if (team != nullptr && team->FindGroup(name) != nullptr)
            return true;
    }
    return false;
}

String GameTeam::GetFullName()
{
    return GetName().GetString();
}

// Groups.

ShipGroup* GameTeam::FindGroupByUID(UniqID id)
{
    if (!id.IsValid())
        return nullptr;
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        ShipGroup* group = GroupOf(*it);
        if (group != nullptr && group->GetUniqID() == id)
            return group;
    }
    return nullptr;
}

ShipGroup* GameTeam::FindGroup(const HashString& name)
{
    // Without this test an empty name would match a group that has no name yet.
    if (name.IsEmpty())
        return nullptr;
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        ShipGroup* group = GroupOf(*it);
        if (group != nullptr && group->GetName() == name)
            return group;
    }
    return nullptr;
}

bool GameTeam::HasPilotWithPerk(const char* perkName)
{
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        ShipGroup* group = GroupOf(*it);
        if (group != nullptr && group->HasPilotWithPerk(perkName))
            return true;
    }
    return false;
}

ShipGroup* GameTeam::GetFirstGroup()
{
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        if (ShipGroup* group = GroupOf(*it))
            return group;
    }
    return nullptr;
}

ShipGroup* GameTeam::GetOrCreateGroup(const HashString& name)
{
    const HashString groupName = name.IsEmpty() ? HashString(MakeChildName("Group%d", 1)) : name;
    // A given name is looked up in this team only, so another team's group of that name does not
    // stop a new one here. A generated name was just found unused, so it leads on to a new group.
    if (ShipGroup* group = FindGroup(groupName))
        return group;
    auto* group = new ShipGroup(this);
    group->AssignUID();
    group->SetName(groupName.GetString().c_str());
    m_groups.Append(new GameObjectRef(group));
    return group;
}

Color GameTeam::GetColor() const
{
    const TeamAIControl* ai = GetAIControl();
    return ai != nullptr ? ai->GetColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// Ships and pilots.

bool GameTeam::OwnsShip(ShipCarcass* ship)
{
    return ship != nullptr && ship->GetSide() == GetName();
}

bool GameTeam::IsNeutralTo(ShipCarcass* ship)
{
    if (ship == nullptr || OwnsShip(ship))
        return false;
    ShipGroup* shipGroup = GroupOfShip(ship);
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    // One group that is not neutral settles it. With relations 0 and 1 to the ship's group, the
    // team is not neutral, and IsHostileTo says yes because one war is enough. If the team has no
    // live group, nothing speaks against neutrality and the answer is true.
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        ShipGroup* group = GroupOf(*it);
        if (group == nullptr)
            continue;
        // A ship whose group cannot be asked counts as not neutral.
        if (shipGroup == nullptr || diplomacy == nullptr ||
            diplomacy->GetRelation(shipGroup->GetName(), group->GetName()) != kRelationNeutral)
            return false;
    }
    return true;
}

bool GameTeam::IsHostileTo(ShipCarcass* ship)
{
    if (ship == nullptr || OwnsShip(ship))
        return false;
    ShipGroup* shipGroup = GroupOfShip(ship);
    DiplomacyManager* diplomacy = shipGroup != nullptr ? Root::GetDiplomacyManager() : nullptr;
    if (diplomacy == nullptr)
        return false;
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        ShipGroup* group = GroupOf(*it);
        if (group != nullptr &&
            diplomacy->GetRelation(shipGroup->GetName(), group->GetName()) == kRelationWar)
            return true;
    }
    return false;
}

int GameTeam::AddPilot(GamePilot* pilot)
{
    if (pilot == nullptr || pilot->GetSide() == GetName())
        return 0;
    // The first live group depends on list order, so when that group dies the next one in the list
    // takes new pilots.
    ShipGroup* group = GetFirstGroup();
    return group != nullptr ? group->GetOrCreateFlight(HashString())->AddPilot(pilot) : 0;
}

bool GameTeam::CollectPilots(IndexedList<GamePilot>& list)
{
    // Cleared before the group is looked for, so a false answer also leaves the list empty.
    list.Clear();
    ShipGroup* group = GetFirstGroup();
    if (group == nullptr)
        return false;
    group->ForEachLiveFlight(
        [&list](ShipFlight& flight)
        {
            for (auto member = flight.PilotsBegin(); member != flight.PilotsEnd(); ++member)
            {
                GamePilot* pilot = (*member)->GetPilot();
                ShipCarcass* ship = pilot->GetShip();
                // A big ship's pilot is left out.
                if (ship == nullptr || !ship->IsKindOf(BigShip::GetStaticClassID()))
                    list.Append(pilot);
            }
        });
    return true;
}

void GameTeam::Dump()
{
    Console* console = Root::GetConsole();
    if (console == nullptr)
        return;
    const char* name = GetName().GetString().c_str();
    const int id = static_cast<int>(GetUniqID().Get());
    console->Print("@tab@</color: 1 1 .1/>* team '</color: 1 1 1/>%s</color: 1 1 .1/>' UID(%d) *", name, id);
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
    {
        if (ShipGroup* group = GroupOf(*it))
            group->Dump();
    }
    // The count is of list entries, dead groups included, so it can be higher than the number of
    // groups printed above.
    console->Print(
        "@tab@</color: 1 1 .1/>* team '</color: 1 1 1/>%s</color: 1 1 .1/>' UID(%d) finished (%d items) *||",
        name, id, static_cast<int>(m_groups.GetCount()));
}

// Records.

bool GameTeam::SaveState(StreamOut& out)
{
    return SaveGroups(out, false);
}

bool GameTeam::LoadState(StreamIn& in)
{
    return LoadGroups(in, false);
}

bool GameTeam::MinimalSaveState(StreamOut& out)
{
    return SaveGroups(out, true);
}

bool GameTeam::MinimalLoadState(StreamIn& in)
{
    return LoadGroups(in, true);
}

bool GameTeam::SaveGroups(StreamOut& out, bool minimal)
{
    if (!GameObject::SaveState(out))
        return false;
    // The purge comes before the count is written, so count and entries agree. It also makes the
    // unchecked GroupOf in the minimal branch below valid, as each entry left has a live group.
    PurgeGroups();
    bool ok = out.WriteInt32(m_groups.GetCount());
    // The save call stands before "&& ok", so it still runs after an earlier failure and the
    // record keeps its full number of entries.
    for (auto it = m_groups.Begin(); it != m_groups.End(); ++it)
        ok = (minimal ? GroupOf(*it)->MinimalSaveState(out) : (*it)->Save(out)) && ok;
    return ok;
}

bool GameTeam::LoadGroups(StreamIn& in, bool minimal)
{
    // Noted before anything is read, because a load that fails halfway may already have changed
    // the name or the groups.
    NoteSidesChanged();
    if (!GameObject::LoadState(in))
        return false;
    ReleaseGroups();
    int32_t count = 0;
    if (!in.ReadCount(count, kMinGroupBytes))
        return false;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!minimal)
        {
            auto* reference = new GameObjectRef();
            // Only the reference is read here, and its group may not be bound yet. It is appended
            // even when the read fails, and the loop goes on.
            ok = reference->Load(in) && ok;
            m_groups.Append(reference);
            continue;
        }
        auto* group = new ShipGroup(this);
        if (!group->MinimalLoadState(in))
        {
            // This group is not in the list yet, so it is detached and killed by hand. Groups
            // loaded before it stay in the team.
            group->ForgetTeam();
            group->Kill();
            return false;
        }
        m_groups.Append(new GameObjectRef(group));
    }
    return ok;
}
