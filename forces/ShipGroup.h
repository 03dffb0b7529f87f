#pragma once
// The middle level of the forces: a group belongs to one team, owns flights,
// is the side whose relations the diplomacy keeps (the player's own group is
// "PlayerGroup") and, through its AI control, knows which flights its ships
// and radars can see. It also holds the group-wide effects of used special
// actions.
//
// Its receiver is kind 5; its primary control is the GroupAIControl, its
// secondary the GroupUIControl. Messages climb from its flights through the
// group to its team.
//
// Flags (not among the stored variables): bit 0 changed, bit 1 change already
// seen by one update.
//
// In-mission record: the game object's record, the team's UniqID (0 for none),
// the flight count and each flight's UniqID (0 for an empty entry). Minimal
// record: the game object's record, the flight count and each flight's minimal
// record.

#include "core/Color.h"
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "core/StoredVariables.h"
#include "forces/Control.h"
#include "pilots/PilotSpecialActions.h"

#include <cstdint>
#include <functional>
#include <memory>

class BaseSpecialImplementation;
class ClassInfoSource;
class GameTeam;
class GroupAIControl;
class GroupUIControl;
class MapRadarInterface;
class ShipCarcass;
class ShipFlight;

class ShipGroup : public GameObject, public ControlPair
{
public:
    static constexpr int32_t kKind = 5;
    // The flags' bits.
    static constexpr int32_t kChanged = 1;
    static constexpr int32_t kChangeSeen = 2;

    // Makes both controls, holds the team (may be null) by a counted reference and joins
    // "LAYER_SHIPGROUPS".
    explicit ShipGroup(GameTeam* team = nullptr);
    ~ShipGroup() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The receiver.
    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ControlPair::kKind ? 1 : 0;
    }
    // The pair's stages; MSG_FORCE_CHANGED sets the changed bit; then the climb to the team.
    int ProcessMessage(ForceMessage* message) override;
    // Hands the message to the team; 0 without one.
    int DispatchMessage(ForceMessage* message) override;
    // The format filled with the first number, or the next one that no flight is named.
    String MakeChildName(const char* format, int32_t first) override;
    // "<team's full name>/<name>"; the own name without a team.
    String GetFullName() override;
    // A group's name is the side its relations are kept under: a new one is a change of sides.
    void SetName(const char* name) override;

    // Flights.
    // The flight of that name, made (with a new id and the smallest free colour index) when
    // missing; an empty name becomes "Flight%d" with the first free number.
    ShipFlight* GetOrCreateFlight(const HashString& name);
    // Null for an empty name or when no flight has it.
    ShipFlight* FindFlight(const HashString& name) const;
    // -1 for null or a flight not in the group.
    int32_t GetFlightIndex(const ShipFlight* flight) const;
    // The smallest index from 0 up that no flight has as its colour index.
    int32_t NextFreeColourIndex() const;
    // Drops the empty flights, then fills the list with every flight.
    void CollectFlights(IndexedList<ShipFlight>& list);
    IndexedListIterator<GameObjectRef> FlightsBegin() const { return m_flights.Begin(); }
    IndexedListIterator<GameObjectRef> FlightsEnd() const { return m_flights.End(); }
    // Calls fn with each live flight in list order; the entries of dead flights, which the purge
    // removes, are passed over.
    void ForEachLiveFlight(const std::function<void(ShipFlight&)>& fn) const;
    int32_t GetFlightCount() const { return m_flights.GetCount(); }
    // Kills every flight after letting it go of the group.
    void DeleteAllFlights();
    // Drops the entries of gone flights and kills the flights left without members.
    void RemoveEmptyFlights();
    bool HasPilotWithPerk(const char* perkName);

    // Team and relations.
    GameTeam* GetTeam();
    // The team's name, or the empty name.
    HashString GetTeamName();
    // The team's colour, or white.
    Color GetTeamColor();
    // The relation of the ship's group to this group is 0 (neutral), or 1 (war); false for a ship
    // without a pilot or group.
    bool IsNeutralShip(ShipCarcass* ship);
    bool IsEnemyShip(ShipCarcass* ship);
    // A visible flight's group is at war with this group.
    bool SeesEnemy();
    // The first such flight, or null.
    ShipFlight* FindVisibleEnemy();
    // Recolours the flights' ships and posts MSG_RELATION_CHANGED with the relation to the
    // player's group to each flight.
    void UpdatePlayerRelation();

    // Visibility and radars, through the AI control.
    const IndexedList<GameObjectRef>& GetVisibleList();
    bool SeesObject(GameObject* object);
    void CollectVisible(IndexedList<ShipFlight>& list);
    // The radar's id; 0 (the radar deleted) without an AI control.
    int32_t RegisterRadar(std::unique_ptr<MapRadarInterface> radar);
    void UnregisterRadar(int32_t id);
    void ClearRadars();

    // Group-wide effects of special actions.
    // Stores the effect under its type in place of one of that type.
    void SetGroupEffect(std::unique_ptr<BaseSpecialImplementation> implementation);
    // The value through an active Lucky effect's filter, else unchanged.
    float ApplyLucky(float value);
    // An Inspire effect is held.
    bool IsFearless() const;
    // The value + 5 while an Inspire effect is held.
    float AddInspireBonus(float value) const;
    const PilotSpecialImplementations& GetGroupEffects() const { return m_effects; }

    // The live group of that id, or null.
    static ShipGroup* FindByUID(UniqID id);
    // The team name of the live group of that name; empty when the name is no group's.
    static HashString GetTeamNameOfGroup(const HashString& name);

    GroupAIControl* GetAIControl() const;
    GroupUIControl* GetUIControl() const;
    int32_t GetFlags() const { return m_flags.Get().GetID(); }

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    // Stops at the first flight that fails to load, which is killed.
    bool MinimalLoadState(StreamIn& in) override;

    void UpdatePass2(float dt) override { Update(dt); }
    // The effects, the empty flights, the AI control's timers, the changed bits.
    void Update(float dt);
    // Kills the flights, lets the controls and the team go, then goes to the trash.
    void MoveToTrash() override;
    // Lets go of the team without telling it (the team is detaching its groups).
    void ForgetTeam();
    // Drops the entry of a flight that is being deleted, without telling it.
    void ForgetFlight(const ShipFlight* flight);
    // The console dump of the group and its flights.
    void Dump();

