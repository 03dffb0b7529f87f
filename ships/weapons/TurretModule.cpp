/*
 * Runs a ship's gun turret: it picks a target, turns the turret and barrels meshes towards the
 * predicted hit point at limited speeds, and fires bursts from the barrels in turn. Update drives
 * this, from the delayed mesh setup through target choice and aiming to the idle, firing and
 * recharging states. Azimuth turns the turret mesh from its rest pose and rise turns the barrels
 * from their mount, so ToTurretFrame, the current-angle getters and Rotate must agree on those two
 * transforms. A target given to SetTarget is only a preference, which ChooseTarget tries before
 * the hostile ships in range.
 */
#include "ships/weapons/TurretModule.h"

#include "ai/AIParameters.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/IndexedList.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "engine/MeshCollision.h"
#include "engine/MeshObject.h"
#include "engine/RefPoint.h"
#include "forces/DiplomacyManager.h"
#include "forces/ShipGroup.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/ModuleArray.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

DEFINE_CONCRETE_WEAPON(TurretModule, 20, 15)

namespace
{
// The group of the carcass's pilot when the carcass is a piloted ship; null otherwise.
ShipGroup* PilotGroupOf(BaseCarcass* carcass)
{
    ShipCarcass* ship = RTTI_cast<ShipCarcass>(carcass);
    GamePilot* pilot = ship != nullptr ? ship->GetPilot() : nullptr;
    return pilot != nullptr ? pilot->GetGroup() : nullptr;
}

// The groups of the turret's ship and of the target when both are named and differ; else false.
bool SidesOf(ShipCarcass* own, BaseCarcass* target, ShipGroup*& ownGroup, ShipGroup*& targetGroup)
{
    ownGroup = PilotGroupOf(own);
    targetGroup = PilotGroupOf(target);
    return ownGroup != nullptr && targetGroup != nullptr && !ownGroup->GetName().IsEmpty() &&
           !targetGroup->GetName().IsEmpty() && !(ownGroup->GetName() == targetGroup->GetName());
}

// The radius of the sphere the own-hull test sweeps.
constexpr float kBarrelClearance = 0.2f;

// A parameter of a reference point as a float: 0 when it does not parse.
float RiseParameter(const String& text)
{
    // strtof leaves end at the start when it finds no number. Text after a number is ignored, so
    // "30deg" gives 30.
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    return end != text.c_str() ? value : 0.0f;
}

float TurnSign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The turn from a to b the shorter way round.
float ShortestTurn(float a, float b)
{
    // From 0.1 to 6.2 the plain difference is 6.1, more than half a turn, so it becomes 6.1 -
    // 6.283 = -0.183. One correction is enough while the difference stays within one and a half
    // turns.
    float d = b - a;
    if (std::fabs(d) > kPi)
        d += d > 0.0f ? -kTwoPi : kTwoPi;
    return d;
}

// The step limited to the speed (degrees per second) over dt, keeping its sign.
float LimitTurn(float step, float degreesPerSecond, float dt)
{
    // At 90 degrees per second and a dt of 0.1 the most is 9 degrees, or 0.157 radians, so a step
    // of -0.5 comes back as -0.157.
    const float most = degreesPerSecond * kDegreesToRadians * dt;
    return std::fabs(step) > most ? std::copysign(most, step) : step;
}
} // namespace

TurretModule::TurretModule(const char* name) : BulletGun<GunModule>(name)
{
    SetVariableName("TurretModule");
    AddVariable(m_azimuthSpeed, "azimuth_rotation_speed");
    AddVariable(m_riseSpeed, "rise_angle_rotation_speed");
    AddVariable(m_minRise, "");
    AddVariable(m_maxRise, "");
    AddVariable(m_barrelsName, "");
    AddVariable(m_barrelIndex, "");
    AddVariable(m_autoTarget, "");
    AddVariable(m_retargetCountdown, "");
}

TurretModule::~TurretModule()
{
    ReleaseBarrels();
}

bool TurretModule::SaveState(StreamOut& out)
{
    GetPreferredTarget();
    return WeaponModule::SaveState(out) && m_preferred.Save(out);
}

