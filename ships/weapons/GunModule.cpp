/*
 * Drives a gun through idle, firing and recharging, and turns each due shot into a projectile.
 * Update ends in Cycle, which adds the tick to one timer that the three states share and moves the
 * state on when it passes a limit. A shot goes from Cycle to the subclass's Fire and on to
 * ShootProjectile, which applies pilot, script hook, sure shot and scatter in that order. The
 * sure-shot flag and bonus wait in stored variables until that shot.
 */
#include "ships/weapons/GunModule.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "effects/ProjectileManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <cmath>

DEFINE_WEAPON_CLASS(GunModule, 15, 14)
DEFINE_WEAPON_CLASS(BigGun, 16, 15)
DEFINE_CONCRETE_WEAPON(SmallGun, 17, 15)
DEFINE_CONCRETE_WEAPON(SimpleBigGun, 18, 16)

namespace
{
// The widest gunnery scatter, 15 degrees, in radians.
constexpr float kWidestSkillScatter = 0.2617994f;
constexpr float kDispersionDegrees = 0.0174533f;
} // namespace

BulletParams::BulletParams()
{
    AddVariable(m_damage, "damage");
    AddVariable(m_bulletLength, "bullet_length");
    AddVariable(m_speed, "speed");
    AddVariable(m_sfxIndex, "sfx_index");
}

bool BulletParams::Save(StreamOut& out)
{
    // The two types are plain integers outside the registered variables, so they are written by
    // hand, in the order Load reads them.
    return VarStruct::Save(out) && out.WriteInt32(m_damageType) && out.WriteInt32(m_graphType);
}

bool BulletParams::Load(StreamIn& in)
{
    return VarStruct::Load(in) && in.ReadInt32(m_damageType) && in.ReadInt32(m_graphType);
}

bool BulletParams::OnLoaded(const XML::XMLElement& element)
{
    ReadShotTypes(element, m_damageType, m_graphType);
    return true;
}

ShotParams BulletParams::GetShot() const
{
    return {m_damage.Get(), m_damageType, m_graphType, m_sfxIndex.Get(), m_speed.Get()};
}

GunModule::GunModule(const char* name) : WeaponModule(name)
{
    SetVariableName("GunModule");
    AddVariable(m_rateOfFire, "rate_of_fire");
    AddVariable(m_burstCount, "burst_count");
    AddVariable(m_shotCount, "");
    AddVariable(m_localFireDirection, "");
    AddVariable(m_sureShot, "");
    AddVariable(m_sureShotBonus, "");
}

float GunModule::GetMaxDistance()
{
    return PilotHook("ModifyGunMaxDistance", WeaponModule::GetMaxDistance());
}

float GunModule::GetDispersion()
{
    return PilotHook("ModifyGunDispersion", WeaponModule::GetDispersion());
}

float GunModule::GetFireInterval()
{
    const ShipCarcass* ship = GetShip();
    // A higher factor shortens the burst: 3 seconds at a factor of 1.5 become 2.
    return ship != nullptr ? m_rateOfFire.Get() / ship->GetFireRateFactor() : m_rateOfFire.Get();
}

void GunModule::ArmSureShot(float damageIncrease)
{
    m_sureShot.Set(true);
    m_sureShotBonus.Set(damageIncrease);
}

float GunModule::GunneryScatterFactor(float skill)
{
    const float g = std::max(skill, 0.0f);
    // Skill 7 holds one full step of 5 with 2 left over: 0.5 * (1 - 0.2) = 0.4. The linear part
    // reaches 0.5 just where the next halving starts, so the curve has no jump.
    const float halvings = std::floor(g / 5.0f);
    return std::exp2(-halvings) * (1.0f - (g - 5.0f * halvings) / 10.0f);
}

Vector3 GunModule::Scatter(const Vector3& direction, float skillAngle, float dispersionAngle)
{
    const float length = direction.Length();
    Vector3 scattered = direction * 2.0f;
    for (const float angle : {skillAngle, dispersionAngle})
    {
        // Each axis moves by at most tan(angle / 2) of the doubled length, about 0.13 of it for 15
        // degrees. A zero angle still makes its three draws.
        const float reach = 2.0f * length * std::tan(angle * 0.5f);
        for (float* component : {&scattered.x, &scattered.y, &scattered.z})
        {
            const float r = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
            *component += (2.0f * r - 1.0f) * reach;
        }
    }
    return scattered;
}

ProjectileManager* GunModule::GetShotManager()
{
    // Outside a level only a test or a benchmark sets a manager up.
    if (const Game* game = Root::Find<Game>(); game != nullptr && game->GetProjectileManager() != nullptr)
        return game->GetProjectileManager();
    return ProjectileManager::GetCurrent();
}

