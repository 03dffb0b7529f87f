#pragma once
// Hulls for objects in space: a SpaceCarcass is a hull without pilot or modules
// that may destroy itself after a time (debris does); a Portal is a space object
// with a gate point, which a mission-script function named by the portal mesh's
// PORTALIN reference point gives in the mesh's own frame.

#include "ships/hulls/BaseCarcass.h"

class SpaceCarcass : public BaseCarcass
{
public:
    // The name is also the short name until the description is read.
    explicit SpaceCarcass(const char* name = "");

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // Seconds of game time until the object destroys itself; exactly -1 means never.
    void SetLifetime(float seconds) { m_lifetime.Set(seconds); }
    float GetLifetime() const { return m_lifetime.Get(); }
    // The damping of every particle of the body.
    void SetDamping(float damping);

    // The hull's update, then the countdown while active.
    void Update(float dt) override;

private:
    StoredFloat m_lifetime{-1.0f};
};

class Portal : public SpaceCarcass
{
public:
    Portal();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // Looks for the gate until the script has answered once, then the space object's update.
    void Update(float dt) override;
    // Asks the script function named by the mesh's PORTALIN point for the gate; false while the
    // mesh has no such point.
    bool FindGate();
    // The gate in world coordinates; logged when it is not known.
    Vector3 GetGatePosition() const;
    Vector3 GetPortalPosition() const { return GetPosition(); }
    bool IsGateKnown() const { return m_gateKnown != 0; }

private:
    int32_t m_gateKnown = 0;
    Vector3 m_gateOffset;
};
