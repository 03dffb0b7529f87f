/*
 * Keeps the relations between groups and between teams in two sets of records, one record per
 * side, and answers, changes, saves and loads them. A group relation that is not stored is derived
 * from the two teams and stored at once, so a query can write. Set and Clear move a stamp shared
 * by all managers, by which a caller can tell that an answer it kept may be out of date. The enemy
 * filter and the aggression report both rest on the group relations.
 */
#include "forces/DiplomacyManager.h"

#include "ai/AIParameters.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <utility>

namespace
{
// The fewest bytes a relation entry (an empty name and the value) and a relation record (an
// empty name and no entries) take, so that a count from a stream is checked before anything
// is allocated.
constexpr int64_t kMinEntryBytes = 8;
constexpr int64_t kMinRecordBytes = 8;

// Only counts up, and moves even when a Set ends up storing nothing: a changed stamp means
// relations may differ, not that they do.
uint64_t g_relationsStamp = 0;

// The name of the ship's group (the empty name for none) read in place: the ship's own answer is
// a counted copy, and the filter asks it of every candidate.
const HashString& GroupNameOf(const ShipCarcass& ship)
{
    ShipGroup* group = ship.GetGroup();
    return group != nullptr ? group->GetName() : HashString::GetEmpty();
}
} // namespace

