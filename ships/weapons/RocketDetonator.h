#pragma once
// The detonators: the part of a flying rocket that decides when it goes off and
// what happens then. A detonator counts the rocket's life down, ignores
// everything for an inactive time after launch (AI.ini [RocketDetonator]
// "inactiveTime"), then arms (the rocket becomes collidable) and detonates on
// impact, near its target or when its time is up. An ImpactDetonator blasts,
// a DistanceDetonator also blasts near its target, a MIRVDetonator splits into
// new rockets and a PoisonDetonator poisons the ships around. The rocket drives
// the update; the layer update does nothing.
//
// Record: the game-object record, whose variables are the impact flag, the armed
// flag, "time_to_live", the impact point and the inactive time, then those of the
// subclass ("damage"; "explosion_distance"; "missle_count", "radius_search_target"
// and the nested "RocketParams"; "poisoned_area_radius", "poison_effect_duration",
// "rate_of_poisoning"); then the UniqIDs of the rocket, the target and the pilot
// (int32 each, 0 for none).

#include "ai/FlagSet.h"
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "core/Vector3.h"
#include "ships/weapons/RocketParams.h"

class BaseCarcass;
class GamePilot;
class RocketCarcass;

class RocketDetonator : public GameObject
{
public:
    RocketDetonator();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    // Replaces the three references (null for none) and takes the rocket's collisions away.
    void SetRefs(RocketCarcass* rocket, BaseCarcass* target, GamePilot* pilot);
    // One tick of the countdown, driven by the rocket.
    virtual void Update(float dt);
    // The rocket drives the detonator, so the layer's update does nothing.
    void UpdatePass2(float /*dt*/) override {}
    // The rocket's destruction, when it lives.
    void DestroyRocket();
    // No time left: the detonator goes off at its first update after the inactive time.
    void ExpireNow() { m_timeToLive.Set(0.0f); }
    // Lets go of every reference on the way to the trash.
    void MoveToTrash() override;
    // Takes collisions: one after the inactive time becomes the impact point.
    FlagSet& GetReceiver() { return m_receiver; }

    // The damage one blast of this rocket deals.
    virtual float GetDamage() = 0;
    virtual float GetBaseDamage() const = 0;
    virtual void SetBaseDamage(float damage) = 0;
    // The rocket goes off: here it is only destroyed.
    virtual void Detonate();
    // The proximity test of a tick once armed; nothing here.
    virtual void Check(float /*dt*/) {}
    // A blast at the point.
    virtual void Explode(const Vector3& point) = 0;

    RocketCarcass* GetRocket();
    BaseCarcass* GetTarget();
    GamePilot* GetPilot();
    float GetTimeToLive() const { return m_timeToLive.Get(); }
    float GetInactiveTime() const { return m_inactiveTime.Get(); }
    bool IsArmed() const { return m_armed.Get(); }
    bool HasImpactPoint() const { return m_hasImpactPoint.Get(); }
    const Vector3& GetImpactPoint() const { return m_impactPoint.Get(); }

protected:
    // The impact point when one was reported, else the rocket's position.
    Vector3 GetDetonationPoint();

private:
    class Receiver final : public FlagSet
    {
    public:
        explicit Receiver(RocketDetonator& detonator) : m_detonator(detonator) {}
        int OnCommand(Command* command) override { return m_detonator.OnCommand(command); }

    private:
        RocketDetonator& m_detonator;
    };
    int OnCommand(Command* command);

    StoredBool m_hasImpactPoint{false};
    StoredBool m_armed{false};
    StoredFloat m_timeToLive{0.0f};
    StoredVector3 m_impactPoint{Vector3::kZero};
    StoredFloat m_inactiveTime;
    GameObjectRef m_pilot;
    GameObjectRef m_rocket;
    GameObjectRef m_target;
    Receiver m_receiver{*this};
};

// Blasts where the rocket hits, or where it is when its time is up.
class ImpactDetonator : public RocketDetonator
{
public:
    ImpactDetonator();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    float GetDamage() override { return GetBaseDamage(); }
    float GetBaseDamage() const override { return m_damage.Get(); }
    void SetBaseDamage(float damage) override { m_damage.Set(damage); }
    // The blast at the detonation point, then the rocket's destruction.
    void Detonate() override;
    // An Explosion of the pilot-modified damage with the radius damage × 0.05, owned by the
    // pilot's ship.
    void Explode(const Vector3& point) override;

private:
    StoredFloat m_damage{0.0f};
};

// Also blasts once its target is closer than "explosion_distance" (0 or less: never).
class DistanceDetonator : public ImpactDetonator
{
public:
    DistanceDetonator();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    void Check(float dt) override;
    float GetExplosionDistance() const { return m_explosionDistance.Get(); }

private:
    StoredFloat m_explosionDistance{0.0f};
};

// Splits into "missle_count" new rockets of its nested RocketParams on a 5-degree ring about the
// old course, each at a random enemy within "radius_search_target".
class MIRVDetonator : public DistanceDetonator
{
public:
    // How deep a chain of MIRV detonators naming MIRV detonators is followed for the damage.
    static constexpr int kMaxDamageDepth = 8;

    MIRVDetonator();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The damage of one new rocket's detonator; 0 when it cannot be made, or (logged) when the
    // chain of MIRVs is deeper than kMaxDamageDepth.
    float GetDamage() override;
    // The split, then the rocket's destruction; no damage of its own.
    void Detonate() override;

    int32_t GetMissileCount() const { return m_missileCount.Get(); }
    float GetSearchRadius() const { return m_searchRadius.Get(); }
    const RocketParams& GetRocketParams() const { return m_params; }

private:
    float DamageAtDepth(int depth);

    StoredInt m_missileCount{0};
    StoredFloat m_searchRadius{0.0f};
    RocketParams m_params;
};

// Hands every ship within "poisoned_area_radius" that the mission's "ShipCanBePoisoned" allows a
// poisoning of "rate_of_poisoning" per second for "poison_effect_duration" seconds.
class PoisonDetonator : public DistanceDetonator
{
public:
    PoisonDetonator();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    void Detonate() override;

    float GetAreaRadius() const { return m_areaRadius.Get(); }
    float GetDuration() const { return m_duration.Get(); }
    float GetRate() const { return m_rate.Get(); }

private:
    StoredFloat m_areaRadius{0.0f};
    StoredFloat m_duration{0.0f};
    StoredFloat m_rate{0.0f};
};
