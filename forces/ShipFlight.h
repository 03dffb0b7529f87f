#pragma once
// The smallest force: a few ships, each flown by a pilot, that the player or a
// script commands as one. Its members are PilotHolders with their tasks; index
// 0 is the leader's place. The flight keeps its members consistent as ships die
// and pilots leave, elects a new leader, tells the members' ships of task
// changes, reports each change as a force message (twice, on two updates),
// shows its selection with rings under its ships and is saved both inside a
// mission (pilots by UniqID) and between missions (pilots by name).
//
// Its receiver is kind 3 (a team's is too). Its primary control is the
// FlightAIControl (orders, formation), its secondary the FlightUIControl
// (selection). Messages climb from the flight to its group and on to the
// group's team; without a group the climb ends at the flight.
//
// Stored variables, in save order after the id: colour index, has leader,
// ambush flag, flags (bit 0 members changed, bit 1 change reported once, bit 2
// clearing), ship count cache (-1: count again), the AI control's formation
// name, the UI control's selection flags and colour.
//
// In-mission record: the game object's record, the group's UniqID (0 for none),
// the cloak flag, the member count and each member's Save. Minimal record: the
// game object's record, the group's UniqID, the member count and each member's
// SaveWithPilot.

#include "core/Color.h"
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "core/StoredVariables.h"
#include "forces/Control.h"
#include "forces/PilotHolder.h"

#include <cstdint>

class BaseCarcass;
class Command;
class FlightAIControl;
class FlightUIControl;
class GamePilot;
class GameTeam;
class RocketTarget;
class ShipCarcass;
class ShipGroup;

class ShipFlight : public GameObject, public ControlPair
{
public:
    static constexpr int32_t kKind = 3;
    // The flags' bits.
    static constexpr int32_t kMembersChanged = 1;
    static constexpr int32_t kChangeReported = 2;
    static constexpr int32_t kClearing = 4;

    // Makes both controls, joins "LAYER_SHIPFLIGHTS" and takes "DefaultShipFormation"; the group
    // (the parent force, may be null) is held by a counted reference.
    explicit ShipFlight(GameObject* group = nullptr, int32_t colorIndex = 0);
    ~ShipFlight() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The receiver.
    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ControlPair::kKind ? 1 : 0;
    }
    // The pair's stages, then the flight's own handling of kinds 4 and 5, then the climb.
    int ProcessMessage(ForceMessage* message) override;
    // Hands the message to the group; 0 without one (a dead group is let go of).
    int DispatchMessage(ForceMessage* message) override;
    // "<group's full name>/<name>"; the own name without a group.
    String GetFullName() override;

    // Members. A pilot is a member at most once; the first member with a ship leads.
    virtual int AddMember(GamePilot* pilot);
    virtual int AddShip(ShipCarcass* ship);
    virtual int AddPilot(GamePilot* pilot) { return AddMember(pilot); }
    virtual int RemoveMember(GamePilot* pilot);
    virtual int RemoveShip(ShipCarcass* ship);
    virtual int RemovePilot(GamePilot* pilot) { return RemoveMember(pilot); }
    virtual bool AnyPilotRocketReady();
    // The longest range of a ready launcher over the member ships; 0 without one.
    virtual float GetBestRocketValue();
    // Each member ship in turn (the rocket's target among them) tries its anti-missile systems on
    // the rocket; true at the first that shoots it down.
    bool TryAMSModules(RocketTarget& rocket);
    void ClearMembers();
    // Removes every member, killing its ship and its pilot.
    void KillAll();
    // Drops the members whose pilot is gone, then elects a leader when there is none.
    void RemoveDeadMembers();
    // Puts each ship into a new flight of its own in the same group.
    void Disband();
    void SetLeader(GamePilot* pilot);
    void SetLeaderByShip(ShipCarcass* ship);
    // The first member with a ship and task 2, else 3, 5, 6, 7, 4, becomes leader.
    void ElectLeader();
    // Counts the ships again when next asked; a member's pilot got or lost a ship, which may move
    // ships between sides.
    void InvalidateShipCount();
    // A number that moves whenever the members, their order or tasks, or their pilots' ships
    // change, and that no other flight ever had: what was read from the members holds while it
    // stays. 0 while a member may also be held by another flight, whose changes it would miss.
    uint64_t GetMembersStamp() const { return m_membersUnchecked ? 0 : m_membersStamp; }
    // The members, their order, a task or a member's ship changed.
    void NoteMembersChanged();
    int SetCloakFlag(int32_t value)
    {
        m_cloakFlag = value;
        return 1;
    }
    int32_t GetCloakFlag() const { return m_cloakFlag; }
    // Lets go of the group without telling it (the group is letting go of its flights).
    void ForgetGroup();

    // Lookups.
    ShipGroup* GetGroup();
    // The live flight of that id, or null.
    static ShipFlight* FindByUID(UniqID id);
    HashString GetTeamName();
    Color GetGroupColor();
    Color GetRelationColor();
    Color GetColor() const;
    GamePilot* GetLeaderPilot();
    ShipCarcass* GetLeaderShip();
    String GetLeaderPictureName();
    PilotHolder* FindHolderByShip(const ShipCarcass* ship);
    PilotHolder* FindHolderByPilot(const GamePilot* pilot);
    GamePilot* GetPilotByNumber(int32_t n);
    ShipCarcass* GetShipByNumber(int32_t n);
    // The ship's place among the members with ships; -1 when it is none of them.
    int32_t GetShipIndex(const ShipCarcass* ship);
    // The same place, and the largest size of those ships, in one look at the members.
    int32_t GetShipIndex(const ShipCarcass* ship, float& maxShipSize);
    int32_t GetShipCount();
    Vector3 GetCenter();
    float GetMaxShipSize();
    float GetMaxSensorLength();
    // The slowest member ship's maximum speed; 3.4028235e38 without ships.
    float GetMinMaxSpeed();
    float GetFormationRadius();
    float GetCollisionRadius();
    bool HasPilotWithPerk(const char* perkName);
    // Always while "g_showinvisible" is on; else a group of the player's team sees the flight.
    bool IsVisibleToPlayer();
    void CollectShips(IndexedList<ShipCarcass>& list);
    void CollectPilots(IndexedList<GamePilot>& list);
    // Writes the flight and its members to the console.
    void Dump();
    int32_t GetColorIndex() const { return m_colorIndex.Get(); }
    bool HasLeader() const { return m_hasLeader.Get(); }
    bool IsAmbush() const { return m_ambush.Get(); }
    int32_t GetFlags() const { return m_flags.Get().GetID(); }
    int32_t GetDisplayFlag() const { return m_displayFlag; }
    void SetDisplayFlag(int32_t value) { m_displayFlag = value; }

    // Iteration over all members, the members with ships, and the members with pilots.
    IndexedListIterator<PilotHolder> MembersBegin() const { return m_members.Begin(); }
    IndexedListIterator<PilotHolder> MembersEnd() const { return m_members.End(); }
    FilteredListIterator<PilotHolder> ShipsBegin() const;
    FilteredListIterator<PilotHolder> PilotsBegin() const;
    // Past the last member for every iterator.
    IndexedListIterator<PilotHolder> ShipsEnd() const { return m_members.End(); }
    IndexedListIterator<PilotHolder> PilotsEnd() const { return m_members.End(); }
    const IndexedList<PilotHolder>& GetMembers() const { return m_members; }
    int32_t GetMemberCount() const { return m_members.GetCount(); }

    // Orders (the AI control's; 0 without it).
    int MoveTo(const Vector3& position, int32_t engage);
    int MoveToObject(BaseCarcass* target);
    int Attack(BaseCarcass* target);
    int AttackList(IndexedList<BaseCarcass>& targets);
    int AttackMissile(BaseCarcass* target);
    int AttackMissileList(IndexedList<BaseCarcass>& targets);
    int Escort(BaseCarcass* target);
    int ComeToHangar(BaseCarcass* carrier);
    int ComeToPortal(BaseCarcass* portal);
    int Stop(int32_t engage);
    int RoundPatrol(const DynamicArray<Vector3>& points, int32_t loop, int32_t engage);
    int SendCommandToAll(Command* command, bool skipLeader);
    void WhereIsMyPosition(ShipCarcass* ship, Vector3* position, Vector3* velocity);
    // Where the ship is to fly: its place in its flight and its leader's velocity; without a flight
    // or a leader its own position and no velocity, without a ship the origin. Outputs may be null.
    static void GetFormationPosition(ShipCarcass* ship, Vector3* position, Vector3* velocity);
    // Selection (the UI control's).
    int Select();
    void Deselect();
    bool IsSelected() const;

    FlightAIControl* GetAIControl() const;
    FlightUIControl* GetUIControl() const;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override;
    bool AssignUID() override;

    void UpdatePass2(float dt) override { Update(dt); }
    // Drops dead members, updates the selection and reports a change.
    void Update(float dt);
    // Clears the members and lets the controls go before going to the trash.
    void MoveToTrash() override;

