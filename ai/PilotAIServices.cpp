// The pilot AI's answers as PilotServices: each finds the pilot's ship afresh (once per answer, as
// the devices ask many a tick) and answers neutrally without one.

#include "ai/AIParameters.h"
#include "ai/HangarImplementation.h"
#include "ai/PilotAI.h"
#include "core/ClassRegistry.h"
#include "engine/MeshObject.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/systems/RepairerModules.h"
#include "ships/systems/SystemModules.h"
#include "ships/weapons/GunModule.h"
#include "ships/weapons/RocketModule.h"
#include "ships/weapons/TurretModule.h"

#include <algorithm>

namespace
{
// IsInterceptor and IsCorvette wrap these ids in a ClassID for their IsKindOf tests, so they must
// stay equal to the ids of the hull classes they stand for.
constexpr int32_t kInterceptorId = 6;
constexpr int32_t kCorvetteId = 7;

// Each fitted module of the kind, in the ship's module order, through fn: the ship's own walk, which
// keeps the records of each kind asked for, since the devices ask many times a tick.
template <class Fn> void ForEachModuleOfKind(ShipCarcass* ship, const ClassID& kind, Fn fn)
{
    // Callers pass GetShip() straight in, so a missing ship ends here as a walk over no modules. A
    // kind the registry does not tie to BaseModule is not walked either.
    if (ship == nullptr ||
        !ClassRegistry::Instance().Is_A(BaseModule::GetStaticClassID().GetID(), kind.GetID()))
        return;
    ship->ForEachModule(kind.GetID(), fn);
}

// Each fitted module of the class through fn.
template <class Module, class Fn> void ForEachModule(ShipCarcass* ship, Fn fn)
{
    // The downcast is unchecked. It holds because the walk is asked for Module's own class id, so
    // the id and the cast type must stay the same class.
    ForEachModuleOfKind(ship, Module::GetStaticClassID(),
                        [&fn](BaseModule& module) { fn(static_cast<Module&>(module)); });
}

// Each fitted weapon of the kind through its control.
template <class Fn> void ForEachWeapon(ShipCarcass* ship, const ClassID& kind, Fn fn)
{
    // The way from BaseModule to WeaponControl leads through WeaponModule and neither cast is
    // checked, so kind must be WeaponModule or a class derived from it.
    ForEachModuleOfKind(ship, kind, [&fn](BaseModule& module)
                        { fn(static_cast<WeaponControl&>(static_cast<WeaponModule&>(module))); });
}

// Gives each weapon of the kind the target and mode (the third argument is always 0).
void AimWeapons(ShipCarcass* ship, const ClassID& kind, BaseCarcass* target, int mode)
{
    ForEachWeapon(ship, kind, [&](WeaponControl& weapon) { weapon.SetTarget(target, mode, 0); });
}

// The rotation and scale of the ship's mesh, or of its body for a ship without a mesh.
void GetFrame(const ShipCarcass& ship, Quaternion& rotation, Vector3& scale)
{
    // The mesh may be turned and scaled differently from the body, so its frame comes first. The
    // body's answer carries a scale of 1, which leaves a later division by it without effect.
    if (const MeshObject* mesh = ship.GetMesh())
    {
        rotation = mesh->GetWorldRotation();
        scale = mesh->GetWorldScale();
        return;
    }
    rotation = ship.GetOrientation();
    scale = Vector3(1.0f, 1.0f, 1.0f);
}
} // namespace

bool PilotAI::IsControlBlocked()
{
    // No live pilot counts as not blocked, so false does not promise that there is a ship to
    // steer.
    GamePilot* pilot = GetPilot();
    return pilot != nullptr && pilot->IsControlBlocked();
}

float PilotAI::GetMaxSpeed()
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return 0.0f;
    // A carrier whose gate a docking flight holds keeps still.
    if (ship->IsKindOf(BigShip::GetStaticClassID()))
    {
        const BigShipHangar* hangar = static_cast<BigShip*>(ship)->GetHangar();
        if (hangar != nullptr && hangar->GetImplementation()->IsGateLocked())
            return 0.0f;
    }
    return ship->GetMaxSpeed();
}

