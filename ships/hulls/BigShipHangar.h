#pragma once
// The hangar of a big ship: a fixed row of slots, each a counted reference to a
// docked interceptor. Ships dock into the first free slot (empty, or holding a
// dead ship); a full hangar makes room by moving a pilotless ship into the hold
// of the player's mothership. The stored "hangar_count" is the number of slots in
// use; "max_hangar_count", read only from the carrier's database element, sizes
// the array, so slots at or beyond either bound are never used.
//
// The launch queue, the docking queue and the gate belong to the hangar's
// machinery (HangarImplementation), made with the hangar and run by its Update.
//
// Record: the variables ("hangar_count"), then each of the "hangar_count" slots'
// ship UniqID (0 when free), bound after loading, then the machinery's record.
// Minimal record: the variables, then per slot an int32 flag: 1 for a live ship
// without a pilot, followed by the ship's name and its minimal record (the ship is
// made by name on loading); 0 followed by the ship's UniqID (0 when free).

#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"

#include <cstdint>
#include <memory>
#include <vector>

class BigShip;
class HangarImplementation;
class ShipCarcass;

class BigShipHangar final : public VarStruct
{
public:
    // More slots than any carrier has: a description asking for more is damaged.
    static constexpr int32_t kMaxSlots = 256;

    explicit BigShipHangar(BigShip& carrier);
    ~BigShipHangar() override;
    BigShipHangar(const BigShipHangar&) = delete;
    BigShipHangar& operator=(const BigShipHangar&) = delete;

    // Reads "max_hangar_count": false when it is missing or either count is above kMaxSlots; 0 or
    // more sizes the array to it.
    bool OnLoaded(const XML::XMLElement& element) override;
    bool Save(StreamOut& out) override;
    // False for a damaged record or a slot count the stream cannot hold.
    bool Load(StreamIn& in) override;
    bool MinimalSave(StreamOut& out);
    // False for a damaged record, or a pilotless ship that cannot be made, is no interceptor or
    // is refused its slot (a ship made and not used is killed).
    bool MinimalLoad(StreamIn& in);

    // Docks the ship into the first free slot, displacing a pilotless ship into the player's
    // hold when every slot is taken; 1 on success. A null ship, one docked here already and one
    // that is no interceptor are refused before anything moves, as is displacement when the
    // player has no hold or the hold does not take the ship. silent keeps the docking sound off.
    int DockShip(ShipCarcass* ship, int silent);
    // Puts the ship into the slot and tells the carrier and the ship; 0 for a null ship, an index
    // outside the array or "hangar_count", a slot with a live ship, a ship docked here already or
    // one that is no interceptor.
    int SetSlot(int index, ShipCarcass* ship, int silent);
    // Empties the slot and hands its piloted ship to the carrier's launch; 1 when it goes, 0 for
    // a free slot and a pilotless ship, which stays.
    int LaunchShip(int index);
    // The ship of the slot (null when free), which leaves the slot.
    ShipCarcass* TakeShip(int index);
    // The ship of the slot; null outside the array or "hangar_count" and for a free slot.
    ShipCarcass* GetShip(int index);
    // The slot of the ship; -1 for none.
    int IndexOf(const ShipCarcass* ship);
    bool Contains(const ShipCarcass* ship) { return IndexOf(ship) >= 0; }
    int HasFreeSlot();
    // The first slot whose live ship has no pilot; -1 for none.
    int FindPilotlessSlot();
    // 1 when a live docked ship has the object name; 0 for an empty name.
    int HasShipNamed(const char* name);
    // Swaps two slots inside the array; 1 on success.
    int SwapSlots(int a, int b);
    // The launch and docking machinery; never null.
    HangarImplementation* GetImplementation() const { return m_implementation.get(); }
    // The machinery's launch step for a tick of game time.
    void Update(float dt);
    // Kills every docked ship, those waiting to leave too, and empties the slots.
    void KillAllShips();

    int32_t GetHangarCount() const { return m_hangarCount.Get(); }
    void SetHangarCount(int32_t count) { m_hangarCount.Set(count); }
    // The size of the slot array.
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    BigShip& GetCarrier() const { return m_carrier; }

private:
    // The slots in use: the smaller of the array and "hangar_count".
    int UsedSlots() const;
    // The live interceptor of the slot inside the array; a dead one is let go of, any other object
    // counts as none.
    ShipCarcass* SlotShip(int index);
    // A new array of count empty slots (the old references are released).
    void ResizeSlots(int count);
    // Reads "hangar_count" slots of at least minBytes each: false when the stream cannot hold
    // them; the array is sized to the count.
    bool ReadSlotCount(StreamIn& in, int64_t minBytes, int& count);
    // The UniqID of the slot's live ship, 0 when free or beyond the array.
    bool SaveSlotId(StreamOut& out, int index);

    BigShip& m_carrier;
    StoredInt m_hangarCount{0};
    // Replaced whole, never grown in place: a reference waiting to be bound must not move.
    std::vector<GameObjectRef> m_slots;
    std::unique_ptr<HangarImplementation> m_implementation;
};
