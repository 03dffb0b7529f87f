/*
 * Keeps the target, the gun point and the aim solutions that concrete weapons build on, and
 * answers whether the target is in range, in view and unobstructed. SetTarget engages the weapon;
 * GetAimPoint then has the derived class run its solver, which can use SolveAim to fill the two
 * solutions and choose one, and turns the chosen one into a world point. The gun point is bound
 * lazily: attaching, detaching or loading only marks it unresolved, and the next Update binds it
 * to a mesh.
 */
#include "ships/weapons/WeaponModule.h"

#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "engine/RefPoint.h"
#include "game/Root.h"
#include "ships/ModuleArray.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <cstring>

DEFINE_WEAPON_CLASS(WeaponModule, 14, 13)

namespace
{
// Degrees to radians as the view cone uses it.
constexpr float kViewDegrees = 0.0174533f;
} // namespace

WeaponModule::WeaponModule(const char* name) : BaseModule(name)
{
    SetVariableName("WeaponModule");
    AddVariable(m_rechargeTime, "recharge_time");
    AddVariable(m_viewingAngle, "viewing_angle");
    AddVariable(m_dispersion, "dispersion");
    AddVariable(m_minDistance, "min_distance");
    AddVariable(m_maxDistance, "max_distance");
    AddVariable(m_engaged, "");
    AddVariable(m_lastAim, "");
    AddVariable(m_chosen, "");
    AddVariable(m_fireTimer, "");
}

bool WeaponModule::SaveState(StreamOut& out)
{
    // Called for its side effect: a dead target is let go of here, before its reference is
    // written.
    GetTarget();
    return BaseModule::SaveState(out) && m_target.Save(out) && SaveSolutions(out) &&
           out.WriteInt32(m_fireState) && out.WriteInt32(m_mode);
}

bool WeaponModule::LoadState(StreamIn& in)
{
    // The reads must follow the order of SaveState. The chain stops at the first failure, and what
    // was read before it stays changed.
    return BaseModule::LoadState(in) && m_target.Load(in) && LoadSolutions(in) && in.ReadInt32(m_fireState) &&
           in.ReadInt32(m_mode);
}

bool WeaponModule::SaveSolutions(StreamOut& out) const
{
    for (const AimSolution& solution : m_solutions)
    {
        // The flag's byte and three zero bytes of padding.
        const uint8_t flag[4] = {static_cast<uint8_t>(solution.valid ? 1 : 0), 0, 0, 0};
        if (!out.WriteVector3(solution.aim) || !out.WriteFloat(solution.time) ||
            !out.Write(flag, sizeof(flag)))
            return false;
    }
    return true;
}

bool WeaponModule::LoadSolutions(StreamIn& in)
{
    // Read into temporaries so that a record cut short leaves both current solutions as they were.
    AimSolution read[2];
    for (AimSolution& solution : read)
    {
        uint8_t flag[4] = {};
        if (!in.ReadVector3(solution.aim) || !in.ReadFloat(solution.time) || !in.Read(flag, sizeof(flag)))
            return false;
        solution.valid = flag[0] != 0;
    }
    m_solutions[0] = read[0];
    m_solutions[1] = read[1];
    return true;
}

bool WeaponModule::OnStateLoaded()
{
    m_gunPointResolved = false;
    return true;
}

void WeaponModule::OnAttach()
{
    m_gunPointResolved = false;
}

void WeaponModule::OnDetach()
{
    ClearTarget();
    // The point may be bound to the module's mesh, which goes with the attachment.
    m_gunPoint.Set(nullptr, Vector3::kZero, Quaternion::kIdentity);
    m_gunPointResolved = false;
}

void WeaponModule::MoveToTrash()
{
    ClearTarget();
    BaseModule::MoveToTrash();
}

BaseCarcass* WeaponModule::GetTarget()
{
    return static_cast<BaseCarcass*>(m_target.Get());
}

float WeaponModule::GetDistanceToTarget()
{
    const ShipCarcass* ship = GetShip();
    const BaseCarcass* target = GetTarget();
    if (ship == nullptr || target == nullptr)
        return -1.0f;
    // Sizes count as diameters: centres 100 apart with sizes 20 and 30 give 100 - 25 = 75.
    // Overlapping hulls give a negative distance.
    return (target->GetPosition() - ship->GetPosition()).Length() -
           0.5f * (target->GetSize() + ship->GetSize());
}

void WeaponModule::SetTarget(BaseCarcass* target, int32_t mode, int32_t /*reserved*/)
{
    m_mode = mode;
    m_target.Assign(target);
    m_engaged.Set(true);
    // The old solutions were computed for the previous target, so none may be used until the
    // solver runs again.
    m_chosen.Set(-1);
}

void WeaponModule::ClearTarget()
{
    m_engaged.Set(false);
    m_target.Release();
}

