/*
 * Runs a flying rocket's countdown, impact and proximity tests, then carries out the ending its
 * class defines. The rocket reference comes from SetRefs or LoadState, and Update does nothing
 * without it. A collision only leaves a flag and a point through OnCommand; a later Update turns
 * them into the virtual Detonate, and Check reaches the same call from the distance to the target.
 * Every override of Detonate here finishes with DestroyRocket, so the rocket goes even when its
 * blast, split or poisoning could not be carried out.
 */
#include "ships/weapons/RocketDetonator.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/IndexedList.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/Rand.h"
#include "forces/DiplomacyManager.h"
#include "forces/ShipGroup.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/PoisoningRecord.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/Explosion.h"
#include "ships/weapons/RocketCarcass.h"

namespace
{
// The last number names the parent class and mirrors the C++ inheritance: 45 names 43, 46 names
// 45, and both 47 and 48 name 46. This base gets no factory entry because its pure virtual methods
// make it impossible to instantiate.
const ClassRegistrar kRocketDetonatorRegistrar(43, "RocketDetonator", 0);
const ClassID CLSID_RocketDetonator(43);

const ClassRegistrar kImpactDetonatorRegistrar(45, "ImpactDetonator", 43);
const ClassID CLSID_ImpactDetonator(45);
// The class ID must stay defined above its creator: objects of one source file are constructed in
// order of definition, and the creator reads the ID while it is being constructed.
const ClassFactoryRegistrar kImpactDetonatorCreator(CLSID_ImpactDetonator, &CreateNew<ImpactDetonator>);

const ClassRegistrar kDistanceDetonatorRegistrar(46, "DistanceDetonator", 45);
const ClassID CLSID_DistanceDetonator(46);
const ClassFactoryRegistrar kDistanceDetonatorCreator(CLSID_DistanceDetonator, &CreateNew<DistanceDetonator>);

const ClassRegistrar kMIRVDetonatorRegistrar(47, "MIRVDetonator", 46);
const ClassID CLSID_MIRVDetonator(47);
const ClassFactoryRegistrar kMIRVDetonatorCreator(CLSID_MIRVDetonator, &CreateNew<MIRVDetonator>);

const ClassRegistrar kPoisonDetonatorRegistrar(48, "PoisonDetonator", 46);
const ClassID CLSID_PoisonDetonator(48);
const ClassFactoryRegistrar kPoisonDetonatorCreator(CLSID_PoisonDetonator, &CreateNew<PoisonDetonator>);

// The script class of a ship's handle.
constexpr int kShipScriptClass = 23;
// The blast's radius per point of damage.
constexpr float kRadiusPerDamage = 0.05f;
// The angle of a MIRV's new rockets off the old course: 5 degrees.
constexpr float kSplitAngle = 0.0872665f;
constexpr float kSplitDegreesToRadians = 0.0174533f;

float InitialInactiveTime()
{
    // Without loaded parameters the inactive time is 0, so the rocket arms on its first non-zero
    // step.
    return g_AIParameters != nullptr ? g_AIParameters->m_inactiveTime : 0.0f;
}
} // namespace

// The base constructor runs before those of the subclasses, so its variables are registered ahead
// of theirs. Changing the order of these calls would change the record's layout.
RocketDetonator::RocketDetonator() : m_inactiveTime(InitialInactiveTime())
{
    SetVariableName("RocketDetonator");
    AddVariable(m_hasImpactPoint, "");
    AddVariable(m_armed, "");
    AddVariable(m_timeToLive, "time_to_live");
    AddVariable(m_impactPoint, "");
    AddVariable(m_inactiveTime, "");
    // Registers the receiver for the collision command's type, which is taken from a temporary
    // command so that the number is not repeated here.
    m_receiver.Set(static_cast<uint32_t>(CommandCollide().GetCommandType()));
}

const ClassID& RocketDetonator::GetStaticClassID()
{
    return CLSID_RocketDetonator;
}

bool RocketDetonator::IsKindOf(const ClassID& id) const
{
    return id == CLSID_RocketDetonator || GameObject::IsKindOf(id);
}

bool RocketDetonator::SaveState(StreamOut& out)
{
    // LoadState must read the references in this same order. Both chains stop at the first
    // failure, leaving the later references untouched.
    return GameObject::SaveState(out) && m_rocket.Save(out) && m_target.Save(out) && m_pilot.Save(out);
}

