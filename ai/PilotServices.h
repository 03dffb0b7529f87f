#pragma once
// The one way the AI's strategies, tasks and steering devices see and move the
// pilot's ship. Every operation finds the pilot's ship afresh (letting go of a
// dead pilot on the way), so the AI keeps running with neutral answers once
// the pilot or the ship has gone: zero vectors and values, the identity
// orientation, false, null, nothing done. The pilot AI implements it; tests
// script their own.

#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/Quaternion.h"
#include "core/UniqID.h"
#include "core/Vector3.h"

#include <array>
#include <span>

class BaseCarcass;
class CommandQueue;
class ShipFlight;

class PilotServices
{
public:
    virtual ~PilotServices() = default;

    // The pilot AI's command queue; always there.
    virtual CommandQueue* GetCommandQueue() = 0;
    virtual float GetMaxSpeed() = 0;
    virtual float GetManeuverability() = 0;
    virtual UniqID GetShipUID() = 0;
    // Needs only a live pilot.
    virtual UniqID GetPilotUID() = 0;
    virtual Quaternion GetOrientation() = 0;
    // Body particles: 0 the centre, 1 to 6 the outer ones.
    virtual Vector3 GetParticleVelocity(int particle) = 0;
    virtual Vector3 GetVelocity() = 0;
    virtual Vector3 GetParticlePosition(int particle) = 0;
    // A body particle's position and velocity.
    struct ParticleState
    {
        Vector3 position;
        Vector3 velocity;
    };
    // The state of each particle into states (as many), as GetParticlePosition and GetParticleVelocity
    // answer it: a device that reads several particles a step finds the ship once.
    virtual void GetParticleStates(std::span<const int> particles, std::span<ParticleState> states)
    {
        for (size_t i = 0; i < particles.size(); ++i)
            states[i] = {GetParticlePosition(particles[i]), GetParticleVelocity(particles[i])};
    }
    virtual Vector3 GetPosition() = 0;
    // Into the ship mesh's local space and back; the argument unchanged without a ship.
    virtual Vector3 WorldToLocalPoint(const Vector3& point) = 0;
    virtual Vector3 WorldToLocalDirection(const Vector3& direction) = 0;
    virtual Vector3 LocalToWorldDirection(const Vector3& direction) = 0;
    // The force that holds the speed: the body's mass x v x 0.3558718933676701.
    virtual float GetForceForSpeed(float speed) = 0;
    // v x 0.3547608946160774.
    virtual float GetSpeedFactor(float speed) = 0;
    virtual float GetMass() = 0;
    // The bounding diameter.
    virtual float GetSize() = 0;
    // Pushes one body particle, unless the pilot's control is blocked.
    virtual void ApplyForce(const Vector3& force, int particle) = 0;
    // ApplyForce of each force to the outer particles 1 to 6 in turn.
    virtual void ApplyOuterForces(const std::array<Vector3, 6>& forces)
    {
        for (int i = 0; i < 6; ++i)
            ApplyForce(forces[i], i + 1);
    }
    // Adds to the tick's steering sum and pushes the whole ship with it; 1 without effect while the
    // pilot's control is blocked, 0 (the sum still grows) without a ship.
    virtual int AddSteering(const Vector3& force) = 0;
    // The AI's clock: the sum of its update steps.
    virtual float GetTime() = 0;
    // GetForceForSpeed of GetMaxSpeed.
    virtual float GetFullSpeedForce() = 0;
    virtual float GetSteeringPower() = 0;

    // The weapons of the ship (all, guns, rockets) take the target and mode.
    virtual void SetWeaponTarget(BaseCarcass* target, int mode) = 0;
    virtual void SetGunTarget(BaseCarcass* target, int mode) = 0;
    virtual void SetRocketTarget(BaseCarcass* target, int mode) = 0;
    virtual void StopWeapons() = 0;
    // The point the last ready weapon fires from next, into out; 1 when a weapon had one, else 0.
    virtual float GetWeaponAimPoint(Vector3* out) = 0;
    // The first carcass in the way to the point, never the own ship or a wingman's; null for none.
    virtual BaseCarcass* FindObstacleOnWay(const Vector3& point) = 0;
    // The first of the points whose way has no obstacle, as FindObstacleOnWay answers of each in
    // turn; as many as the points when every way has one. The ways of one check ask together.
    virtual size_t FindFreeWay(std::span<const Vector3> points)
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (FindObstacleOnWay(points[i]) == nullptr)
                return i;
        }
        return points.size();
    }

    virtual bool IsCollided() = 0;
    virtual void ClearCollided() = 0;
    virtual HashString GetSide() = 0;
    // Empties the list, then fills it with the enemies within the distance; false when none can be
    // told apart (no groups or no diplomacy).
    virtual bool CollectVisibleEnemies(IndexedList<BaseCarcass>& list, float distance) = 0;
    virtual bool IsEnemy(BaseCarcass* carcass) = 0;
    // Space objects are always seen; ships only through the own ship's group.
    virtual bool CanSee(BaseCarcass* carcass, float distance) = 0;
    virtual float GetChaseDistance() = 0;
    virtual float GetCloseCombatDistance() = 0;
    virtual bool IsChasedBy(const UniqID& pilot) = 0;
    virtual bool DockIntoMothership() = 0;
    virtual ShipFlight* GetFlight() = 0;
    // The ship's place in its formation and the leader's velocity; without a flight the own
    // position and a zero velocity.
    virtual void GetFormationPosition(Vector3* position, Vector3* velocity) = 0;
    virtual bool IsFlightLeader() = 0;
    virtual bool IsPlayerMothership() = 0;
    virtual bool IsInterceptor() = 0;
    virtual bool IsCorvette() = 0;
    virtual bool IsBigShip() = 0;
    virtual bool IsStation() = 0;
    // The tractor beam's start on the player's mothership facing the target; else the position.
    virtual Vector3 GetTractorBeamPoint(const Vector3& target) = 0;
    virtual bool IsFearless() = 0;

    // The flight system modules' switches.
    virtual void StartAMS() = 0;
    virtual void StopAMS() = 0;
    virtual void StartCloaking() = 0;
    virtual void StopCloaking() = 0;
    virtual void StartRepairers() = 0;
    virtual void StopRepairers() = 0;
    virtual float GetRepairRate() = 0;
    // Adds to the carcass's hit points within 0 and its "hit_points"; needs no ship.
    virtual void RepairCarcass(BaseCarcass* carcass, float amount) = 0;
    // The body's extra correction (its rest detection) on and off.
    virtual void SetBodyFlag() = 0;
    virtual void ClearBodyFlag() = 0;
    virtual void EnableCollisions() = 0;
    virtual void DisableCollisions() = 0;
    // The flight's cloak flag; false without a flight.
    virtual bool SetFlightFlag(int value) = 0;
};