float PilotAI::GetManeuverability()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetManeuverability() : 0.0f;
}

UniqID PilotAI::GetShipUID()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetUniqID() : UniqID();
}

// Needs only the pilot, so it still answers while the pilot has no ship, when GetShipUID gives an
// empty id.
UniqID PilotAI::GetPilotUID()
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->GetUniqID() : UniqID();
}

Quaternion PilotAI::GetOrientation()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetOrientation() : Quaternion::kIdentity;
}

Vector3 PilotAI::GetParticleVelocity(int particle)
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetParticleVelocity(particle) : Vector3();
}

Vector3 PilotAI::GetVelocity()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetPhysicsVelocity() : Vector3();
}

Vector3 PilotAI::GetParticlePosition(int particle)
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetParticlePosition(particle) : Vector3();
}

// Looks the ship up once for the whole batch. The states span must be at least as long as
// particles, since states[i] is written for each particles[i] with no length check.
void PilotAI::GetParticleStates(std::span<const int> particles, std::span<ParticleState> states)
{
    ShipCarcass* ship = GetShip();
    for (size_t i = 0; i < particles.size(); ++i)
    {
        // A fresh value each round, so without a ship every requested entry is still overwritten
        // with an empty state instead of keeping the caller's old numbers.
        ParticleState state{};
        if (ship != nullptr)
            ship->GetParticleState(particles[i], state.position, state.velocity);
        states[i] = state;
    }
}

Vector3 PilotAI::GetPosition()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetPosition() : Vector3();
}

Vector3 PilotAI::WorldToLocalPoint(const Vector3& point)
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return point;
    Quaternion rotation;
    Vector3 scale;
    GetFrame(*ship, rotation, scale);
    // Undoes the ship's placement in reverse: position first, then rotation, then scale. With no
    // rotation, a scale of 2 and the ship at (10, 0, 0), the point (14, 0, 0) gives the offset (4,
    // 0, 0) and the local point (2, 0, 0).
    Vector3 local = point - ship->GetPosition();
    rotation.Inverse().Rotate(local);
    return local.DivideComponents(scale);
}

Vector3 PilotAI::WorldToLocalDirection(const Vector3& direction)
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return direction;
    Quaternion rotation;
    Vector3 scale;
    GetFrame(*ship, rotation, scale);
    Vector3 local = direction;
    rotation.Inverse().Rotate(local);
    local = local.DivideComponents(scale);
    // A zero vector has no direction to normalize and is returned as it is. Anything else comes
    // out with length 1, because dividing by the scale can change the length: (2, 1, 0) under a
    // scale of (2, 1, 1) becomes (1, 1, 0), then about (0.71, 0.71, 0).
    return local.IsZero() ? local : local.GetNormalized();
}

Vector3 PilotAI::LocalToWorldDirection(const Vector3& direction)
{
    // Turns by the body's orientation alone, without scale or normalizing, so the length is kept.
    // WorldToLocalDirection takes the mesh's frame where there is one and returns unit length.
    // Without a ship the identity rotation leaves the vector unchanged.
    Vector3 world = direction;
    GetOrientation().Rotate(world);
    return world;
}

float PilotAI::GetForceForSpeed(float speed)
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetImpulseForSpeed(speed) : 0.0f;
}

float PilotAI::GetSpeedFactor(float speed)
{
    // The ship only decides whether there is an answer. The value comes from a static function of
    // the speed, so it is the same for every ship, unlike GetForceForSpeed, which asks the ship
    // itself.
    return GetShip() != nullptr ? BaseCarcass::GetUnitImpulseForSpeed(speed) : 0.0f;
}

float PilotAI::GetMass()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetMass() : 0.0f;
}

float PilotAI::GetSize()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetSize() : 0.0f;
}

