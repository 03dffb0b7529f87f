#pragma once
// The small hulls pilots fly: the corvette and the interceptor, the only hulls
// that take ONLY_FIGHTER modules. Both decide at their destruction what becomes
// of their pilot (the mission script's "Case_Eject": 1 a rescue pod, 2 death,
// 3 the way home). The interceptor is also the hull that docks
// in a carrier's hangar: it knows its carrier, is inactive
// and restores its hull while docked, flies without collisions for a while
// after launch, and shows a floating label while it drifts without a pilot.
//
// Interceptor record: the ship's, then the carrier's UniqID (0 for none), the
// no-collision flag (int32), the no-collision time (float) and the label flag
// (int32). Minimal record: the ship's minimal record, then the carrier's UniqID.
// The corvette's records are the ship's.

#include "core/GameObjectRef.h"
#include "ships/hulls/ObjectSign.h"
#include "ships/hulls/ShipCarcass.h"

class BigShip;
class PilotHolder;

class Corvette final : public ShipCarcass
{
public:
    explicit Corvette(const char* name = "Corvette");

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override { return ShipCarcass::SaveState(out); }
    bool LoadState(StreamIn& in) override { return ShipCarcass::LoadState(in); }
    bool MinimalSaveState(StreamOut& out) override { return ShipCarcass::MinimalSaveState(out); }
    bool MinimalLoadState(StreamIn& in) override { return ShipCarcass::MinimalLoadState(in); }

    // The eject decision, then the ship's own destruction.
    void OnDestroyed() override;
    // 1 when the pilot left in a rescue pod, else 0.
    int EjectPilot();
};

class Interceptor final : public ShipCarcass
{
public:
    explicit Interceptor(const char* name = "Interceptor");

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    // A record whose label flag is set shows the label again over an existing mesh.
    bool LoadState(StreamIn& in) override;
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override;

    // The ship's update, then the no-collision time and the label.
    void Update(float dt) override;
    // Lets go of the carrier, then the ship's way to the trash.
    void MoveToTrash() override;
    void OnDestroyed() override;
    int EjectPilot();

    // The big ship it is docked in; null in space.
    BigShip* GetCarrier();
    // Not collidable for the seconds, counted from the next update.
    void SuspendCollisionFor(float seconds);
    // Taken into the carrier's hangar: its flight member goes "to base", the ship goes inactive
    // and hidden, and its hull restores over time.
    void OnDocked(BaseCarcass* carrier);
    // Leaves the hangar: active and shown again, the hull restorer off, its flight member back at
    // the task it had before.
    void OnLaunched();
    void HideLabel() { m_label.DeleteSign(); }
    bool IsLabelShown() const { return m_label.HasSign(); }
    bool IsCollisionSuspended() const { return m_noCollision != 0; }
    float GetNoCollisionTime() const { return m_noCollisionTime; }

private:
    // The ship's entry in its flight; null without one.
    PilotHolder* FlightMember();

    GameObjectRef m_carrier;
    int32_t m_noCollision = 0;
    float m_noCollisionTime = 0.0f;
    ObjectSign m_label;
};
