#pragma once
// The big hulls: ships that carry a hold. A big carcass owns an Inventory, names
// a mesh of its own for its wreck ("destroyed_mesh_name", by default the hull's
// mesh name followed by "_destroyed"), throws part of its hold into space when it
// is destroyed (its fitted modules go down with it) and never lets its pilot
// eject: the pilot dies with the hull. A big ship (BigShip) adds a hangar of
// docked interceptors, re-armed from the hold as they dock, which launches them
// and takes flights back through its gate (the carrier then keeps still); a
// station (Station) adds nothing and leaves its wreck whole.
//
// Records after the ship's own: the hold's record by id (the stored objects are
// saved with the world), then for a big ship the hangar's record. Minimal records
// after the ship's minimal record: the hold by names, then for a big ship the
// hangar's minimal record. Every part is written or read even when one before it
// failed; the answer is the AND of the parts.

#include "ships/hulls/ShipCarcass.h"

#include <memory>

class BigShipHangar;
class Inventory;

class BigCarcass : public ShipCarcass
{
public:
    // Creates the empty hold.
    explicit BigCarcass(const char* name);
    ~BigCarcass() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The ship's XML completion, then the hold's (which reads nothing).
    bool OnLoaded(const XML::XMLElement& element) override;
    // The ship's Init, then the default wreck mesh name; false when the ship's fails.
    bool Init() override;
    // The pilot leaves its flight and dies, then the ship's destruction.
    int Destroy() override;
    // The explosion script's flame at the hit while the script has a fire phase, instead of smoke.
    void HeavyDamageFX(int32_t kind, const Vector3* direction, const CollisionHit* hit) override;
    String GetWreckMeshName() const override { return m_destroyedMeshName.Get(); }
    // Scatters the hold: each object taken out is killed at a draw of at most AI.ini
    // "PercentToExcludeInventory" percent, else thrown out beside the hull (a module in a new
    // holder), pushed on with the hull's motion.
    void OnDestroyed() override;
    // Deletes the hold, then the ship's way to the trash.
    void MoveToTrash() override;

    // The hold; null only after the hull went to the trash.
    Inventory* GetInventory() const { return m_inventory.get(); }
    // Replaces the hold (the old one is deleted).
    void SetInventory(std::unique_ptr<Inventory> inventory);

    // Puts the carcass into play one size away in a random direction, turned as this hull.
    void PlaceNearby(BaseCarcass* carcass);
    // Wraps the module in a new floating holder placed the same way; the holder.
    NullCarcass* DropModuleNearby(BaseModule* module);

protected:
    // The ship's records with the hold's after them.
    bool SaveBigHull(StreamOut& out);
    bool LoadBigHull(StreamIn& in);
    bool MinimalSaveBigHull(StreamOut& out);
    bool MinimalLoadBigHull(StreamIn& in);

private:
    // A position one size away from this hull in a random direction.
    Vector3 RandomNearbyPosition() const;

    StoredString m_destroyedMeshName{String()};
    std::unique_ptr<Inventory> m_inventory;
};

class BigShip final : public BigCarcass
{
public:
    explicit BigShip(const char* name = "BigShip");
    ~BigShip() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override;
    // The big hull's completion, then the hangar from the child "BigShipHangar".
    bool OnLoaded(const XML::XMLElement& element) override;
    // Kills every docked ship and deletes the hangar, then the big hull's way to the trash.
    void MoveToTrash() override;
    // The ship's update, then the hangar's launch step.
    void Update(float dt) override;
    // Taken only while no flight waits to dock and none holds the gate.
    void PushWholeBody(const Vector3& impulse) override;

    // The hangar; null only after the ship went to the trash.
    BigShipHangar* GetHangar() const { return m_hangar.get(); }
    // A ship entered the hangar: the docking sound for a carrier of the player's side (unless
    // silent), then its launchers are filled from the hold and those left empty are removed.
    void OnShipDocked(ShipCarcass* ship, int silent);
    // Hands the ship to the hangar machinery's launch queue; 0 for no ship or no hangar.
    int LaunchShip(ShipCarcass* ship);

private:
    std::unique_ptr<BigShipHangar> m_hangar;
};

class Station final : public BigCarcass
{
public:
    explicit Station(const char* name = "Station");

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override { return SaveBigHull(out); }
    bool LoadState(StreamIn& in) override { return LoadBigHull(in); }
    bool MinimalSaveState(StreamOut& out) override { return MinimalSaveBigHull(out); }
    bool MinimalLoadState(StreamIn& in) override { return MinimalLoadBigHull(in); }
    // A station's wreck stays in one piece.
    bool SplitWreck() const override { return false; }
};