void PilotAI::ApplyForce(const Vector3& force, int particle)
{
    GamePilot* pilot = GetPilot();
    ShipCarcass* ship = pilot != nullptr ? pilot->GetShip() : nullptr;
    // A ship that is not null implies a pilot that is not null, so testing the ship first also
    // guards the call on the pilot.
    if (ship != nullptr && !pilot->IsControlBlocked())
        ship->AddImpulse(force, particle);
}

void PilotAI::ApplyOuterForces(const std::array<Vector3, 6>& forces)
{
    GamePilot* pilot = GetPilot();
    ShipCarcass* ship = pilot != nullptr ? pilot->GetShip() : nullptr;
    if (ship == nullptr || pilot->IsControlBlocked())
        return;
    // The forces go to particles 1 to 6 and particle 0 gets none: forces[0] acts on particle 1 and
    // forces[5] on particle 6.
    for (int i = 0; i < 6; ++i)
        ship->AddImpulse(forces[i], i + 1);
}

int PilotAI::AddSteering(const Vector3& force)
{
    GamePilot* pilot = GetPilot();
    // A blocked pilot drops the force altogether, neither summed nor pushed, yet answers 1 just as
    // for a force that was applied.
    if (pilot != nullptr && pilot->IsControlBlocked())
        return 1;
    // The sum grows with each call and is what the throttle is later worked out from. It is taken
    // before the ship is looked for, so a call that returns 0 has still added its force.
    m_steering.Set(m_steering.Get() + force);
    ShipCarcass* ship = pilot != nullptr ? pilot->GetShip() : nullptr;
    if (ship == nullptr)
        return 0;
    ship->PushWholeBody(force);
    return 1;
}

float PilotAI::GetFullSpeedForce()
{
    ShipCarcass* ship = GetShip();
    // Takes the ship's own top speed, not this class's GetMaxSpeed, so a locked hangar gate does
    // not bring this force down to 0.
    return ship != nullptr ? ship->GetImpulseForSpeed(ship->GetMaxSpeed()) : 0.0f;
}

float PilotAI::GetSteeringPower()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetSteeringPower() : 0.0f;
}

// Weapons of every kind derive from WeaponModule, the launchers' class among them.
void PilotAI::SetWeaponTarget(BaseCarcass* target, int mode)
{
    AimWeapons(GetShip(), WeaponModule::GetStaticClassID(), target, mode);
}

void PilotAI::SetGunTarget(BaseCarcass* target, int mode)
{
    AimWeapons(GetShip(), GunModule::GetStaticClassID(), target, mode);
}

void PilotAI::SetRocketTarget(BaseCarcass* target, int mode)
{
    AimWeapons(GetShip(), RocketModule::GetStaticClassID(), target, mode);
}

void PilotAI::StopWeapons()
{
    ForEachWeapon(GetShip(), WeaponModule::GetStaticClassID(),
                  [](WeaponControl& weapon) { weapon.ClearTarget(); });
}

float PilotAI::GetWeaponAimPoint(Vector3* out)
{
    // Each weapon with a point overwrites it, so the last one's stays.
    float best = 0.0f;
    // Starting from the caller's value leaves *out as it was when no weapon has a point, and the
    // local copy lets out be null. The returned number is the largest answer, never below 0, and
    // need not belong to the same weapon as the point: answers of 300 and then 200 return 300 with
    // the second weapon's point.
    Vector3 point = out != nullptr ? *out : Vector3();
    ForEachWeapon(GetShip(), WeaponModule::GetStaticClassID(),
                  [&](WeaponControl& weapon) { best = std::max(best, weapon.GetAimPoint(point)); });
    if (out != nullptr)
        *out = point;
    return best;
}

namespace
{
// A flight of one probes with its leader's reach, any other ship with a flight's.
float WayProbeRadius(ShipFlight* flight)
{
    // A ship without a flight also takes the assumed flight size. The radius is 0 while the AI
    // parameters do not exist.
    return flight != nullptr && flight->GetShipCount() == 1 ? flight->GetCollisionRadius()
           : g_AIParameters != nullptr                      ? g_AIParameters->m_assumedFlightSize
                                                            : 0.0f;
}
} // namespace