bool TurretModule::LoadState(StreamIn& in)
{
    return WeaponModule::LoadState(in) && m_preferred.Load(in);
}

bool TurretModule::OnStateLoaded()
{
    WeaponModule::OnStateLoaded();
    // Makes the next Update build the barrels and their gun points again for the loaded state.
    m_meshesSetUp = false;
    return true;
}

void TurretModule::OnAttach()
{
    WeaponModule::OnAttach();
    // The barrels belonged to the turret mesh of the old place.
    ReleaseBarrels();
    m_meshesSetUp = false;
}

void TurretModule::OnDetach()
{
    WeaponModule::OnDetach();
    ReleaseBarrels();
    m_meshesSetUp = false;
}

void TurretModule::ReleaseBarrels()
{
    // The points go first because each was set with the address of the barrels mesh. Nulling the
    // pointer afterwards lets this run repeatedly, as when OnDetach is followed by the destructor.
    m_barrelPoints.clear();
    delete m_barrels;
    m_barrels = nullptr;
}

// Gives the gun point of the barrel whose turn it is, or the base module's point when the index
// fits no barrel. The reference leads into m_barrelPoints, so it must not be kept across a new
// setup or a release of the barrels.
ModulePoint& TurretModule::GetModulePoint()
{
    const int32_t index = m_barrelIndex.Get();
    if (index >= 0 && index < GetBarrelCount())
        return m_barrelPoints[static_cast<size_t>(index)];
    return WeaponModule::GetModulePoint();
}

BaseCarcass* TurretModule::GetPreferredTarget()
{
    return static_cast<BaseCarcass*>(m_preferred.Get());
}

MeshObject* TurretModule::GetTurretMesh()
{
    ModuleAttachInfo* attachment = GetAttachInfo();
    return attachment != nullptr ? attachment->GetModuleMesh() : nullptr;
}

bool TurretModule::IsOnLiveShip()
{
    const ShipCarcass* ship = GetShip();
    return ship != nullptr && !ship->IsDead();
}

void TurretModule::SetupMeshes()
{
    MeshObject* turret = GetTurretMesh();
    if (turret == nullptr)
    {
        LogError("TurretModule('%s')::SetupMeshes(): No turret mesh loaded!\n", GetName().c_str());
        return;
    }
    // The rest pose has to be taken before Rotate first turns the mesh, since the azimuth is
    // measured from it.
    m_rest = turret->GetLocalTransform();
    const RefPoint* mount = turret->FindRefPointByType(RefPoint::kTurretGuns);
    if (mount == nullptr)
    {
        LogError("TurretModule('%s')::SetupMeshes(): No refpoints found for barrels on turret mesh '%s'!\n",
                 GetName().c_str(), turret->GetMeshName().c_str());
        return;
    }
    const String maxRise = mount->GetParameter("MaxRiseAngle");
    // A missing parameter means 90 degrees, but one that does not parse becomes 0 through
    // RiseParameter.
    m_maxRise.Set(maxRise.IsEmpty() ? kHalfPi : RiseParameter(maxRise) * kDegreesToRadians);
    const String minRise = mount->GetParameter("MinRiseAngle");
    m_minRise.Set(minRise.IsEmpty() ? 0.0f : RiseParameter(minRise) * kDegreesToRadians);
    m_barrelsName.Set(mount->GetParameter("BarrelsMeshName"));
    m_mount = mount->GetTransform();
    // After a state load the earlier barrels may still exist, so they are deleted before the
    // pointer is replaced.
    ReleaseBarrels();
    auto* barrels = new MeshObject(m_barrelsName.Get().c_str());
    if (!barrels->IsLoaded())
    {
        // m_barrels stays null here: the turret mesh can still turn, and shots leave from the base
        // module's point.
        delete barrels;
        LogError("TurretModule('%s')::SetupMeshes(): No barrels mesh loaded!\n", GetName().c_str());
        return;
    }
    m_barrels = barrels;
    m_barrels->SetLocalTransform(m_mount);
    turret->AttachChild(m_barrels, kInheritAll);
    // ReleaseBarrels deletes this mesh, so the turret mesh must not own it as well, or it would be
    // deleted twice.
    m_barrels->SetOwnedByParent(false);
    m_barrels->SetVisible(turret->IsVisibleFlag());
}