float WeaponModule::GetAimPoint(Vector3& point)
{
    if (!m_engaged.Get() || GetTarget() == nullptr || HasAmmo() == 0)
        return 0.0f;
    CalcPredictedPointToShoot();
    const AimSolution* aim = GetChosenAim();
    if (aim == nullptr || GetShip() == nullptr)
        return 0.0f;
    // The solution's aim is an offset from the shooter, so the gun point's world position is added
    // to get a world point.
    point = GetModulePoint().GetWorldPosition() + aim->aim;
    return 1.0f;
}

int WeaponModule::CanFire(int32_t /*reserved*/)
{
    const float distance = GetDistanceToTarget();
    return m_minDistance.Get() < distance && distance < GetMaxDistance() && HasAmmo() != 0 ? 1 : 0;
}

float WeaponModule::GetRechargeTime()
{
    const ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return m_rechargeTime.Get();
    // The fire rate divides the time before the ship's own change applies: 3 at a factor of 2 is
    // passed on as 1.5.
    return ship->ModifyRechargeTime(m_rechargeTime.Get() / ship->GetFireRateFactor());
}

bool WeaponModule::IsAimPointAcceptable(const Vector3& point)
{
    const ModulePoint& gunPoint = GetModulePoint();
    const Vector3 forward = gunPoint.GetWorldOrientation().GetAxisZ();
    const float angle = AngleBetweenVectors(forward, point - gunPoint.GetWorldPosition());
    // The viewing angle is measured from the axis to one side, so 30 accepts points up to 30
    // degrees off forward, a cone 60 degrees wide.
    if (m_viewingAngle.Get() * kViewDegrees < angle)
        return false;
    return !(GetMaxDistance() < GetDistanceToTarget());
}

bool WeaponModule::IsLineOfFireClear(const Vector3& origin, const Vector3& direction)
{
    CollisionManager* collision = Root::GetCollisionManager();
    // A zero direction has no unit vector to cast along, so it counts as clear.
    if (collision == nullptr || direction.IsZero())
        return true;
    const BaseCarcass* hit = collision->IntersectRay(origin, direction.GetNormalized(), nullptr);
    return hit == nullptr || hit == GetTarget();
}

bool WeaponModule::UpdateModulePoint()
{
    ShipCarcass* ship = GetShip();
    MeshObject* shipMesh = ship != nullptr ? ship->GetMesh() : nullptr;
    // Set first as the fallback: the early returns below leave the point at the origin of the
    // ship's mesh.
    m_gunPoint.Set(shipMesh, Vector3::kZero, Quaternion::kIdentity);
    ModuleAttachInfo* attachment = GetAttachInfo();
    const RefPoint* place = attachment != nullptr ? attachment->GetRefPoint() : nullptr;
    if (place == nullptr)
        return false;
    // A small gun fires from its place on the ship's mesh, while big guns and rockets use the gun
    // point of the module's own mesh.
    if (place->IsType(RefPoint::kSmallGun))
    {
        const Transform transform = place->GetTransform();
        m_gunPoint.Set(shipMesh, transform.position, transform.rotation);
        return true;
    }
    if (!place->IsType(RefPoint::kBigGun) && !place->IsType(RefPoint::kRockets))
        return false;
    MeshObject* moduleMesh = attachment->GetModuleMesh();
    if (moduleMesh == nullptr)
        return false;
    const RefPoint* muzzle = moduleMesh->FindRefPointByType(RefPoint::kGunPoint);
    if (muzzle == nullptr)
    {
        LogError("ModuleAttachInfo::UpdateModulePoint() - module=%s - куда подевали gunpoint?\n",
                 GetName().c_str());
        return false;
    }
    const Transform transform = muzzle->GetTransform();
    m_gunPoint.Set(moduleMesh, transform.position, transform.rotation);
    return true;
}

void WeaponModule::Update(float /*dt*/)
{
    if (!m_gunPointResolved)
    {
        UpdateModulePoint();
        // Set even when the binding failed, so a missing gun point is not searched for and logged
        // again at every update.
        m_gunPointResolved = true;
    }
    if (m_engaged.Get() && GetTarget() != nullptr)
        return;
    // Only a burst is cut off; waiting for a lock and recharging carry on without a target.
    if (m_fireState == kFiring)
        m_fireState = kIdle;
}

const AimSolution* WeaponModule::GetChosenAim() const
{
    // The index is a stored variable, so everything but 0 and 1, including the -1 for no choice,
    // yields null instead of indexing past the array.
    const int32_t index = m_chosen.Get();
    return index == 0 || index == 1 ? &m_solutions[index] : nullptr;
}

void WeaponModule::SolveAim(const Vector3& shooter, const Vector3& shooterVelocity, float speed)
{
    // Cleared before the early returns, so a missing target or an unreachable one cannot leave an
    // earlier choice standing.
    m_chosen.Set(-1);
    const BaseCarcass* target = GetTarget();
    if (target == nullptr)
        return;
    SolvePredictedAim(target->GetPosition(), shooter, target->GetParticleVelocity(0), shooterVelocity, speed,
                      m_solutions);
    const int index = ChooseAimSolution(m_solutions);
    if (index < 0)
        return;
    m_chosen.Set(index);
    m_engaged.Set(true);
}