BaseCarcass* PilotAI::FindObstacleOnWay(const Vector3& point)
{
    ShipCarcass* ship = GetShip();
    CollisionManager* collision = Root::Find<CollisionManager>();
    if (ship == nullptr || collision == nullptr)
        return nullptr;
    const Vector3 way = point - ship->GetPosition();
    // Closer than 0.01 there is no usable direction to trace along, so the ship counts as already
    // there and nothing is in the way.
    if (way.Length() < 0.01f)
        return nullptr;
    ShipFlight* flight = ship->GetFlight();
    const float radius = WayProbeRadius(flight);
    // This refers to m_ownHulls itself, which the next CollectOwnHulls call refills, so it must
    // not be kept beyond the query.
    const std::vector<BaseCarcass*>& own = CollectOwnHulls(*ship, flight);
    auto isOwn = [&own](BaseCarcass* carcass) { return std::find(own.begin(), own.end(), carcass) != own.end(); };
    // The end of the way is tested first: a foreign hull within the radius around the point makes
    // it unreachable even if the path to it is clear.
    if (BaseCarcass* inside = collision->FindCarcassInSphere(
            radius, point, [&isOwn](BaseCarcass& carcass) { return !isOwn(&carcass); }))
        return inside;
    CollisionHit hit;
    // The trace runs from the point back to the ship. A true result is taken as a clear way, so
    // hit.other matters only after false, and a hit on a ship of the own flight does not count as
    // an obstacle.
    if (collision->TraceRay(radius, point, -way, hit, ship->GetUniqID()) || isOwn(hit.other))
        return nullptr;
    return hit.other;
}

const std::vector<BaseCarcass*>& PilotAI::CollectOwnHulls(ShipCarcass& ship, ShipFlight* flight)
{
    // Replaces the last query's list but keeps its memory. The ship may appear again among the
    // flight's members, which does not matter to a search for membership. Members without a ship
    // are skipped, so no null enters the list.
    m_ownHulls.assign(1, &ship);
    if (flight != nullptr)
    {
        const IndexedList<PilotHolder>& members = flight->GetMembers();
        for (int32_t i = 0; i < members.GetCount(); ++i)
        {
            if (ShipCarcass* member = members.GetItem(i)->GetShip())
                m_ownHulls.push_back(member);
        }
    }
    return m_ownHulls;
}

size_t PilotAI::FindFreeWay(std::span<const Vector3> points)
{
    ShipCarcass* ship = GetShip();
    CollisionManager* collision = Root::Find<CollisionManager>();
    // Without a ship or a collision manager nothing can be tested, and the first point is named as
    // free.
    if (ship == nullptr || collision == nullptr)
        return 0;
    const Vector3 position = ship->GetPosition();
    ShipFlight* flight = ship->GetFlight();
    const std::vector<BaseCarcass*>& own = CollectOwnHulls(*ship, flight);
    // The hulls are gathered once for all the points, and each way is then tested against that one
    // set rather than searching the world again per point.
    CollisionManager::WayHulls& hulls = collision->GatherWayHulls(position, points, WayProbeRadius(flight));
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The same limit as in FindObstacleOnWay: a point the ship already stands on is free
        // without a test.
        if ((points[i] - position).Length() < 0.01f)
            return i;
        if (!hulls.IsBlocked(i, own, ship->GetUniqID()))
            return i;
    }
    // The size stands for no free way. With four points, the first two blocked and the third free,
    // the answer is 2; with all four blocked it is 4. Callers must compare with the size before
    // using the answer as an index.
    return points.size();
}

HashString PilotAI::GetSide()
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr && pilot->GetShip() != nullptr ? pilot->GetSide() : HashString();
}

bool PilotAI::CollectVisibleEnemies(IndexedList<BaseCarcass>& list, float distance)
{
    // Cleared before the ship is looked for, so a false answer never leaves the enemies of an
    // earlier query in the list.
    list.Clear();
    ShipCarcass* ship = GetShip();
    return ship != nullptr && ship->CollectHostileShipsInRadius(list, distance) != 0;
}