void TurretModule::CollectBarrelPoints()
{
    m_barrelPoints.clear();
    if (m_barrels != nullptr)
    {
        const IndexedList<RefPoint>& points = m_barrels->GetRefPoints();
        for (int32_t i = 0; i < points.GetCount(); ++i)
        {
            const RefPoint* point = points.GetItem(i);
            if (!point->IsType(RefPoint::kGunPoint))
                continue;
            const Transform place = point->GetTransform();
            m_barrelPoints.emplace_back();
            m_barrelPoints.back().Set(m_barrels, place.position, place.rotation);
        }
    }
    if (m_barrelPoints.empty())
        LogError("On mesh for burrels not found GunPoints!\n");
    // An index of -1 marks a turret without barrels, which GetModulePoint and Fire both respect; 0
    // starts the rotation at the first barrel.
    m_barrelIndex.Set(m_barrelPoints.empty() ? -1 : 0);
}

// Takes a world point into the ship's frame, then the turret's rest pose, then the barrels' mount.
// Using the rest pose and not the turned mesh makes the angles drawn from the result absolute, so
// they do not shift while the turret turns.
Vector3 TurretModule::ToTurretFrame(const Vector3& point)
{
    const ShipCarcass* ship = GetShip();
    Vector3 local = point;
    if (ship != nullptr && ship->GetMesh() != nullptr)
        local = ship->GetMesh()->GetWorldTransform().InverseTransformPoint(local);
    return m_mount.InverseTransformPoint(m_rest.InverseTransformPoint(local));
}

float TurretModule::AzimuthOf(const Vector3& v)
{
    const Vector3 horizontal(v.x, 0.0f, v.z);
    // A vector (nearly) along the up axis has no azimuth.
    if (horizontal.Length() < 0.001f)
        return 0.0f;
    // Measured from the forward axis towards positive x, then brought into the range from 0 to a
    // full turn. For (-1, 0, 0) the angle is 90 degrees with a negative sign, which becomes 270.
    float azimuth = AngleBetweenVectors(Vector3(0.0f, 0.0f, 1.0f), horizontal) * TurnSign(v.x);
    while (azimuth < 0.0f)
        azimuth += kTwoPi;
    while (azimuth > kTwoPi)
        azimuth -= kTwoPi;
    return azimuth;
}

float TurretModule::RiseOf(const Vector3& v)
{
    if (v.LengthSq() <= 0.001f)
        return 0.0f;
    // The angle above the horizontal: (0, 1, 1) is 45 degrees from up and so rises 45, while a
    // vector pointing straight down gives -90.
    return kHalfPi - AngleBetweenVectors(v, Vector3(0.0f, 1.0f, 0.0f));
}

float TurretModule::GetCurrentAzimuth()
{
    MeshObject* turret = GetTurretMesh();
    if (!IsOnLiveShip() || turret == nullptr)
        return 0.0f;
    // Undoes the product that Rotate writes: the inverse rest rotation leaves only the turn about
    // the rest pose's up axis. The same turn may come back as a reversed axis, so the side the
    // axis points to decides the sign.
    const Quaternion turn = m_rest.rotation.Inverse() * turret->GetLocalTransform().rotation;
    Vector3 axis;
    float angle = 0.0f;
    turn.ToAxisAngle(axis, angle);
    return angle * TurnSign(axis.Dot(m_rest.rotation.GetAxisY()));
}

float TurretModule::GetCurrentRise()
{
    if (!IsOnLiveShip() || m_barrels == nullptr)
        return 0.0f;
    // Read back from the mesh, not from a stored angle. Both axes are in the turret mesh's frame,
    // so the turret's own azimuth does not enter.
    return kHalfPi - AngleBetweenVectors(m_barrels->GetLocalTransform().rotation.GetAxisZ(),
                                         m_mount.rotation.GetAxisY());
}

