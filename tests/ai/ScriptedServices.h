/*
 * Gives the AI tests a ship with no world behind it. A test sets the public fields, hands the
 * object to a device or task, lets it process and then reads what came back: questions are
 * answered from the fields or with constants, while forces, orders and probes are listed, summed
 * or counted. Nothing feeds back by itself, so a recorded force changes neither velocity nor
 * position, and time stands still until the test sets it. Records build up over calls, so a test
 * with several cases has to clear them in between.
 */
#pragma once
// PilotServices of a scripted ship: its values are fields the tests set, and
// its pushes are recorded instead of moving anything. The body is the
// seven-particle layout (centre, +Z, -Z, -X, +X, +Y, -Y ends) at the set
// position and orientation.

#include "ai/CommandQueue.h"
#include "ai/PilotServices.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

class ScriptedServices final : public PilotServices
{
public:
    struct Push
    {
        Vector3 force;
        int particle;
    };

    float mass = 10.0f;
    float maxSpeed = 60.0f;
    float size = 10.0f;
    float steeringPower = 5.0f;
    float time = 0.0f;
    // Distance from the centre to each of the six end particles. It is independent of size, so a
    // test that changes one has to set the other when both matter.
    float extent = 5.0f;
    float chaseDistance = 1200.0f;
    bool playerMothership = false;
    bool interceptor = true;
    bool bigShip = false;
    bool fearless = false;
    bool collided = false;
    bool bodyFlag = false;
    Vector3 position;
    Vector3 velocity;
    Quaternion orientation;
    // Indexed by particle, 0 to 6, without a bounds check. They are not derived from velocity:
    // when a test sets only velocity, the particles still report being at rest.
    std::array<Vector3, 7> particleVelocities{};
    std::vector<BaseCarcass*> visibleEnemies;
    // By default the ship sees everything and has no enemies. Both functions are called without a
    // check, and an empty std::function throws, so replace them rather than clear them.
    std::function<bool(BaseCarcass*)> canSee = [](BaseCarcass*) { return true; };
    std::function<bool(BaseCarcass*)> isEnemy = [](BaseCarcass*) { return false; };
    UniqID pilotUID;
    float closeCombatDistance = 0.0f;
    // The pilots that chase this one.
    std::vector<uint32_t> chasers;

    // Sum of the forces given to AddSteering; steeringCalls tells a call with a zero force from no
    // call.
    Vector3 steering;
    int steeringCalls = 0;
    std::vector<Push> pushes;
    int enemySearches = 0;
    int enemyQuestions = 0;
    struct WeaponOrder
    {
        BaseCarcass* target;
        int mode;
    };
    // SetWeaponTarget and SetGunTarget, SetRocketTarget, StopWeapons.
    std::vector<WeaponOrder> weaponOrders;
    std::vector<WeaponOrder> rocketOrders;
    int weaponStops = 0;
    int cloakingStarts = 0;
    int cloakingStops = 0;