bool RocketDetonator::LoadState(StreamIn& in)
{
    return GameObject::LoadState(in) && m_rocket.Load(in) && m_target.Load(in) && m_pilot.Load(in);
}

void RocketDetonator::SetRefs(RocketCarcass* rocket, BaseCarcass* target, GamePilot* pilot)
{
    m_rocket.Assign(rocket);
    m_target.Assign(target);
    m_pilot.Assign(pilot);
    // The rocket starts out unable to collide, and Update gives collisions back when it arms. A
    // null rocket is accepted and only empties the reference.
    if (rocket != nullptr)
        rocket->SetCollidable(false);
}

RocketCarcass* RocketDetonator::GetRocket()
{
    return RTTI_cast<RocketCarcass>(m_rocket.Get());
}

BaseCarcass* RocketDetonator::GetTarget()
{
    return RTTI_cast<BaseCarcass>(m_target.Get());
}

GamePilot* RocketDetonator::GetPilot()
{
    return RTTI_cast<GamePilot>(m_pilot.Get());
}

void RocketDetonator::Update(float dt)
{
    // A zero step is treated like a missing rocket: neither timer moves and nothing can go off.
    RocketCarcass* rocket = dt != 0.0f ? GetRocket() : nullptr;
    if (rocket == nullptr)
        return;
    // Both timers run from the start, so the inactive time uses up part of the rocket's life. With
    // 0.2 seconds to live and 0.5 inactive, the life runs out first, but the detonation waits
    // until the 0.5 have passed.
    m_timeToLive.Set(m_timeToLive.Get() - dt);
    m_inactiveTime.Set(m_inactiveTime.Get() - dt);
    if (m_inactiveTime.Get() > 0.0f)
        return;
    // Expiry is tested before arming, so a rocket whose time ran out during the inactive time goes
    // off without becoming collidable first.
    if (m_timeToLive.Get() <= 0.0f)
    {
        Detonate();
        return;
    }
    // The flag makes this happen once. Later steps leave the rocket's collision setting alone.
    if (!m_armed.Get())
    {
        rocket->SetCollidable(true);
        m_armed.Set(true);
    }
    // A reported impact takes precedence over the proximity test, so Check does not run in that
    // step.
    if (m_hasImpactPoint.Get())
        Detonate();
    else
        Check(dt);
}

int RocketDetonator::OnCommand(Command* command)
{
    // The answer is 1 for a null command and for a collision, even one that is ignored for coming
    // too early, and 0 for any other command.
    if (command == nullptr)
        return 1;
    auto* collide = command->GetCommandType() == CommandCollide().GetCommandType()
                        ? dynamic_cast<CommandCollide*>(command)
                        : nullptr;
    if (collide == nullptr)
        return 0;
    // Hits while the rocket leaves its launcher count for nothing.
    if (m_inactiveTime.Get() <= 0.0f)
    {
        // The hit is only noted here and acted on in Update. A second hit before then replaces the
        // point, so the latest one counts.
        m_hasImpactPoint.Set(true);
        m_impactPoint.Set(collide->GetPosition());
    }
    return 1;
}

void RocketDetonator::DestroyRocket()
{
    if (RocketCarcass* rocket = GetRocket())
        rocket->Destroy();
}

void RocketDetonator::Detonate()
{
    DestroyRocket();
}

void RocketDetonator::MoveToTrash()
{
    // The rocket, its target and its pilot may all go in one level's end, which deletes them
    // regardless of references: nothing is held past this point.
    m_rocket.Release();
    m_target.Release();
    m_pilot.Release();
    GameObject::MoveToTrash();
}

Vector3 RocketDetonator::GetDetonationPoint()
{
    if (m_hasImpactPoint.Get())
        return m_impactPoint.Get();
    // With neither an impact nor a rocket the result is the zero vector, so callers check for the
    // rocket first.
    RocketCarcass* rocket = GetRocket();
    return rocket != nullptr ? rocket->GetPosition() : Vector3::kZero;
}

ImpactDetonator::ImpactDetonator()
{
    SetVariableName("ImpactDetonator");
    AddVariable(m_damage, "damage");
}

const ClassID& ImpactDetonator::GetStaticClassID()
{
    return CLSID_ImpactDetonator;
}