bool GunModule::ShootProjectile(ModulePoint& point, const Vector3& direction, const ShotParams& shot,
                                float skillScale, float dispersionScale)
{
    ShipCarcass* ship = GetShip();
    GamePilot* pilot = ship != nullptr ? ship->GetPilot() : nullptr;
    if (pilot == nullptr)
        return false;
    // The pilot's modifier comes first, so the hook below sees damage already modified and may
    // replace both it and the skill.
    float damage = pilot->ModifyGunDamage(shot.damage);
    float skill = pilot->GetGunnery();
    if (const char* hook = GetGunneryHook(shot.graphType))
    {
        ScriptParam call(hook, 3, 2);
        call.PushHandle(GamePilot::kScriptClass, pilot->GetUniqID());
        call.PushNumber(skill);
        call.PushNumber(damage);
        call.Execute();
        skill = static_cast<float>(call.GetNumber(1, skill));
        damage = static_cast<float>(call.GetNumber(2, damage));
    }
    float skillAngle = 0.0f;
    // A sure shot swaps the skill scatter for damage: a bonus of 25 multiplies it by 1.25, after
    // the hook. The gun's dispersion still applies.
    if (m_sureShot.Get())
        damage *= 1.0f + m_sureShotBonus.Get() * 0.01f;
    else
        skillAngle = GunneryScatterFactor(skill * skillScale) * kWidestSkillScatter;
    // Cleared before the projectile is made, so the bonus is spent even when there is no manager
    // to take the shot; a ship without a pilot returned earlier and keeps it.
    m_sureShot.Set(false);
    const float dispersionAngle = GetDispersion() * kDispersionDegrees * dispersionScale;
    const Vector3 scattered = Scatter(direction, skillAngle, dispersionAngle).GetNormalized();
    const float maxDistance = GetMaxDistance();
    const float increment = g_AIParameters != nullptr ? g_AIParameters->m_kinematicGunsRangeIncrement : 0.0f;
    // The increment is a percentage: a distance of 1000 with an increment of 10 gives 1100.
    const float range = maxDistance + maxDistance * increment * 0.01f;
    ProjectileManager* shots = GetShotManager();
    return shots != nullptr &&
           shots->CreateProjectile(point, scattered, shot.damageType, damage, shot.graphType, shot.sfxIndex,
                                   shot.speed, range, ship->GetUniqID()) != 0;
}

void GunModule::NotifyTarget()
{
    ShipCarcass* ship = GetShip();
    BaseCarcass* target = GetTarget();
    if (ship == nullptr || target == nullptr)
        return;
    CommandIShootYou notice(ship->GetPilotUniqID());
    target->GetReceiver().OnCommand(&notice);
}

void GunModule::CountShot()
{
    m_shotCount.Set(m_shotCount.Get() + 1);
    if (m_shotCount.Get() == 1 && GetMode() == kAttack)
        NotifyTarget();
}

void GunModule::KeepFireDirection(const Vector3& aim)
{
    // Kept in the ship's frame so that the burst turns with the hull; Cycle rotates it back into
    // the world when aiming fails.
    Vector3 local = aim;
    if (const ShipCarcass* ship = GetShip())
        ship->GetOrientation().Inverse().Rotate(local);
    m_localFireDirection.Set(local);
}

bool GunModule::EndBurstWhenDone()
{
    if (m_shotCount.Get() < m_burstCount.Get())
        return false;
    SetFireState(kRecharging);
    SetFireTimer(0.0f);
    m_shotCount.Set(0);
    return true;
}

void GunModule::StartBurst(const Vector3& aim)
{
    SetLastAim(aim);
    SetFireState(kFiring);
    m_shotCount.Set(0);
    // A full interval is already on the timer, so Cycle fires the first shot in the same tick
    // instead of waiting.
    SetFireTimer(GetShotInterval());
}

void GunModule::Recharge()
{
    if (GetRechargeTime() < GetFireTimer())
    {
        SetFireState(kIdle);
        SetFireTimer(0.0f);
        m_shotCount.Set(0);
    }
}

void GunModule::Update(float dt)
{
    WeaponModule::Update(dt);
    Cycle(dt);
}

void GunModule::Cycle(float dt)
{
    // A zero burst count has to stop here, as GetShotInterval divides by it. The other cases
    // freeze the cycle: with the target lost in mid-burst, state, timer and shot count stay as
    // they are.
    if (dt == 0.0f || !IsEngaged() || GetTarget() == nullptr || IsDead() || m_burstCount.Get() == 0)
        return;
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return;
    SetFireTimer(GetFireTimer() + dt);
    const Vector3 origin = GetModulePoint().GetWorldPosition();
    if (GetFireState() == kIdle)
    {
        // Resets the fallback to the ship's own z axis, so a new burst cannot reuse the direction
        // of the last one.
        m_localFireDirection.Set(Vector3(0.0f, 0.0f, 1.0f));
        CalcPredictedPointToShoot();
        const AimSolution* aim = GetChosenAim();
        if (aim == nullptr || !IsAimPointAcceptable(origin + aim->aim))
            return;
        StartBurst(aim->aim);
    }
    if (GetFireState() == kFiring && !EndBurstWhenDone())
    {
        const float interval = GetShotInterval();
        if (GetFireTimer() < interval)
            return;
        CalcPredictedPointToShoot();
        const AimSolution* aim = GetChosenAim();
        if (aim != nullptr)
            SetLastAim(aim->aim);
        if (aim == nullptr || !IsAimPointAcceptable(origin + aim->aim))
        {
            // The burst keeps the direction it had relative to the ship, out to the greatest distance.
            Vector3 remembered = m_localFireDirection.Get().GetNormalized();
            ship->GetOrientation().Rotate(remembered);
            SetLastAim(remembered * GetMaxDistance());
        }
        // Counted before the line-of-fire check: a blocked shot is used up, and in attack mode the
        // target is told even if the first shot never leaves.
        CountShot();
        if (IsLineOfFireClear(origin, GetLastAim()))
            Fire(GetModulePoint(), GetLastAim(), 0);
        KeepFireDirection(GetLastAim());
        // Only one interval is taken off, so the excess counts towards the next shot: with 4 shots
        // over 2 seconds, a timer of 0.55 leaves 0.05. At most one shot is fired per tick.
        SetFireTimer(GetFireTimer() - interval);
        return;
    }
    if (GetFireState() == kRecharging)
        Recharge();
}

SmallGun::SmallGun(const char* name) : BulletGun<GunModule>(name)
{
    SetVariableName("SmallGun");
}

SimpleBigGun::SimpleBigGun(const char* name) : BulletGun<BigGun>(name)
{
    SetVariableName("SimpleBigGun");
}