    CommandQueue* GetCommandQueue() override { return &m_queue; }
    float GetMaxSpeed() override { return maxSpeed; }
    float GetManeuverability() override { return 1.0f; }
    UniqID GetShipUID() override { return UniqID(); }
    UniqID GetPilotUID() override { return pilotUID; }
    Quaternion GetOrientation() override { return orientation; }
    Vector3 GetParticleVelocity(int particle) override { return particleVelocities[particle]; }
    Vector3 GetVelocity() override { return velocity; }
    // The offset is scaled by extent and then turned by orientation. Unturned and with extent 5,
    // particle 1 of a ship at (0, 0, 485) is at (0, 0, 490).
    Vector3 GetParticlePosition(int particle) override
    {
        static const Vector3 kOffsets[7] = {{0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0},
                                            {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        Vector3 offset = kOffsets[particle] * extent;
        orientation.Rotate(offset);
        return position + offset;
    }
    Vector3 GetPosition() override { return position; }
    // The three conversions hand their argument back, so world and local coordinates coincide
    // whatever position and orientation hold.
    Vector3 WorldToLocalPoint(const Vector3& point) override { return point; }
    Vector3 WorldToLocalDirection(const Vector3& direction) override { return direction; }
    Vector3 LocalToWorldDirection(const Vector3& direction) override { return direction; }
    // Mass counts here but not in GetSpeedFactor. With the defaults, 10 x 60 x 0.3558718933676701
    // is about 213.52, which is what GetFullSpeedForce returns.
    float GetForceForSpeed(float speed) override { return mass * speed * 0.3558718933676701f; }
    float GetSpeedFactor(float speed) override { return speed * 0.3547608946160774f; }
    float GetMass() override { return mass; }
    float GetSize() override { return size; }
    void ApplyForce(const Vector3& force, int particle) override { pushes.push_back({force, particle}); }
    int AddSteering(const Vector3& force) override
    {
        steering += force;
        ++steeringCalls;
        return 1;
    }
    float GetTime() override { return time; }
    float GetFullSpeedForce() override { return GetForceForSpeed(maxSpeed); }
    float GetSteeringPower() override { return steeringPower; }
    // Weapon and gun orders share one list, so a test cannot tell from it which call was made.
    void SetWeaponTarget(BaseCarcass* target, int mode) override { weaponOrders.push_back({target, mode}); }
    void SetGunTarget(BaseCarcass* target, int mode) override { weaponOrders.push_back({target, mode}); }
    void SetRocketTarget(BaseCarcass* target, int mode) override { rocketOrders.push_back({target, mode}); }
    void StopWeapons() override { ++weaponStops; }
    float GetWeaponAimPoint(Vector3*) override { return 0.0f; }
    BaseCarcass* FindObstacleOnWay(const Vector3& point) override
    {
        // Recorded before the answer, so a probe that meets nothing counts too.
        obstacleProbes.push_back(point);
        return obstacleAt ? obstacleAt(point) : obstacle;
    }
    bool IsCollided() override { return collided; }
    void ClearCollided() override { collided = false; }
    HashString GetSide() override { return HashString(); }
    // The distance is ignored, and the result is true even when there are no enemies. Clearing
    // first keeps those of an earlier search out of the list.
    bool CollectVisibleEnemies(IndexedList<BaseCarcass>& list, float /*distance*/) override
    {
        ++enemySearches;
        list.Clear();
        for (BaseCarcass* enemy : visibleEnemies)
            list.Append(enemy);
        return true;
    }
    bool IsEnemy(BaseCarcass* carcass) override
    {
        ++enemyQuestions;
        return isEnemy(carcass);
    }
    bool CanSee(BaseCarcass* carcass, float) override { return canSee(carcass); }
    float GetChaseDistance() override { return chaseDistance; }
    float GetCloseCombatDistance() override { return closeCombatDistance; }
    bool IsChasedBy(const UniqID& pilot) override
    {
        return std::find(chasers.begin(), chasers.end(), pilot.Get()) != chasers.end();
    }
    bool DockIntoMothership() override { return false; }
    ShipFlight* GetFlight() override { return nullptr; }
    void GetFormationPosition(Vector3* place, Vector3* speed) override
    {
        *place = position;
        *speed = Vector3();
    }
    bool IsFlightLeader() override { return false; }
    bool IsPlayerMothership() override { return playerMothership; }
    bool IsInterceptor() override { return interceptor; }
    bool IsCorvette() override { return false; }
    bool IsBigShip() override { return bigShip; }
    bool IsStation() override { return false; }
    Vector3 GetTractorBeamPoint(const Vector3&) override { return position; }
    bool IsFearless() override { return fearless; }
    void StartAMS() override {}
    void StopAMS() override {}
    void StartCloaking() override { ++cloakingStarts; }
    void StopCloaking() override { ++cloakingStops; }
    void StartRepairers() override {}
    void StopRepairers() override {}
    float GetRepairRate() override { return 0.0f; }
    void RepairCarcass(BaseCarcass*, float) override {}
    void SetBodyFlag() override { bodyFlag = true; }
    void ClearBodyFlag() override { bodyFlag = false; }
    void EnableCollisions() override {}
    void DisableCollisions() override {}
    bool SetFlightFlag(int) override { return false; }

    // The obstacle on every way, or the one obstacleAt names for the point when it is set.
    BaseCarcass* obstacle = nullptr;
    std::function<BaseCarcass*(const Vector3&)> obstacleAt;
    std::vector<Vector3> obstacleProbes;

private:
    CommandQueue m_queue;
};