void PilotAI::RecheckTurretTargets()
{
    ForEachModule<TurretModule>(GetShip(), [](TurretModule& turret) { turret.RecheckTarget(); });
}

bool PilotAI::IsEnemy(BaseCarcass* carcass)
{
    GamePilot* pilot = GetPilot();
    ShipCarcass* ship = RTTI_cast<ShipCarcass>(carcass);
    GamePilot* other = ship != nullptr ? ship->GetPilot() : nullptr;
    ShipGroup* own = pilot != nullptr ? pilot->GetGroup() : nullptr;
    ShipGroup* theirs = other != nullptr ? other->GetGroup() : nullptr;
    // A missing pilot, ship or group on either side leaves this null, and the answer is then
    // false. The relation is read from the own group towards the other, and only war makes an
    // enemy.
    DiplomacyManager* diplomacy = own != nullptr && theirs != nullptr ? Root::GetDiplomacyManager() : nullptr;
    return diplomacy != nullptr && diplomacy->GetRelation(own->GetName(), theirs->GetName()) == kRelationWar;
}

bool PilotAI::CanSee(BaseCarcass* carcass, float distance)
{
    // A SpaceCarcass counts as seen at any distance, and even when this pilot has no ship.
    if (carcass != nullptr && carcass->IsKindOf(SpaceCarcass::GetStaticClassID()))
        return true;
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return false;
    ShipCarcass* other = carcass != nullptr && carcass->IsKindOf(ShipCarcass::GetStaticClassID())
                             ? static_cast<ShipCarcass*>(carcass)
                             : nullptr;
    // Anything that is not a ship is handed on as null, so the group's range test decides that
    // case too.
    return ship->IsGroupMemberInRange(other, distance);
}

float PilotAI::GetChaseDistance()
{
    if (g_AIParameters == nullptr)
        return 0.0f;
    // Only a flight lying in ambush changes the distance; a ship without a flight uses the
    // ordinary chase distance.
    ShipFlight* flight = GetFlight();
    return flight != nullptr && flight->IsAmbush() ? g_AIParameters->m_distanceAmbush
                                                   : g_AIParameters->m_chaseDistance;
}

float PilotAI::GetCloseCombatDistance()
{
    return g_AIParameters != nullptr ? g_AIParameters->m_closeCombatDistance : 0.0f;
}

bool PilotAI::IsChasedBy(const UniqID& pilot)
{
    // The map's keys are signed 32-bit ids, so the id needs the same conversion here to be found.
    // Only the presence of an entry counts, not the number stored with it.
    return m_chasers.count(static_cast<int32_t>(pilot.Get())) != 0;
}

bool PilotAI::DockIntoMothership()
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return false;
    // The flight is deselected before it is known whether docking is possible, so this happens
    // even when the method then returns false.
    if (ShipFlight* flight = ship->GetFlight())
        flight->Deselect();
    TeamManager* teams = Root::Find<TeamManager>();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    BigShipHangar* hangar = player != nullptr ? player->GetHangar() : nullptr;
    // Only an interceptor is docked; any other ship is handed on as none, which docks nothing.
    ShipCarcass* docking = ship->IsKindOf(Interceptor::GetStaticClassID()) ? ship : nullptr;
    return hangar != nullptr && docking != nullptr && hangar->DockShip(docking, 0) == 1;
}

ShipFlight* PilotAI::GetFlight()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->GetFlight() : nullptr;
}

void PilotAI::GetFormationPosition(Vector3* position, Vector3* velocity)
{
    ShipFlight::GetFormationPosition(GetShip(), position, velocity);
}

bool PilotAI::IsFlightLeader()
{
    ShipCarcass* ship = GetShip();
    ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
    // Compares ships, not pilots. A ship without a flight leads nothing and gets false.
    return flight != nullptr && flight->GetLeaderShip() == ship;
}

bool PilotAI::IsPlayerMothership()
{
    // This test also rules out a missing ship. Without it, a player with no mothership and a pilot
    // with no ship would compare null with null and answer true.
    if (!IsBigShip())
        return false;
    TeamManager* teams = Root::Find<TeamManager>();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    return player != nullptr && player->GetMothership() == GetShip();
}