bool ImpactDetonator::IsKindOf(const ClassID& id) const
{
    return id == CLSID_ImpactDetonator || RocketDetonator::IsKindOf(id);
}

void ImpactDetonator::Detonate()
{
    if (RocketCarcass* rocket = GetRocket())
    {
        // Collisions go off before the blast is created, so the rocket is no longer collidable
        // while the explosion is set up.
        rocket->SetCollidable(false);
        Explode(GetDetonationPoint());
    }
    DestroyRocket();
}

void ImpactDetonator::Explode(const Vector3& point)
{
    GamePilot* pilot = GetPilot();
    // The pilot's modifier applies here and not in GetDamage, which reports the bare value.
    // Without a pilot the bare damage is used and the blast has no owner.
    const float damage = pilot != nullptr ? pilot->ModifyRocketDamage(m_damage.Get()) : m_damage.Get();
    auto* blast = new Explosion();
    // The radius follows from the modified damage: 40 points give 40 × 0.05 = 2 units. Setup comes
    // before Init, and no pointer to the blast is kept here.
    blast->Setup(point, damage * kRadiusPerDamage, damage, pilot != nullptr ? pilot->GetShip() : nullptr);
    blast->Init();
}

DistanceDetonator::DistanceDetonator()
{
    SetVariableName("DistanceDetonator");
    AddVariable(m_explosionDistance, "explosion_distance");
}

const ClassID& DistanceDetonator::GetStaticClassID()
{
    return CLSID_DistanceDetonator;
}

bool DistanceDetonator::IsKindOf(const ClassID& id) const
{
    return id == CLSID_DistanceDetonator || ImpactDetonator::IsKindOf(id);
}

void DistanceDetonator::Check(float /*dt*/)
{
    // A distance of 0 or less skips the target lookup altogether, which leaves only impact and
    // expiry.
    BaseCarcass* target = m_explosionDistance.Get() > 0.0f ? GetTarget() : nullptr;
    RocketCarcass* rocket = GetRocket();
    // Measured between the two positions, not the hulls' surfaces, and strictly: with a distance
    // of 10, a gap of 9.9 sets it off and exactly 10 does not. Detonate is virtual, so the
    // subclasses split or poison on this same test.
    if (target != nullptr && rocket != nullptr &&
        (target->GetPosition() - rocket->GetPosition()).Length() < m_explosionDistance.Get())
        Detonate();
}

MIRVDetonator::MIRVDetonator()
{
    SetVariableName("MIRVDetonator");
    AddVariable(m_missileCount, "missle_count");
    AddVariable(m_searchRadius, "radius_search_target");
    AddVariable(m_params, "RocketParams");
}

const ClassID& MIRVDetonator::GetStaticClassID()
{
    return CLSID_MIRVDetonator;
}

bool MIRVDetonator::IsKindOf(const ClassID& id) const
{
    return id == CLSID_MIRVDetonator || DistanceDetonator::IsKindOf(id);
}

float MIRVDetonator::GetDamage()
{
    return DamageAtDepth(0);
}

float MIRVDetonator::DamageAtDepth(int depth)
{
    // Data may name a MIRV detonator again, even this one.
    if (depth >= kMaxDamageDepth)
    {
        LogError("MIRVDetonator('%s')::GetDamage - MIRV detonators nest deeper than %d, damage 0\n",
                 GetName().c_str(), kMaxDamageDepth);
        return 0.0f;
    }
    // The damage is found by building the nested detonator for a moment. Depths 0 to 7 may each
    // build one, and depth 8 stops the chain with 0.
    ModuleManager* modules = Root::GetModuleManager();
    RocketDetonator* nested =
        modules != nullptr ? modules->CreateObject<RocketDetonator>(m_params.GetDetonatorName().c_str())
                           : nullptr;
    if (nested == nullptr)
        return 0.0f;
    // A nested MIRV is asked through DamageAtDepth because its GetDamage would start again at
    // depth 0 and defeat the limit.
    auto* mirv = dynamic_cast<MIRVDetonator*>(nested);
    const float damage = mirv != nullptr ? mirv->DamageAtDepth(depth + 1) : nested->GetDamage();
    // Killed only after its answer is in, so a chain of nested detonators is released from the
    // innermost outwards.
    nested->Kill();
    return damage;
}