void TurretModule::Rotate(float azimuth, float rise, float dt)
{
    if (!IsOnLiveShip())
        return;
    // The mesh's minimum must not exceed its maximum, as std::clamp requires.
    const float wantedRise = std::clamp(rise, m_minRise.Get(), m_maxRise.Get());
    const float currentAzimuth = GetCurrentAzimuth();
    const float currentRise = GetCurrentRise();
    const float riseStep = LimitTurn(wantedRise - currentRise, m_riseSpeed.Get(), dt);
    // Azimuth wraps, so it takes the shorter way round; rise moves directly between its limits and
    // needs no such step.
    const float azimuthStep = LimitTurn(ShortestTurn(currentAzimuth, azimuth), m_azimuthSpeed.Get(), dt);
    if (MeshObject* turret = GetTurretMesh())
    {
        // Composed from the rest pose and a single angle, so no tilt can build up over many ticks.
        // The barrels are a child of this mesh and follow its turn.
        turret->SetRotation(m_rest.rotation * Quaternion::FromAxisAngle(m_rest.rotation.GetAxisY(),
                                                                        currentAzimuth + azimuthStep));
    }
    if (m_barrels != nullptr)
    {
        m_barrels->SetRotation(m_mount.rotation * Quaternion::FromAxisAngle(-m_mount.rotation.GetAxisX(),
                                                                            currentRise + riseStep));
    }
}

void TurretModule::AimAt(const Vector3& point, float dt)
{
    const Vector3 v = ToTurretFrame(point);
    Rotate(AzimuthOf(v), RiseOf(v), dt);
}

bool TurretModule::IsRiseInRange(const Vector3& point)
{
    // Only the rise is tested, because Rotate puts no limit on the azimuth.
    const float rise = RiseOf(ToTurretFrame(point));
    return m_minRise.Get() <= rise && rise <= m_maxRise.Get();
}

bool TurretModule::IsClearOfOwnHull()
{
    ShipCarcass* ship = GetShip();
    // With no living ship or no hull mesh there is nothing to hit, so the way counts as clear.
    if (ship == nullptr || ship->IsDead() || ship->GetMesh() == nullptr)
        return true;
    const ModulePoint& point = GetModulePoint();
    const BoundingSphere moving{kBarrelClearance, point.GetWorldPosition()};
    // The path runs along the gun point's forward axis for the ship's size. It follows where the
    // barrel points now, not where the target is, so a turret still turning can be held back by
    // its own hull.
    const Vector3 sweep = point.GetWorldOrientation().GetAxisZ() * ship->GetSize();
    const auto blocks = [&](MeshObject& mesh)
    {
        for (const BoundingSphere& sphere : mesh.GetWorldSpheres().subSpheres)
        {
            Vector3 contact;
            // -1 means the sweep missed; any other result, 0 included, counts as blocked.
            if (SphereSweepDistance(moving, sweep, sphere, contact) != -1.0f)
                return true;
        }
        return false;
    };
    // The hull's mesh and the meshes below it, walked in place: every turret asks this every tick.
    MeshObject& hull = *ship->GetMesh();
    return !blocks(hull) && !hull.AnyChildMesh(blocks);
}

Transform TurretModule::GetBarrelsTransform()
{
    if (!IsOnLiveShip() || m_barrels == nullptr)
        return Transform();
    return m_barrels->GetWorldTransform();
}

void TurretModule::CalcPredictedPointToShoot()
{
    SolveAim(GetBarrelsTransform().position, Vector3::kZero, GetBulletParams().GetSpeed());
}

void TurretModule::Fire(ModulePoint& point, const Vector3& direction, int32_t /*flag*/)
{
    // A failed shot leaves the index alone, so the same barrel is tried again. After a successful
    // one the barrels take turns: with three of them the index runs 0, 1, 2, 0.
    if (!ShootProjectile(point, direction, GetBulletParams().GetShot(), 1.0f, 1.0f))
        return;
    if (m_barrelIndex.Get() >= 0 && GetBarrelCount() > 0)
        m_barrelIndex.Set((m_barrelIndex.Get() + 1) % GetBarrelCount());
}

void TurretModule::SetTarget(BaseCarcass* target, int32_t /*mode*/, int32_t /*reserved*/)
{
    m_preferred.Assign(target);
    // A spent countdown makes the next Update choose again at once if automatic targeting is on,
    // and only that choice hands the preference to the weapon.
    m_retargetCountdown.Set(0.0f);
}