private:
    void SetFlagBits(int32_t bits) { m_flags.Set(ClassID(GetFlags() | bits)); }
    void ClearFlagBits(int32_t bits) { m_flags.Set(ClassID(GetFlags() & ~bits)); }
    // Sets the changed bit and posts MSG_MEMBERS_CHANGED.
    void ReportMembersChanged();
    // Takes the controls' records out of the variables, then deletes the controls.
    void DropControls();
    // Deletes every holder without touching the pilots' flights (a load replaces them).
    void DeleteHolders();
    // Drops the members whose pilot is gone and notes whether every member left is sound.
    void PurgeMembers();
    // The parent force's receiver; null without a live parent.
    ControlPair* GetParent();
    // The holder's index, -1 when absent.
    int32_t IndexOfPilot(const GamePilot* pilot);
    // The AI control's answer to the order; 0 without the control.
    template <class... Parameters, class... Arguments>
    int AskAIControl(int (FlightAIControl::*order)(Parameters...), Arguments&&... arguments);
    // The highest of fn over the member ships; 0 without ships.
    template <class Fn> float MaxOverShips(Fn fn);
    // Calls fn with each member's ship in member order, passing over the members without one,
    // until fn answers false: one look at each holder, where the ship iterator takes two.
    template <class Fn> void ForEachShip(Fn fn);

    int32_t m_displayFlag = 1;
    StoredClassID m_flags{ClassID(0)};
    IndexedList<PilotHolder> m_members; // owned
    GameObjectRef m_group;
    StoredInt m_colorIndex;
    StoredBool m_hasLeader{false};
    StoredBool m_ambush{false};
    StoredInt m_shipCount{-1};
    int32_t m_cloakFlag = 0;
    // Clear while every member's pilot is alive, held once and flying for this flight: such a
    // pilot leaves the flight itself when it dies, so a purge would find nothing. Set by a load
    // and when another flight takes a member; cleared by a purge that finds the members sound.
    bool m_membersUnchecked = true;
    uint64_t m_membersStamp = 0;
};

// The GUI colour of a colour index: "ColorGroupBase" for 0, "ColorGroup1" … "ColorGroup6" for 1
// to 6, "ColorGroupNoSelect" otherwise.
Color GetFlightColor(int32_t colorIndex);
