#pragma once
// The strategies of the attack orders. Destruction hands the whole fight to
// its DestroyTarget, drops the target when the groups make peace, and pauses
// the game when the target is gone if the player's profile asks for it.
// LongRangeAttack orders the missiles at the target, tells the flight to join
// in, flies within missile range with ComeTo and there turns the bow to the
// target with Bombardment; it is over as soon as the flight has no missile
// ready. Bombardment only turns the ship: the missiles were ordered before.
//
// Records (after the separator):
// Destruction: DestroyTarget, the target's UniqID, the two helper lines.
// LongRangeAttack: the running task's class id, ComeTo, Bombardment, the two
// helper lines; the target is not kept, so a loaded attack is over at once.
// Bombardment: the target's UniqID and the turner.

#include "ai/ComeTo.h"
#include "ai/DestroyTasks.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"

class BaseCarcass;

class Bombardment final : public TaskKind<133>
{
public:
    void Attach(PilotServices* services) override;
    void Start(BaseCarcass* target);
    // Turns the bow towards the target while it is 5 degrees or more off.
    void Process(float dt) override;
    bool IsOver() override { return false; }
    String GetName() override { return String("Bombardment"); }
    void Stop() override {}
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    GameObjectRef m_target;
    HeadingDevice m_turner;
};

class Destruction final : public TaskKind<111, Strategy>
{
public:
    void Attach(PilotServices* services) override;
    // Holds the target and starts the fight on a live one.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is gone or out of sight; the profile's pause on a destroyed enemy then pauses the
    // running game.
    bool IsOver() override;
    String GetName() override
    {
        return m_current != nullptr ? String("Destruction\\") + m_current->GetName()
                                    : String("Destruction\\no subtask selected");
    }
    // The fight stops and the target goes; the fight stays the running task.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_current; }
    DestroyTarget& GetDestroyTarget() { return m_destroyTarget; }

private:
    GameObjectRef m_target;
    Task* m_current = nullptr;
    DestroyTarget m_destroyTarget;
};

class LongRangeAttack final : public TaskKind<138, Strategy>
{
public:
    LongRangeAttack();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // Holds a live target, orders the missiles at it (mode 2), asks the wingmen to join and flies
    // towards it.
    void Start(BaseCarcass* target);
    void Process(float dt) override;
    // The target is lost, the pilot has no flight or no member of the flight has a missile ready.
    bool IsOver() override;
    String GetName() override
    {
        return m_subtasks.GetName("LongRangeAttack\\", "LongRangeAttack\\no subtask selected");
    }
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }

private:
    // Stops the running task and flies towards the position.
    void FlyTowards(const Vector3& position);

    ComeTo m_comeTo;
    Bombardment m_bombardment;
    GameObjectRef m_target;
    Subtasks m_subtasks;
};
