#pragma once
// "Destroy this target" for one pilot. DestroyTarget looks at both ships and
// hands the fight to one of three tasks: a small ship against an interceptor
// or a corvette duels it (DestroyFighterWithFighter: chase, then attack, feint
// or evade as the mission's duel hooks decide, and chase again); a small ship
// against anything else attacks it in runs (DestroyBigShipWithFighter: close
// in, break off inside a cone, close in again); a big ship turns its bow to any
// target, closes to a standing distance and holds level there
// (DestroyAnythingWithBigShip).
//
// Records (after the separator):
// DestroyTarget: the target's UniqID, the running task's class id, then the
// three tasks' records.
// DestroyFighterWithFighter: Chase, Attack, FalseAttack and UnderAttack, the
// target's UniqID, the running task's class id.
// DestroyBigShipWithFighter: the mode, UnderAttack, AvoidCollision,
// ApproachingShip, RetreatingFromShip, a thrust and a heading device that it
// never drives, the target's UniqID.
// DestroyAnythingWithBigShip: the target's UniqID, the running task's class id,
// AvoidCollision, the turner, the mover and the leveller.

#include "ai/AvoidCollision.h"
#include "ai/ComeTo.h"
#include "ai/DogfightTasks.h"
#include "ai/EvasionTasks.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"

class BaseCarcass;

class DestroyFighterWithFighter final : public TaskKind<128>
{
public:
    DestroyFighterWithFighter();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // Holds the target and chases it.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost.
    bool IsOver() override;
    String GetName() override
    {
        return m_subtasks.GetName("Destroy fighter with fighter\\",
                                  "Destroy fighter with fighter\\no subtask selected");
    }
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    // A running task's id that names none of the four leaves none running.
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }

private:
    // After the chase: attack, feint or duel head-on, as the hooks answer.
    void Decide();

    Chase m_chase;
    Attack m_attack;
    FalseAttack m_falseAttack;
    UnderAttack m_underAttack;
    GameObjectRef m_target;
    Subtasks m_subtasks;
};

class DestroyBigShipWithFighter final : public TaskKind<129>
{
public:
    enum Mode : int32_t
    {
        kApproach = 0,
        kRetreat = 1,
        kEvade = 2,
        kAvoid = 3,
    };

    void Attach(PilotServices* services) override;
    bool IsAttached() const override;
    // Holds the target, orders the guns at a live one and closes in.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost.
    bool IsOver() override;
    String GetName() override { return String("Destroy big ship with fighter\\") + ModeTask().GetName(); }
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    int32_t GetMode() const { return m_mode; }

private:
    // The task of the mode; a loaded mode outside the four reads as the approach.
    Task& ModeTask();
    void StopEvasion();
    void SwitchToApproach();
    void SwitchToRetreat();

    GameObjectRef m_target;
    int32_t m_mode = kApproach;
    UnderAttack m_underAttack;
    AvoidCollision m_avoidCollision;
    ApproachingShip m_approachingShip;
    RetreatingFromShip m_retreatingFromShip;
    // Kept in the record; nothing drives them.
    ThrustDevice m_thrust{0.0f};
    HeadingDevice m_heading;
};

class DestroyAnythingWithBigShip final : public TaskKind<130>
{
public:
    void Attach(PilotServices* services) override;
    // Holds the target and orders the guns at a live one; no detour runs.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost.
    bool IsOver() override;
    String GetName() override;
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    // A running task's id other than -1 and the detour's leaves the running one as it was.
    bool LoadState(StreamIn& in) override;

    bool IsAvoiding() const { return m_avoiding; }

private:
    // One step of the fight; false when the target is lost.
    bool Fight(float dt);

    GameObjectRef m_target;
    bool m_avoiding = false;
    HeadingDevice m_turner;
    ThrustDevice m_mover{0.0f};
    LevelDevice m_leveller;
    AvoidCollision m_avoidCollision;
};

class DestroyTarget final : public TaskKind<127>
{
public:
    DestroyTarget();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // Holds the target, asks the wingmen for support when leading, and starts the task that fits
    // the two ships; a dead target starts nothing.
    void Start(BaseCarcass* target);
    // Drops a target that a change of relations made no enemy.
    void Process(float dt) override;
    // The target is lost, or is the own pilot's ship.
    bool IsOver() override;
    String GetName() override
    {
        return m_subtasks.GetName("DestroyTarget\\", "DestroyTarget\\no subtask selected");
    }
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }

private:
    GameObjectRef m_target;
    DestroyFighterWithFighter m_fighter;
    DestroyBigShipWithFighter m_bigShip;
    DestroyAnythingWithBigShip m_anything;
    Subtasks m_subtasks;
};

// Hands the command to every ship of the pilot's flight but the leader's; nothing without a flight.
void SendToWingmen(PilotServices& services, Command& command);

// With a change of relations queued this tick, lets go of a live target that is no longer an enemy.
void DropFriendlyTarget(PilotServices& services, GameObjectRef& target);
