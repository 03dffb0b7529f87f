#pragma once
// The top level of the forces: a side of the battle that owns ship groups,
// which own flights. Teams live in "LAYER_GAMETEAMS"; the team named "Player"
// is the player's own (GamePlayer, derived from this class).
//
// Its receiver is kind 3 (a flight's is too); its primary control is the
// TeamAIControl (which holds the team's colour), its secondary the
// TeamUIControl. The climb of a force message ends at the team.
//
// In-mission record: the game object's record (the controls' variables among
// the team's), the group count and each group's UniqID (0 for an empty entry).
// Minimal record: the game object's record, the group count and each group's
// minimal record. After the game object's step every step's result is ANDed in
// and the steps go on.

#include "core/Color.h"
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "forces/Control.h"

#include <cstdint>

class GamePilot;
class ShipCarcass;
class ShipGroup;
class TeamAIControl;
class TeamUIControl;

class GameTeam : public GameObject, public ControlPair
{
public:
    static constexpr int32_t kKind = 3;

    // Makes both controls (their variables join the team's, unnamed) and joins "LAYER_GAMETEAMS".
    GameTeam();
    ~GameTeam() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The receiver.
    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ControlPair::kKind ? 1 : 0;
    }
    // The pair's stages, then the team's dispatch; 1 unless a control stopped the message.
    int ProcessMessage(ForceMessage* message) override;
    // The end of the climb: accepted without effect.
    int DispatchMessage(ForceMessage* message) override;
    // The format filled with the first number, or the next one that no team has a group of.
    String MakeChildName(const char* format, int32_t first) override;
    // The team's name.
    String GetFullName() override;
    // A new name moves the team's ships to another side.
    void SetName(const char* name) override;

    // Counts the changes that can move a ship to another side: a pilot joining or leaving a
    // flight, or getting or losing a ship; a flight's group, a group's team or a team's name
    // changing; a flight, group or team dying or being loaded. A list of a side's ships stays
    // right while this count and the layers it was read from stay the same.
    static uint64_t GetSidesStamp();
    static void NoteSidesChanged();

    // The live group of that id; null for id 0 or none.
    virtual ShipGroup* FindGroupByUID(UniqID id);
    // The first live group of that name; null for an empty name or none.
    virtual ShipGroup* FindGroup(const HashString& name);
    // Some group has a flight with a live pilot that has the perk.
    virtual bool HasPilotWithPerk(const char* perkName);

    // The group of that name, made (with a new id) when missing; an empty name becomes "Group%d"
    // with the first number no team uses.
    ShipGroup* GetOrCreateGroup(const HashString& name);
    // The TeamAIControl's colour; white without it.
    Color GetColor() const;
    // The ship's side is this team.
    bool OwnsShip(ShipCarcass* ship);
    // For a ship of another side: every group of the team is neutral (0) to the ship's group.
    // False for null, an own ship, or a ship without a pilot or group.
    bool IsNeutralTo(ShipCarcass* ship);
    // For a ship of another side: some group of the team is at war (1) with the ship's group.
    bool IsHostileTo(ShipCarcass* ship);
    // A pilot of another side joins a new flight of the first live group; the flight's answer.
    // 0 for null, an own pilot, or a team without groups.
    int AddPilot(GamePilot* pilot);
    // Fills the list with the pilots of the first live group's flights in member order, leaving
    // out big ships' pilots and keeping pilots without ships; false without a group.
    bool CollectPilots(IndexedList<GamePilot>& list);
    // The console dump of the team, its groups and their flights.
    void Dump();

    IndexedListIterator<GameObjectRef> GroupsBegin() const { return m_groups.Begin(); }
    IndexedListIterator<GameObjectRef> GroupsEnd() const { return m_groups.End(); }
    int32_t GetGroupCount() const { return m_groups.GetCount(); }
    // The first live group, or null.
    ShipGroup* GetFirstGroup();
    // Drops the entry of a group that is being deleted, without telling it.
    void ForgetGroup(const ShipGroup* group);

    TeamAIControl* GetAIControl() const;
    TeamUIControl* GetUIControl() const;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    // Stops at the first group that fails to load, which is killed.
    bool MinimalLoadState(StreamIn& in) override;

    // Detaches and kills its groups, lets the controls go, then goes to the trash.
    void MoveToTrash() override;

private:
    // The two records: groups by UniqID, or (minimal) each group's own minimal record.
    bool SaveGroups(StreamOut& out, bool minimal);
    bool LoadGroups(StreamIn& in, bool minimal);
    // Lets every group go of the team; live groups are killed.
    void DetachGroups();
    void DropControls();
    // Drops the references to dead groups.
    void PurgeGroups();
    // Lets go of every group without killing it (a load replaces them).
    void ReleaseGroups();
    // This team or a team of the team manager has a group of that name.
    bool IsGroupNameUsed(const HashString& name);

    IndexedList<GameObjectRef> m_groups; // owned references
};
