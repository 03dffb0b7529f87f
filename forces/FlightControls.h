#pragma once
// The two controls of a flight. The AI control (kind 6, primary) holds the
// flight's formation and turns orders into AI commands for the leader's ship or
// for every member ship; it also answers where each member's place in the
// formation is. The UI control (kind 7, secondary) keeps the selection and the
// rings under the ships. Both reach their flight through their owner; without
// an owner the orders answer 0 and do nothing.
//
// Stored variables: the AI control's formation name (default "<n/a>"); the UI
// control's selection flags (bit 0 selected, bit 1 selection changed) and
// colour (white until the flight sets it).

#include "ai/Formation.h"
#include "core/DynamicArray.h"
#include "core/IndexedList.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"
#include "forces/Control.h"

#include <cstdint>
#include <memory>

class BaseCarcass;
class Command;
class GameTeam;
class ShipCarcass;
class ShipFlight;

class FlightAIControl final : public ForceControl, public VarStruct
{
public:
    static constexpr int32_t kKind = 6;

    // The formation name "<n/a>" and no formation.
    FlightAIControl();
    ~FlightAIControl() override;

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ForceControl::kKind ? 1 : 0;
    }

    // The plain load; after it the formation is made again from the loaded name.
    bool Load(StreamIn& in) override;

    // The orders. Without a leader they send nothing and answer 0 (ComeToHangar answers 1).
    int MoveTo(const Vector3& position, int32_t engage);
    // Stops short of the target by the two ships' sizes; 0 when leader and target share a point.
    int MoveToObject(BaseCarcass* target);
    int ComeToHangar(BaseCarcass* carrier);
    int Stop(int32_t engage);
    int RoundPatrol(const DynamicArray<Vector3>& points, int32_t loop, int32_t engage);
    int Attack(BaseCarcass* target);
    // Attack for each target; 0 only for a flight without members.
    int AttackList(IndexedList<BaseCarcass>& targets);
    int AttackMissile(BaseCarcass* target);
    int AttackMissileList(IndexedList<BaseCarcass>& targets);
    int Escort(BaseCarcass* target);
    // Big ships go through the portal themselves; every other leader moves to it.
    int ComeToPortal(BaseCarcass* portal);
    // The command to every member ship, in member order, the leader's left out with the flag.
    int SendCommandToAll(Command* command, bool skipLeader);

    // "DefaultShipFormation" and "shipFormation" make the built-in formation; any other name a
    // script-driven one (with a warning about its cost).
    static std::unique_ptr<Formation> CreateFormation(const char* name);
    // Keeps the formation when the name is the stored one (unless forced); else makes it anew.
    // 0 for an empty name (no formation then) or when none could be made.
    int SetFormation(const char* name, bool update, bool force);
    // Sends the first six member ships to their places.
    void UpdateFormation();
    const String& GetFormationName() const { return m_formationName.Get(); }
    Formation* GetFormation() const { return m_formation.get(); }
    // The ship's place and the leader's velocity. A member beyond the six places takes place
    // (index mod 6) moved back by (index div 6) rows; a ship that is no member gets the leader's
    // position; without a formation the built-in places are used.
    void WhereIsMyPosition(ShipCarcass* ship, Vector3* position, Vector3* velocity);
    // True when a live group of the team has the flight in its visible list.
    bool IsSeenByTeam(GameTeam* team);

private:
    // The owning flight, or null.
    ShipFlight* GetFlight() const;
    // The command to the leader's ship; 0 without a flight or a leader.
    int SendToLeader(Command& command);
    // An order that goes to the leader only: the target's command, 0 without a leader.
    template <class Order> int OrderLeader(BaseCarcass* target);
    // The order for each target in list order; 0 for a flight without members.
    int OrderEach(IndexedList<BaseCarcass>& targets, int (FlightAIControl::*order)(BaseCarcass*));
    // The six places of the flight, for ships of the size, around the leader facing its forward
    // axis, flattened; a forward axis shorter than minLength is taken as +X.
    const Vector3Array& GetWorldPlaces(ShipCarcass& leader, float minLength, float size);

    // What the built-in formation's places follow from, bit for bit: the wingmen of a flight ask
    // in turn, and all but the first get the places kept from the first.
    struct PlacesKey
    {
        int32_t count = 0;
        float values[9] = {};
        bool operator==(const PlacesKey& other) const;
    };

    std::unique_ptr<Formation> m_formation;
    StoredString m_formationName{String("<n/a>")};
    Vector3Array m_places;
    // No formation object (the built-in places stand in) or the built-in one.
    bool m_builtInFormation = true;
    // Whether m_places hold the built-in formation's places for m_placesKey.
    bool m_placesKept = false;
    PlacesKey m_placesKey;
};

class FlightUIControl final : public ForceControl, public VarStruct
{
public:
    static constexpr int32_t kKind = 7;
    static constexpr int32_t kSelected = 1;
    static constexpr int32_t kSelectionChanged = 2;

    FlightUIControl();

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ForceControl::kKind ? 1 : 0;
    }

    // 1 when the flight was not selected and has a ship not heading home; 0 otherwise.
    int Select();
    void Deselect();
    bool IsSelected() const { return (GetFlags() & kSelected) != 0; }
    int32_t GetFlags() const { return m_flags.Get().GetID(); }
    // After a change of selection: rings on the ships (off for those heading home), then
    // MSG_SELECTION_CHANGED.
    void UpdateSelection();
    // The ring on when the flight is selected and the ship's member does not head home, else off;
    // nothing when the ship's ring already matches the selection.
    void ApplyRing(ShipCarcass* ship);
    void RingOff(ShipCarcass* ship);
    const Color& GetColor() const { return m_color.Get(); }
    void SetColor(const Color& color) { m_color.Set(color); }

private:
    ShipFlight* GetFlight() const;
    void SetFlags(int32_t flags) { m_flags.Set(ClassID(flags)); }

    StoredClassID m_flags{ClassID(0)};
    StoredColor m_color{Color(1.0f, 1.0f, 1.0f, 1.0f)};
};
