#pragma once
// The flights the player has selected, in the order of selection with the
// mothership's flight always first. Every order of the battle interface goes
// through it to each live selected flight, and one of them answers by radio.
// It also keeps ten stored groups of flights, which only its record carries.

#include "core/Vector3.h"
#include "interface/GameObjectRefIterator.h"

#include <array>
#include <cstdint>

class BaseCarcass;
class ShipFlight;
class StreamIn;
class StreamOut;
template <class T> class IndexedList;

// The answers of a flight's pilot to an order.
enum Acknowledgement : int32_t
{
    kAckSelected = 0,
    kAckMove = 1,
    kAckAttack = 2,
};

class ShipSelection
{
public:
    static constexpr int32_t kGroupCount = 10;

    // Adds a flight of the player's team that accepts the selection; the mothership's flight goes
    // first. False for null, a flight already selected or of another team, or one that refuses.
    bool Add(ShipFlight* flight);
    // Not null, not selected, and of the team "Player".
    bool CanAdd(ShipFlight* flight);
    // Deselects and removes the flight; false when it is not selected.
    bool Remove(ShipFlight* flight);
    // Deselects the live flights and removes all.
    void Clear();
    // Removes the dead flights; the number left.
    int32_t Purge();
    bool IsEmpty() { return Purge() == 0; }
    // The flight's place from the front, -1 when not selected.
    int32_t IndexOf(const ShipFlight* flight) const;
    // Exactly this one flight is selected (a dead single flight is let go first).
    bool IsSingle(ShipFlight* flight);
    // The average centre of the live selected flights; zero without any.
    Vector3 GetCenter();
    int32_t GetCount() const { return static_cast<int32_t>(m_flights.size()); }
    // The live flight at the place, null for a dead one or a place out of range.
    ShipFlight* GetFlight(int32_t index);

    // The orders, each to every live selected flight, with their acknowledgement after.
    void FormationMoveTo(const Vector3& target, int32_t engage);
    void Approach(BaseCarcass* object);
    void Escort(BaseCarcass* object);
    void Attack(BaseCarcass* target);
    void AttackList(IndexedList<BaseCarcass>& targets);
    void AttackMissile(BaseCarcass* target);
    void AttackMissileList(IndexedList<BaseCarcass>& targets);
    // Attacks the ships of that flight.
    void AttackFlight(ShipFlight* flight);
    void ComeToHangar(BaseCarcass* carrier);
    // Home to the player's mothership; nothing without one.
    void SendToBase();
    void ComeToPortal(BaseCarcass* portal);
    // 0 hold, 1 stop.
    void StopFlights(int32_t mode);
    // One selected flight, chosen by the random numbers, answers; the three failures are logged.
    void ChooseFlightAndPlayAcknowledgement(int32_t kind);

    bool Save(StreamOut& out) const;
    // Reads flights and groups; the flights are not selected again.
    bool Load(StreamIn& in);
    // Empties the stored groups; the level's end does, since they hold the level's flights.
    void ClearGroups();
    const GameObjectRefList& GetGroup(int32_t index) const { return m_groups[static_cast<size_t>(index)]; }

private:
    // Calls the order on every live selected flight.
    template <class Order> void ForEachLive(Order order);

    GameObjectRefList m_flights;
    std::array<GameObjectRefList, kGroupCount> m_groups;
};