void MIRVDetonator::Detonate()
{
    RocketCarcass* rocket = GetRocket();
    CollisionManager* collision = rocket != nullptr ? Root::GetCollisionManager() : nullptr;
    if (collision != nullptr)
    {
        // Course, position and speed are copied once, so all new rockets start from the same state
        // of the old one.
        const Quaternion course = rocket->GetOrientation();
        const Vector3 position = rocket->GetPosition();
        const float speed = rocket->GetPhysicsVelocity().Length();
        IndexedList<BaseCarcass> targets;
        collision->GetCarcassesInSphere(targets, m_searchRadius.Get(), position);
        GamePilot* pilot = GetPilot();
        ShipGroup* group = pilot != nullptr ? pilot->GetGroup() : nullptr;
        // The filter needs the name of the pilot's group. Without a group the list stays as the
        // sphere search returned it.
        DiplomacyManager* diplomacy = group != nullptr ? Root::GetDiplomacyManager() : nullptr;
        if (diplomacy != nullptr)
            diplomacy->KeepEnemies(targets, group->GetName());
        const int32_t count = m_missileCount.Get();
        for (int32_t i = 0; i < count; ++i)
        {
            // The right axis is turned about the course by an equal share of the circle, then the
            // course is tilted 5 degrees about it. Four rockets use 0, 90, 180 and 270 degrees.
            // The axis is fetched anew each time because Rotate changes it in place.
            const Vector3 forward = course.GetAxisZ();
            Vector3 right = course.GetAxisX();
            Quaternion::FromAxisAngle(forward, static_cast<float>(i) * 360.0f / static_cast<float>(count) *
                                                   kSplitDegreesToRadians)
                .Rotate(right);
            Vector3 direction = forward;
            Quaternion::FromAxisAngle(right, kSplitAngle).Rotate(direction);
            direction.Normalize();
            // Each draw is independent, so several rockets may share a target. An empty list gives
            // a null target, and testing the count first also avoids a remainder by zero.
            BaseCarcass* target =
                targets.GetCount() > 0 ? targets.GetItem(Rand() % targets.GetCount()) : nullptr;
            // The direction has length 1, so each rocket starts one unit from the old position,
            // spread around the ring.
            if (pilot != nullptr)
                GameModules::RocketBuilder::CreateRocket(
                    m_params, pilot, position + direction,
                    Quaternion::FromLookDirection(direction, GetUpVector(direction)), speed, target, 0);
        }
        targets.Clear();
    }
    DestroyRocket();
}

PoisonDetonator::PoisonDetonator()
{
    SetVariableName("PoisonDetonator");
    AddVariable(m_areaRadius, "poisoned_area_radius");
    AddVariable(m_duration, "poison_effect_duration");
    AddVariable(m_rate, "rate_of_poisoning");
}

const ClassID& PoisonDetonator::GetStaticClassID()
{
    return CLSID_PoisonDetonator;
}

bool PoisonDetonator::IsKindOf(const ClassID& id) const
{
    return id == CLSID_PoisonDetonator || DistanceDetonator::IsKindOf(id);
}

void PoisonDetonator::Detonate()
{
    RocketCarcass* rocket = GetRocket();
    CollisionManager* collision = rocket != nullptr ? Root::GetCollisionManager() : nullptr;
    if (collision != nullptr)
    {
        rocket->SetCollidable(false);
        IndexedList<BaseCarcass> near;
        collision->GetCarcassesInSphere(near, m_areaRadius.Get(), GetDetonationPoint());
        for (int32_t i = 0; i < near.GetCount(); ++i)
        {
            // The search returns carcasses of other kinds too; those that are not ships are passed
            // over.
            auto* ship = RTTI_cast<ShipCarcass>(near.GetItem(i));
            if (ship == nullptr)
                continue;
            // No side is tested here: the script alone decides, ship by ship. Its number is cut to
            // an integer, so an answer of 0.5 counts as a refusal.
            ScriptParam allowed("ShipCanBePoisoned", 1, 1);
            allowed.PushHandle(kShipScriptClass, ship->GetUniqID());
            allowed.Execute();
            if (static_cast<int>(allowed.GetNumber(1)) != 0)
                ship->Poison(PoisoningRecord(m_rate.Get(), m_duration.Get()));
        }
        near.Clear();
    }
    DestroyRocket();
}