void TurretModule::ClearTarget()
{
    // The preference is dropped too, or the next ChooseTarget could take the same carcass again.
    m_preferred.Release();
    WeaponModule::ClearTarget();
}

// The result is 1 only when a hostile ship was picked at random; taking the preferred target gives
// 0, just as finding none does.
int TurretModule::EnableAutoTarget()
{
    m_autoTarget.Set(true);
    return ChooseTarget();
}

void TurretModule::DisableAutoTarget()
{
    m_autoTarget.Set(false);
    ClearTarget();
}

bool TurretModule::CanReachTarget(BaseCarcass* target)
{
    return CanReachTarget(target, GetMaxDistance());
}

bool TurretModule::CanReachTarget(BaseCarcass* target, float range)
{
    const ShipCarcass* ship = GetShip();
    if (target == nullptr || ship == nullptr)
        return false;
    const Vector3 barrels = GetBarrelsTransform().position;
    AimSolution solutions[2];
    SolvePredictedAim(target->GetPosition(), barrels, target->GetParticleVelocity(0),
                      ship->GetParticleVelocity(0), GetBulletParams().GetSpeed(), solutions);
    for (const AimSolution& solution : solutions)
    {
        // One usable solution of the two is enough: not in the past, within the rise limits and in
        // range. Half the target's size is taken off the distance, so a target of size 100 at 1040
        // units counts as 990 and passes a range of 1000.
        if (solution.valid && solution.time >= 0.0f && IsRiseInRange(barrels + solution.aim) &&
            solution.aim.Length() - 0.5f * target->GetSize() < range)
            return true;
    }
    return false;
}

void TurretModule::DeclareWar(ShipCarcass* ship, BaseCarcass* target)
{
    ShipGroup* own = nullptr;
    ShipGroup* other = nullptr;
    DiplomacyManager* diplomacy = Root::Find<DiplomacyManager>();
    // Nothing is declared for a target without a pilot's group, for an unnamed group or between
    // groups of the same name.
    if (diplomacy == nullptr || !SidesOf(ship, target, own, other) ||
        diplomacy->GetRelation(own->GetName(), other->GetName()) == kRelationWar)
        return;
    const int32_t war = kRelationWar;
    diplomacy->SetRelation(own->GetName(), other->GetName(), &war, true);
    // Both groups are updated after the relation is set, so they work from the new one.
    own->UpdatePlayerRelation();
    other->UpdatePlayerRelation();
}

void TurretModule::RecheckTarget()
{
    BaseCarcass* target = GetTarget();
    ShipGroup* own = nullptr;
    ShipGroup* other = nullptr;
    DiplomacyManager* diplomacy = Root::Find<DiplomacyManager>();
    // Drops a target whose group is no longer at war with the ship's. When SidesOf cannot tell two
    // sides apart, the target stays.
    if (target != nullptr && diplomacy != nullptr && SidesOf(GetShip(), target, own, other) &&
        diplomacy->GetRelation(own->GetName(), other->GetName()) != kRelationWar)
        ClearTarget();
}

int TurretModule::ChooseTarget()
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return 0;
    // The range goes through the pilot's script hook: asked once for the whole choice, and the
    // candidates are taken as they are found, since in a big battle they are hundreds.
    const float range = GetMaxDistance();
    if (BaseCarcass* preferred = GetPreferredTarget();
        preferred != nullptr && CanReachTarget(preferred, range))
    {
        // The base class's SetTarget is called because the turret's own would only store the
        // preference again and reset the countdown. An unreachable preference is kept, and a later
        // choice may still take it.
        WeaponModule::SetTarget(preferred, kAttack, 0);
        DeclareWar(ship, preferred);
        return 0;
    }
    std::vector<BaseCarcass*> reachable;
    ship->ForEachHostileShipInRadius(range,
                                     [&](ShipCarcass& candidate)
                                     {
                                         if (CanReachTarget(&candidate, range))
                                             reachable.push_back(&candidate);
                                     });
    // The present target is not cleared when no candidate is found.
    if (reachable.empty())
        return 0;
    // The remainder keeps the index inside the list, which the check above has shown not to be
    // empty.
    WeaponModule::SetTarget(reachable[static_cast<size_t>(Rand()) % reachable.size()], kSilent, 0);
    return 1;
}

