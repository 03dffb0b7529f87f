#pragma once
// The weapons that fire in bursts. A gun given a target aims, fires
// "burst_count" shots spread over its rate of fire, each re-aimed, then
// recharges. Each shot takes the pilot's damage modifiers, the gunnery hook of
// its graph type and a scatter from the pilot's gunnery skill and the gun's
// dispersion, and leaves the gun point as a projectile. The two plain guns
// describe their shot by a BulletParams record: SmallGun hangs on one of the
// ship's own "SMALLGUN" points, SimpleBigGun is a big gun with a mesh of its own
// whose "GUNPOINT" is the muzzle.
//
// Records: the weapon's; a gun's stored variables add the burst's shot count,
// the ship-relative fire direction and the sure-shot pair; BulletParams saves
// its variables, then its damage type and graph type (int32 each).

#include "core/StoredVariables.h"
#include "core/VarStruct.h"
#include "ships/weapons/DamageTypes.h"
#include "ships/weapons/WeaponModule.h"

class ProjectileManager;

// What a shot is, before the pilot and the scripts change it.
struct ShotParams
{
    float damage = 0.0f;
    int32_t damageType = DAMAGE_IMPACT;
    int32_t graphType = GRAPH_NONE;
    int32_t sfxIndex = 0;
    float speed = 0.0f;
};

// The shot description of the projectile guns, read from their "BulletParams" element.
class BulletParams final : public VarStruct
{
public:
    BulletParams();

    // The variables, then the damage type and the graph type.
    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;
    // Looks the damage and graph words up; true.
    bool OnLoaded(const XML::XMLElement& element) override;

    ShotParams GetShot() const;
    float GetDamage() const { return m_damage.Get(); }
    float GetSpeed() const { return m_speed.Get(); }
    float GetBulletLength() const { return m_bulletLength.Get(); }
    int32_t GetSfxIndex() const { return m_sfxIndex.Get(); }
    int32_t GetDamageType() const { return m_damageType; }
    int32_t GetGraphType() const { return m_graphType; }

private:
    StoredFloat m_damage{0.0f};
    StoredFloat m_bulletLength{0.0f};
    StoredFloat m_speed{0.0f};
    StoredInt m_sfxIndex{0};
    int32_t m_damageType = DAMAGE_IMPACT;
    int32_t m_graphType = GRAPH_SMALL;
};

class GunModule : public WeaponModule
{
public:
    explicit GunModule(const char* name);
    WEAPON_MODULE_CLASS(WeaponModule)

    // "max_distance" and "dispersion" through the pilot's hooks "ModifyGunMaxDistance" and
    // "ModifyGunDispersion".
    float GetMaxDistance() override;
    float GetDispersion() override;
    // The damage of one shot before modifiers.
    virtual float GetDamage() = 0;
    int HasAmmo() override { return 1; }

    // "rate_of_fire" as the ship's fire rate changes it: the seconds one burst is spread over.
    float GetFireInterval();
    // Arms the next shot: no gunnery scatter and the damage raised by the percent.
    void ArmSureShot(float damageIncrease);
    bool IsSureShotArmed() const { return m_sureShot.Get(); }
    float GetSureShotBonus() const { return m_sureShotBonus.Get(); }
    int32_t GetBurstCount() const { return m_burstCount.Get(); }
    int32_t GetShotCount() const { return m_shotCount.Get(); }
    const Vector3& GetLocalFireDirection() const { return m_localFireDirection.Get(); }

    // The weapon's update, then the gun cycle.
    void Update(float dt) override;

    // The gunnery scatter factor: 1 at skill 0, halving every 5 points, linear between; a skill below
    // 0 counts as 0.
    static float GunneryScatterFactor(float skill);
    // 2d + u + v, u and v with components uniform within 2|d|tan(angle / 2) of 0 (six draws).
    static Vector3 Scatter(const Vector3& direction, float skillAngle, float dispersionAngle);
    // The manager a shot is handed to: the level's session's, else the one set up last; null when
    // there is neither.
    static ProjectileManager* GetShotManager();

protected:
    // The shot pipeline: the pilot's damage and skill, the gunnery hook, the sure shot, the scatter
    // (the skill scaled by skillScale, the dispersion by dispersionScale) and the projectile along it.
    // True when a projectile was made.
    bool ShootProjectile(ModulePoint& point, const Vector3& direction, const ShotParams& shot,
                         float skillScale, float dispersionScale);
    // The first shot of a burst in attack mode tells the target who shoots at it.
    void NotifyTarget();
    // Counts the shot and, on the first of the burst, tells the target.
    void CountShot();
    // The ship-relative fire direction becomes the aim, turned into the ship's frame.
    void KeepFireDirection(const Vector3& aim);
    void SetLocalFireDirection(const Vector3& direction) { m_localFireDirection.Set(direction); }
    // Firing: with the burst done, on to recharging (true); else false.
    bool EndBurstWhenDone();
    // Enters firing with the first shot due at once.
    void StartBurst(const Vector3& aim);
    // The seconds between two shots of a burst.
    float GetShotInterval() { return GetFireInterval() / static_cast<float>(m_burstCount.Get()); }
    // Recharging: back to idle once the timer passes the recharge time.
    void Recharge();

private:
    void Cycle(float dt);

    StoredFloat m_rateOfFire{0.0f};
    StoredInt m_burstCount{0};
    StoredInt m_shotCount{0};
    StoredVector3 m_localFireDirection{Vector3::kZero};
    StoredBool m_sureShot{false};
    StoredFloat m_sureShotBonus{0.0f};
};

// A gun with a mesh of its own on a "BIGGUN" point.
class BigGun : public GunModule
{
public:
    explicit BigGun(const char* name) : GunModule(name) { SetVariableName("BigGun"); }
    WEAPON_MODULE_CLASS(GunModule)

    int32_t HasAttachMesh() const override { return 1; }
};

// A gun of either base that fires projectiles its BulletParams describe, aiming with lead from its gun
// point at a standing shooter.
template <class Base> class BulletGun : public Base
{
public:
    explicit BulletGun(const char* name) : Base(name) { this->AddVariable(m_bullet, "BulletParams"); }

    float GetDamage() override { return m_bullet.GetDamage(); }
    void CalcPredictedPointToShoot() override
    {
        this->SolveAim(this->GetModulePoint().GetWorldPosition(), Vector3::kZero, m_bullet.GetSpeed());
    }
    void Fire(ModulePoint& point, const Vector3& direction, int32_t /*flag*/) override
    {
        this->ShootProjectile(point, direction, m_bullet.GetShot(), 1.0f, 1.0f);
    }
    const BulletParams& GetBulletParams() const { return m_bullet; }

protected:
    BulletParams m_bullet;
};

class SmallGun final : public BulletGun<GunModule>
{
public:
    explicit SmallGun(const char* name = "no_name");
    WEAPON_MODULE_CLASS(GunModule)
};

class SimpleBigGun final : public BulletGun<BigGun>
{
public:
    explicit SimpleBigGun(const char* name = "no_name");
    WEAPON_MODULE_CLASS(BigGun)
};
