#pragma once
// The dogfight tasks of a small ship. Chase closes in on a target until it is
// within the close-combat distance; Attack flies into a firing position behind
// a moving target (or on its near side when it stands) with the guns ordered
// at it, until its time runs out; FalseAttack makes the same runs without
// firing. Chase and Attack tell the target's pilot that it is being chased and
// hand the steering to an AvoidCollision while something is in the way.
//
// Records (after the separator): Chase the target's UniqID, the skipper and
// the way timer; Attack the same and the time left; FalseAttack the target's
// UniqID, the skipper, the way timer and the time left. The running detour is
// not kept: none runs after a load.

#include "ai/AvoidCollision.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"

class BaseCarcass;
class Command;

// Where a fighter may shoot from: between the two distances of the target and, when the target
// moves faster than the least speed, within the angle of its tail.
struct FiringWindow
{
    float minSpeed = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    // Radians.
    float angle = 0.0f;

    // AI.ini's [Attack] and [FalseAttack] windows; all 0 without the parameters.
    static FiringWindow ForAttack();
    static FiringWindow ForFalseAttack();

    bool Contains(const Vector3& ship, const Vector3& target, const Vector3& velocity) const;
    // Midway between the distances: behind a moving target, else on the ship's side of it.
    Vector3 ApproachPoint(const Vector3& ship, const Vector3& target, const Vector3& velocity) const;
    // Where to fly: at the target from inside the window, else to the approach point.
    Vector3 AimPoint(const Vector3& ship, const Vector3& target, const Vector3& velocity) const
    {
        return Contains(ship, target, velocity) ? target : ApproachPoint(ship, target, velocity);
    }
};

// Hands the command to the carcass's receiver (its pilot's AI first).
void SendCommandTo(BaseCarcass& carcass, Command& command);

// What Attack and Chase share: the target, the skipper, the way timer (kept in the record only)
// and the detour with its running flag.
class Pursuit
{
public:
    Pursuit();

    void Attach(PilotServices* services);
    bool IsAttached() const { return m_avoidCollision.IsAttached(); }
    // The live target carcass, or null.
    BaseCarcass* GetTarget();
    // The chase notice to the live target: this pilot begins (1) or ends (0) its chase.
    void SendChaseNotice(PilotServices& services, int32_t on);
    // The target itself ahead, flying nose to nose (170 degrees or more) close enough to touch, or
    // any other obstacle ahead.
    bool IsCollisionDanger(PilotServices& services, const Vector3& target);
    // Starts the detour towards the point (again while the danger lasts).
    void Avoid(const Vector3& point);
    // The detour while one runs (following the live target), else the skipper towards aim.
    void Steer(const Vector3& aim, float dt);
    // Stops the running detour, which stays the running one.
    void StopAvoiding();
    // No detour runs from now on.
    void ClearAvoiding() { m_avoiding = false; }
    // The task's name, and the detour's after a backslash while it runs.
    String GetName(const char* name);
    bool Save(StreamOut& out);
    bool Load(StreamIn& in);

    GameObjectRef& Target() { return m_target; }
    bool IsAvoiding() const { return m_avoiding; }

private:
    GameObjectRef m_target;
    SmallShipSkipperDevice m_skipper;
    PeriodTimer m_wayChecker;
    AvoidCollision m_avoidCollision;
    bool m_avoiding = false;
};

class Chase final : public TaskKind<124>
{
public:
    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_pursuit.IsAttached(); }
    // Holds the target, sends the chase notice and orders the guns at it silently (mode 0).
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost or within the close-combat distance.
    bool IsOver() override;
    String GetName() override { return m_pursuit.GetName("Chase"); }
    // Stops the guns and ends the notice; a running detour goes on at the next start.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    bool IsAvoiding() const { return m_pursuit.IsAvoiding(); }

private:
    Pursuit m_pursuit;
};

class Attack final : public TaskKind<125>
{
public:
    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_pursuit.IsAttached(); }
    // Holds the target for AI.ini "attackTimeLimit" seconds, orders the guns at it (mode 1) and
    // tells its pilot of the chase and the attack; a dead target hears nothing.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost or the time is up.
    bool IsOver() override;
    String GetName() override { return m_pursuit.GetName("Attack"); }
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    bool IsAvoiding() const { return m_pursuit.IsAvoiding(); }
    float GetTimeLeft() const { return m_timeLeft; }

private:
    Pursuit m_pursuit;
    float m_timeLeft = 0.0f;
};

class FalseAttack final : public TaskKind<126>
{
public:
    FalseAttack();

    void Attach(PilotServices* services) override;
    // Holds the target (dead or not) for AI.ini "falseAttackTimeLimit" seconds.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost or the time is up.
    bool IsOver() override;
    String GetName() override { return String("FalseAttack"); }
    void Stop() override { m_target.Release(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    float GetTimeLeft() const { return m_timeLeft; }

private:
    GameObjectRef m_target;
    SmallShipSkipperDevice m_skipper;
    PeriodTimer m_wayChecker;
    float m_timeLeft = 0.0f;
};
