#pragma once
// Relations between the sides of a battle. A relation is held between two team
// names (what a level sets up) and between two group names (what the AI and the
// battle screen ask). A group relation nobody set is derived once from the two
// groups' teams and then remembered, so a later change between the teams does
// not reach it. Values: 0 neutral (also every relation not stored), 1 war,
// 2 friends (also a side towards itself).
//
// Record: the manager's variables (none), the team record count and each team
// record, then the group record count and each group record. A relation
// record: its variables (none), the side's name as a String, the entry count,
// then per entry the other side's name as a String and the 32-bit relation.

#include "core/Color.h"
#include "core/DynamicArray.h"
#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/VarStruct.h"

#include <cstdint>
#include <unordered_map>

class BaseCarcass;
class ShipCarcass;
class StreamIn;
class StreamOut;
struct Vector3;

enum Relation : int32_t
{
    kRelationNeutral = 0,
    kRelationWar = 1,
    kRelationFriend = 2,
};

// The relations of one side towards others, in the order they were first set.
class RelationRecord final : public VarStruct
{
public:
    explicit RelationRecord(const HashString& side = HashString()) : m_side(side) {}

    const HashString& GetSide() const { return m_side; }
    int32_t GetCount() const { return m_entries.GetSize(); }
    // The relation towards other; 0 when absent or for the empty name.
    int32_t Get(const HashString& other) const;
    // The stored relation towards other; null when absent or for the empty name.
    const int32_t* Find(const HashString& other) const;
    // False for the empty name.
    bool Has(const HashString& other) const;
    // Overwrites the entry for other or appends one; nothing for the empty name.
    void Set(const HashString& other, const int32_t* value);

    bool Save(StreamOut& out) override;
    // False on a truncated record or an entry count its bytes cannot hold.
    bool Load(StreamIn& in) override;

private:
    struct Entry
    {
        HashString other;
        int32_t relation = kRelationNeutral;
    };
    int IndexOf(const HashString& other) const;

    DynamicArray<Entry> m_entries;
    HashString m_side;
};

class DiplomacyManager final : public VarStruct
{
public:
    DiplomacyManager();
    ~DiplomacyManager() override;
    DiplomacyManager(const DiplomacyManager&) = delete;
    DiplomacyManager& operator=(const DiplomacyManager&) = delete;

    // The relation of group a towards group b, derived from their teams and stored when unset.
    int32_t GetRelation(const HashString& a, const HashString& b);
    // Stores the relation of a towards b; with the mirror flag the reverse too when one side is
    // the player's group. Nothing for a side towards itself.
    void SetRelation(const HashString& a, const HashString& b, const int32_t* value, bool mirror);
    // The relation of team a towards team b: 2 for equal names, else the stored one or 0.
    int32_t GetTeamRelation(const HashString& a, const HashString& b) const;
    // SetRelation over the team records, with the player's team in place of the player's group.
    void SetTeamRelation(const HashString& a, const HashString& b, const int32_t* value, bool mirror);
    // The colour of the group's relation to the player from the stored values only.
    Color GetRelationColor(const HashString& group) const;
    // The ship's flight belongs to a group of the player's team.
    static bool IsPlayerShip(ShipCarcass* ship);
    // Keeps in the list only the ships whose group the named group is at war with; 0 (the list
    // unchanged) for the empty name, else 1.
    int KeepEnemies(IndexedList<BaseCarcass>& list, const HashString& group);
    // Whether the named group is at war with the ship's group (a relation it lacks is asked in full,
    // which may derive it), as KeepEnemies decides for each ship.
    bool IsAtWar(const HashString& group, const ShipCarcass& ship);
    // Every ship near the centre whose group is a friend of the victim's (and neither the victim's
    // nor the aggressor's) goes to war with the aggressor.
    void ReportAggression(const Vector3& centre, const HashString& victim, const HashString& aggressor);
    // Deletes every team and group record.
    void Clear();

    bool Save(StreamOut& out) override;
    // Replaces every record; false on a truncated record or a count its bytes cannot hold.
    bool Load(StreamIn& in) override;

    // Moves with every change of any manager's relations (a manager made or deleted too), so that
    // an answer kept from them can tell whether it still holds.
    static uint64_t GetRelationsStamp();

    // The records, for the dumps and tests; null when the side has none.
    const RelationRecord* FindTeamRecord(const HashString& team) const { return m_teams.Find(team); }
    const RelationRecord* FindGroupRecord(const HashString& group) const { return m_groups.Find(group); }

private:
    // The records of teams or of groups in the order they were made (the saved order), indexed by
    // side: the AI asks a group's relations many times a tick.
    class Records
    {
    public:
        ~Records() { Clear(); }
        // The first record of the side, as a walk of the list would find it; null for none.
        RelationRecord* Find(const HashString& side) const;
        // Appends the record (owned); it is found by the side it has now.
        void Add(RelationRecord* record);
        void Clear();
        int32_t GetCount() const { return m_list.GetCount(); }
        IndexedListIterator<RelationRecord> Begin() const { return m_list.Begin(); }
        IndexedListIterator<RelationRecord> End() const { return m_list.End(); }

    private:
        IndexedList<RelationRecord> m_list;
        std::unordered_map<HashString, RelationRecord*> m_bySide;
    };

    static void Set(Records& records, const HashString& playerSide, HashString a, HashString b,
                    const int32_t* value, bool mirror);
    static bool SaveRecords(Records& records, StreamOut& out);
    static bool LoadRecords(Records& records, StreamIn& in);

    Records m_teams;
    Records m_groups;
};

// The colour of a relation value: yellow neutral, red war, green friends, white any other.
Color GetRelationValueColor(int32_t relation);
