#pragma once
// A blast that hurts the hulls around a point. Set up with its centre, radius,
// damage and the object that caused it, its Init deals the damage at once, in
// seven equal parts to every eligible hull whose sphere meets the blast sphere;
// the hulls are asked of the collision manager afresh for each part, so a hull
// destroyed by one part takes no later one. The damage does not fall off with
// distance. It has no look of its own and goes at its first update. The rocket
// detonators make them.
//
// Record: the game-object record, whose variables end with the centre, the radius
// and the damage (none with an XML key). A loaded blast never blasts.

#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "core/Vector3.h"

class Explosion : public GameObject
{
public:
    Explosion();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // A fresh id, the source counted (null for none) and the values, the radius capped at AI.ini's
    // [Global parameters] "splashDamageMaxRadius"; 1.
    int Setup(const Vector3& centre, float radius, float damage, GameObject* source);
    // The blast; 1.
    virtual int Init();
    // 1: a blast is over as soon as it is made.
    virtual int IsFinished() { return 1; }
    // The seven parts of the damage. The source is only the blast's own: a splash hit carries no
    // attacker, and the source is let go of once the blast is over.
    virtual void Explode();

    // A finished blast that still lives dies.
    void UpdatePass2(float dt) override;

    const Vector3& GetCentre() const { return m_centre.Get(); }
    float GetRadius() const { return m_radius.Get(); }
    float GetDamage() const { return m_damage.Get(); }
    GameObject* GetSource() { return m_source.Get(); }

private:
    StoredVector3 m_centre{Vector3::kZero};
    StoredFloat m_radius{0.0f};
    StoredFloat m_damage{0.0f};
    GameObjectRef m_source;
};