// Yellow is neutral, red war and green friend. White is for any other value, which can occur
// because loading does not check the range of a relation.
Color GetRelationValueColor(int32_t relation)
{
    switch (relation)
    {
    case kRelationNeutral:
        return Color(1.0f, 1.0f, 0.0f, 1.0f);
    case kRelationWar:
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    case kRelationFriend:
        return Color(0.0f, 1.0f, 0.0f, 1.0f);
    default:
        return Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// A linear search: if a loaded record holds the same name twice, the first entry answers.
int RelationRecord::IndexOf(const HashString& other) const
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
    {
        if (m_entries[i].other == other)
            return i;
    }
    return -1;
}

// The pointer leads into the entry array, so it must not be kept across a Set or Load, which may
// resize it. The empty name is not found even if a loaded entry carries it.
const int32_t* RelationRecord::Find(const HashString& other) const
{
    const int index = other.IsEmpty() ? -1 : IndexOf(other);
    return index >= 0 ? &m_entries[index].relation : nullptr;
}

// Neutral means either a stored neutral or no entry at all; Has tells the two apart.
int32_t RelationRecord::Get(const HashString& other) const
{
    const int32_t* relation = Find(other);
    return relation != nullptr ? *relation : kRelationNeutral;
}

bool RelationRecord::Has(const HashString& other) const
{
    return Find(other) != nullptr;
}

// Overwrites the entry of that name or appends a new one. An empty name or a null value changes
// nothing.
void RelationRecord::Set(const HashString& other, const int32_t* value)
{
    if (other.IsEmpty() || value == nullptr)
        return;
    int index = IndexOf(other);
    if (index < 0)
    {
        index = m_entries.GetSize();
        m_entries.SetSize(index + 1);
        m_entries[index].other = other;
    }
    m_entries[index].relation = *value;
}

// Load depends on this order: base part, side, entry count, then the name and value of each entry.
bool RelationRecord::Save(StreamOut& out)
{
    if (!VarStruct::Save(out))
        return false;
    bool ok = out.WriteString(m_side.GetString()) && out.WriteInt32(m_entries.GetSize());
    for (int i = 0; ok && i < m_entries.GetSize(); ++i)
        ok = out.WriteString(m_entries[i].other.GetString()) && out.WriteInt32(m_entries[i].relation);
    return ok;
}

bool RelationRecord::Load(StreamIn& in)
{
    String side;
    int32_t count = 0;
    if (!VarStruct::Load(in) || !in.ReadString(side) || !in.ReadCount(count, kMinEntryBytes))
        return false;
    // Set before the entries are read, so a record cut short among them can still be filed under
    // its side.
    m_side = HashString(side);
    m_entries.SetSize(count);
    for (int i = 0; i < count; ++i)
    {
        String other;
        if (!in.ReadString(other) || !in.ReadInt32(m_entries[i].relation))
        {
            // A truncated record keeps the entries read in full.
            m_entries.SetSize(i);
            return false;
        }
        m_entries[i].other = HashString(other);
    }
    return true;
}

DiplomacyManager::DiplomacyManager()
{
    // A new manager starts with no relations, so answers kept from an earlier one must count as
    // out of date.
    ++g_relationsStamp;
}

DiplomacyManager::~DiplomacyManager()
{
    Clear();
}

uint64_t DiplomacyManager::GetRelationsStamp()
{
    return g_relationsStamp;
}

RelationRecord* DiplomacyManager::Records::Find(const HashString& side) const
{
    const auto found = m_bySide.find(side);
    return found != m_bySide.end() ? found->second : nullptr;
}

// Takes ownership: the list holds the record until Clear deletes it, while the map only points to
// it. A second record of one side is saved with the rest, but Find does not reach it.
void DiplomacyManager::Records::Add(RelationRecord* record)
{
    m_list.Append(record);
    // A later record of the same side (a loaded one) stays behind the first.
    m_bySide.emplace(record->GetSide(), record);
}

void DiplomacyManager::Records::Clear()
{
    // The map goes first, as its pointers would dangle once the list has deleted the records.
    m_bySide.clear();
    m_list.DeleteAll();
}

// Stores the relation of a to b and, if mirroring is asked for and one of them is the player's
// side, that of b to a. With player P, a mirrored Set of P and X writes P to X, swaps the names,
// writes X to P and returns because mirror is now false. For X and Y it stops after X to Y. Equal
// names store nothing.
void DiplomacyManager::Set(Records& records, const HashString& playerSide, HashString a, HashString b,
                           const int32_t* value, bool mirror)
{
    ++g_relationsStamp;
    while (!(a == b))
    {
        RelationRecord* record = records.Find(a);
        if (record == nullptr)
        {
            record = new RelationRecord(a);
            records.Add(record);
        }
        record->Set(b, value);
        // The reverse is stored only when the player's side is one of the two.
        if (!mirror || playerSide.IsEmpty() || !(a == playerSide || b == playerSide))
            return;
        std::swap(a, b);
        mirror = false;
    }
}

// A group is its own friend; otherwise a stored relation wins over the teams' relation.
int32_t DiplomacyManager::GetRelation(const HashString& a, const HashString& b)
{
    if (a == b)
        return kRelationFriend;
    if (const RelationRecord* record = m_groups.Find(a))
    {
        if (const int32_t* relation = record->Find(b))
            return *relation;
    }
    const int32_t derived =
        GetTeamRelation(ShipGroup::GetTeamNameOfGroup(a), ShipGroup::GetTeamNameOfGroup(b));
    // From here on the pair has its own relation, and a later SetTeamRelation no longer affects
    // it. The stamp moves too, although the caller only asked. An empty b is not stored, so it is
    // derived again on each query.
    SetRelation(a, b, &derived, true);
    return derived;
}

void DiplomacyManager::SetRelation(const HashString& a, const HashString& b, const int32_t* value,
                                   bool mirror)
{
    Set(m_groups, GetPlayerGroupName(), a, b, value, mirror);
}

// Stores nothing, unlike GetRelation: a missing record or entry simply answers neutral.
int32_t DiplomacyManager::GetTeamRelation(const HashString& a, const HashString& b) const
{
    if (a == b)
        return kRelationFriend;
    const RelationRecord* record = m_teams.Find(a);
    return record != nullptr ? record->Get(b) : kRelationNeutral;
}

void DiplomacyManager::SetTeamRelation(const HashString& a, const HashString& b, const int32_t* value,
                                       bool mirror)
{
    Set(m_teams, GetPlayerTeamName(), a, b, value, mirror);
}

// Looks outward from the player's group: its stored relation first, then its team's relation to
// the other group's team, then neutral. It does not go through GetRelation, so asking for a colour
// stores no relation and leaves the stamp alone.
Color DiplomacyManager::GetRelationColor(const HashString& group) const
{
    const HashString& playerGroup = GetPlayerGroupName();
    if (group == playerGroup)
        return GetRelationValueColor(kRelationFriend);
    if (const RelationRecord* record = m_groups.Find(playerGroup); record != nullptr && record->Has(group))
        return GetRelationValueColor(record->Get(group));
    if (const RelationRecord* record = m_teams.Find(GetPlayerTeamName()))
        return GetRelationValueColor(record->Get(ShipGroup::GetTeamNameOfGroup(group)));
    return GetRelationValueColor(kRelationNeutral);
}

bool DiplomacyManager::IsPlayerShip(ShipCarcass* ship)
{
    ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
    // Without the test for an empty name, a flight with no team name would count as the player's
    // while no player team is set.
    return flight != nullptr && !GetPlayerTeamName().IsEmpty() &&
           flight->GetTeamName() == GetPlayerTeamName();
}

// An empty group leaves the list untouched and answers 0. Otherwise the answer is 1, even if
// nothing remains, and carcasses that are not ships are removed as well.
int DiplomacyManager::KeepEnemies(IndexedList<BaseCarcass>& list, const HashString& group)
{
    if (group.IsEmpty())
        return 0;
    list.RemoveIf(
        [&](BaseCarcass* carcass)
        {
            const ShipCarcass* ship = RTTI_cast<ShipCarcass>(carcass);
            return ship == nullptr || !IsAtWar(group, *ship);
        });
    return 1;
}

bool DiplomacyManager::IsAtWar(const HashString& group, const ShipCarcass& ship)
{
    // The stored relation is read in place; one it lacks (or one towards the group itself) is asked
    // in full.
    const HashString& other = GroupNameOf(ship);
    // A pair missing here goes to GetRelation, which stores it, so the next ship of the same named
    // group is answered from the record.
    const RelationRecord* record = other == group ? nullptr : m_groups.Find(group);
    const int32_t* stored = record != nullptr ? record->Find(other) : nullptr;
    return (stored != nullptr ? *stored : GetRelation(group, other)) == kRelationWar;
}

// Sets groups that are friends of the victim, and have a ship within the report distance of the
// centre, at war with the aggressor. If A is a friend of the victim and N is neutral, only A
// changes. Several ships of one group just store the same war again.
void DiplomacyManager::ReportAggression(const Vector3& centre, const HashString& victim,
                                        const HashString& aggressor)
{
    CollisionManager* collision = Root::GetCollisionManager();
    if (collision == nullptr || g_AIParameters == nullptr)
        return;
    const int32_t war = kRelationWar;
    // The hulls are visited in place, not listed: near a big fight they are every hull there is.
    collision->VisitCarcassesInSphere(g_AIParameters->m_distanceToReportAggressiveBehaviour, centre,
                                      [&](BaseCarcass& carcass)
                                      {
                                          const ShipCarcass* ship = RTTI_cast<ShipCarcass>(&carcass);
                                          if (ship == nullptr)
                                              return;
                                          const HashString& group = GroupNameOf(*ship);
                                          // A ship without a group has no relations to change.
                                          if (!group.IsEmpty() && !(group == victim) &&
                                              !(group == aggressor) &&
                                              GetRelation(group, victim) == kRelationFriend)
                                              SetRelation(group, aggressor, &war, true);
                                      });
}

void DiplomacyManager::Clear()
{
    ++g_relationsStamp;
    m_teams.Clear();
    m_groups.Clear();
}

bool DiplomacyManager::SaveRecords(Records& records, StreamOut& out)
{
    bool ok = out.WriteInt32(records.GetCount());
    for (auto it = records.Begin(); ok && it != records.End(); ++it)
        ok = (*it)->Save(out);
    return ok;
}

// Adds to the records already there, so Load clears them first. The set owns even a partly read
// record, which Clear later deletes.
bool DiplomacyManager::LoadRecords(Records& records, StreamIn& in)
{
    int32_t count = 0;
    if (!in.ReadCount(count, kMinRecordBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* record = new RelationRecord();
        const bool loaded = record->Load(in);
        // A record read in part is kept, under the side it read.
        records.Add(record);
        if (!loaded)
            return false;
    }
    return true;
}

// Teams come before groups, and Load reads them back in that order.
bool DiplomacyManager::Save(StreamOut& out)
{
    return VarStruct::Save(out) && SaveRecords(m_teams, out) && SaveRecords(m_groups, out);
}

bool DiplomacyManager::Load(StreamIn& in)
{
    if (!VarStruct::Load(in))
        return false;
    // The old relations go only once the base part has been read. A failure after this point
    // leaves the records read so far, not the old ones.
    Clear();
    return LoadRecords(m_teams, in) && LoadRecords(m_groups, in);
}
