#pragma once
// The rocket launchers: weapons that hold a stock of rockets and launch them one
// at a time. A launcher keeps the stock, the names its rockets are made of (a
// RocketParams record), the lock-on time and the launch switch, and runs its
// cycle: aim, lock on for the seeking time, launch, reload for one to 1.3
// recharge times. The rocket builder assembles each rocket. A SimpleRocket
// re-aims at each launch and never counts as ready for a missile attack; a
// HomingRocket launches along its gun point and leaves the aiming to its
// missile's seeker; a MIRVModule re-aims, locks on for the bare seeking time and
// runs its cycle on a zero step too, so it can launch while the game is paused.
//
// Record: the weapon's, whose variables end with "max_rocket_count",
// "seeking_time", the "RocketParams" record, the rockets left, the rocket's speed
// (its hull's "max_speed") and the launch switch.

#include "core/StoredVariables.h"
#include "ships/weapons/RocketParams.h"
#include "ships/weapons/WeaponModule.h"

class RocketModule : public WeaponModule
{
public:
    explicit RocketModule(const char* name);

    WEAPON_MODULE_CLASS(WeaponModule)

    // The module's Init, then a full stock and launching enabled.
    bool Init() override;
    // Then the rocket's speed: "max_speed" of the rocket database's "rocket_name", when both exist.
    bool OnLoaded(const XML::XMLElement& element) override;
    int32_t HasAttachMesh() const override { return 1; }
    // A rocket left, and usable as any module.
    bool IsUsable() const override;
    // Through the mission's "ModifyMissileMaxDistance" on a piloted ship.
    float GetMaxDistance() override;
    // The gun point's solution at the rocket's speed.
    void CalcPredictedPointToShoot() override;
    // Launches a rocket from the point along the point's own orientation (the direction is not
    // used); flag non-zero has a homing seeker warn the target. The launch sound plays whether or
    // not the rocket could be built.
    void Fire(ModulePoint& point, const Vector3& direction, int32_t flag) override;
    // Enabled with a rocket left (never for a SimpleRocket).
    virtual int IsReadyForMissileAttack();
    // The greatest distance when ready for a missile attack, else 0.
    float GetMissileAttackRange() { return IsReadyForMissileAttack() != 0 ? GetMaxDistance() : 0.0f; }
    void EnableLaunch() { m_launchEnabled.Set(true); }
    void DisableLaunch() { m_launchEnabled.Set(false); }
    bool IsLaunchEnabled() const { return m_launchEnabled.Get(); }

    // Also needs launching enabled.
    int CanFire(int32_t reserved) override;
    // The rockets left.
    int HasAmmo() override { return m_rocketCount.Get(); }

    // The stock, clamped between 0 and "max_rocket_count".
    void SetRocketCount(int32_t count);
    int32_t GetRocketCount() const { return m_rocketCount.Get(); }
    int32_t GetMaxRocketCount() const { return m_maxRocketCount.Get(); }
    float GetRocketSpeed() const { return m_rocketSpeed.Get(); }
    float GetSeekingTime() const { return m_seekingTime.Get(); }
    const RocketParams& GetRocketParams() const { return m_params; }
    // For the information screens, each through a temporary detonator or seeker that is killed
    // again: the damage of one rocket (0 when it cannot be made); the seeker's "anti_jammer" (-1
    // for an unguided one); the MIRV's number of new rockets (0 for another detonator).
    float GetRocketDamage();
    float GetAntiJammer();
    int32_t GetMIRVCount();

    // The weapon's update, then the launcher cycle (not on a zero step, but for a MIRVModule).
    void Update(float dt) override;

protected:
    // Whether the cycle runs on a zero step, while the game is paused.
    virtual bool CyclesWhilePaused() const { return false; }
    // The lock-on time: the seeking time through the ship's recharge modifiers.
    virtual float GetLockTime();
    // The launch of state 2, answering whether a rocket left; the re-aiming launch here.
    virtual bool TryLaunch(const Vector3& origin);
    // Sends the target the notice that it is under attack.
    void NotifyTarget();

private:
    // Aiming, locking on, launching and reloading.
    void Cycle(float dt);
    // Sets the reload timer anew: -0.3 recharge times at most.
    void StartReload();

    StoredInt m_maxRocketCount{0};
    StoredFloat m_seekingTime{0.0f};
    RocketParams m_params;
    StoredInt m_rocketCount{0};
    StoredFloat m_rocketSpeed{0.0f};
    StoredBool m_launchEnabled{false};
};

class SimpleRocket final : public RocketModule
{
public:
    explicit SimpleRocket(const char* name = "no_name");
    WEAPON_MODULE_CLASS(RocketModule)
    int IsReadyForMissileAttack() override { return 0; }
};

class HomingRocket final : public RocketModule
{
public:
    explicit HomingRocket(const char* name = "no_name");
    WEAPON_MODULE_CLASS(RocketModule)

protected:
    // Along the gun point's forward axis, notifying the target at every attempt in attack mode.
    bool TryLaunch(const Vector3& origin) override;
};

class MIRVModule final : public RocketModule
{
public:
    explicit MIRVModule(const char* name = "no_name");
    WEAPON_MODULE_CLASS(RocketModule)

protected:
    bool CyclesWhilePaused() const override { return true; }
    float GetLockTime() override { return GetSeekingTime(); }
};