void TurretModule::Update(float dt)
{
    if (dt == 0.0f || GetShip() == nullptr || IsDead())
        return;
    if (!m_meshesSetUp)
    {
        SetupMeshes();
        CollectBarrelPoints();
        // Set even when the setup failed, so a missing mesh is logged once and not on every tick.
        m_meshesSetUp = true;
    }
    // Naming WeaponModule passes over any Update between it and this class; the fire timer and the
    // burst are advanced below.
    WeaponModule::Update(dt);
    SetFireTimer(GetFireTimer() + dt);
    m_retargetCountdown.Set(m_retargetCountdown.Get() - dt);
    if (m_autoTarget.Get())
    {
        // A friend is no target (equal groups count as friends).
        BaseCarcass* target = GetTarget();
        ShipGroup* targetGroup = PilotGroupOf(target);
        ShipGroup* ownGroup = PilotGroupOf(GetShip());
        DiplomacyManager* diplomacy = Root::Find<DiplomacyManager>();
        if (targetGroup != nullptr && ownGroup != nullptr && diplomacy != nullptr &&
            diplomacy->GetRelation(targetGroup->GetName(), ownGroup->GetName()) == kRelationFriend)
        {
            // This also forgets the preference. If it were kept, ChooseTarget could pick the
            // friend again and declare war on its group.
            ClearTarget();
            target = nullptr;
        }
        // A missing or unreachable target is replaced without waiting for the countdown, which
        // only sets how often a good target is reconsidered.
        if (target == nullptr || !CanReachTarget(target) || !(m_retargetCountdown.Get() > 0.0f))
        {
            ChooseTarget();
            m_retargetCountdown.Set(g_AIParameters != nullptr ? g_AIParameters->m_turretTargetSwitchPeriod
                                                              : 0.0f);
        }
    }
    if (!IsEngaged())
        return;
    if (GetTarget() == nullptr)
    {
        // Without a target the turret returns to its rest pose at its normal speeds; the rise
        // stops at the minimum if that is above 0.
        Rotate(0.0f, 0.0f, dt);
        return;
    }
    CalcPredictedPointToShoot();
    // The aim is an offset from the gun, so the gun's position is added to get the world point
    // that AimAt expects.
    if (const AimSolution* aim = GetChosenAim())
        AimAt(GetModulePoint().GetWorldPosition() + aim->aim, dt);
    // Read after the turn, because the gun point moves with the meshes.
    const Vector3 origin = GetModulePoint().GetWorldPosition();
    if (GetFireState() == kIdle)
    {
        SetLocalFireDirection(Vector3(0.0f, 0.0f, 1.0f));
        const AimSolution* aim = GetChosenAim();
        if (aim == nullptr || !IsAimPointAcceptable(origin + aim->aim) || !IsClearOfOwnHull())
            return;
        // The firing check below is not an else branch, so a burst that enters kFiring here may
        // shoot in this same tick.
        StartBurst(aim->aim);
    }
    // When EndBurstWhenDone reports the end, control falls through to the last check, and
    // recharging can begin at once.
    if (GetFireState() == kFiring && !EndBurstWhenDone())
    {
        if (GetFireTimer() < GetShotInterval())
            return;
        const AimSolution* aim = GetChosenAim();
        if (aim == nullptr)
            return;
        SetLastAim(aim->aim);
        // A shot the aim does not allow waits for it.
        if (!IsAimPointAcceptable(origin + aim->aim) || !IsClearOfOwnHull())
            return;
        // The shot is counted before the line of fire is tested, so a blocked line uses up a shot
        // and its interval without a projectile.
        CountShot();
        if (IsLineOfFireClear(origin, GetLastAim()))
            Fire(GetModulePoint(), GetLastAim(), 2);
        // The interval is subtracted and the timer not zeroed, which keeps the average rate
        // steady: with an interval of 0.1 and a timer of 0.13, the 0.03 left over counts towards
        // the next shot. At most one shot leaves per tick.
        SetFireTimer(GetFireTimer() - GetShotInterval());
        return;
    }
    if (GetFireState() == kRecharging)
        Recharge();
}