private:
    void SetFlagBits(int32_t bits) { m_flags.Set(ClassID(GetFlags() | bits)); }
    void ClearFlagBits(int32_t bits) { m_flags.Set(ClassID(GetFlags() & ~bits)); }
    // Takes the controls' records out of the variables, then deletes the controls.
    void DropControls();
    // Lets every flight go of the group and drops the references (a load replaces them).
    void ReleaseFlights();
    // The two records: the team and flights by UniqID, or (minimal) each flight's own minimal record.
    bool SaveFlights(StreamOut& out, bool minimal);
    bool LoadFlights(StreamIn& in, bool minimal);
    // Takes the group out of its team's list and lets go of the team.
    void LeaveTeam();
    // Lets the flight go of this group and kills it.
    static void KillFlight(ShipFlight* flight);
    // The relation of the ship's group towards this group; -1 when the ship has none.
    int32_t RelationOfShip(ShipCarcass* ship);

    // The first visible enemy as the walk of the visible list last found it (null for none), with
    // the stamps of what decided it: the list, the sides (a flight dying or leaving its group, a
    // group renamed) and the relations. Every ship's AI asks it, many times a tick.
    struct SeenEnemy
    {
        uint64_t visible = 0;
        uint64_t sides = 0;
        uint64_t relations = 0;
    };

    StoredClassID m_flags{ClassID(0)};
    GameObjectRef m_team;
    SeenEnemy m_seenEnemyStamps;
    ShipFlight* m_seenEnemy = nullptr;
    bool m_seenEnemyKept = false;
    IndexedList<GameObjectRef> m_flights; // owned references
    PilotSpecialImplementations m_effects;
};

// The object as a group (or flight) when it is one, else null.
ShipGroup* AsShipGroup(ClassInfoSource* object);
ShipFlight* AsShipFlight(ClassInfoSource* object);