bool PilotAI::IsInterceptor()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr && ship->IsKindOf(ClassID(kInterceptorId));
}

bool PilotAI::IsCorvette()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr && ship->IsKindOf(ClassID(kCorvetteId));
}

bool PilotAI::IsBigShip()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr && ship->IsKindOf(BigShip::GetStaticClassID());
}

bool PilotAI::IsStation()
{
    ShipCarcass* ship = GetShip();
    return ship != nullptr && ship->IsKindOf(Station::GetStaticClassID());
}

Vector3 PilotAI::GetTractorBeamPoint(const Vector3& /*target*/)
{
    // Only the player's mothership has a tractor beam; it comes with the big ships.
    return GetPosition();
}

bool PilotAI::IsFearless()
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr && pilot->GetShip() != nullptr && pilot->IsFearless();
}

void PilotAI::StartAMS()
{
    ForEachModule<FlightAMSModule>(GetShip(), [](FlightAMSModule& module) { module.EngageAMS(); });
}

void PilotAI::StopAMS()
{
    ForEachModule<FlightAMSModule>(GetShip(), [](FlightAMSModule& module) { module.DisengageAMS(); });
}

void PilotAI::StartCloaking()
{
    ForEachModule<FlightCloakingModule>(GetShip(),
                                        [](FlightCloakingModule& module) { module.EngageFlightCloak(); });
}

void PilotAI::StopCloaking()
{
    ForEachModule<FlightCloakingModule>(GetShip(),
                                        [](FlightCloakingModule& module) { module.DisengageFlightCloak(); });
}

void PilotAI::StartRepairers()
{
    ForEachModule<FlightRepairerModule>(GetShip(),
                                        [](FlightRepairerModule& module) { module.EngageFlightRepair(); });
}

void PilotAI::StopRepairers()
{
    ForEachModule<FlightRepairerModule>(GetShip(),
                                        [](FlightRepairerModule& module) { module.DisengageFlightRepair(); });
}

float PilotAI::GetRepairRate()
{
    // The speeds of all fitted repairers add up: two with 5 and 3 give 8. Without a ship or such a
    // module the rate stays 0.
    float rate = 0.0f;
    ForEachModule<FlightRepairerModule>(GetShip(), [&rate](FlightRepairerModule& module)
                                        { rate += module.GetRepairmentSpeed(); });
    return rate;
}

void PilotAI::RepairCarcass(BaseCarcass* carcass, float amount)
{
    if (carcass == nullptr)
        return;
    // The bounds are ordered through min and max because std::clamp needs the lower one not to
    // exceed the upper, even for a negative maximum. With a maximum of 100, 95 points plus 10 end
    // at 100, and a negative amount stops at 0.
    const float limit = carcass->GetMaxHitPoints();
    carcass->SetHitPoints(
        std::clamp(carcass->GetHitPoints() + amount, std::min(0.0f, limit), std::max(0.0f, limit)));
}

void PilotAI::SetBodyFlag()
{
    // The flag is the body's rest detection, switched on here and off again by ClearBodyFlag.
    if (ShipCarcass* ship = GetShip())
        ship->EnableRestDetection();
}

void PilotAI::ClearBodyFlag()
{
    if (ShipCarcass* ship = GetShip())
        ship->DisableRestDetection();
}

void PilotAI::EnableCollisions()
{
    if (ShipCarcass* ship = GetShip())
        ship->SetCollidable(true);
}

void PilotAI::DisableCollisions()
{
    if (ShipCarcass* ship = GetShip())
        ship->SetCollidable(false);
}

bool PilotAI::SetFlightFlag(int value)
{
    ShipFlight* flight = GetFlight();
    // The value goes to the flight's cloak flag, so it concerns the whole flight and not just this
    // ship. False means no flight or a 0 from the flight.
    return flight != nullptr && flight->SetCloakFlag(value) != 0;
}
